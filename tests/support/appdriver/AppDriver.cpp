/*
 * Drives the real application from lines of text: a line names a command, which works menus,
 * windows and lists as a user would and reports on standard output. enqueue() collects lines,
 * runNext() takes them one by one from the event loop, and run() finds the method in kCommands.
 * The commands check themselves with Google Test assertions, which failuresOf() catches and run()
 * turns into a "failed" line. Once a database is open the driver also observes its store, so that
 * a save prints "committed" and can be held there until the process is killed.
 */
#include "AppDriver.h"

#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "app/wiring/CloudSettings.h"
#include "document/CBComicDocument.h"
#include "document/MenuValidation.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "exchange/widgets/CBXMLExportWindowController.h"
#include "exchange/widgets/CBXMLImportWindowController.h"
#include "exchange/widgets/ProgressSheet.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/collection/RichCollection.h"
#include "sync/CBCloudSync.h"
#include "sync/widgets/CBMyTavAccountWindowController.h"
#include "sync/widgets/CloudSyncWindow.h"
#include "ui/CBCheckboxMessageController.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"
#include "userfields/widgets/LookupItemList.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest-spi.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace cv::test
{

using namespace Qt::StringLiterals;
namespace Commands = mainwindow::MainMenuCommands;
namespace Actions = document::MenuActions;

namespace
{

// Long enough for a command over a few thousand comics on a busy machine.
constexpr int kCommandTimeoutMs = 120000;

} // namespace

// Maps the first field of a line to the method that runs it. Names are compared exactly, case
// included, and a new command works only once it is entered here. Each method gets the fields
// after the name.
const AppDriver::Command AppDriver::kCommands[] = {
    {"add", &AppDriver::add},
    {"edit", &AppDriver::edit},
    {"editmany", &AppDriver::editMany},
    {"remove", &AppDriver::remove},
    {"duplicate", &AppDriver::duplicate},
    {"import", &AppDriver::importXml},
    {"restore", &AppDriver::restore},
    {"renumber", &AppDriver::renumber},
    {"merge", &AppDriver::mergeGenres},
    {"deletevalue", &AppDriver::deleteGenre},
    {"renamefield", &AppDriver::renameField},
    {"sync", &AppDriver::syncPull},
    {"reopen", &AppDriver::reopenWithBackupPass},
    {"saveas", &AppDriver::saveCopyAs},
    {"sql", &AppDriver::query},
    {"deleted", &AppDriver::listDeleted},
    {"holdatcommit", &AppDriver::holdAtCommit},
    {"quit", &AppDriver::quit},
};

AppDriver::AppDriver(const QString& settingsFile)
    : DocumentWindowFixture(settingsFile)
{
    // The collection has loans past their due date; this collector has long since ticked
    // "Don't notify me about overdue loans", so no reminder waits for an answer at open.
    defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
}

AppDriver::~AppDriver()
{
    // The store holds a plain pointer to this object, so it must forget it before the object goes.
    // After "quit" the document is already closed, hence both checks.
    if (session.document() && session.document()->store())
        session.document()->store()->removeObserver(this);
}

// --- Running lines ------------------------------------------------------------------------------

void AppDriver::say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Standard output to a pipe is buffered, so without the flush the test would wait for a line
    // already written, and a killed process would lose it.
    std::fflush(stdout);
}

void AppDriver::announceStart(const QString& command)
{
    // Called by the commands just before their own action, after all preparation. The hold becomes
    // active only here, so a save made while preparing is not the one held.
    say(u"started "_s + command);
    if (m_holdArmed)
        m_holdAtCommit = true;
}

void AppDriver::note(const QString& key, const QString& value) const
{
    say(u"note "_s + key + u' ' + value);
}

void AppDriver::enqueue(const QString& line)
{
    m_pending.push_back(line);
    // A line that arrives while a command waits in a window's event loop runs after it.
    if (!m_running)
        QTimer::singleShot(0, QApplication::instance(), [this] { runNext(); });
}

void AppDriver::runNext()
{
    // Commands run nested event loops, in which a waiting timer may call this method again. The
    // flag makes that inner call return at once, so commands never overlap.
    while (!m_running && !m_pending.empty() && !m_quit) {
        const QString line = m_pending.front();
        m_pending.pop_front();
        m_running = true;
        run(line);
        m_running = false;
    }
    // Lines still waiting after "quit" are dropped.
    if (m_quit)
        QApplication::quit();
}

void AppDriver::run(const QString& line)
{
    // Fields are separated by tabs so that titles can contain spaces. "edit", tab, "New name",
    // tab, "Old name" gives the command "edit" with two arguments.
    const QStringList fields = line.split(u'\t');
    const QString name = fields.value(0).trimmed();
    const Command* command = nullptr;
    for (const Command& each : kCommands)
        if (name == QLatin1String(each.name))
            command = &each;
    if (!command) {
        say(u"failed %1: no such command"_s.arg(name));
        return;
    }
    // The command runs inside failuresOf(), so an assertion that fails ends up in the list instead
    // of in a test result.
    const QStringList failures =
        failuresOf([&] { (this->*command->run)(fields.mid(1)); });
    if (failures.isEmpty())
        say(u"done "_s + name);
    else
        say(u"failed %1: %2"_s.arg(name, failures.join(u" | "_s)));
}

