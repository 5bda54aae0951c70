// A save that cannot be made is never silent, and never pretends to have been made: over a rich
// collection on a disk that is really full (a small filesystem of its own), each command chosen
// through its menu tells the user the store's reason and what stays unsaved, keeps the change
// pending, and Quit asks instead of leaving without a word. With another process holding the
// store's write lock, saving an edit says so once, soon, while the window's event loop turns.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowContextMenus.h"
#include "app/lifecycle/ApplicationLifecycle.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "support/collection/RichCollection.h"
#include "support/storefaults/SmallDisk.h"
#include "support/storefaults/StoreLockHolder.h"
#include "ui/CBWindowController.h"
#include "userfields/widgets/LookupItemList.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

const QString kFailureTitle = u"The collection could not be saved."_s;
// The buttons of the question before quitting or closing with a save that failed.
enum LeaveChoice { TryAgain = 0, QuitWithoutSaving = 1, Cancel = 2 };

// A rich collection in a package at `packagePath`, open in its window, with Quit wired as the
// application wires it: the shutdown runs only when the user lets it.
class SaveFailureFixture : public DocumentWindowFixture
{
protected:
    void openRichCollection()
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        test::generateRichCollection(*session.document(), test::RichCollectionSize{30});
        session.closeDocument();
        // No reminder of the collection's overdue loans waits for an answer at open.
        defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
        defaults.setValue(u"kPreferencesConfirmOnRemove"_s, 0);
        openPackage(1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session.document()->state() == document::CBDocument::State::Ready; },
            30000));
        session.document()->waitForBackupPass();
        fileHooks.quit = [this] {
            if (lifecycle.shouldTerminate()) {
                lifecycle.willTerminate();
                quitted = true;
            }
        };
    }

    void TearDown() override { session.closeDocument(); }

    QString storePath() const { return packagePath + u"/Comic_data"_s; }

    std::vector<model::CBCollectible*> comics() const
    {
        std::vector<model::CBCollectible*> found;
        for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
            found.push_back(static_cast<model::CBCollectible*>(object));
        return found;
    }
    model::CBCollectible* comicWithHash(const QString& hash) const
    {
        for (model::CBCollectible* comic : comics())
            if (comic->NimboraHash() == hash)
                return comic;
        return nullptr;
    }
    // Comics that are neither paperbacks, lent out nor on the wish list.
    std::vector<model::CBCollectible*> plainComics() const
    {
        std::vector<model::CBCollectible*> found;
        for (model::CBCollectible* comic : comics())
            if (!comic->valueForKey(u"IsTPB").toBool() &&
                !comic->valueForKey(u"LastLoan").toObject() &&
                comic->valueForKey(u"CollectionStatus").toInt() != 1)
                found.push_back(comic);
        return found;
    }
    void select(const std::vector<model::CBCollectible*>& chosen)
    {
        const model::ObjectList objects(chosen.begin(), chosen.end());
        lists().selectObjects(objects);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lists().selection().selectedItems() == objects; }));
    }

    QAction* menuAction(const char* name) const
    {
        parts.commands->menuBar().validate();
        return parts.commands->menuBar().actionFor(QLatin1String(name));
    }
    // Chooses an item of the item list's context menu as the menu shows it.
    void chooseFromListMenu(const QString& title) const
    {
        QMenu* menu = parts.contextMenus->tableMenu();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->text() == title) {
                ASSERT_TRUE(action->isEnabled()) << title.toStdString();
                action->trigger();
                return;
            }
        }
        FAIL() << "no item " << title.toStdString();
    }
    // File > Quit, run once the menu's event is over, as the application runs it.
    void quitFromMenu()
    {
        QAction* quit = nullptr;
        for (QMenu* menu : window()->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->menuRole() == QAction::QuitRole)
                    quit = action;
        ASSERT_NE(quit, nullptr);
        const qsizetype questions = alerts.asked().size();
        quit->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return quitted || alerts.asked().size() > questions; }));
        // Every question the script answers is asked before the quit ends or is cancelled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return quitted || alerts.scriptUsedUp(); }));
        QTest::qWait(50);
    }

    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }
    // Edit > Edit Comic... on `comic`, `typed` added to its title, then OK.
    void editTitle(model::CBCollectible* comic, const QString& typed)
    {
        select({comic});
        menuAction("editItem")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        CBComicEditWindow* edit = editWindow();
        edit->titleField()->setFocus();
        QTest::keyClicks(edit->titleField(), typed);
        QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    }

    // The save failures told since `from`.
    QList<AlertQuestion> failuresSince(qsizetype from) const
    {
        QList<AlertQuestion> told;
        for (qsizetype i = from; i < alerts.asked().size(); ++i)
            if (alerts.asked().at(i).title == kFailureTitle)
                told.append(alerts.asked().at(i));
        return told;
    }

    // The questions of the quit, answered from the same script; `afterAnswer` runs once the
    // user has chosen, while the question's loop would still be turning.
    class QuitAlerts final : public Alerts
    {
    public:
        explicit QuitAlerts(Alerts& script)
            : m_script(script)
        {
        }
        int ask(const AlertQuestion& question) override
        {
            const int answer = m_script.ask(question);
            if (afterAnswer)
                afterAnswer(answer);
            return answer;
        }
        std::function<void(int)> afterAnswer;

    private:
        Alerts& m_script;
    } quitAlerts{alerts};
    ApplicationLifecycle lifecycle{
        {defaults, session, urlOpener, &registry, QString(), QString(), &quitAlerts}};
    bool quitted = false;
};

