/*
 * Connects the add window's tabs with the add pipeline. The constructor fills every tab slot and
 * restores the queues; later the shown tab hands rows to the pipeline, whose finished signal leads
 * back to runDidFinish(). That method prunes the queue and decides which follow-up to request. The
 * visibility of the queue pane is shared state: on the barcode tab it decides both which rows an
 * add takes and which follow-up is possible. Queues are saved by close() and not by the
 * destructor, so close() has to run first if they are to be kept.
 */
#include "online/AddWindowPresenter.h"

#include "document/UserDefaults.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/PullListPresenter.h"
#include "online/QueuePanePreference.h"
#include "online/ReleaseListPresenter.h"
#include "online/TitleTabPresenter.h"

#include <algorithm>

namespace cv
{

AddWindowPresenter::AddWindowPresenter(const SearchResultServices& services,
                                       CBAddController& pipeline, document::UserDefaults& defaults,
                                       QString supportFolder, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_pipeline(pipeline)
    , m_defaults(defaults)
    , m_supportFolder(std::move(supportFolder))
{
    // Every slot below TabCount must be filled here, as tab() dereferences without a null check.
    // The types of the title and barcode slots must also match the static casts in titleTab() and
    // barcodeTab().
    m_tabs[TitleTab] = std::make_unique<TitleTabPresenter>(services);
    m_tabs[BarcodeTab] = std::make_unique<BarcodeTabPresenter>(services);
    m_tabs[NewReleasesTab] = std::make_unique<ReleaseListPresenter>(
        ReleaseListPresenter::Kind::NewReleases, services, defaults);
    m_tabs[DailyUpdatesTab] = std::make_unique<ReleaseListPresenter>(
        ReleaseListPresenter::Kind::DailyUpdates, services, defaults);
    m_tabs[PullListTab] = std::make_unique<PullListPresenter>(services, defaults);
    for (const auto& tab : m_tabs)
        tab->restoreQueue(m_supportFolder, services.environment);
    m_queueVisible = !QueuePanePreference::takeCollapseRequest(m_defaults);
    // Only a run that went to its end (not a cancelled one) tidies up and moves on.
    connect(&m_pipeline, &CBAddController::addScreenFinishedAdding, this,
            &AddWindowPresenter::runDidFinish);
}

void AddWindowPresenter::runDidFinish()
{
    SearchTabPresenter& shown = current();
    // Pruning comes before the queue is counted below; otherwise queries that were just added
    // would keep the window from closing.
    shown.removeAddedSearches();
    // The queue pane is the tab's "search all" view: hidden, the user added from one query.
    const bool searchAllHidden = !(m_currentTab == BarcodeTab && m_queueVisible);
    const bool openSetting =
        m_defaults.integerValue(QStringLiteral("kSearchPreferencesAutomaticallyOpenEditScreen")) ==
        1;
    const bool closeSetting =
        m_defaults.integerValue(QStringLiteral("kSearchPreferencesAutomaticallyCloseScreen")) == 1;
    const bool added = m_pipeline.addedCount() > 0;
    const bool openEditWindow =
        added && !m_pipeline.doNotOpenEditScreen() && searchAllHidden && openSetting;
    // The two follow-ups exclude each other: the edit window needs the search-all view hidden,
    // closing needs it shown. With the barcode queue open, an emptied queue and only the close
    // setting at 1, the window closes and no edit window opens.
    const bool closeWindow = !m_pipeline.doNotCloseScreen() && !searchAllHidden &&
                             shown.queue().count() == 0 && closeSetting && !openSetting;
    // Sent after every finished run, even one that added nothing, and before the close request, so
    // that its receivers hear of the run first.
    emit runFinished(openEditWindow);
    if (closeWindow)
        emit closeRequested();
}

AddWindowPresenter::~AddWindowPresenter()
{
    // Rows queued for adding are guarded pointers in the pipeline; stop it before they go.
    m_pipeline.cancel();
}

SearchTabPresenter& AddWindowPresenter::tab(int index) const
{
    // Out-of-range indexes are clamped, so -1 gives the title tab and 9 the pull list. selectTab()
    // ignores such indexes instead.
    return *m_tabs.at(static_cast<size_t>(std::clamp(index, 0, TabCount - 1)));
}

BarcodeTabPresenter& AddWindowPresenter::barcodeTab() const
{
    return static_cast<BarcodeTabPresenter&>(tab(BarcodeTab));
}

TitleTabPresenter& AddWindowPresenter::titleTab() const
{
    return static_cast<TitleTabPresenter&>(tab(TitleTab));
}

void AddWindowPresenter::selectTab(int index)
{
    if (index < 0 || index >= TabCount || index == m_currentTab)
        return;
    // Set before the refresh, so that code reaching current() meanwhile gets the new tab. The
    // signal goes out last, after the list has been told to update.
    m_currentTab = index;
    // A list tab shows its stored answer and asks again when a check is due.
    if (auto* list = dynamic_cast<ReleaseListPresenter*>(&tab(index)))
        list->refresh();
    if (auto* pullList = dynamic_cast<PullListPresenter*>(&tab(index)))
        pullList->reload();
    emit currentTabChanged(index);
}

void AddWindowPresenter::receiveBarcodes(const QStringList& codes)
{
    // When the barcode tab is already shown this does nothing, and the codes are still delivered.
    selectTab(BarcodeTab);
    barcodeTab().receiveBarcodes(codes);
}

int AddWindowPresenter::addChecked()
{
    // No rows are handed over while a run is going on; the answer is then 0, and the quick fill is
    // not asked.
    if (m_pipeline.isRunning())
        return 0;
    // Asked first, so a cancelled quick fill leaves every row as it was.
    if (m_quickFill && !m_quickFill())
        return 0;
    const bool wholeQueue = m_currentTab == BarcodeTab && m_queueVisible;
    int handedOver = wholeQueue ? current().addCheckedOfAllQueries(m_pipeline)
                                : current().addChecked(m_pipeline);
    // The add button offers the selected issue when nothing is checked, on every tab.
    if (wholeQueue && handedOver == 0)
        handedOver = current().addSelected(m_pipeline);
    return startAdding(handedOver);
}

int AddWindowPresenter::addSelected()
{
    if (m_pipeline.isRunning())
        return 0;
    if (m_quickFill && !m_quickFill())
        return 0;
    return startAdding(current().addSelected(m_pipeline));
}

// Both add methods end here, after their rows have been handed over; the count is passed through
// unchanged for the caller.
int AddWindowPresenter::startAdding(int handedOver)
{
    m_pipeline.startAdding();
    return handedOver;
}

bool AddWindowPresenter::canAddAsPaperback() const
{
    return current().checkedCount() >= 2;
}

bool AddWindowPresenter::close()
{
    bool written = true;
    for (const auto& tab : m_tabs) {
        tab->cancel();
        // The &= operator does not short-circuit, so a queue that fails to save does not stop the
        // remaining tabs from saving theirs.
        written &= tab->saveQueue(m_supportFolder);
    }
    QueuePanePreference::storeQueueVisible(m_defaults, m_queueVisible);
    // A second loop, so lists are dropped only after every tab has been cancelled and asked to
    // save.
    for (const auto& tab : m_tabs) {
        if (auto* list = dynamic_cast<ReleaseListPresenter*>(tab.get()))
            list->dropShownList();
    }
    return written;
}

void AddWindowPresenter::opened()
{
    // selectTab() ignores the tab that is already shown, so a reopened window needs this refresh
    // of its own.
    if (auto* list = dynamic_cast<ReleaseListPresenter*>(&current()))
        list->refresh();
}

} // namespace cv

#include "moc_AddWindowPresenter.cpp"
