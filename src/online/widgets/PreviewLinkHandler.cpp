#include "online/widgets/PreviewLinkHandler.h"

#include "foundation/UrlOpener.h"
#include "online/ResultPreview.h"
#include "online/SearchTabPresenter.h"

namespace cv
{

PreviewLinkHandler::PreviewLinkHandler(SearchTabPresenter& tab, UrlOpener& opener)
    : m_tab(tab)
    , m_opener(opener)
{
}

void PreviewLinkHandler::performLinkAction(const LinkDecision& decision)
{
    const QUrl link = decision.url.isEmpty() ? QUrl(decision.target) : decision.url;
    switch (ResultPreview::linkAction(link, QUrl(), false)) {
    case ResultPreview::LinkAction::FetchDetails:
        if (CBSearchResult* selected = m_tab.selectedResult())
            SearchTabPresenter::fetchDetails(*selected);
        return;
    case ResultPreview::LinkAction::OpenExternally:
        m_opener.openUrl(link);
        return;
    default:
        // Cover downloads and the cover search need a remote image the text view never hands
        // over; everything else is refused.
        return;
    }
}

} // namespace cv