class FullDiskWindowTest : public SaveFailureFixture
{
protected:
    void SetUp() override
    {
        if (!disk.isMounted()) {
            if (test::faultsRequired())
                FAIL() << "no small disk: " << disk.problem().toStdString();
            GTEST_SKIP() << "no small disk: " << disk.problem().toStdString();
        }
        packagePath = disk.path() + u"/Rich.vdxp"_s;
        openRichCollection();
    }
    void TearDown() override
    {
        disk.makeRoom();
        SaveFailureFixture::TearDown();
    }

    void renumberThenQuit(bool roomComesBack);

    // Fills the disk once the store's journal is empty, so that the next save needs room for
    // it: folded into the store file behind the last save, the journal would start over in the
    // room it already takes, and a short save would need none.
    bool fillDisk()
    {
        model::SqliteDatabase& db = session.context()->store().mainConnection();
        const bool emptied = QTest::qWaitFor(
            [&] {
                model::SqliteStatement checkpoint =
                    db.prepare(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
                return checkpoint.step() && checkpoint.int64(0) == 0;
            },
            10000);
        return emptied && disk.fill();
    }

    test::SmallDisk disk{64 << 20};
};

// Re-number on a full disk: the reason and the unsaved numbers are told, the numbers stay pending
// (not stored, not dropped); Quit then asks. Cancel keeps the program running with them; Try
// Again asks again while the disk is full and stores them once there is room; Quit Without Saving
// leaves the store as it was.
void FullDiskWindowTest::renumberThenQuit(bool roomComesBack)
{
    QHash<QString, qint64> before;
    for (model::CBCollectible* comic : comics())
        before.insert(comic->NimboraHash(), comic->Index());
    ASSERT_TRUE(fillDisk());

    const qsizetype asked = alerts.asked().size();
    alerts.answerNext(0);
    auto ran = test::onNextModal([](QWidget& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    menuAction(mainwindow::MainMenuCommands::kShowReAssingIndexEditor)->trigger();
    ASSERT_TRUE(*ran);
    const QList<AlertQuestion> told = failuresSince(asked);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().informativeText.contains(u"database or disk is full"_s))
        << told.front().informativeText.toStdString();
    EXPECT_TRUE(told.front().informativeText.contains(u"index numbers"_s));
    EXPECT_TRUE(session.context()->hasChanges()) << "the numbers are kept, unsaved";
    QHash<QString, qint64> renumbered;
    for (model::CBCollectible* comic : comics())
        renumbered.insert(comic->NimboraHash(), comic->Index());
    ASSERT_NE(renumbered, before) << "the numbering changed no number";

    // Cancel: nothing closes, the numbers stay.
    alerts.answerNext(Cancel);
    quitFromMenu();
    EXPECT_FALSE(quitted);
    ASSERT_TRUE(session.hasOpenDocument());
    EXPECT_TRUE(session.context()->hasChanges());
    EXPECT_EQ(alerts.asked().back().buttons,
              (QStringList{u"Try Again"_s, u"Quit Without Saving"_s, u"Cancel"_s}));
    EXPECT_TRUE(alerts.asked().back().informativeText.contains(u"database or disk is full"_s));

    // Try Again on the full disk asks again; then the room comes back, or the user gives up.
    alerts.answerNext(TryAgain);
    alerts.answerNext(roomComesBack ? TryAgain : QuitWithoutSaving);
    int answered = 0;
    quitAlerts.afterAnswer = [&](int) {
        if (++answered == 2 && roomComesBack)
            disk.makeRoom();
    };
    quitFromMenu();
    quitAlerts.afterAnswer = nullptr;
    ASSERT_TRUE(quitted);
    EXPECT_EQ(answered, 2);
    EXPECT_FALSE(session.hasOpenDocument());
    disk.makeRoom();

    quitted = false;
    openPackage(1);
    QHash<QString, qint64> stored;
    for (model::CBCollectible* comic : comics())
        stored.insert(comic->NimboraHash(), comic->Index());
    EXPECT_EQ(stored, roomComesBack ? renumbered : before);
    EXPECT_TRUE(alerts.scriptUsedUp());
}

TEST_F(FullDiskWindowTest, RenumberTellsWhyAndTryAgainStoresTheNumbersOnceThereIsRoom)
{
    renumberThenQuit(true);
}

TEST_F(FullDiskWindowTest, RenumberTellsWhyAndQuitWithoutSavingLeavesTheStoreAsItWas)
{
    renumberThenQuit(false);
}

// File > Close with a change the full disk refuses asks as Quit does: Cancel keeps the database
// open with the change, Close Without Saving closes it, and the store never had the change.
TEST_F(FullDiskWindowTest, CloseAsksBeforeDroppingWhatCouldNotBeSaved)
{
    fileHooks.closeDocument = [this] {
        if (lifecycle.shouldCloseDocument())
            session.closeDocument();
    };
    const qsizetype comicsBefore = qsizetype(comics().size());
    ASSERT_TRUE(fillDisk());
    select({plainComics().front()});
    alerts.answerNext(0); // OK to the failure
    menuAction("duplicateItem")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.scriptUsedUp(); }));

    QAction* close = window()->findChild<QAction*>(u"closeDocumentAction"_s);
    ASSERT_NE(close, nullptr);
    for (const int choice : {Cancel, QuitWithoutSaving}) {
        alerts.answerNext(choice);
        const qsizetype asked = alerts.asked().size();
        close->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.asked().size() > asked; }));
        QTest::qWait(50);
        EXPECT_EQ(alerts.asked().back().buttons,
                  (QStringList{u"Try Again"_s, u"Close Without Saving"_s, u"Cancel"_s}));
        EXPECT_EQ(session.hasOpenDocument(), choice == Cancel);
    }
    disk.makeRoom();
    openPackage(1);
    EXPECT_EQ(qsizetype(comics().size()), comicsBefore);
}

