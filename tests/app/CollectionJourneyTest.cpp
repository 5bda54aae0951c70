// The commands that read or rewrite a whole collection, each chosen through its real menu item
// over a rich generated collection (every entity kind, images of every kind, user fields of all
// types, loans, paperbacks), each followed by the check of what must always hold: every image
// named is there, every user value reads back into its own field, no comic or story is lost.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "app/wiring/CloudSettings.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/QuickSearch.h"
#include "document/UserDefaults.h"
#include "exchange/widgets/CBTxtExportWindowController.h"
#include "exchange/widgets/CBTxtImportWindowController.h"
#include "exchange/widgets/CBUpdateFileLinksController.h"
#include "exchange/widgets/CBXMLExportWindowController.h"
#include "exchange/widgets/CBXMLImportWindowController.h"
#include "exchange/widgets/MobileExportDialog.h"
#include "exchange/widgets/ProgressSheet.h"
#include "foundation/ZipArchive.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/cloud/FakeCloudServer.h"
#include "support/collection/CollectionInvariants.h"
#include "support/collection/RichCollection.h"
#include "sync/CBCloudSync.h"
#include "sync/widgets/CBMyTavAccountWindowController.h"
#include "sync/widgets/CloudSyncWindow.h"
#include "ui/CBCheckboxMessageController.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"
#include "userfields/widgets/LookupItemList.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
namespace Commands = mainwindow::MainMenuCommands;

// Runs whole-collection commands from the application's menus and compares the document afterwards
// with a record of what it should hold. SetUp generates a collection, closes it and opens it again
// through the window; the row table then gives one member function to each parameterised test,
// whose body calls it and repeats the check. The record, `collection`, is shared state: a row that
// removes comics on purpose must strike them from it too, or the closing check reports them as
// lost. Modal windows block inside trigger(), so alert answers and modal handlers are set up
// before the command is triggered. A separate fixture damages a small collection by hand to show
// that the check reports it.
class CollectionJourneyTest;

// One command of the journey. A row that fails because of a fault another area is mending names
// that fault in `knownFault`; it is skipped with that reason until the mend lands.
struct JourneyRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Called on the fixture of the running test. It returns void because GoogleTest's ASSERT
    // macros can be used only in functions that do.
    void (CollectionJourneyTest::*run)();
    // Entries that give two initialisers leave this null, and a null here means the row runs.
    const char* knownFault = nullptr;
};

