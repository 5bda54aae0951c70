/*
 * Implements a picture well that accepts drops, clipboard input and edit keys. While a drag
 * hovers, dragOperationFor() decides from the formats and file names whether to accept it; on
 * release the same check runs again before performDrop() hands the content to the delegate.
 * Incoming pictures are not stored here: the owner calls setImage() if it wants them shown. Cut
 * and delete tell the delegate first and then clear the picture.
 */
#include "ui/CBImageView.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace cv
{

namespace
{

// Picture data carried by the drag or clipboard, in Qt's own form or as any image type.
QImage pictureIn(const QMimeData& data)
{
    // Qt's own form may be announced yet yield no image, so a null result falls through to the raw
    // formats. These are tried in order until one decodes.
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull())
            return image;
    }
    for (const QString& format : data.formats()) {
        if (format.startsWith(QLatin1String("image/"))) {
            const QImage image = QImage::fromData(data.data(format));
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

// Looks at the announced formats only and decodes nothing, which suits repeated calls during a
// drag. A true answer therefore does not promise that pictureIn() will succeed.
bool hasPicture(const QMimeData& data)
{
    if (data.hasImage())
        return true;
    for (const QString& format : data.formats()) {
        if (format.startsWith(QLatin1String("image/")))
            return true;
    }
    return false;
}

QStringList filePathsIn(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // Web addresses and other remote URLs are skipped, so the result can be shorter than the
        // URL list.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// Only the ending letters count, so "coverxjpg" passes as well as "cover.jpg".
bool looksLikePicturePath(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String("jpg")) || lower.endsWith(QLatin1String("png")) ||
           lower.endsWith(QLatin1String("jpeg"));
}

} // namespace

CBImageView::CBImageView(QWidget* parent)
    : QFrame(parent)
{
    // Without this the widget receives no drag or drop events.
    setAcceptDrops(true);
    // Lets both a click and the Tab key give focus, which the edit keys need.
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumSize(32, 32);
}

void CBImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

Qt::DropAction CBImageView::dragOperationFor(const QMimeData& data, Qt::DropActions allowed)
{
    // A source that allows only a move is refused: the well never takes the original away.
    if (!(allowed & (Qt::CopyAction | Qt::LinkAction)))
        return Qt::IgnoreAction;
    // Checked before files, so a drag carrying both counts as a picture.
    if (hasPicture(data))
        return Qt::CopyAction;
    if (data.hasUrls()) {
        const QStringList paths = filePathsIn(data);
        // Both counts matter: one local file together with one web address gives 1 path but 2
        // URLs, and is refused.
        if (paths.size() != 1 || data.urls().size() != 1)
            return Qt::IgnoreAction;
        return looksLikePicturePath(paths.first()) ? Qt::LinkAction : Qt::IgnoreAction;
    }
    return Qt::LinkAction;
}

bool CBImageView::performDrop(const QMimeData& data)
{
    if (hasPicture(data)) {
        const QImage picture = pictureIn(data);
        // Once a picture format is announced there is no fallback to files: an undecodable picture
        // fails the drop.
        if (picture.isNull() || !m_delegate.didDroppedData)
            return false;
        m_delegate.didDroppedData(picture, *this);
        return true;
    }
    const QStringList paths = filePathsIn(data);
    if (paths.isEmpty() || !m_delegate.didDroppedFile)
        return false;
    // The last path is used when a caller passes several, and the handler's answer becomes the
    // result.
    return m_delegate.didDroppedFile(paths.last(), *this);
}

void CBImageView::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Files come first here, unlike drops: a copied file also carries its icon as a picture.
    const QStringList paths = filePathsIn(*data);
    // Any local file ends the paste here, even without a file handler, so its icon is never taken
    // for the picture. The file's name is not checked, unlike in a drag.
    if (!paths.isEmpty()) {
        if (m_delegate.didDroppedFile)
            m_delegate.didDroppedFile(paths.last(), *this);
        return;
    }
    const QImage picture = pictureIn(*data);
    if (!picture.isNull() && m_delegate.didDroppedData)
        m_delegate.didDroppedData(picture, *this);
}

void CBImageView::copy()
{
    // With no picture, the clipboard keeps its present content.
    if (!m_image.isNull())
        QApplication::clipboard()->setImage(m_image);
}

void CBImageView::cut()
{
    // Copied before the handler runs, since the handler receives this view and could change its
    // picture.
    copy();
    if (m_delegate.didCutData)
        m_delegate.didCutData(*this);
    setImage({});
}

void CBImageView::deleteImage()
{
    if (m_delegate.didDeleteData)
        m_delegate.didDeleteData(*this);
    // Cleared after the handler, which can still read the old picture; one that it sets itself
    // would be lost here.
    setImage({});
}

void CBImageView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    const QRect area = contentsRect().adjusted(2, 2, -2, -2);
    // Small pictures are enlarged as well as large ones reduced. A 400 by 200 picture in a 100 by
    // 100 area becomes 100 by 50, with the spare height split above and below.
    const QSize fitted = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), fitted);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

void CBImageView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        deleteImage();
    else
        QFrame::keyPressEvent(event);
}

void CBImageView::acceptDrag(QDropEvent* event)
{
    // For a JPEG file from a source that allows only copying, this gives a link, which the step
    // below turns into a copy.
    Qt::DropAction action = dragOperationFor(*event->mimeData(), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // A source that offers no link still lets us take the file as a copy.
    if (!(event->possibleActions() & action))
        action = Qt::CopyAction;
    // Set explicitly because the chosen action may differ from the one the source proposed.
    event->setDropAction(action);
    event->accept();
}

void CBImageView::dragEnterEvent(QDragEnterEvent* event)
{
    acceptDrag(event);
}

void CBImageView::dragMoveEvent(QDragMoveEvent* event)
{
    // Evaluated again on every move, with the same rules as on entry.
    acceptDrag(event);
}

void CBImageView::dropEvent(QDropEvent* event)
{
    const Qt::DropAction action = dragOperationFor(*event->mimeData(), event->possibleActions());
    // The delegate is reached only if the drag is acceptable, and the event is accepted only if
    // the delegate took the content.
    if (action != Qt::IgnoreAction && performDrop(*event->mimeData())) {
        // Makes the same choice as acceptDrag(), so the source is told the action that was shown
        // during the drag.
        event->setDropAction(event->possibleActions() & action ? action : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace cv

#include "moc_CBImageView.cpp"
