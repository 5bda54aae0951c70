// The database-wide commands of a real document window over the example database, each chosen
// through its real menu item or toolbar button: Database Totals, Re-number (which tells the sync
// status of every comic it changes in one notice), Rebuild Search Texts,
// Save a Copy As, the text sizes, About, Print, Undo and Redo, and the help items without a site.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "document/CBComicDocument.h"
#include "document/CollectionTotals.h"
#include "document/DocumentMaintenance.h"
#include "document/DocumentUndoStack.h"
#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "document/widgets/CBDatabaseTotals.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "model/store/Store.h"
#include "support/model/NotificationRecorder.h"
#include "ui/CBAboutWindowController.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <set>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
namespace Commands = mainwindow::MainMenuCommands;

// Runs the database-wide commands by triggering their real menu actions and checks what they leave
// in the context, in the stored package and on screen. SetUp() opens the example database for each
// test, menuItem() finds the action of a command, and comics() fetches the current comics to
// compare with. Commands that open a modal dialog need their answer arranged first, through
// test::onNextModal() or alerts.answerNext(), because the trigger does not return until the dialog
// has closed. Several tests end with a context without changes, or with reopen(), to show that the
// command saved its work.
class DatabaseCommandsWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        writeExample();
        openPackage(1);
    }

    // The menu bar's item that sends `command`.
    QAction* menuItem(const char* command) const
    {
        // The check is an EXPECT because a fatal assertion can only be used in a function that
        // returns nothing. A caller can therefore still receive nullptr.
        QAction* item = parts.commands->menuBar().actionFor(QString::fromLatin1(command));
        EXPECT_NE(item, nullptr) << command;
        return item;
    }

    std::vector<model::CBCollectible*> comics() const
    {
        // Each call fetches again from the session's present context, so it also works after a
        // reopening or after Save a Copy As. Comics from an earlier call should not be used past
        // such a change. No order is requested, so tests that depend on one sort the result
        // themselves.
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        std::vector<model::CBCollectible*> items;
        for (model::Object* object : session.context()->fetch(request).objects)
            if (auto* item = dynamic_cast<model::CBCollectible*>(object))
                items.push_back(item);
        return items;
    }

    // Closes a dialog by its button box's `button`.
    static void press(QWidget& dialog, QDialogButtonBox::StandardButton button)
    {
        // The first button box found in the dialog is used. A failed check leaves only this
        // helper.
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(button), nullptr);
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    }
};

TEST_F(DatabaseCommandsWindowTest, DatabaseTotalsShowsTheCollectionsRowsAndOkSaves)
{
    // Worked out before the window opens, from the same comics the command will count.
    const QList<document::CBKeyValuePair> expected =
        document::collectionTotals(comics()).keyValues();
    // Filled while the window is open and compared after it has closed, when its table can no
    // longer be read.
    QList<document::CBKeyValuePair> shown;
    QString firstLabel;
    const auto ran = test::onNextModal([&](QWidget& modal) {
        auto* totals = qobject_cast<document::CBDatabaseTotals*>(&modal);
        ASSERT_NE(totals, nullptr);
        shown = totals->keyValuePairArray();
        firstLabel = totals->mainTableView()->item(0, 0)->text();
        // A second command while the window is open does nothing.
        menuItem(Commands::kShowDatabaseTotals)->trigger();
        press(modal, QDialogButtonBox::Ok);
    });
    menuItem(Commands::kShowDatabaseTotals)->trigger();
    // The trigger returns only after the dialog has closed, so the flag can be read at once, with
    // no waiting.
    ASSERT_TRUE(*ran);
    // The count is checked before the single pairs are read by their index.
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(firstLabel, u"Number of Comics"_s);
    for (int row = 0; row < shown.size(); ++row) {
        EXPECT_EQ(shown[row].keyString, expected[row].keyString);
        EXPECT_EQ(shown[row].valueString, expected[row].valueString);
    }
    // Compared with a plain count of the fetched comics, so this value is checked without relying
    // on collectionTotals().
    EXPECT_EQ(shown[1].valueString, QString::number(comics().size()));
    // The closed window is no longer held by its controller.
    EXPECT_EQ(parts.databaseCommands->totals().dbTotalsWindow(), nullptr);
}