// GoogleTest makes a new instance for each row, so a row may edit `collection` or fill `cloud`
// without the next one noticing. The rows are public because the table below takes their addresses
// from outside the class.
class CollectionJourneyTest : public DocumentWindowFixture,
                              public ::testing::WithParamInterface<JourneyRow>
{
public:
    // --- The rows --------------------------------------------------------------------------------
    void removeThenSync();
    void syncPull();
    void xmlExport();
    void textExport();
    void mobileExport();
    void xmlImport();
    void textImport();
    void backupRestore();
    void saveACopyAs();
    void pickListMergeAndDelete();
    void pickListDeleteLeavesTheSearch();
    void userFieldRename();
    void updateFileLinks();

protected:
    // The pick-list manager the menu opened, showing the genres after a click on the list's name;
    // null when the window is another or has no genre list.
    static userfields::LookupItemList* showingGenres(QWidget& modal)
    {
        auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
        if (!manager)
            return nullptr;
        QListWidget* lists = manager->otherFieldsTable();
        // An exact match, so a list called "Genres" would not do; none or several matches count as
        // not found.
        const auto genre = lists->findItems(u"Genre"_s, Qt::MatchExactly);
        if (genre.size() != 1)
            return nullptr;
        // Item views take their mouse events on the viewport, and visualItemRect answers in
        // viewport coordinates, so the click must go there and not to the list widget itself.
        QTest::mouseClick(lists->viewport(), Qt::LeftButton, {},
                          lists->visualItemRect(genre.front()).center());
        return manager;
    }

    void SetUp() override
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        // Filled while the document is first open and kept after it closes. It refers to comics by
        // hash, not by pointer, so it still applies to the objects loaded on reopening.
        collection = test::generateRichCollection(*session.document());
        // Closing first makes the rows work on what was read back from the package, not on the
        // objects the generator left in memory.
        session.closeDocument();
        // The collection has loans past their due date; this collector has long since ticked
        // "Don't notify me about overdue loans", so no reminder waits for an answer at open.
        defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
        openPackage(1);
        // Opening goes on after openPackage returns; the rows need a document that has reached
        // Ready, so the event loop runs until then, for at most 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session.document()->state() == document::CBDocument::State::Ready; },
            30000));
        // A baseline: the collection is whole before the row starts, so a fault found afterwards
        // comes from the row.
        ASSERT_EQ(invariants(), QStringList());
    }

    // One string for each fault found, empty when the collection is whole. The session is asked
    // for its document on each call, so after a restore or a Save As the check judges the document
    // that is open then.
    QStringList invariants() const
    {
        return test::checkCollectionInvariants(*session.document(), collection);
    }

    // A count that fails reads as 0 and not as an error, so compare it with a number known to be
    // above zero.
    int comicCount() const { return int(session.context()->count({u"Comic"_s}).value_or(0)); }

    // Fetches without a predicate or a sort order, so callers may take the front and back as two
    // different comics but must not expect particular ones. The downcast relies on objects of the
    // Comic entity being CBCollectible. The pointers stay the context's; nothing here deletes
    // them.
    std::vector<model::CBCollectible*> comics() const
    {
        std::vector<model::CBCollectible*> found;
        for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
            found.push_back(static_cast<model::CBCollectible*>(object));
        return found;
    }

    // Looks up by the command's name, not by the title shown in the menu.
    QAction* menuAction(const QString& name) const
    {
        return parts.commands->menuBar().actionFor(name);
    }

    QAction* onlineItem(const QString& title) const
    {
        // The Online menu is taken by position, so a reordered menu bar needs a new index here.
        // value() gives null when the index is out of range, and the loop then runs over an empty
        // list.
        QMenu* online = parts.commands->menuBar().menus().value(1);
        // Mnemonic marks are dropped before comparing, so an item written "&Sync" is found as
        // "Sync". The text is copied first because remove() changes the string it is called on.
        for (QAction* item : online ? online->actions() : QList<QAction*>())
            if (QString(item->text()).remove(u'&') == title)
                return item;
        return nullptr;
    }

    // --- Cloud --------------------------------------------------------------------------------
    // Signs in through Online > My TAV Account... against the loopback cloud.
    void signIn()
    {
        ASSERT_TRUE(cloud.listen());
        // The user id must stay the same as the one markSynced stores as the last synced user.
        cloud.setAccount(u"reader"_s, u"secret"_s, u"1001"_s);
        // Set before the account window opens, so that signing in goes to the loopback cloud.
        defaults.setValue(QLatin1String(CloudSettingsKeys::kCloudSyncURL), cloud.syncUrl());
        onlineItem(u"My TAV Account..."_s)->trigger();
        sync::CBMyTavAccountWindowController* account = nullptr;
        // This window is not waited for as a modal: trigger() returns and the window is looked for
        // among the main window's children. findChild also returns hidden windows, hence the
        // separate visibility test.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            account = window()->findChild<sync::CBMyTavAccountWindowController*>();
            return account && account->isVisible();
        }));
        account->userNameField()->setText(u"reader"_s);
        account->passwordField()->setText(u"secret"_s);
        QTest::mouseClick(account->okButton(), Qt::LeftButton);
        // findChild stops finding the window once it has been destroyed, which is taken as the
        // sign that signing in is over.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window()->findChild<sync::CBMyTavAccountWindowController*>(); }));
    }

    // The database as synced with the cloud up to `count`, nothing waiting on either side.
    void markSynced(int count)
    {
        // Clearing the dirty marks and saving leaves no local change to send, so the next run
        // carries just what the row does afterwards.
        for (model::CBCollectible* comic : comics())
            comic->setDirty(false);
        ASSERT_TRUE(session.saveDocument(nullptr));
        document::PreferenceStores& stores = session.document()->preferences();
        // The value comes first and the key second in these calls. Records the cloud receives
        // after `count` was read are what the next run has to pull, so a row adds its "already
        // synced" records before calling this and its news after it.
        stores.setPreference(count, QLatin1String(sync::CBCloudSync::kLastUpdateCountKey));
        stores.setPreference(u"1001"_s, QLatin1String(sync::CBCloudSync::kLastSyncedUserIDKey));
        // The document's own id is copied to the application-wide preferences, so the last synced
        // database is this one.
        stores.setApplicationPreference(
            stores.preferenceForKey(QLatin1String(sync::CBCloudSync::kDBGUIDKey)),
            QLatin1String(sync::CBCloudSync::kLastSyncDBGUIDKey));
    }

    // Online > Sync with TAV Cloud..., Sync Changes, and Close once the run is over.
    void runSync()
    {
        bool pressed = false;
        bool closed = false;
        QTimer driver;
        // The sync window keeps trigger() from returning, so a timer firing inside its event loop
        // has to press the buttons. Each tick looks at whichever modal is in front and does at
        // most one thing.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A checkbox question in front of the sync window is turned down, and the next tick
            // looks again. The call goes through QDialog, where reject() is public; being virtual,
            // it still reaches an override.
            if (auto* question = qobject_cast<CBCheckboxMessageController*>(modal)) {
                static_cast<QDialog*>(question)->reject();
                return;
            }
            auto* window = qobject_cast<sync::CloudSyncWindow*>(modal);
            if (!window)
                return;
            // The same state is read twice: before the press it means the window is ready, after
            // the press it means the run has ended. `pressed` tells the two apart and keeps a
            // second run from starting.
            const bool idle = window->syncButton()->text() == u"Sync Changes"_s &&
                              window->closeButton()->isEnabled();
            if (!pressed && idle && window->syncButton()->isEnabled()) {
                pressed = true;
                // Queued before the click, because the closing alert appears during the run that
                // the click starts.
                alerts.answerNext(0); // "Finished syncing changes"
                QTest::mouseClick(window->syncButton(), Qt::LeftButton);
            } else if (pressed && idle) {
                closed = true;
                QTest::mouseClick(window->closeButton(), Qt::LeftButton);
            }
        });
        driver.start(50);
        onlineItem(u"Sync with TAV Cloud..."_s)->trigger();
        // Stopped as soon as the window is gone, so it cannot answer modals that belong to a later
        // step.
        driver.stop();
        // Both flags are needed: a window that never became ready leaves `pressed` false, and a
        // run that never came to rest leaves `closed` false.
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(closed);
    }

    // --- Exports ------------------------------------------------------------------------------
    // File > Export > XML File... to `path`; the file's text.
    QString exportXML(const QString& path)
    {
        // Returns a QString, so ASSERT macros cannot be used here; a missing item is recorded as a
        // failure and the caller gets an empty string.
        QAction* item = fileItem("exportMenu", u"XML File..."_s);
        EXPECT_NE(item, nullptr);
        if (!item)
            return {};
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBXMLExportWindowController*>(&modal);
            ASSERT_NE(window, nullptr);
            auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
            field->setText(path);
            // QLineEdit emits editingFinished for user input but not for setText, so it is emitted
            // by hand for the window to take the path over.
            emit field->editingFinished();
            window->findChild<QPushButton*>(u"exportButton"_s)->click();
            // The file may exist while it is still being written, so the progress sheet must be
            // hidden as well before the text is read.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QFile::exists(path) && !window->progressSheet()->isVisible(); },
                60000));
            // Closes the window, which ends the modal loop and lets trigger() return.
            window->findChild<QPushButton*>(u"cancelButton"_s)->click();
        });
        item->trigger();
        EXPECT_TRUE(answer->ran());
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // What the document should hold: `comics` has hashes, `stories` has strings that begin with
    // the comic's hash and a slash, and `userValues` maps an owner to its fields and their values.
    test::RichCollection collection;
    test::FakeCloudServer cloud;
};