// Every other command whose save fails on the full disk: one message with the reason and what
// stays unsaved, the change kept pending, and stored by the next save once there is room.
struct CommandRow {
    const char* name;
    const char* unsaved; // words of the sentence that says what stays unsaved
    // Brings the collection to where the command has something to do, before the disk fills.
    std::function<void(SaveFailureFixture&)> prepare;
    // Chooses the command over the collection; answers its own questions.
    std::function<void(SaveFailureFixture&, QStringList& hashes)> choose;
    // Whether the change is in the reopened database.
    std::function<bool(SaveFailureFixture&, const QStringList& hashes)> stored;
};

void PrintTo(const CommandRow& row, std::ostream* out)
{
    *out << row.name;
}

class FullDiskCommandTest : public FullDiskWindowTest,
                            public ::testing::WithParamInterface<CommandRow>
{
public:
    using SaveFailureFixture::alerts;
    using SaveFailureFixture::chooseFromListMenu;
    using SaveFailureFixture::comics;
    using SaveFailureFixture::comicWithHash;
    using SaveFailureFixture::editTitle;
    using SaveFailureFixture::menuAction;
    using SaveFailureFixture::plainComics;
    using SaveFailureFixture::select;
    using SaveFailureFixture::session;
};

TEST_P(FullDiskCommandTest, TellsWhyAndKeepsTheChangeForTheNextSave)
{
    const CommandRow& row = GetParam();
    if (row.prepare)
        row.prepare(*this);
    ASSERT_TRUE(fillDisk());
    const qsizetype asked = alerts.asked().size();
    alerts.answerNext(0); // OK to the failure
    QStringList hashes;
    row.choose(*this, hashes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failuresSince(asked).isEmpty(); }));
    QTest::qWait(50);
    const QList<AlertQuestion> told = failuresSince(asked);
    ASSERT_EQ(told.size(), 1) << "told once";
    EXPECT_TRUE(told.front().informativeText.contains(u"database or disk is full"_s))
        << told.front().informativeText.toStdString();
    EXPECT_TRUE(told.front().informativeText.contains(QLatin1String(row.unsaved)))
        << told.front().informativeText.toStdString();
    EXPECT_TRUE(session.context()->hasChanges()) << "the change is kept for the next save";

    // Once there is room, the next save (here the one Quit makes) stores it.
    disk.makeRoom();
    quitFromMenu();
    ASSERT_TRUE(quitted);
    quitted = false;
    openPackage(1);
    EXPECT_TRUE(row.stored(*this, hashes));
}