// Runs the step and returns the messages of its failed assertions, fatal or not; an empty list
// means success. Calls must not be nested, since the inner one would leave m_results null for the
// rest of the outer one.
QStringList AppDriver::failuresOf(const std::function<void()>& step)
{
    ::testing::TestPartResultArray results;
    // Lets failedFatally() look at the results while the step is still running.
    m_results = &results;
    {
        // Takes over the reporting of this thread until the end of the block. The block closes
        // before the results are read, which puts the earlier reporter back.
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        step();
    }
    m_results = nullptr;
    QStringList failures;
    // Assertion messages span several lines; simplified() turns each line break into a space, so
    // that a failure stays on one output line.
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed())
            failures << QString::fromUtf8(results.GetTestPartResult(i).message()).simplified();
    return failures;
}

// An ASSERT that fails in a helper returns from the helper only, and the command would carry on.
// Commands ask here after such calls and stop. Outside failuresOf() the answer is false.
bool AppDriver::failedFatally() const
{
    if (!m_results)
        return false;
    // Looks at all results since the command began, so one fatal failure keeps the answer true
    // until the command ends.
    for (int i = 0; i < m_results->size(); ++i)
        if (m_results->GetTestPartResult(i).fatally_failed())
            return true;
    return false;
}

// --- Opening ------------------------------------------------------------------------------------

bool AppDriver::open(const QString& path)
{
    packagePath = path;
    document::PackageError error;
    if (!session.openDocument(packagePath, &error)) {
        say(u"failed open: "_s + error.message + u' ' + error.detail);
        return false;
    }
    window()->resize(1400, 900);
    window()->show();
    // Opening is not a queued command and has no run() around it, so it catches the assertions of
    // waitUntilSettled() itself.
    if (const QStringList failures = failuresOf([this] { waitUntilSettled(); });
        !failures.isEmpty()) {
        say(u"failed open: "_s + failures.join(u" | "_s));
        return false;
    }
    say(u"done open"_s);
    return true;
}

bool AppDriver::create(const QString& path, int count)
{
    // Fills a new database with generated comics, closes it and opens it again through open(). The
    // commands thus start from what is stored in the package, and success is reported as "done
    // open".
    packagePath = path;
    document::PackageError error;
    if (!session.createDocument(packagePath, &error)) {
        say(u"failed create: "_s + error.message);
        return false;
    }
    try {
        generateRichCollection(*session.document(), RichCollectionSize{count});
    } catch (const std::exception& problem) {
        say(u"failed create: "_s + QString::fromStdString(problem.what()));
        return false;
    }
    session.closeDocument();
    return open(path);
}

void AppDriver::waitUntilSettled()
{
    // Waits in the order in which opening proceeds: the document is ready, its backup pass is
    // over, the list has rows. An empty list never passes the third wait, so a database needs at
    // least one comic to count as settled.
    ASSERT_TRUE(session.document()) << "no database is open";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The document is asked for anew on each round, since it can be missing while a
            // database is being exchanged.
            return session.document() &&
                   session.document()->state() == document::CBDocument::State::Ready;
        },
        kCommandTimeoutMs))
        << "the database never became ready";
    session.document()->waitForBackupPass();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }, kCommandTimeoutMs))
        << "the list shows nothing";
    ASSERT_FALSE(session.context()->hasChanges()) << "changes are left unsaved";
    // Done last, so that saves made by a newly opened database while it settles print no
    // "committed" line.
    watchStore();
}

void AppDriver::watchStore()
{
    // Taken off first, so that a store watched before is not told twice.
    model::Store* store = session.document()->store();
    store->removeObserver(this);
    store->addObserver(this);
}

void AppDriver::storeDidSave(std::shared_ptr<const model::SaveSummary>)
{
    // Said before the hold is looked at, so the test reads "committed" and then "holding" for the
    // save at which the program stops.
    say(u"committed"_s);
    // Reads and clears the flag in one step, so that even with saves from several threads only one
    // of them is held.
    if (!m_holdAtCommit.exchange(false))
        return;
    say(u"holding"_s);
    // Whatever the program does after the commit waits until the test kills it here.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// --- Shared steps -------------------------------------------------------------------------------

void AppDriver::showAllComics()
{
    // The root folder stands for the whole collection, so the list must come to show as many rows
    // as the context has comics.
    lists().folders().selectFolder(lists().folders().root());
    const int count = int(comics().size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == count; }, 30000))
        << "the list shows " << listModel().rowCount() << " of " << count << " comics";
}