TEST_F(DatabaseCommandsWindowTest, RenumberNumbersTheComicsInTheListsOrderOnlyOnOk)
{
    // Keyed by the comic's id, so the comparison does not depend on the order in which a later
    // fetch returns the comics.
    std::map<qint64, qint64> before;
    for (model::CBCollectible* comic : comics())
        before[comic->uniqueID()] = comic->Index();

    auto ran = test::onNextModal([](QWidget& dialog) { press(dialog, QDialogButtonBox::Cancel); });
    menuItem(Commands::kShowReAssingIndexEditor)->trigger();
    ASSERT_TRUE(*ran);
    // Cancel comes first, while the old numbers are still there to be compared with.
    for (model::CBCollectible* comic : comics())
        EXPECT_EQ(comic->Index(), before[comic->uniqueID()]);

    // Each prepared answer serves one dialog, so the second run needs its own.
    ran = test::onNextModal([](QWidget& dialog) { press(dialog, QDialogButtonBox::Ok); });
    menuItem(Commands::kShowReAssingIndexEditor)->trigger();
    ASSERT_TRUE(*ran);
    // Every comic has its place in the list's order as its number: 1, 2, 3 ...
    model::ObjectList all;
    for (model::CBCollectible* comic : comics())
        all.append(comic);
    // Sorted by the list's present sort, the order the numbers are meant to follow. The first
    // comic gets 1 and not 0, hence i + 1 below.
    const model::ObjectList ordered = mainwindow::ItemListModel::sorted(all, listModel().sort());
    ASSERT_EQ(ordered.size(), all.size());
    // The cast needs no check, since only collectibles were put into the list.
    for (qsizetype i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(static_cast<model::CBCollectible*>(ordered[i])->Index(), qint64(i + 1));
    // The command has saved the numbers itself; the test calls no save.
    EXPECT_FALSE(session.context()->hasChanges());
}

// Re-numbering a collection just synced turns every comic changed since: the sync status hears
// of them all in one notice counting them, not in a notice a comic.
TEST_F(DatabaseCommandsWindowTest, RenumberTellsTheSyncStatusOfEveryComicInOneNotice)
{
    // The marks are cleared and saved first, so that each comic has to turn from synced to changed
    // during the command.
    for (model::CBCollectible* comic : comics())
        comic->setDirty(false);
    ASSERT_TRUE(session.context()->save());
    const auto count = qsizetype(comics().size());
    // With a single comic, one notice for all and one notice each could not be told apart.
    ASSERT_GE(count, 2);
    // Created after the save above, so that notices from clearing the marks are not recorded.
    const model::test::NotificationRecorder notices(
        session.context()->environment()->notificationCenter(),
        QString(model::kCBDetermingSyncStatus));

    const auto ran =
        test::onNextModal([](QWidget& dialog) { press(dialog, QDialogButtonBox::Ok); });
    menuItem(Commands::kShowReAssingIndexEditor)->trigger();
    ASSERT_TRUE(*ran);

    // Together with the sum below this means exactly one notice: no notice would add up to 0, and
    // the count is at least 2.
    EXPECT_LE(notices.received.size(), 1U) << "for " << count << " comics";
    qsizetype told = 0;
    // A notice without a count stands for one comic. For five comics, a single notice with the
    // count 5 gives 5, and so would five plain ones, which is why the number of notices is checked
    // as well.
    for (const model::Notification& notice : notices.received)
        told += notice.userInfo.value(u"count"_s, 1).toInt();
    EXPECT_EQ(told, count);
    for (model::CBCollectible* comic : comics())
        EXPECT_TRUE(comic->getDirty());
    EXPECT_FALSE(session.context()->hasChanges()) << "the numbers are stored";
}

TEST_F(DatabaseCommandsWindowTest, RenumberingManyComicsShowsProgressWhileTheNumbersAreStored)
{
    model::Context& context = *session.context();
    // Added on top of the example's comics to make the collection large enough for the progress
    // window to be shown.
    for (int i = 0; i < 1200; ++i) {
        auto* comic = dynamic_cast<model::CBCollectible*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, context));
        ASSERT_NE(comic, nullptr);
        comic->setTitle(u"Added %1"_s.arg(i));
    }
    // Saved before the watch is attached, so that the watch does not hear of this save.
    ASSERT_TRUE(context.save());

    // Looks at the window from the store while the new numbers are being stored.
    class StoringWatch final : public model::StoreObserver
    {
    public:
        explicit StoringWatch(QWidget& window)
            : m_window(window)
        {
        }
        // Called by the store after a save, which is the moment the progress window has to be on
        // screen. Each save overwrites the result, so the last one counts.
        void storeDidSave(std::shared_ptr<const model::SaveSummary>) override
        {
            auto* bar = m_window.findChild<QProgressDialog*>(u"renumberProgress"_s);
            shown = bar && bar->isVisible();
            // A progress dialog that can be cancelled has a push button for it; none may be there
            // while the numbers are stored.
            stoppable = bar && bar->findChild<QPushButton*>() != nullptr;
        }
        // Both flags start with the value that fails the test, so a command that never reached the
        // store would not pass unnoticed.
        bool shown = false;
        bool stoppable = true;

    private:
        QWidget& m_window;
    } watch(*window());
    context.store().addObserver(&watch);
    // Declared after the watch and so run before the watch is destroyed, also when an assertion
    // ends the test early. The store is never left with a dangling observer.
    const auto stopWatching = qScopeGuard([&] { context.store().removeObserver(&watch); });

    auto ran = test::onNextModal([](QWidget& dialog) { press(dialog, QDialogButtonBox::Ok); });
    menuItem(Commands::kShowReAssingIndexEditor)->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(watch.shown);
    EXPECT_FALSE(watch.stoppable);
    // The bar goes with the command.
    auto* bar = window()->findChild<QProgressDialog*>(u"renumberProgress"_s);
    // The window may have been deleted or merely hidden; either will do.
    EXPECT_TRUE(!bar || !bar->isVisible());
    EXPECT_FALSE(context.hasChanges());
    // A set drops repeated numbers, so its size equals the number of comics only if no two share
    // one.
    std::set<qint64> numbers;
    for (model::CBCollectible* comic : comics())
        numbers.insert(comic->Index());
    EXPECT_EQ(numbers.size(), comics().size());
    // The set is sorted, so its first element is the lowest number given.
    EXPECT_EQ(*numbers.begin(), 1);
}

