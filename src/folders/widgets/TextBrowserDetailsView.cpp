/*
 * Shows a details page in a QTextBrowser that never follows links itself. showPage() sets the
 * folder against which resources, links and image names are resolved; a left click on a link or
 * local image then goes through decideNavigation() to the view's link handler.
 */
#include "folders/widgets/TextBrowserDetailsView.h"

#include "folders/DetailsLinkHandler.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <QTextImageFormat>

namespace cv
{

TextBrowserDetailsView::TextBrowserDetailsView(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

void TextBrowserDetailsView::showPage(const QByteArray& html, const QString& baseFolder)
{
    setSearchPaths({baseFolder});
    // The closing slash makes the folder itself the base: against /a/pages/ the name x.png gives
    // /a/pages/x.png, without the slash /a/x.png. It is set before setHtml() so that the new
    // page's names resolve correctly.
    document()->setBaseUrl(QUrl::fromLocalFile(baseFolder + u'/'));
    setHtml(QString::fromUtf8(html));
}

// Pages name local covers, template images and style sheets; nothing else is fetched.
QVariant TextBrowserDetailsView::loadResource(int type, const QUrl& name)
{
    if (!name.isRelative() && !name.isLocalFile())
        return {};
    return QTextBrowser::loadResource(type, name);
}

QUrl TextBrowserDetailsView::imageAt(const QPoint& position) const
{
    // The character under the pointer, not the gap before it.
    QTextCursor cursor = cursorForPosition(position);
    // charFormat() describes the character before the cursor, and the cursor may land on either
    // side of an image. Offset 0 tests the character before it, offset 1 the one after; at the
    // document's end there is none to step over.
    for (const int offset : {0, 1}) {
        QTextCursor probe(cursor);
        if (offset == 1 && !probe.movePosition(QTextCursor::NextCharacter))
            break;
        const QTextCharFormat format = probe.charFormat();
        if (format.isImageFormat())
            return document()->baseUrl().resolved(QUrl(format.toImageFormat().name()));
    }
    return {};
}

void TextBrowserDetailsView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QString anchor = anchorAt(position);
    const QUrl image = imageAt(position);
    if (event->button() != Qt::LeftButton || (anchor.isEmpty() && !image.isLocalFile())) {
        QTextBrowser::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    DetailsLinkHandler* handler = linkHandler();
    if (handler == nullptr)
        return;
    const QUrl link = anchor.isEmpty() ? QUrl() : document()->baseUrl().resolved(QUrl(anchor));
    const LinkDecision decision =
        decideNavigation(NavigationType::LinkClicked, link, image, handler->linkContext());
    // Even Load does nothing here, as the page changes only through showPage().
    switch (decision.action) {
    case LinkDecision::Action::Load:
    case LinkDecision::Action::Refuse:
    case LinkDecision::Action::Ignore:
        return;
    default:
        handler->performLinkAction(decision);
    }
}

} // namespace cv

#include "moc_TextBrowserDetailsView.cpp"
