/*
 * Shows one image at a time, from a file or from the web, in a label that fills the window. The
 * text of the source decides the route: files are read at once, web addresses go through a network
 * reply, other schemes fail straight away. Files and finished downloads meet in one place that
 * either shows the picture or falls back to the placeholder, and reports the result by signal. The
 * current reply pointer is the shared state: a reply that is no longer the current one has its
 * result ignored.
 */
#include "editing/widgets/CBImagePopupController.h"

#include "editing/PopupGeometry.h"
#include "foundation/RegularFile.h"

#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace cv
{
namespace
{

enum class SourceKind { File, Web, Refused };

SourceKind kindOf(const QString& source)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = scheme.match(source);
    if (!match.hasMatch())
        return SourceKind::File;
    const QString name = match.captured(1).toLower();
    if (name == QLatin1String("http") || name == QLatin1String("https"))
        return SourceKind::Web;
    return name == QLatin1String("file") ? SourceKind::File : SourceKind::Refused;
}

QString filePathOf(QString source)
{
    source.replace(QStringLiteral("%20"), QStringLiteral(" "));
    source.remove(QStringLiteral("file://"));
    return source;
}

QSize visibleArea(const QWidget* window)
{
    // With no screen at all the answer is an empty size, which is then what the fitting has to
    // work with.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

} // namespace

CBImagePopupController::CBImagePopupController(QWidget* parent)
    : CBWindowController(parent)
    , m_view(new QLabel(this))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("ImagePopup"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    showPlaceholder();
}

CBImagePopupController::~CBImagePopupController()
{
    // Aborting emits finished, whose handler reads m_reply, so this has to happen while the
    // members still exist.
    abortFetch();
}

QSize CBImagePopupController::imageSize() const
{
    return m_view->size();
}

void CBImagePopupController::showImage(const QString& source)
{
    if (source.isEmpty())
        return;
    abortFetch();
    // Cleared before loading starts, so image() does not answer with the previous picture while a
    // new one is on its way.
    m_image = QImage();
    switch (kindOf(source)) {
    case SourceKind::Web:
        fetch(QUrl(source));
        return;
    case SourceKind::Refused:
        showPlaceholder();
        emit imageFinished(false);
        return;
    case SourceKind::File:
        break;
    }
    const RegularFileRead read = readRegularFile(filePathOf(source), m_maxBytes);
    // A failed read and bytes that do not decode both become a null image, which present() treats
    // as a failure.
    present(read.ok() ? QImage::fromData(read.bytes) : QImage());
}

void CBImagePopupController::fetch(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    // A body larger than the limit is not worth waiting for.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // Here m_reply is left set, unlike in abortFetch(): the abort emits finished for the
        // current reply, so the placeholder appears and imageFinished(false) is sent.
        if (received > m_maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void CBImagePopupController::onReplyFinished(QNetworkReply* reply)
{
    // Scheduled before the check below, so that replaced replies are freed too. Deleting the reply
    // directly would destroy it inside its own signal.
    reply->deleteLater();
    if (reply != m_reply)
        return; // an older image that was replaced meanwhile
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        present(QImage());
        return;
    }
    const QByteArray body = reply->readAll();
    // The size is tested again on the complete body, because the earlier test runs only when
    // progress is reported. A body of exactly m_maxBytes still passes.
    present(body.size() > m_maxBytes ? QImage() : QImage::fromData(body));
}

void CBImagePopupController::abortFetch()
{
    if (QNetworkReply* reply = m_reply) {
        // Cleared before abort(), which emits finished at once. The handler then finds a reply
        // that is not the current one and only schedules its deletion; otherwise a replaced image
        // would be reported as failed.
        m_reply = nullptr;
        reply->abort();
    }
}

void CBImagePopupController::present(const QImage& image)
{
    if (image.isNull()) {
        showPlaceholder();
        emit imageFinished(false);
        return;
    }
    m_image = image;
    const QSize size = PopupGeometry::fittedImageSize(image.size(), visibleArea(this));
    m_view->setText(QString());
    m_view->setPixmap(QPixmap::fromImage(image));
    // The label scales its pixmap to its own size, so fixing the label's size is what scales the
    // image, and it gives adjustSize() the size to wrap the window around.
    m_view->setFixedSize(size);
    // The top-left corner stays where it is; the window takes the image's size.
    adjustSize();
    emit imageFinished(true);
}

void CBImagePopupController::showPlaceholder()
{
    m_view->setPixmap(QPixmap());
    m_view->setText(tr("No image"));
    if (m_image.isNull() && m_view->width() < 10)
        m_view->setMinimumSize(200, 200);
}

} // namespace cv

#include "moc_CBImagePopupController.cpp"
