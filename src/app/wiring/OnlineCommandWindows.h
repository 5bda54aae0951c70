#pragma once

#include "app/wiring/OnlineItemWindows.h"
#include "document/CommandWindows.h"
#include "online/widgets/LinkWindowOpener.h"

#include <functional>
#include <optional>

class QWidget;

namespace cv::app
{

// The online database's windows as the item commands reach them: the link window runs over the
// searches the link command chose; the update, update-settings and submission windows are the
// item windows'.
class OnlineCommandWindows final : public document::OnlineWindows
{
public:
    // What the link window needs when it runs; nothing while the window has no open database.
    using LinkServices = std::function<std::optional<LinkWindowServices>()>;

    // `items` must outlive this; `parent` is the document window.
    OnlineCommandWindows(LinkServices linkServices, OnlineItemWindows& items, QWidget* parent);

    bool runUpdateSettings() override { return m_items.runUpdateSettings(); }
    void runLink(const document::SearchQueue& searches, bool linkAndUpdate) override;
    void runUpdate(const document::SearchQueue& searches) override { m_items.runUpdate(searches); }
    void runSubmit(const std::vector<model::CBComic*>& comics) override
    {
        m_items.runSubmit(comics);
    }

    // How the last link window closed: 1 when everything was linked or skipped, 0 on Cancel.
    std::optional<int> lastLinkResult() const { return m_lastLinkResult; }

private:
    LinkServices m_linkServices;
    OnlineItemWindows& m_items;
    QWidget* m_parent;
    std::optional<int> m_lastLinkResult;
};

} // namespace cv::app
