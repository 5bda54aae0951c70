#pragma once

#include "online/CBSearchResult.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace cv
{

class BarcodeTabPresenter;
class CBAddController;
class SearchTabPresenter;
class TitleTabPresenter;

namespace document
{
class UserDefaults;
}

// The add window without its widgets: five tabs (title, barcode, new releases, daily updates,
// pull list) of which one is shown, scanned codes routed to the barcode tab, the hand-over of
// the shown tab's rows to the add pipeline and the cached queues, which are read when the window
// is made and written when it closes, with whether the queue pane was open.
class AddWindowPresenter : public QObject
{
    Q_OBJECT

public:
    enum Tab : int {
        TitleTab = 0,
        BarcodeTab,
        NewReleasesTab,
        DailyUpdatesTab,
        PullListTab,
        TabCount
    };

    // Everything given must outlive the presenter; the queues are read from `supportFolder`.
    AddWindowPresenter(const SearchResultServices& services, CBAddController& pipeline,
                       document::UserDefaults& defaults, QString supportFolder,
                       QObject* parent = nullptr);
    ~AddWindowPresenter() override;

    SearchTabPresenter& tab(int index) const;
    BarcodeTabPresenter& barcodeTab() const;
    TitleTabPresenter& titleTab() const;
    int currentTab() const { return m_currentTab; }
    void selectTab(int index);
    SearchTabPresenter& current() const { return tab(m_currentTab); }
    CBAddController& pipeline() const { return m_pipeline; }
    const SearchResultServices& services() const { return m_services; }

    // Scanned codes: the barcode tab is shown and queues each new code.
    void receiveBarcodes(const QStringList& codes);

    bool isQueueVisible() const { return m_queueVisible; }
    void setQueueVisible(bool visible) { m_queueVisible = visible; }

    // Asked before an add; false (the user cancelled) adds nothing. Without one every add goes
    // ahead.
    void setQuickFill(std::function<bool()> quickFill) { m_quickFill = std::move(quickFill); }

    // Hands the shown tab's checked rows (on the barcode tab with its queue open: those of every
    // searched query) to the pipeline and starts it; with none checked the selected issue goes.
    // Answers how many were handed over.
    int addChecked();
    int addSelected();
    // The paperback button merges what is added, so it needs two issues.
    bool canAddAsPaperback() const;

    // The window closes: the running query stops, every tab writes its queue, and whether the
    // queue pane was open is stored; the list tabs drop their lists. False when a queue could
    // not be written.
    bool close();
    // The window opens again: a list tab shown builds its list afresh.
    void opened();

signals:
    void currentTabChanged(int index);
    // An add run went to its end: its added queries have left the queue. The document selects
    // the added comics and, with `openEditWindow` (the search settings ask for it and the run
    // added from one query), opens them in the edit window.
    void runFinished(bool openEditWindow);
    // The search settings ask the window to close after a run that emptied its queue.
    void closeRequested();

private:
    int startAdding(int handedOver);
    void runDidFinish();

    const SearchResultServices& m_services;
    CBAddController& m_pipeline;
    document::UserDefaults& m_defaults;
    QString m_supportFolder;
    std::array<std::unique_ptr<SearchTabPresenter>, TabCount> m_tabs;
    std::function<bool()> m_quickFill;
    int m_currentTab = TitleTab;
    bool m_queueVisible = true;
};

} // namespace cv
