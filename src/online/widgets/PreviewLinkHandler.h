#pragma once

#include "folders/DetailsLinkHandler.h"

namespace cv
{

class SearchTabPresenter;
class UrlOpener;

// Carries out the links of a tab's preview page: the fetch link asks for the selected row's
// details, and only web and mail addresses are opened with the system. A preview row has no
// local files, so nothing else is followed.
class PreviewLinkHandler : public DetailsLinkHandler
{
public:
    // Both must outlive the handler.
    PreviewLinkHandler(SearchTabPresenter& tab, UrlOpener& opener);

    LinkContext linkContext() const override { return {}; }
    void performLinkAction(const LinkDecision& decision) override;

private:
    SearchTabPresenter& m_tab;
    UrlOpener& m_opener;
};

} // namespace cv