std::vector<model::CBCollectible*> AppDriver::comics() const
{
    std::vector<model::CBCollectible*> found;
    // Fetched again on each call, which lets a command compare the number before and after its
    // action. Objects that are not collectibles are left out.
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
        if (auto* comic = dynamic_cast<model::CBCollectible*>(object))
            found.push_back(comic);
    return found;
}

model::CBCollectible* AppDriver::comicTitled(const QString& title) const
{
    // The title must match exactly. Of several comics with the same title the first one fetched is
    // returned, and null when there is none.
    for (model::CBCollectible* comic : comics())
        if (comic->Title() == title)
            return comic;
    return nullptr;
}

void AppDriver::select(const std::vector<model::CBCollectible*>& items)
{
    model::ObjectList objects;
    for (model::CBCollectible* item : items)
        objects.append(item);
    lists().selectObjects(objects);
    // The selection is polled until it has as many items as were asked for. A comic that the list
    // does not show would therefore end in a failure here.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lists().selection().selectedCount() == int(items.size()); }))
        << "the list selected " << lists().selection().selectedCount() << " of " << items.size();
}

// Selects rows from the top and returns their comics in list order. The result is empty when the
// list could not be shown in full, so callers check failedFatally() first.
std::vector<model::CBCollectible*> AppDriver::selectFirstRows(int count)
{
    std::vector<model::CBCollectible*> chosen;
    showAllComics();
    if (failedFatally())
        return chosen;
    // Asking for more rows than exist takes them all: 50 of 12 gives 12. editMany() then fails on
    // the difference, while remove() goes on with the 12.
    count = std::min(count, listModel().rowCount());
    QItemSelectionModel& selection = *lists().listView()->selectionModel();
    // The range names cells of the first column only; the Rows flag widens it to whole rows.
    selection.select(QItemSelection(listModel().index(0, 0), listModel().index(count - 1, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    for (int row = 0; row < count; ++row)
        if (auto* comic = dynamic_cast<model::CBCollectible*>(listModel().objectAt(row)))
            chosen.push_back(comic);
    // Not fatal, because this method has to return a value; the failure is still reported when the
    // command ends.
    EXPECT_EQ(lists().selection().selectedCount(), count) << "rows selected";
    return chosen;
}

QAction* AppDriver::menuItem(const QString& actionName) const
{
    // Looks the item up by the action it sends, so a changed menu text does not matter. A missing
    // item is recorded and null returned, which the caller has to check.
    QAction* item = parts.commands->menuBar().actionFor(actionName);
    EXPECT_NE(item, nullptr) << "no menu item sends " << actionName.toStdString();
    return item;
}

QAction* AppDriver::menuItemTitled(const QString& title) const
{
    // Compares visible texts without the ampersand that marks the keyboard shortcut. With equal
    // texts in several menus, the first menu wins.
    for (QMenu* menu : parts.commands->menuBar().menus())
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&') == title)
                return action;
    ADD_FAILURE() << "no menu offers " << title.toStdString();
    return nullptr;
}

QAction* AppDriver::onlineItem(const QString& title) const
{
    // Takes the second menu of the bar to be the Online menu. value() gives null when the bar is
    // shorter, and the loop then runs over an empty list.
    QMenu* online = parts.commands->menuBar().menus().value(1);
    for (QAction* item : online ? online->actions() : QList<QAction*>())
        if (QString(item->text()).remove(u'&') == title)
            return item;
    ADD_FAILURE() << "the Online menu has no " << title.toStdString();
    return nullptr;
}

void AppDriver::typeOver(QWidget* field, const QString& text)
{
    auto* line = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(line, nullptr) << "the field is no text field";
    line->setFocus();
    // Typing replaces the selection. (Delete in an empty field of a multiple edit would mean
    // "clear in every comic", and the next key only undoes that.)
    line->selectAll();
    QTest::keyClicks(line, text);
}

// OK in the open edit window, then waits for the save it makes.
void AppDriver::finishEdit()
{
    CBComicEditWindow* edit = parts.commands->editSheet().sheet()->window();
    ASSERT_NE(edit, nullptr) << "no edit window is open";
    QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    // The sheet drops its window when the edit is over, so a null window is the sign that OK was
    // accepted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return parts.commands->editSheet().sheet()->window() == nullptr; }, 30000))
        << "the edit window stayed open";
    // The window being closed is not enough: the context must also have written the change to the
    // store.
    ASSERT_FALSE(session.context()->hasChanges()) << "the edit was not saved";
}

// --- The commands -------------------------------------------------------------------------------

// add <title>: Add Comic Manually..., the title typed, OK.
void AppDriver::add(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 1) << "add <title>";
    QAction* item = menuItemTitled(u"Add Comic Manually..."_s);
    ASSERT_NE(item, nullptr);
    announceStart(u"add"_s);
    item->trigger();
    // Looks the window up again each time, because neither the sheet nor its window need exist
    // right after the trigger.
    const auto sheet = [this] {
        const CBComicEditSheet* open = parts.commands->editSheet().sheet();
        return open ? open->window() : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 10000))
        << "the add opened no edit window";
    auto* title = qobject_cast<CBClearableTextField*>(sheet()->control(u"Title"_s));
    ASSERT_NE(title, nullptr);
    title->setText(arguments[0]);
    finishEdit();
}

// edit <new title> [<old title>]: Edit Comic... on the comic titled <old title> (else on the
// list's first row), the title typed over, OK.
void AppDriver::edit(const QStringList& arguments)
{
    ASSERT_GE(arguments.size(), 1) << "edit <new title> [<old title>]";
    showAllComics();
    if (failedFatally())
        return;
    // With an old title the comic is searched by it; otherwise the first row of the full list is
    // edited.
    model::CBCollectible* comic =
        arguments.size() > 1 ? comicTitled(arguments[1])
                             : dynamic_cast<model::CBCollectible*>(listModel().objectAt(0));
    ASSERT_NE(comic, nullptr) << "no comic to edit";
    // Notes the hash rather than the title, since the title is what this command changes.
    note(u"edited"_s, comic->NimboraHash());
    select({comic});
    if (failedFatally())
        return;
    QAction* item = menuItem(QLatin1String(Actions::kEditItem));
    ASSERT_NE(item, nullptr);
    announceStart(u"edit"_s);
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CBComicEditSheet* open = parts.commands->editSheet().sheet();
            return open && open->window();
        },
        10000))
        << "no edit window opened";
    // Typed as key presses over the old title, unlike in add(), which sets the text of the field
    // directly.
    typeOver(parts.commands->editSheet().sheet()->window()->titleField(), arguments[0]);
    finishEdit();
}