TEST_F(DatabaseCommandsWindowTest, RebuildSearchTextsAsksFirstAndWritesEveryComics)
{
    model::CBCollectible* emptied = comics().front();
    // Noted now because the comic has to be found again after the reopening, where the pointer is
    // of no use.
    const qint64 id = emptied->uniqueID();
    emptied->setSearchText(QString());
    // The emptied text is stored first, so that the text found after the reopening can only come
    // from the rebuild.
    ASSERT_TRUE(session.saveDocument(nullptr));

    alerts.answerNext(1); // Cancel
    menuItem(Commands::kRegenerateSearchStrings)->trigger();
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().last().informativeText,
              u"Regenerating search strings could take a few minutes. Do you want to proceed?"_s);
    // The refused command left the text empty.
    EXPECT_FALSE(document::DocumentMaintenance::hasSearchString(*emptied));

    alerts.answerNext(0); // Yes
    menuItem(Commands::kRegenerateSearchStrings)->trigger();
    for (model::CBCollectible* comic : comics())
        EXPECT_TRUE(document::DocumentMaintenance::hasSearchString(*comic)) << comic->uniqueID();
    // The rebuilt texts were saved by the command, as no save follows it here.
    EXPECT_FALSE(session.context()->hasChanges());
    // Read before the reopening, while this comic's context is still the open one.
    const QString written = emptied->SearchText();
    reopen(1);
    for (model::CBCollectible* comic : comics()) {
        if (comic->uniqueID() == id) {
            EXPECT_EQ(comic->valueForKey(u"SearchText").toString(), written);
        }
    }
}

TEST_F(DatabaseCommandsWindowTest, SaveACopyAsOpensTheCopyInPlaceOfTheDatabase)
{
    const size_t count = comics().size();
    const QString copy = dir.filePath(u"Copy.vdxp"_s);
    // The answer to the save panel has to be in place before the command asks for a path.
    savePanelAnswer = copy;
    // A QPointer becomes null when its widget is destroyed, which is how the test learns that the
    // old window has gone.
    const QPointer<QWidget> before = window();
    menuItem(Commands::kSaveDocumentAs)->trigger();
    // The copy replaces this window: nothing happens inside the menu's event.
    EXPECT_EQ(session.openDocumentPath(), packagePath);
    // Copying and opening take time, so up to fifteen seconds are allowed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.openDocumentPath() == copy; }, 15000));
    EXPECT_TRUE(before.isNull());
    // Fetched through the session, so these are the comics of the copy.
    EXPECT_EQ(comics().size(), count);
    // The original package is a folder on disk and has to outlast the change to the copy.
    EXPECT_TRUE(QFileInfo(packagePath).isDir());
}