// --- The rows
// --------------------------------------------------------------------------------------

void CollectionJourneyTest::removeThenSync()
{
    signIn();
    // Just the comic that stays is given to the cloud. The other one's hash has to appear there as
    // a deleted record after the run.
    model::CBCollectible* kept = comics().front();
    cloud.addRecord(kept->NimboraHash(), kept->getCloudV2XML());
    markSynced(cloud.updateCount());

    model::CBCollectible* gone = comics().back();
    // Copied before the removal, since the object must not be used once the command has deleted
    // it.
    const QString hash = gone->NimboraHash();
    // The root folder shows the whole collection, so the list is ready when it has as many rows as
    // there are comics.
    lists().folders().selectFolder(lists().folders().root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == comicCount(); }));
    // The list has an order of its own, so the row is found by comparing object pointers.
    for (int row = 0; row < listModel().rowCount(); ++row)
        if (listModel().objectAt(row) == gone)
            lists().selection().selectItemByIdx(row);
    alerts.answerNext(1); // "Confirm delete": Delete
    parts.commands->registry().find(u"removeItem"_s)->trigger();
    ASSERT_FALSE(collection.comics.isEmpty());
    collection.comics.remove(hash);
    // Walks over a copy, because removing from a set during a walk over it upsets the walk. The
    // slash in the prefix matters: without it hash "AB1" would also strike the stories of "AB12".
    for (const QString& story : QSet<QString>(collection.stories))
        if (story.startsWith(hash + u'/'))
            collection.stories.remove(story);

    runSync();
    EXPECT_TRUE(cloud.records().value(hash).deleted);
    // Once the cloud has been told, the document must no longer hold the removal as pending.
    EXPECT_TRUE(session.document()->deletedCollectibles().isEmpty());
}