// editmany <subtitle> <count>: the list's first <count> rows, Edit Multiple Comics..., the
// subtitle typed, OK.
void AppDriver::editMany(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 2) << "editmany <subtitle> <count>";
    const std::vector<model::CBCollectible*> chosen = selectFirstRows(arguments[1].toInt());
    if (failedFatally())
        return;
    // Catches a list with fewer rows than asked for before any window is opened.
    ASSERT_EQ(int(chosen.size()), arguments[1].toInt()) << "comics chosen";
    QAction* item = menuItem(QLatin1String(Actions::kEditItems));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled()) << "Edit Multiple is disabled";
    announceStart(u"editmany"_s);
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CBComicEditSheet* open = parts.commands->editSheet().sheet();
            return open && open->window();
        },
        10000))
        << "no edit window opened";
    CBComicEditWindow* edit = parts.commands->editSheet().sheet()->window();
    typeOver(edit->control(u"SubTitle"_s), arguments[0]);
    finishEdit();
}

// remove <count>: the list's first <count> rows, Remove Comics..., Yes.
void AppDriver::remove(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 1) << "remove <count>";
    const std::vector<model::CBCollectible*> chosen = selectFirstRows(arguments[0].toInt());
    if (failedFatally())
        return;
    QStringList hashes;
    // The hashes are collected and noted before the removal, while the comics are still there to
    // be asked.
    for (model::CBCollectible* comic : chosen)
        hashes << comic->NimboraHash();
    note(u"removing"_s, hashes.join(u' '));
    QAction* item = menuItem(QLatin1String(Actions::kRemoveItem));
    ASSERT_NE(item, nullptr);
    // The answer has to be ready before the trigger, because the question comes up while the
    // removal runs. It is given only when the preference says that the question will be asked.
    if (defaults.intValue(u"kPreferencesConfirmOnRemove"_s) == 1)
        alerts.answerNext(1); // "Confirm delete": Yes
    const int before = int(comics().size());
    announceStart(u"remove"_s);
    item->trigger();
    // There is no wait here: the removal must be complete when trigger() returns. With 20 comics
    // and 3 chosen, 17 have to be left.
    ASSERT_EQ(int(comics().size()), before - int(chosen.size())) << "comics left";
    ASSERT_FALSE(session.context()->hasChanges()) << "the removal was not saved";
}

// duplicate <title>: the comic titled so, Duplicate Comic.
void AppDriver::duplicate(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 1) << "duplicate <title>";
    showAllComics();
    if (failedFatally())
        return;
    model::CBCollectible* comic = comicTitled(arguments[0]);
    ASSERT_NE(comic, nullptr) << "no comic titled " << arguments[0].toStdString();
    select({comic});
    if (failedFatally())
        return;
    QAction* item = menuItem(QLatin1String(Actions::kDuplicateItem));
    ASSERT_NE(item, nullptr);
    const size_t before = comics().size();
    announceStart(u"duplicate"_s);
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comics().size() == before + 1; }, 10000))
        << "no copy was made";
    ASSERT_FALSE(session.context()->hasChanges()) << "the copy was not saved";
}