TEST_F(DatabaseCommandsWindowTest, TextSizesChangeTheListAndDetailsFont)
{
    // The size the list has before any text size was chosen.
    const double started = lists().listView()->font().pointSizeF();
    // Qt gives -1 for a font whose size was set in pixels; the comparison at the end needs a real
    // point size.
    ASSERT_GT(started, 0);
    listFont.setPointSizeF(30);
    menuItem(Commands::kMakeTextLarger)->trigger();
    // The upper limit is 31: a full step from 30 would lead to 33, as the step of 3 from 12.5 to
    // 15.5 below shows. A second press at the limit changes nothing.
    EXPECT_EQ(listFont.pointSizeF(), 31.0);
    // The view's own font is checked too, since the size has to reach the list and not just the
    // stored font.
    EXPECT_EQ(lists().listView()->font().pointSizeF(), 31.0);
    menuItem(Commands::kMakeTextLarger)->trigger();
    EXPECT_EQ(listFont.pointSizeF(), 31.0);

    listFont.setPointSizeF(12.5);
    menuItem(Commands::kMakeTextLarger)->trigger();
    // Away from the limits one press adds 3 points, and halves are kept.
    EXPECT_EQ(listFont.pointSizeF(), 15.5);

    listFont.setPointSizeF(5);
    menuItem(Commands::kMakeTextSmaller)->trigger();
    // The lower end: a step of 3 from 5 would give 2, but the size stops at 4.
    EXPECT_EQ(listFont.pointSizeF(), 4.0);
    EXPECT_EQ(lists().listView()->font().pointSizeF(), 4.0);

    // Default goes back to the size the program started with, not to a larger one.
    menuItem(Commands::kMakeTextDefault)->trigger();
    EXPECT_EQ(listFont.pointSizeF(), started);
    EXPECT_EQ(lists().listView()->font().pointSizeF(), started);
}

TEST_F(DatabaseCommandsWindowTest, AboutShowsTheNameAndVersion)
{
    QString title;
    QString version;
    // The texts are copied out while the window is open, as its labels may be gone once it closes.
    const auto ran = test::onNextModal([&](QWidget& modal) {
        auto* about = qobject_cast<CBAboutWindowController*>(&modal);
        ASSERT_NE(about, nullptr);
        title = about->appTitle()->text();
        version = about->appVersion()->text();
        modal.close();
    });
    QAction* about = menuItem(Commands::kOrderFrontStandardAboutPanel);
    // menuItem() reports a missing item but still returns it as nullptr, so the test stops here
    // before using it.
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), u"About Comic Vardex"_s);
    about->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(title, u"Comic Vardex"_s);
    EXPECT_TRUE(version.startsWith(u'.'));
}

TEST_F(DatabaseCommandsWindowTest, PrintAndSortFieldsFromTheFileMenuAndTheToolbar)
{
    // File > Print List… is the window's Ctrl+P.
    auto* file = window()->menuBar()->findChild<QMenu*>(u"fileMenu"_s);
    ASSERT_NE(file, nullptr);
    QAction* print = nullptr;
    // Found by its shortcut and not by its title, so the test holds whatever the item is called.
    for (QAction* item : file->actions())
        if (item->shortcut() == QKeySequence(QKeySequence::Print))
            print = item;
    ASSERT_NE(print, nullptr);
    // The print dialog is only rejected, so nothing is printed.
    auto ran = test::onNextModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    print->trigger();
    ASSERT_TRUE(*ran);

    // The toolbar's Print and Sort Fields send the menu commands of the same meaning.
    defaults.setValue(u"kPreferencesToolbarIdentifiers"_s,
                      QStringList{u"toolbarPrintItem"_s, u"sortFieldEditor"_s});
    // The toolbar has to read the changed setting before its actions are fetched. They come in the
    // setting's order: Print at 0, Sort Fields at 1.
    parts.commands->toolbar().reload();
    const QList<QAction*> items = parts.commands->toolbar().actions();
    ASSERT_EQ(items.size(), 2);
    ran = test::onNextModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    items.at(0)->trigger();
    EXPECT_TRUE(*ran) << "the toolbar's Print opened nothing";
    QString sortTitle;
    ran = test::onNextModal([&](QWidget& dialog) {
        // Copied while the dialog exists. A title that is not empty also shows that a dialog was
        // reached.
        sortTitle = dialog.windowTitle();
        press(dialog, QDialogButtonBox::Cancel);
    });
    items.at(1)->trigger();
    EXPECT_TRUE(*ran) << "the toolbar's Sort Fields opened nothing";
    EXPECT_FALSE(sortTitle.isEmpty());
}

