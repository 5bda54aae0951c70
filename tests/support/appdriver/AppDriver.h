#pragma once

// The program played from another process: one database open in its document window, each
// command of a line on standard input done through the window's own menus and windows, and what
// became of it said on standard output. Tests that must look at the store from outside the
// program, or kill it at a chosen moment, run this as a child process.
//
// Lines in: the command's name and its arguments, separated by tabs. Lines out:
//   "done <name>"              the command ended and its changes are saved
//   "failed <name>: <reason>"  it could not be done as a user does it
//   "note <key> <value>"       what the command chose (the items it removed, ...)
//   "started <name>"           the command's own action is about to run
//   "committed"                a save of the store has committed
//   "holding"                  the program stops right after that commit (see "holdatcommit")

#include "DocumentWindowFixture.h"
#include "model/store/Store.h"
#include "support/cloud/FakeCloudServer.h"

#include <gtest/gtest-spi.h>

#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>

namespace cv::model
{
class CBCollectible;
}

namespace cv::test
{

class AppDriver final : public app::DocumentWindowFixture, private model::StoreObserver
{
public:
    // `settingsFile`: the user defaults' file of this home.
    explicit AppDriver(const QString& settingsFile);
    ~AppDriver() override;

    // Opens the package at `packagePath` and waits until its open is over; false, said on the
    // output, when it cannot be opened.
    bool open(const QString& packagePath);
    // Makes a new package at `packagePath` holding a rich collection of `comics` comics, then
    // opens it as a user would.
    bool create(const QString& packagePath, int comics);

    // Runs one line; commands that arrive while one runs wait for it.
    void enqueue(const QString& line);
    bool quitRequested() const { return m_quit; }

    void TestBody() override {}

private:
    struct Command {
        const char* name;
        void (AppDriver::*run)(const QStringList& arguments);
    };
    static const Command kCommands[];

    void runNext();
    void run(const QString& line);
    // What failed while `step` ran, as the checks of the tests say it.
    QStringList failuresOf(const std::function<void()>& step);
    // Whether a check of the running step failed and ended it.
    bool failedFatally() const;
    static void say(const QString& line);
    // Says that the command's own action starts now (a kill timed from here hits the action).
    void announceStart(const QString& command);
    void note(const QString& key, const QString& value) const;

    // --- The commands ---------------------------------------------------------------------------
    void add(const QStringList& arguments);
    void edit(const QStringList& arguments);
    void editMany(const QStringList& arguments);
    void remove(const QStringList& arguments);
    void duplicate(const QStringList& arguments);
    void importXml(const QStringList& arguments);
    void restore(const QStringList& arguments);
    void renumber(const QStringList& arguments);
    void mergeGenres(const QStringList& arguments);
    void deleteGenre(const QStringList& arguments);
    void renameField(const QStringList& arguments);
    void syncPull(const QStringList& arguments);
    void reopenWithBackupPass(const QStringList& arguments);
    void saveCopyAs(const QStringList& arguments);
    void query(const QStringList& arguments);
    void listDeleted(const QStringList& arguments);
    void holdAtCommit(const QStringList& arguments);
    void quit(const QStringList& arguments);

    // --- What the commands share ----------------------------------------------------------------
    // Waits until the open database is ready, its backup pass over and nothing left unsaved.
    void waitUntilSettled();
    void watchStore();
    void storeDidSave(std::shared_ptr<const model::SaveSummary> summary) override;
    void showAllComics();
    std::vector<model::CBCollectible*> comics() const;
    model::CBCollectible* comicTitled(const QString& title) const;
    // Selects `items` in the list, as clicks in its rows do.
    void select(const std::vector<model::CBCollectible*>& items);
    // Selects the first `count` rows of the list; the comics they show.
    std::vector<model::CBCollectible*> selectFirstRows(int count);
    QAction* menuItem(const QString& actionName) const;
    QAction* menuItemTitled(const QString& title) const;
    QAction* onlineItem(const QString& title) const;
    // Types `text` over what the field holds, as a user does.
    static void typeOver(QWidget* field, const QString& text);
    void finishEdit();
    void signIn();
    void runSync();
    // The pick-list manager opened on the genres; null when `modal` is not it.
    static QWidget* showingGenres(QWidget& modal);

    ::testing::TestPartResultArray* m_results = nullptr;
    std::deque<QString> m_pending;
    bool m_running = false;
    bool m_quit = false;
    bool m_holdArmed = false;
    std::atomic<bool> m_holdAtCommit{false};
    FakeCloudServer m_cloud;
    bool m_signedIn = false;
};

} // namespace cv::test
