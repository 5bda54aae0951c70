/*
 * Runs the link window for the link command with services fetched anew each time, and keeps its
 * result.
 */
#include "app/wiring/OnlineCommandWindows.h"

namespace cv::app
{

OnlineCommandWindows::OnlineCommandWindows(LinkServices linkServices, OnlineItemWindows& items,
                                           QWidget* parent)
    : m_linkServices(std::move(linkServices))
    , m_items(items)
    , m_parent(parent)
{
}

void OnlineCommandWindows::runLink(const document::SearchQueue& searches, bool linkAndUpdate)
{
    const std::optional<LinkWindowServices> services =
        m_linkServices ? m_linkServices() : std::nullopt;
    // Without services no window opens, and m_lastLinkResult keeps the result of the previous run.
    if (!services)
        return;
    m_lastLinkResult = runLinkWindow(*services, searches, linkAndUpdate, m_parent);
}

} // namespace cv::app