TEST_F(DatabaseCommandsWindowTest, UndoAndRedoFollowTheDatabasesHistoryByKey)
{
    QAction* undo = parts.databaseCommands->undoAction();
    QAction* redo = parts.databaseCommands->redoAction();
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // value() gives nullptr when there is no such menu, which the next line catches.
    QMenu* edit = parts.commands->menuBar().menus().value(0);
    ASSERT_NE(edit, nullptr);
    // The menu shows the very actions the commands own, so their text and state need no second
    // copy.
    EXPECT_EQ(edit->actions().value(0), undo);
    EXPECT_EQ(edit->actions().value(1), redo);
    // Opening a database leaves nothing to undo or redo.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // A change made by a flow that offers undo, as lending does.
    model::CBCollectible* comic = comics().front();
    const qint64 id = comic->uniqueID();
    const QString before = comic->valueForKey(u"Title").toString();
    document::DocumentUndoStack& history = session.document()->undoStack();
    // Changes are recorded only between switching registration on and off, and the group makes
    // them one step under the name given. The change has to fall inside the group.
    history.setRegistrationEnabled(true);
    history.sink().setActionName(u"Lend Comic"_s);
    history.beginGroup();
    comic->setValueForKey(u"Title", u"Changed by a flow"_s);
    history.endGroup();
    history.setRegistrationEnabled(false);
    // Stored before undoing, so that the undo starts from a context without changes.
    ASSERT_TRUE(session.saveDocument(nullptr));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), u"Undo Lend Comic"_s);

    window()->activateWindow();
    QApplication::setActiveWindow(window());
    // A shortcut is delivered only to the active window, so the key presses wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    lists().listView()->setFocus();
    QTest::keyClick(lists().listView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(comic->valueForKey(u"Title").toString(), before);
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), u"Redo Lend Comic"_s);
    // No save is called after the key press, so the undo has stored the old title itself.
    EXPECT_FALSE(session.context()->hasChanges());

    // Redo goes through the same list and has to store its change as well; the reopening below
    // reads it back from the package.
    QTest::keyClick(lists().listView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(comic->valueForKey(u"Title").toString(), u"Changed by a flow"_s);
    EXPECT_FALSE(session.context()->hasChanges());
    reopen(1);
    for (model::CBCollectible* stored : comics()) {
        if (stored->uniqueID() == id) {
            EXPECT_EQ(stored->valueForKey(u"Title").toString(), u"Changed by a flow"_s);
        }
    }
}

TEST_F(DatabaseCommandsWindowTest, HelpItemsSayWhenNoSiteIsSet)
{
    // No address: the item says why nothing opens.
    alerts.answerNext(0);
    // The notice is modal, so its answer was queued beforehand.
    menuItem(Commands::kShowHelp)->trigger();
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().last().title, u"No Web Address"_s);
    // It names the site as the user knows it, not the setting's key.
    EXPECT_TRUE(alerts.asked().last().informativeText.contains(u"the program's web site"_s))
        << alerts.asked().last().informativeText.toStdString();
    EXPECT_FALSE(alerts.asked().last().informativeText.contains(u"kPreferences"_s));
    // The notice replaces the page; the browser is not called as well.
    EXPECT_TRUE(urlOpener.opened().isEmpty());

    // With one, the page opens and nothing is asked.
    defaults.setValue(QLatin1String(document::WebSiteKeys::kMakerSite), u"https://maker.test"_s);
    menuItem(Commands::kSupport)->trigger();
    ASSERT_EQ(urlOpener.opened().size(), 1);
    // The support page's path is appended to the site from the setting.
    EXPECT_EQ(urlOpener.opened().first(), QUrl(u"https://maker.test/comic/support.php"_s));
    // Still the one question from the first half, so this command asked nothing.
    EXPECT_EQ(alerts.asked().size(), 1);
}

} // namespace
} // namespace cv::app