// import: File > Export > XML File... of the whole collection, then File > Import > XML File...
// of that file, which adds every comic a second time.
void AppDriver::importXml(const QStringList&)
{
    const QString path = dir.filePath(u"collection.xml"_s);
    QAction* exportItem = fileItem("exportMenu", u"XML File..."_s);
    ASSERT_NE(exportItem, nullptr) << "no File > Export > XML File...";
    // The handler has to be in place before the trigger, which does not return while the modal
    // window is open. It does all the work in the window and closes it at the end.
    auto exported = onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBXMLExportWindowController*>(&modal);
        ASSERT_NE(window, nullptr) << "the export window did not open";
        auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
        field->setText(path);
        // Setting the text from code does not send this signal, as leaving the field by keyboard
        // would, so it is sent by hand.
        emit field->editingFinished();
        window->findChild<QPushButton*>(u"exportButton"_s)->click();
        // The file exists as soon as writing begins, so the progress sheet must be gone as well
        // before the export counts as finished.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(path) && !window->progressSheet()->isVisible(); },
            kCommandTimeoutMs))
            << "the export never ended";
        // Closes the export window, which lets the trigger below return.
        window->findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    exportItem->trigger();
    ASSERT_TRUE(exported->ran()) << "the export window did not open";
    // An assertion that failed in the handler only left the handler, so the import is not started
    // after a broken export.
    if (failedFatally())
        return;

    const int before = int(comics().size());
    QAction* importItem = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(importItem, nullptr) << "no File > Import > XML File...";
    auto imported = onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBXMLImportWindowController*>(&modal);
        ASSERT_NE(window, nullptr) << "the import window did not open";
        window->findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        // Announced here and not at the top, because the export before it is only preparation. A
        // hold then catches the first save of the import.
        announceStart(u"import"_s);
        window->findChild<QPushButton*>(u"importButton"_s)->click();
    });
    importItem->trigger();
    ASSERT_TRUE(imported->ran()) << "the import window did not open";
    // The import goes on after its window has closed, so the number is polled: 12 comics must
    // become 24.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return int(comics().size()) == 2 * before; }, kCommandTimeoutMs))
        << "the import ended with " << comics().size() << " comics of " << 2 * before;
    // Searched under the main window, where the progress of the import is shown. Its disappearance
    // is the end of the import, which may come later than the last comic.
    auto* sheet = window()->findChild<exchange::ProgressSheet*>(u"XMLImportProgressWindow"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, kCommandTimeoutMs))
        << "the import's progress stayed up";
    ASSERT_FALSE(session.context()->hasChanges()) << "the import left changes unsaved";
}

// restore: Database > Backups, the oldest copy, Restore; waits until the database is open again.
void AppDriver::restore(const QStringList&)
{
    // Lets a running pass finish first, so that the list of copies is complete when the menu is
    // read.
    session.document()->waitForBackupPass();
    QMenu* menu = parts.databaseCommands->backupsMenu();
    ASSERT_NE(menu, nullptr) << "no Backups menu";
    // The menu is never really opened here, so the signal that would let it fill itself is sent by
    // hand.
    emit menu->aboutToShow();
    QList<QAction*> items;
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled())
            items.append(item);
    ASSERT_FALSE(items.isEmpty()) << "the Backups menu lists no copy";
    note(u"restoring"_s, items.first()->text());
    // The pointer turns null when the window is destroyed. That is how the close is noticed; a
    // plain pointer would go on pointing to freed memory.
    const QPointer<QWidget> oldWindow = window();
    alerts.answerNext(0); // "Restore"
    announceStart(u"restore"_s);
    items.first()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldWindow.isNull(); }, kCommandTimeoutMs))
        << "the database was not closed for the restore";
    // Closing and opening are awaited one after the other; a single check for a window would be
    // met at once by the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() != nullptr; }, kCommandTimeoutMs))
        << "the database did not open again";
    // The restored database has a store of its own, which the driver starts to watch at the end of
    // this call.
    waitUntilSettled();
}