void CollectionJourneyTest::syncPull()
{
    signIn();
    const std::vector<model::CBCollectible*> all = comics();
    model::CBCollectible* changed = all.front();
    model::CBCollectible* removed = all.back();
    cloud.addRecord(changed->NimboraHash(), changed->getCloudV2XML());
    cloud.addRecord(removed->NimboraHash(), removed->getCloudV2XML());
    // Splits the story in two: both records above count as already synced, and the two additions,
    // the new title and the deletion below are left to pull.
    markSynced(cloud.updateCount());
    for (int i = 1; i <= 2; ++i)
        cloud.addRecord(u"NEW-%1"_s.arg(i),
                        u"<comic><hash>NEW-%1</hash><mainsection><title>From "
                        u"another database %1</title></mainsection></comic>"_s.arg(i));
    QString record = changed->getCloudV2XML();
    // Puts the word in front of the existing title, so "<title>X" becomes "<title>Retitled X". It
    // touches each <title> in the record, not just the first.
    record.replace(u"<title>"_s, u"<title>Retitled "_s);
    cloud.addRecord(changed->NimboraHash(), record);
    cloud.deleteRecord(removed->NimboraHash());
    // Read before the run, as the pull deletes this comic.
    const QString removedHash = removed->NimboraHash();
    collection.comics.remove(removedHash);
    for (const QString& story : QSet<QString>(collection.stories))
        if (story.startsWith(removedHash + u'/'))
            collection.stories.remove(story);
    const int before = comicCount();

    runSync();
    // Two comics arrive and one goes: 30 comics would become 31. The new title changes no count.
    EXPECT_EQ(comicCount(), before + 2 - 1);
    // Reads through the pointer fetched before the run, so the pull has to update the existing
    // object and not replace it.
    EXPECT_TRUE(changed->Title().startsWith(u"Retitled "_s)) << changed->Title().toStdString();
}

void CollectionJourneyTest::xmlExport()
{
    const QString xml = exportXML(dir.filePath(u"all.xml"_s));
    // The closing tag "</comic>" does not contain the counted text, so each exported comic counts
    // once.
    EXPECT_EQ(xml.count(u"<comic>"_s), comicCount());
}

void CollectionJourneyTest::textExport()
{
    const QString path = dir.filePath(u"all.txt"_s);
    QAction* item = fileItem("exportMenu", u"Text File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBTxtExportWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
        field->setText(path);
        emit field->editingFinished();
        window->findChild<QPushButton*>(u"exportButton"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 60000));
        window->findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    // A text that ends in a line break splits into one piece more than it has lines: three comics
    // give the title, three lines and an empty piece, which is 5.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The title line, one line per comic, the empty rest.
    EXPECT_EQ(file.readAll().split('\n').size(), comicCount() + 2);
}

void CollectionJourneyTest::mobileExport()
{
    const QString folder = dir.filePath(u"Mobile"_s);
    // The folder has to exist before the preference points the export at it.
    QDir().mkpath(folder);
    defaults.setValue(u"kPreferencesExportZipDirectory"_s, folder);
    const QString package = folder + u"/voravurerivud.ere"_s;
    bool finished = false;
    auto modal = test::onNextModal([&](QWidget& shown) {
        auto* dialog = qobject_cast<exchange::MobileExportDialog*>(&shown);
        ASSERT_TRUE(dialog) << shown.metaObject()->className();
        dialog->findChild<QRadioButton*>(u"fileRadio"_s)->click();
        auto* start = dialog->findChild<QPushButton*>(u"startExportButton"_s);
        start->click();
        // Waits for both the file and the start button to be enabled again, since the file alone
        // does not show that the export has ended. The result is kept outside the handler and
        // asserted once the dialog has closed.
        finished =
            QTest::qWaitFor([&] { return QFile::exists(package) && start->isEnabled(); }, 120000);
        dialog->reject();
    });
    QAction* item = nullptr;
    auto* file = window()->menuBar()->findChild<QMenu*>(u"fileMenu"_s);
    for (QAction* action : file ? file->actions() : QList<QAction*>())
        if (action->text() == u"Export to TAV Comics Mobile App..."_s)
            item = action;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(modal->ran());
    ASSERT_TRUE(finished);
    const QString unpacked = dir.filePath(u"unpacked"_s);
    const ZipResult result = extractZipArchive(package, unpacked);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // The package may spread the comics over several collection files, so the items are added up
    // across those that match.
    int items = 0;
    for (const QString& name :
         QDir(unpacked + u"/synch"_s).entryList({u"collection*.xml"_s}, QDir::Files)) {
        QFile part(unpacked + u"/synch/"_s + name);
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        items += int(QString::fromUtf8(part.readAll()).count(u"<item><id>"_s));
    }
    EXPECT_EQ(items, comicCount());
}