const CommandRow kCommandRows[] = {
    {"Edit", "changes made since the last save", {},
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         model::CBCollectible* comic = f.plainComics().front();
         hashes = {comic->NimboraHash(), comic->Title() + u" (typed)"_s};
         f.editTitle(comic, u" (typed)"_s);
     },
     [](SaveFailureFixture& t, const QStringList& hashes) {
         return static_cast<FullDiskCommandTest&>(t).comicWithHash(hashes[0])->Title() ==
                hashes[1];
     }},
    {"Duplicate", "duplicate", {},
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         model::CBCollectible* comic = f.plainComics().front();
         hashes = {comic->Title(), QString::number(f.comics().size())};
         f.select({comic});
         f.menuAction("duplicateItem")->trigger();
     },
     [](SaveFailureFixture& t, const QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         return qsizetype(f.comics().size()) == hashes[1].toLongLong() + 1;
     }},
    {"MoveToWishList", "status", {},
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         model::CBCollectible* comic = f.plainComics().front();
         hashes = {comic->NimboraHash()};
         f.select({comic});
         f.chooseFromListMenu(u"Move to Wish List"_s);
     },
     [](SaveFailureFixture& t, const QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         return f.comicWithHash(hashes[0])->valueForKey(u"CollectionStatus").toInt() == 1;
     }},
    {"Lend", "loan", {},
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         model::CBCollectible* comic = f.plainComics().front();
         hashes = {comic->NimboraHash()};
         f.select({comic});
         auto lent = test::onNextModal([](QWidget& shown) {
             if (auto* window = qobject_cast<CBWindowController*>(&shown))
                 window->commitWindow();
         });
         f.menuAction("loanItem")->trigger();
         ASSERT_TRUE(QTest::qWaitFor([&] { return lent->ran(); }));
     },
     [](SaveFailureFixture& t, const QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         return f.comicWithHash(hashes[0])->valueForKey(u"LastLoan").toObject() != nullptr;
     }},
    {"Unlink", "unlinking",
     [](SaveFailureFixture& t) {
         // A comic linked to the online database, as a link would leave it.
         auto& f = static_cast<FullDiskCommandTest&>(t);
         f.plainComics().front()->setValueForKey(u"TAVID", u"123"_s);
         ASSERT_TRUE(f.session.saveDocument(nullptr));
     },
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         model::CBCollectible* comic = f.plainComics().front();
         hashes = {comic->NimboraHash()};
         f.select({comic});
         f.chooseFromListMenu(u"Unlink"_s);
     },
     [](SaveFailureFixture& t, const QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         return f.comicWithHash(hashes[0])->valueForKey(u"TAVID").toString() == u"0"_s;
     }},
    {"PickListMerge", "pick list", {},
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         hashes = {QString::number(f.session.context()->fetch({u"Genre"_s}).objects.size())};
         auto ran = test::onNextModal([&f](QWidget& modal) {
             auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
             ASSERT_NE(manager, nullptr);
             QListWidget* lists = manager->otherFieldsTable();
             const auto genre = lists->findItems(u"Genre"_s, Qt::MatchExactly);
             ASSERT_EQ(genre.size(), 1);
             QTest::mouseClick(lists->viewport(), Qt::LeftButton, {},
                               lists->visualItemRect(genre.front()).center());
             QTableView* values = manager->mainTableView();
             const auto click = [values](int row, Qt::KeyboardModifiers keys) {
                 QTest::mouseClick(values->viewport(), Qt::LeftButton, keys,
                                   values->visualRect(values->model()->index(row, 1)).center());
             };
             click(0, {});
             click(1, Qt::ControlModifier);
             f.alerts.answerNext(0); // Yes, merge; then OK to the failure
             manager->mergeButton()->menu()->actions().first()->trigger();
             QTest::mouseClick(manager->okButton(), Qt::LeftButton);
         });
         f.menuAction(mainwindow::MainMenuCommands::kEditItemLookupLists)->trigger();
         ASSERT_TRUE(*ran);
     },
     [](SaveFailureFixture& t, const QStringList& hashes) {
         auto& f = static_cast<FullDiskCommandTest&>(t);
         return qsizetype(f.session.context()->fetch({u"Genre"_s}).objects.size()) ==
                hashes[0].toLongLong() - 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, FullDiskCommandTest, ::testing::ValuesIn(kCommandRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A command that deletes comics notes their removal for the cloud on disk before the store may
// commit it. On a full disk that note cannot be written: the command is refused before anything
// goes, with the settings file named, and nothing waits for a later save.
struct RemovalRow {
    const char* name;
    const char* title; // of the refusal, which says the removal could not be noted
    std::function<void(SaveFailureFixture&, QStringList& hashes)> choose;
};

void PrintTo(const RemovalRow& row, std::ostream* out)
{
    *out << row.name;
}

class FullDiskRemovalTest : public FullDiskWindowTest,
                            public ::testing::WithParamInterface<RemovalRow>
{
public:
    using SaveFailureFixture::alerts;
    using SaveFailureFixture::chooseFromListMenu;
    using SaveFailureFixture::comicWithHash;
    using SaveFailureFixture::menuAction;
    using SaveFailureFixture::plainComics;
    using SaveFailureFixture::select;
};

TEST_P(FullDiskRemovalTest, IsRefusedBeforeAnythingGoes)
{
    const RemovalRow& row = GetParam();
    ASSERT_TRUE(fillDisk());
    const qsizetype asked = alerts.asked().size();
    alerts.answerNext(0); // OK to the refusal
    QStringList hashes;
    row.choose(*this, hashes);
    const auto refusals = [&] {
        QList<AlertQuestion> told;
        for (qsizetype i = asked; i < alerts.asked().size(); ++i)
            if (const AlertQuestion& q = alerts.asked().at(i);
                q.title == QLatin1String(row.title) &&
                (q.message + q.informativeText).contains(u"noted for the cloud"_s))
                told.append(q);
        return told;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusals().isEmpty(); }));
    QTest::qWait(50);
    ASSERT_EQ(refusals().size(), 1) << "told once";
    const AlertQuestion refusal = refusals().front();
    EXPECT_TRUE((refusal.message + refusal.informativeText).contains(u"preferences.plist"_s))
        << (refusal.message + refusal.informativeText).toStdString();
    EXPECT_TRUE(failuresSince(asked).isEmpty()) << "no save was tried";
    EXPECT_FALSE(session.context()->hasChanges()) << "nothing waits for a later save";
    for (const QString& hash : hashes)
        EXPECT_NE(comicWithHash(hash), nullptr);

    disk.makeRoom();
    quitFromMenu();
    ASSERT_TRUE(quitted);
    quitted = false;
    openPackage(1);
    for (const QString& hash : hashes)
        EXPECT_NE(comicWithHash(hash), nullptr) << "the comic is still stored";
}