// renumber: Database > Re-number Comics..., OK. Notes the comics numbered first and last.
void AppDriver::renumber(const QStringList&)
{
    QAction* item = menuItem(QLatin1String(Commands::kShowReAssingIndexEditor));
    ASSERT_NE(item, nullptr);
    // Registered before the trigger, since the dialog blocks it until OK is clicked. The start is
    // announced at that click.
    auto answered = onNextModal([this](QWidget& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
        announceStart(u"renumber"_s);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    item->trigger();
    ASSERT_TRUE(answered->ran()) << "the re-number window did not open";
    ASSERT_FALSE(session.context()->hasChanges()) << "the numbers were not saved";
    // Starts from zero and takes the largest index. Comics numbered 1 to 12 give "highest 12", and
    // the hash of the comic numbered 1 is noted as "first".
    qint64 highest = 0;
    for (model::CBCollectible* comic : comics()) {
        highest = std::max(highest, comic->Index());
        if (comic->Index() == 1)
            note(u"first"_s, comic->NimboraHash());
    }
    note(u"highest"_s, QString::number(highest));
}

// The pick-list manager the menu opened, showing the genres after a click on the list's name.
QWidget* AppDriver::showingGenres(QWidget& modal)
{
    // Null is returned when another window came up, or when the list does not hold exactly one
    // "Genre" entry. Both callers treat that as a failure.
    auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
    if (!manager)
        return nullptr;
    QListWidget* lists = manager->otherFieldsTable();
    const auto genre = lists->findItems(u"Genre"_s, Qt::MatchExactly);
    if (genre.size() != 1)
        return nullptr;
    // Item views receive mouse events on their viewport, and the rectangle of an item is given in
    // the viewport's coordinates.
    QTest::mouseClick(lists->viewport(), Qt::LeftButton, {},
                      lists->visualItemRect(genre.front()).center());
    return manager;
}

// merge: Database > Edit Pick Lists..., Genre, the first two values merged into the first, OK.
void AppDriver::mergeGenres(const QStringList&)
{
    auto ran = onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(showingGenres(modal));
        ASSERT_NE(manager, nullptr) << "the pick-list manager shows no genres";
        QTableView* values = manager->mainTableView();
        ASSERT_GE(values->model()->rowCount(), 2);
        // Clicks the middle of the second column of a row, with the given keys held down.
        const auto click = [values](int row, Qt::KeyboardModifiers keys) {
            QTest::mouseClick(values->viewport(), Qt::LeftButton, keys,
                              values->visualRect(values->model()->index(row, 1)).center());
        };
        click(0, {});
        // Ctrl adds the second row to the selection; a plain click would replace the first.
        click(1, Qt::ControlModifier);
        QMenu* merge = manager->mergeButton()->menu();
        ASSERT_EQ(merge->actions().size(), 2) << "the merge offers no two values";
        // Both names are read before the merge, which may change the menu. The first one is the
        // target, because the first action is the one triggered below.
        const QString target = merge->actions().at(0)->text();
        const QString source = merge->actions().at(1)->text();
        note(u"target"_s, target);
        note(u"source"_s, source);
        int uses = 0;
        // Counts each comic once, even if it has both genres. One comic with the target, one with
        // the source and one with both make 3, which is how many should have the target after the
        // merge.
        for (model::CBCollectible* comic : comics()) {
            bool holds = false;
            for (model::Reflectable* genre : comic->valueForKey(u"Genres").toObjects()) {
                const QString name = genre->valueForKey(u"DisplayName").toString();
                holds = holds || name == target || name == source;
            }
            uses += holds ? 1 : 0;
        }
        note(u"uses"_s, QString::number(uses));
        alerts.answerNext(0); // "Confirm merge": Yes
        announceStart(u"merge"_s);
        merge->actions().first()->trigger();
        // The merge is chosen first and the window confirmed afterwards; only when the window is
        // over are unsaved changes checked for.
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
    });
    menuItem(QLatin1String(Commands::kEditItemLookupLists))->trigger();
    ASSERT_TRUE(ran->ran()) << "the pick-list manager did not open";
    ASSERT_FALSE(session.context()->hasChanges()) << "the merge was not saved";
}

// deletevalue: Database > Edit Pick Lists..., Genre, the last value deleted though in use, OK.
void AppDriver::deleteGenre(const QStringList&)
{
    auto ran = onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(showingGenres(modal));
        ASSERT_NE(manager, nullptr) << "the pick-list manager shows no genres";
        QTableView* values = manager->mainTableView();
        // An empty table gives -1, which the next line turns into a failure.
        const int last = values->model()->rowCount() - 1;
        ASSERT_GE(last, 0);
        QTest::mouseClick(values->viewport(), Qt::LeftButton, {},
                          values->visualRect(values->model()->index(last, 1)).center());
        QString name;
        // Takes the first column with any text as the name, since a leading column may hold none.
        for (int column = 0; column < values->model()->columnCount(); ++column)
            if (name.isEmpty())
                name = values->model()->index(last, column).data().toString();
        note(u"deleted"_s, name);
        // Set before the click on Delete, which brings up the question.
        alerts.answerNext(1); // "Yes" to "Some items are in use"
        announceStart(u"deletevalue"_s);
        QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
    });
    menuItem(QLatin1String(Commands::kEditItemLookupLists))->trigger();
    ASSERT_TRUE(ran->ran()) << "the pick-list manager did not open";
    ASSERT_FALSE(session.context()->hasChanges()) << "the deletion was not saved";
}