void CollectionJourneyTest::xmlImport()
{
    const QString path = dir.filePath(u"again.xml"_s);
    // The collection is exported and read back into itself, so the file holds comics that are
    // already there.
    exportXML(path);
    const int before = comicCount();
    QAction* item = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBXMLImportWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        window->findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        window->findChild<QPushButton*>(u"importButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    // Import adds the comics again instead of merging them with their twins, so 30 become 60. It
    // goes on after the window has closed, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return comicCount() == 2 * before; }, 120000));
    auto* sheet = window()->findChild<exchange::ProgressSheet*>(u"XMLImportProgressWindow"_s);
    ASSERT_NE(sheet, nullptr);
    // The last comic can be in place before the import has finished; waiting for the sheet to hide
    // keeps the closing check from running in the middle of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 120000));
}

void CollectionJourneyTest::textImport()
{
    const QString path = dir.filePath(u"in.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The third line stops after two of the four fields, so a short line must still give a comic.
    file.write("\"Alpha\";\"1\";\"\";\"Pub\"\n\"Alpha\";\"2\";\"\";\"Pub\"\n\"Beta\";\"1\"\n");
    file.close();
    const int before = comicCount();
    QAction* item = fileItem("importMenu", u"Text File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBTxtImportWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        window->setImportFileName(path);
        window->findChild<QPushButton*>(u"importButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    // Compared without a wait: this import has to be complete when trigger() returns. `collection`
    // is not extended, as the closing check looks for losses and not for additions.
    EXPECT_EQ(comicCount(), before + 3);
}

void CollectionJourneyTest::backupRestore()
{
    // The backup pass has to be over before the menu is read, or there may be no backup to choose.
    session.document()->waitForBackupPass();
    QMenu* menu = parts.databaseCommands->backupsMenu();
    ASSERT_NE(menu, nullptr);
    // Nobody opens the menu here, so the signal Qt sends before showing it is emitted by hand to
    // have its items brought up to date.
    emit menu->aboutToShow();
    QList<QAction*> items;
    // Separators and disabled entries cannot be restored from, so they are passed over.
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled())
            items.append(item);
    ASSERT_FALSE(items.isEmpty());
    // QPointer turns null when the window is destroyed. That is how the row sees the old window go
    // before it waits for the new one and its filled list.
    const QPointer<QWidget> oldWindow = window();
    alerts.answerNext(0); // "Restore"
    items.last()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldWindow.isNull(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() && listModel().rowCount() > 1; }, 30000));
}

void CollectionJourneyTest::saveACopyAs()
{
    const QString copy = dir.filePath(u"Copy.vdxp"_s);
    savePanelAnswer = copy;
    menuAction(QLatin1String(Commands::kSaveDocumentAs))->trigger();
    // After the command the session works on the copy, so the closing check runs against the copy
    // and not the original.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.openDocumentPath() == copy; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() && listModel().rowCount() > 1; }, 30000));
}

void CollectionJourneyTest::pickListMergeAndDelete()
{
    const int before = comicCount();
    // Fetches anew on each call, so the same lambda gives the count before and after.
    const auto genres = [this] { return session.context()->fetch({u"Genre"_s}).objects.size(); };
    const size_t genresBefore = genres();
    auto ran = test::onNextModal([&](QWidget& modal) {
        userfields::LookupItemList* manager = showingGenres(modal);
        ASSERT_NE(manager, nullptr);
        QTableView* values = manager->mainTableView();
        // Two values are merged and another is deleted. With four rows, three remain after the
        // merge and the last of them is a value the merge did not touch.
        ASSERT_GE(values->model()->rowCount(), 4);
        const auto click = [values](int row, Qt::KeyboardModifiers keys) {
            QTest::mouseClick(values->viewport(), Qt::LeftButton, keys,
                              values->visualRect(values->model()->index(row, 1)).center());
        };
        // The first two merged into one (the first value carries the list's pictures).
        click(0, {});
        // Control adds the second row to the selection; a plain click would replace the first.
        click(1, Qt::ControlModifier);
        QMenu* merge = manager->mergeButton()->menu();
        ASSERT_FALSE(merge->actions().isEmpty());
        alerts.answerNext(0);
        alerts.answerNext(0);
        merge->actions().first()->trigger();
        // Then the last one deleted.
        click(values->model()->rowCount() - 1, {});
        alerts.answerNext(0);
        alerts.answerNext(0);
        QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
        // OK closes the manager and lets trigger() return, so the counts below are taken after its
        // work is done.
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
    });
    menuAction(QLatin1String(Commands::kEditItemLookupLists))->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(comicCount(), before);
    // One went in the merge, one was deleted.
    EXPECT_EQ(genres(), genresBefore - 2);
}

// Deleting a genre that carries the list's pictures: the stored comics lose it, their search
// texts with it (the quick search finds none by its name and what it found by another name before),
// the comics that held it are marked for the sync, the other comics and the stored user values
// stay as they were, and no picture anything still names leaves the image folder.
void CollectionJourneyTest::pickListDeleteLeavesTheSearch()
{
    const QString gone = u"Genre 1"_s;
    const QString kept = u"Genre 2"_s;
    model::SqliteDatabase& store = session.context()->store().mainConnection();
    // Reads the database directly, so it sees what was saved and not what the context holds in
    // memory. The query needs one placeholder for the name; a query without a row gives -1, which
    // no count can equal.
    const auto stored = [&store](const char* sql, const QString& name) {
        model::SqliteStatement statement(store, QString::fromLatin1(sql));
        statement.bind(1, name);
        return statement.step() ? statement.int64(0) : -1;
    };
    // Runs the quick search and sorts the hashes, so that two results can be compared whatever
    // order the fetch returns.
    const auto found = [this](const QString& text) {
        QStringList hashes;
        const model::FetchResult result = session.context()->fetch(
            {u"Comic"_s, document::quickSearchPredicate(session.context(), text)});
        for (model::Object* object : result.objects)
            hashes.append(static_cast<model::CBCollectible*>(object)->NimboraHash());
        hashes.sort();
        return hashes;
    };
    const char* holding = "SELECT count(*) FROM comic_genre j JOIN lookup_value v ON v.id = "
                          "j.lookup_value_id WHERE v.entity = 'Genre' AND v.DisplayName = ?";
    // instr looks for the name anywhere in the text and minds its case.
    const char* searchable = "SELECT count(*) FROM comic WHERE instr(SearchText, ?) > 0";
    const QStringList holders = found(gone);
    const QStringList byKept = found(kept);
    ASSERT_GT(stored(holding, gone), 0);
    // The search must find exactly as many comics as hold the genre. If the name also turned up in
    // other text, such as a longer value containing it, the later checks for zero would fail for
    // the wrong reason.
    ASSERT_EQ(holders.size(), stored(holding, gone));
    ASSERT_FALSE(byKept.isEmpty());
    const QString images = session.document()->package().imagesPath();
    const QStringList imagesBefore = QDir(images).entryList(QDir::Files);
    QString goneImage;
    QString goneTemplate;
    for (model::Object* genre : session.context()->fetch({u"Genre"_s}).objects)
        if (genre->valueForKey(u"DisplayName").toString() == gone) {
            goneImage = genre->valueForKey(u"Image").toString();
            goneTemplate = genre->valueForKey(u"TemplateImage").toString();
        }
    ASSERT_FALSE(goneImage.isEmpty());
    std::vector<model::CBCollectible*> held;
    for (model::CBCollectible* comic : comics()) {
        // All marks are cleared and saved first, so a comic that is dirty at the end was marked by
        // the deletion.
        comic->setDirty(false);
        if (holders.contains(comic->NimboraHash()))
            held.push_back(comic);
    }
    ASSERT_TRUE(session.context()->save());

    auto ran = test::onNextModal([&](QWidget& modal) {
        userfields::LookupItemList* manager = showingGenres(modal);
        ASSERT_NE(manager, nullptr);
        QTableView* values = manager->mainTableView();
        int row = -1;
        // The name is looked for in each column, so the test does not depend on which one shows
        // it; the outer loop stops after the first row that matches.
        for (int r = 0; r < values->model()->rowCount() && row < 0; ++r)
            for (int column = 0; column < values->model()->columnCount(); ++column)
                if (values->model()->index(r, column).data().toString() == gone)
                    row = r;
        ASSERT_GE(row, 0);
        QTest::mouseClick(values->viewport(), Qt::LeftButton, {},
                          values->visualRect(values->model()->index(row, 1)).center());
        alerts.answerNext(1); // "Yes" to "Some items are in use"
        QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
    });
    menuAction(QLatin1String(Commands::kEditItemLookupLists))->trigger();
    ASSERT_TRUE(*ran);

    EXPECT_EQ(stored("SELECT count(*) FROM lookup_value WHERE entity = 'Genre' AND DisplayName = ?",
                     gone),
              0);
    EXPECT_EQ(stored(holding, gone), 0);
    EXPECT_EQ(stored(searchable, gone), 0);
    // The other genre keeps as many holders in the join table as the search found for it before
    // the deletion.
    EXPECT_EQ(stored(holding, kept), byKept.size());
    EXPECT_TRUE(found(gone).isEmpty());
    EXPECT_EQ(found(kept), byKept);
    // What the store's worker indexes later answers the same.
    EXPECT_TRUE(QTest::qWaitFor(
        [&store] { return store.scalar("SELECT count(*) FROM comic_search_pending") == 0; },
        30000));
    EXPECT_TRUE(found(gone).isEmpty());
    EXPECT_EQ(found(kept), byKept);
    // SQLite's FTS5 runs this insert as a command: with a rank of 1 it compares the index with the
    // content table too, and a mismatch comes back as an error.
    EXPECT_NO_THROW(
        store.exec("INSERT INTO comic_search(comic_search, rank) VALUES ('integrity-check', 1)"));
    EXPECT_FALSE(session.context()->hasChanges());
    // Checks both directions: comics that held the genre must be dirty and the others must not be.
    // Comparing pointers works because both lists come from the same context.
    for (model::CBCollectible* comic : comics())
        EXPECT_EQ(comic->getDirty(), std::find(held.begin(), held.end(), comic) != held.end())
            << comic->NimboraHash().toStdString();
    // Starts with the files from before and strikes those still there, then the deleted genre's
    // own two, which may stay or go. With a, b and c before, a and c now, and b the genre's
    // picture, nothing is left over.
    QStringList lostImages = imagesBefore;
    for (const QString& name : QDir(images).entryList(QDir::Files))
        lostImages.removeAll(name);
    lostImages.removeAll(QFileInfo(goneImage).fileName());
    lostImages.removeAll(QFileInfo(goneTemplate).fileName());
    EXPECT_EQ(lostImages, QStringList());
}

void CollectionJourneyTest::userFieldRename()
{
    QAction* item = nullptr;
    // Searches the menus by title, so it does not matter which of them holds the item.
    for (QMenu* menu : parts.commands->menuBar().menus())
        for (QAction* action : menu->actions())
            if (action->text() == u"User Defined Fields..."_s)
                item = action;
    ASSERT_NE(item, nullptr);
    bool renamed = false;
    auto ran = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<userfields::CBUserDefinedFieldsWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        // The iterator also visits nested items, so the field is found under whichever group it
        // stands. Without a match the current item stays as it was.
        for (QTreeWidgetItemIterator it(window->outline()); *it; ++it)
            if ((*it)->text(0) == u"Shelf"_s)
                window->outline()->setCurrentItem(*it);
        QTreeWidgetItem* current = window->outline()->currentItem();
        ASSERT_NE(current, nullptr);
        current->setText(0, u"Shelf Place"_s);
        renamed = true;
        // Lets the event loop run briefly, so work queued by the changed text is done before OK is
        // pressed.
        QTest::qWait(20);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    item->trigger();
    ASSERT_TRUE(*ran);
    ASSERT_TRUE(renamed);
    // The new name must lead to a field. `collection` is not edited for the rename, so the closing
    // check still expects the stored values as they were.
    EXPECT_TRUE(
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Shelf Place"_s));
}

void CollectionJourneyTest::updateFileLinks()
{
    // One comic's cover went to another folder; the command finds it there.
    model::CBCollectible* comic = nullptr;
    // Takes the first comic that has a front cover; the others cannot show a moved file.
    for (model::CBCollectible* each : comics())
        if (!comic && !each->frontCoverImageLocation().isEmpty())
            comic = each;
    ASSERT_NE(comic, nullptr);
    const QString cover = comic->frontCoverImageLocation();
    const QString found = dir.filePath(u"found"_s);
    QDir().mkpath(found);
    // The file name stays and just the folder changes, so the search in the new folder can find it
    // by name.
    const QString moved = found + u'/' + QFileInfo(cover).fileName();
    ASSERT_TRUE(QFile::rename(cover, moved));
    // Both answers are queued before the window opens and are used in this order.
    alerts.answerNext(1); // "Yes" to the confirmation
    alerts.answerNext(0); // "OK" to the summary
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = test::modalWindowOf<exchange::CBUpdateFileLinksController>(modal);
        ASSERT_NE(window, nullptr);
        // The window opens scanning behind its sheet; a collector can search only once it is done.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isScanning(); }, 60000));
        // Called with the folder directly, so no folder dialog has to be answered.
        window->automaticSearch(found);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isSearching(); }, 60000));
        window->findChild<QPushButton*>(u"updateAllButton"_s)->click();
        // The update stores its paths over several turns; closing earlier would put them back.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !window->isUpdating() && !window->isScanning(); }, 60000));
        window->findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    menuAction(u"updateFileLinks"_s)->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_EQ(comic->frontCoverImageLocation(), moved);
}

