/*
 * Decodes one picture file while the dialog is being built and shows it, or a message, in a single
 * centred label. The full-size picture stays in m_image; only a separate copy is shrunk for
 * display.
 */
#include "online/widgets/PreviewImagePopup.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace cv
{

PreviewImagePopup::PreviewImagePopup(const QString& path, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"previewImagePopup"_s);
    setWindowTitle(u"Cover"_s);
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    m_image = reader.read();
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    if (m_image.isNull()) {
        label->setText(u"The picture could not be shown."_s);
    } else {
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        // Leaves a margin around the popup: an available area of 1920 by 1040 gives 1632 by 884.
        const QSize room = screen ? screen->availableSize() * 0.85 : QSize(800, 800);
        QImage shown = m_image;
        // Only shrinks, so a small picture is not blown up and blurred.
        if (shown.width() > room.width() || shown.height() > room.height())
            shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->setPixmap(QPixmap::fromImage(shown));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label);
}

void PreviewImagePopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        accept();
    else
        QDialog::mouseReleaseEvent(event);
}

} // namespace cv

#include "moc_PreviewImagePopup.cpp"