// renamefield <old> <new>: Database > User Defined Fields..., the field's name typed over, OK.
void AppDriver::renameField(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 2) << "renamefield <old name> <new name>";
    // Set inside the handler once the name has been changed, so a handler that stopped early
    // cannot pass for a rename.
    bool renamed = false;
    auto ran = onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<userfields::CBUserDefinedFieldsWindowController*>(&modal);
        ASSERT_NE(window, nullptr) << "the user-defined fields window did not open";
        // Walks the whole tree, nested items included, and makes the match the current item.
        for (QTreeWidgetItemIterator it(window->outline()); *it; ++it)
            if ((*it)->text(0) == arguments[0])
                window->outline()->setCurrentItem(*it);
        QTreeWidgetItem* current = window->outline()->currentItem();
        ASSERT_NE(current, nullptr) << "no field named " << arguments[0].toStdString();
        // The outline may have had a current item from the start, so its name is checked before
        // anything is overwritten.
        ASSERT_EQ(current->text(0), arguments[0]) << "no field named " << arguments[0].toStdString();
        current->setText(0, arguments[1]);
        renamed = true;
        // Gives the window a moment to take in the changed name before OK is clicked.
        QTest::qWait(20);
        announceStart(u"renamefield"_s);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    menuItem(QLatin1String(Commands::kManageUserDefinedFields))->trigger();
    ASSERT_TRUE(ran->ran()) << "the user-defined fields window did not open";
    ASSERT_TRUE(renamed);
    ASSERT_FALSE(session.context()->hasChanges()) << "the rename was not saved";
}

// Signs in through Online > My TAV Account... against the loopback cloud.
void AppDriver::signIn()
{
    // One sign-in serves all later syncs of this process.
    if (m_signedIn)
        return;
    ASSERT_TRUE(m_cloud.listen()) << "the loopback cloud does not listen";
    m_cloud.setAccount(u"reader"_s, u"secret"_s, u"1001"_s);
    // The address is set before the account window is used, so that the sign-in goes to the
    // loopback cloud.
    defaults.setValue(QLatin1String(app::CloudSettingsKeys::kCloudSyncURL), m_cloud.syncUrl());
    QAction* account = onlineItem(u"My TAV Account..."_s);
    ASSERT_NE(account, nullptr);
    account->trigger();
    sync::CBMyTavAccountWindowController* window = nullptr;
    // The trigger returns while the account window is open, so it is looked up among the children
    // of the main window until it is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window = this->window()->findChild<sync::CBMyTavAccountWindowController*>();
        return window && window->isVisible();
    })) << "the account window did not open";
    window->userNameField()->setText(u"reader"_s);
    window->passwordField()->setText(u"secret"_s);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    // Waits until the window can no longer be found, not merely until it is hidden. Only then does
    // the sign-in count as done.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !this->window()->findChild<sync::CBMyTavAccountWindowController*>(); }))
        << "the account window stayed open";
    m_signedIn = true;
}

// Online > Sync with TAV Cloud..., Sync Changes, and Close once the run is over.
void AppDriver::runSync()
{
    // The sync window blocks the trigger below, so a timer that fires every 50 ms works it from
    // inside. The two flags take it through its states: not yet started, running, and closed after
    // the run.
    bool pressed = false;
    bool closed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A question on top of the sync window is turned down; the next tick finds the sync window
        // again.
        if (auto* question = qobject_cast<CBCheckboxMessageController*>(modal)) {
            static_cast<QDialog*>(question)->reject();
            return;
        }
        auto* window = qobject_cast<sync::CloudSyncWindow*>(modal);
        if (!window)
            return;
        // The window is at rest when its button reads "Sync Changes" and Close is enabled. This
        // holds before the run and again after it, and `pressed` tells the two apart.
        const bool idle = window->syncButton()->text() == u"Sync Changes"_s &&
                          window->closeButton()->isEnabled();
        if (!pressed && idle && window->syncButton()->isEnabled()) {
            pressed = true;
            alerts.answerNext(0); // "Finished syncing changes"
            announceStart(u"sync"_s);
            QTest::mouseClick(window->syncButton(), Qt::LeftButton);
        } else if (pressed && idle) {
            closed = true;
            QTest::mouseClick(window->closeButton(), Qt::LeftButton);
        }
    });
    driver.start(50);
    QAction* item = onlineItem(u"Sync with TAV Cloud..."_s);
    ASSERT_NE(item, nullptr);
    // Returns only when the sync window has closed, so the timer and the flags it refers to live
    // long enough.
    item->trigger();
    driver.stop();
    ASSERT_TRUE(pressed) << "Sync Changes was never offered";
    ASSERT_TRUE(closed) << "the sync window was never idle again";
}