// A row runs only if it is listed here; declaring and defining the method is not enough. The table
// has static storage, so the parameters live as long as the tests.
const JourneyRow kRows[] = {
    {"RemoveThenSync", &CollectionJourneyTest::removeThenSync},
    {"SyncPull", &CollectionJourneyTest::syncPull},
    {"XmlExport", &CollectionJourneyTest::xmlExport},
    {"TextExport", &CollectionJourneyTest::textExport},
    {"MobileExport", &CollectionJourneyTest::mobileExport},
    {"XmlImport", &CollectionJourneyTest::xmlImport},
    {"TextImport", &CollectionJourneyTest::textImport},
    {"BackupRestore", &CollectionJourneyTest::backupRestore},
    {"SaveACopyAs", &CollectionJourneyTest::saveACopyAs},
    {"PickListMergeAndDelete", &CollectionJourneyTest::pickListMergeAndDelete},
    {"PickListDeleteLeavesTheSearch", &CollectionJourneyTest::pickListDeleteLeavesTheSearch},
    {"UserFieldRename", &CollectionJourneyTest::userFieldRename},
    {"UpdateFileLinks", &CollectionJourneyTest::updateFileLinks},
};

TEST_P(CollectionJourneyTest, KeepsTheCollectionWhole)
{
    const JourneyRow& row = GetParam();
    // SetUp has already run by this point, so a skipped row still shows that the collection could
    // be generated and opened.
    if (row.knownFault)
        GTEST_SKIP() << row.knownFault;
    (this->*row.run)();
    // A fatal assertion only leaves the function it stands in, so control returns here after one.
    // The check is then left out, as its faults would just follow from a row that stopped halfway.
    if (HasFatalFailure())
        return;
    const QStringList failures = invariants();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, CollectionJourneyTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The check itself names what is broken: a missing picture, a lost comic, a changed user value.
class CollectionCheckTest : public DocumentWindowFixture
{
};

// Proves that the check can fail. It does not use the journey's SetUp, so it creates its own
// document and leaves it open.
TEST_F(CollectionCheckTest, NamesWhatIsBroken)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
    test::RichCollection collection =
        test::generateRichCollection(*session.document(), test::RichCollectionSize{30});
    // The paperbacks come on top of the size asked for: with 5 of them there would be 35 hashes.
    EXPECT_EQ(collection.comics.size(), 30 + collection.tradePaperbacks);
    EXPECT_FALSE(collection.stories.isEmpty());
    EXPECT_GT(collection.loans, 0);
    EXPECT_GT(collection.localLinks, 0);
    // Must be empty first, so that the faults reported below are the three made here.
    ASSERT_EQ(test::checkCollectionInvariants(*session.document(), collection), QStringList());

    const QString images = session.document()->package().imagesPath();
    // The first fault is made in the package, the next two in the record: a comic that never
    // existed and a value the document does not hold.
    ASSERT_TRUE(QFile::remove(images + u"/series_1_backdrop.jpg"_s));
    collection.comics.insert(u"NEVER-THERE"_s);
    // Both keys are copied out before the entry is changed. Taking the first key needs at least
    // one owner with at least one stored value.
    const QString someone = *collection.userValues.keyBegin();
    const QString field = *collection.userValues[someone].keyBegin();
    collection.userValues[someone][field] = u"not what was stored"_s;
    // Joined into one text, so each fault can be looked for without relying on the order in which
    // the check reports them.
    const QString failures =
        test::checkCollectionInvariants(*session.document(), collection).join(u'\n');
    EXPECT_TRUE(failures.contains(u"series_1_backdrop.jpg"_s)) << failures.toStdString();
    EXPECT_TRUE(failures.contains(u"comic NEVER-THERE is gone"_s)) << failures.toStdString();
    EXPECT_TRUE(failures.contains(u"was \"not what was stored\""_s)) << failures.toStdString();
}

} // namespace
} // namespace cv::app
