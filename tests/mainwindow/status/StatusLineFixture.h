#pragma once

// A status line over plain counts, real preference stores in memory, a manual clock and a real
// notification center; the sync side counts a document's changed and removed items.

#include "document/DocumentPreferences.h"
#include "document/PreferenceStores.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/status/StatusLineSource.h"
#include "model/core/NotificationCenter.h"
#include "support/ui/ManualScheduler.h"

#include <memory>

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow::test
{

struct CountingSource final : StatusLineSource {
    int total = 0;
    int selected = 0;
    int shown = 0;
    int reloads = 0;

    int totalItemCount() const override { return total; }
    int selectedItemCount() const override { return selected; }
    int shownItemCount() const override { return shown; }
    QString collectiblesNoun() const override { return QStringLiteral("Comics"); }
    void reloadOutlineView() override { ++reloads; }
};

// What the sync side sees: the document's changed and removed items, and the cloud's answer.
struct SyncSide {
    int dirtyItems = 0;
    int deletedItems = 0;
    int cloudChanges = 0;
    int cloudDeletes = 0;
    int localChanges = 0; // as the counter was last told
    int countersMade = 0;
    int cloudRequests = 0;
    bool account = true;
};

class SideSyncCounter final : public SyncCounter
{
public:
    explicit SideSyncCounter(SyncSide& side)
        : m_side(side)
    {
    }
    Pending pending() const override { return m_pending; }
    bool hasAccount() const override { return m_side.account; }
    void setNumLocalChanges(int count) override
    {
        m_pending.localChanges = count;
        m_side.localChanges = count;
    }
    void determineLocalSyncStatus() override
    {
        m_pending.localChanges = m_side.dirtyItems;
        m_pending.localDeletes = m_side.deletedItems;
        m_pending.cloudChanges = m_side.cloudChanges;
        m_pending.cloudDeletes = m_side.cloudDeletes;
    }
    void determineCloudSyncStatus() override { ++m_side.cloudRequests; }

private:
    SyncSide& m_side;
    Pending m_pending;
};

struct StatusLineFixture {
    StatusLineFixture();
    ~StatusLineFixture();

    CountingSource source;
    SyncSide side;
    // Behind a pointer so that the tests that never read the settings do not depend on their
    // header; a test that reads them includes it.
    std::unique_ptr<document::UserDefaults> ownDefaults;
    document::UserDefaults& defaults;
    document::DocumentPreferences documentPreferences;
    document::PreferenceStores preferences{defaults, documentPreferences};
    cv::test::ManualScheduler scheduler;
    model::NotificationCenter notifications;
    StatusLineController controller{source, preferences, scheduler, notifications, [this] {
                                        ++side.countersMade;
                                        return std::make_unique<SideSyncCounter>(side);
                                    }};
};

} // namespace cv::mainwindow::test