// sync <title> ...: the cloud holds a comic of each title from another database, which the sync
// brings here. The database counts as synced up to that moment with nothing waiting here.
void AppDriver::syncPull(const QStringList& arguments)
{
    ASSERT_FALSE(arguments.isEmpty()) << "sync <title> ...";
    signIn();
    if (failedFatally())
        return;
    // Comics still marked as changed would be sent to the cloud, so the marks are cleared and
    // saved first. The command is about the download alone.
    for (model::CBCollectible* comic : comics())
        comic->setDirty(false);
    document::PackageError error;
    ASSERT_TRUE(session.saveDocument(&error)) << error.message.toStdString();
    document::PreferenceStores& stores = session.document()->preferences();
    // Stores the cloud's present count as the last one seen. This must come before addRecord()
    // below, so that the new records, and only they, count as news.
    stores.setPreference(m_cloud.updateCount(),
                         QLatin1String(sync::CBCloudSync::kLastUpdateCountKey));
    stores.setPreference(u"1001"_s, QLatin1String(sync::CBCloudSync::kLastSyncedUserIDKey));
    // The database's own identifier is stored in the application's preferences too, so that both
    // agree on which database was synced last.
    stores.setApplicationPreference(
        stores.preferenceForKey(QLatin1String(sync::CBCloudSync::kDBGUIDKey)),
        QLatin1String(sync::CBCloudSync::kLastSyncDBGUIDKey));
    const int before = int(comics().size());
    for (const QString& title : arguments) {
        const QString hash = u"PULLED-"_s + QString::number(qHash(title), 16);
        // The two-value form of arg() replaces both marks in one pass, so a title that contains
        // "%1" stays as it is.
        m_cloud.addRecord(hash, u"<comic><hash>%1</hash><mainsection><title>%2</title>"
                                u"</mainsection></comic>"_s.arg(hash, title));
    }
    runSync();
    if (failedFatally())
        return;
    // Each title must have brought one comic: 12 comics and 2 titles make 14.
    ASSERT_EQ(int(comics().size()), before + int(arguments.size())) << "comics after the sync";
    ASSERT_FALSE(session.context()->hasChanges()) << "the sync left changes unsaved";
}

// reopen: File > Open Recent of this database, whose opening runs the backup pass; waits for it.
void AppDriver::reopenWithBackupPass(const QStringList&)
{
    // Counted before the close, as the entries can be asked for only while a document is open.
    const size_t before = session.document()->backupMenuEntries().size();
    session.closeDocument();
    announceStart(u"reopen"_s);
    document::PackageError error;
    ASSERT_TRUE(session.openDocument(packagePath, &error)) << error.message.toStdString();
    window()->resize(1400, 900);
    window()->show();
    waitUntilSettled();
    // Gives the number of copies before and after, so "copies 3 4" means that the pass added one.
    note(u"copies"_s, u"%1 %2"_s.arg(before).arg(session.document()->backupMenuEntries().size()));
}

// saveas <path>: Database > Save a Copy As..., the path answered; waits until the copy is open.
void AppDriver::saveCopyAs(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 1) << "saveas <path>";
    // The path has to be ready before the trigger, because the save panel is answered with it.
    savePanelAnswer = arguments[0];
    announceStart(u"saveas"_s);
    menuItem(QLatin1String(Commands::kSaveDocumentAs))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.openDocumentPath() == arguments[0]; },
                                kCommandTimeoutMs))
        << "the copy was not opened";
    // From here on the copy is the database in use, and a later "reopen" must open it instead of
    // the original.
    packagePath = arguments[0];
    waitUntilSettled();
}

// sql <statement>: the rows the program's own connection reads, one "row" line each.
void AppDriver::query(const QStringList& arguments)
{
    ASSERT_EQ(arguments.size(), 1) << "sql <statement>";
    try {
        // Uses the connection of the open store, so the rows are what the running program itself
        // sees, not what a second reader of the file would see.
        model::SqliteStatement statement(session.context()->store().mainConnection(),
                                         arguments[0]);
        while (statement.step()) {
            // Values are joined by tabs, as the fields of a command are.
            QStringList values;
            for (int column = 0; column < statement.columnCount(); ++column)
                values << statement.text(column);
            say(u"row "_s + values.join(u'\t'));
        }
    } catch (const std::exception& problem) {
        // A statement that SQLite rejects ends the command with a "failed" line and leaves the
        // program running.
        FAIL() << problem.what();
    }
}

// deleted: the identities the document holds as removed for the cloud, one "row" line each.
void AppDriver::listDeleted(const QStringList&)
{
    for (const QString& hash : session.document()->deletedCollectibles())
        say(u"row "_s + hash);
}

// holdatcommit: the program stops right after the first commit of its store that follows the
// start of the next command's own action.
void AppDriver::holdAtCommit(const QStringList&)
{
    // Only arms the hold; announceStart() makes it active. Commands that announce no start, such
    // as "sql" and "deleted", can run in between and leave it armed.
    m_holdArmed = true;
}

// quit: the database is closed as the program closes it, and the program ends.
void AppDriver::quit(const QStringList&)
{
    session.closeDocument();
    // Only sets the flag. The command still reports "done quit", after which runNext() leaves its
    // loop and ends the application.
    m_quit = true;
}

} // namespace cv::test
