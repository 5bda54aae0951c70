/*
 * Sends left clicks on a link or image to the preview handler and leaves other releases to
 * QTextBrowser.
 */
#include "online/widgets/PreviewView.h"

#include "online/widgets/PreviewLinkHandler.h"

#include <QMouseEvent>

namespace cv
{

PreviewView::PreviewView(QWidget* parent)
    : OnlineImageBrowser(parent)
{
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QString anchor = anchorAt(position);
    const QUrl image = imageAt(position);
    if (event->button() != Qt::LeftButton || (anchor.isEmpty() && image.isEmpty())) {
        QTextBrowser::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A relative anchor is resolved against the page's base address; a click on a bare image
    // passes an empty link.
    if (m_handler)
        m_handler->linkClicked(
            anchor.isEmpty() ? QUrl() : document()->baseUrl().resolved(QUrl(anchor)), image);
}

} // namespace cv

#include "moc_PreviewView.cpp"