const RemovalRow kRemovalRows[] = {
    {"Remove", "Remove",
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskRemovalTest&>(t);
         model::CBCollectible* comic = f.plainComics().front();
         hashes = {comic->NimboraHash()};
         f.select({comic});
         f.menuAction("removeItem")->trigger();
     }},
    {"MergeIntoTPB", "Merge into TPB",
     [](SaveFailureFixture& t, QStringList& hashes) {
         auto& f = static_cast<FullDiskRemovalTest&>(t);
         const auto plain = f.plainComics();
         hashes = {plain[0]->NimboraHash(), plain[1]->NimboraHash()};
         f.select({plain[0], plain[1]});
         f.alerts.answerNext(0); // Yes, merge; then OK to the refusal
         f.chooseFromListMenu(u"Merge into TPB..."_s);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, FullDiskRemovalTest, ::testing::ValuesIn(kRemovalRows),
                         [](const auto& info) { return std::string(info.param.name); });

class SavingAnEditTest : public SaveFailureFixture
{
protected:
    void SetUp() override { openRichCollection(); }
};

// Another process holds the store's write lock (BEGIN IMMEDIATE) while the user saves an edit:
// one message naming the lock within 2 s, the event loop turning meanwhile, and the edit kept, so
// that once the other process has let go the next save stores it.
TEST_F(SavingAnEditTest, AnotherProcesssWriteLockIsToldOnceSoonWhileTheWindowKeepsTurning)
{
    model::CBCollectible* comic = plainComics().front();
    const QString hash = comic->NimboraHash();
    const QString title = comic->Title() + u" (typed)"_s;
    test::StoreLockHolder other(storePath());
    ASSERT_TRUE(other.start()) << other.problem().toStdString();

    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start(20);
    const qsizetype asked = alerts.asked().size();
    alerts.answerNext(0);
    QElapsedTimer clock;
    clock.start();
    editTitle(comic, u" (typed)"_s);
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failuresSince(asked).isEmpty(); }));
    QTest::qWait(100);
    ticking.stop();

    const QList<AlertQuestion> told = failuresSince(asked);
    ASSERT_EQ(told.size(), 1) << "told once";
    EXPECT_TRUE(told.front().informativeText.contains(u"database is locked"_s))
        << told.front().informativeText.toStdString();
    EXPECT_LT(took, 2000) << "the OK took " << took << " ms";
    EXPECT_GE(ticks, 10) << "the event loop stood still while the save waited";
    EXPECT_EQ(comic->Title(), title);
    EXPECT_TRUE(session.context()->hasChanges()) << "the edit is kept for the next save";

    // The other process lets go: the next save (Quit's) stores the edit without a question.
    ASSERT_TRUE(other.release());
    const qsizetype beforeQuit = alerts.asked().size();
    quitFromMenu();
    ASSERT_TRUE(quitted);
    EXPECT_EQ(alerts.asked().size(), beforeQuit);
    openPackage(1);
    model::CBCollectible* stored = comicWithHash(hash);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Title(), title);
}

} // namespace
} // namespace cv::app
