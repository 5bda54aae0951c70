// The inventory of the document window's commands: one row per item of every menu of the menu
// bar and every toolbar item, each chosen through its real QAction over the example database and
// over a new one, with what must follow: the window that opens (closed again from a timer), the
// question asked, or the change in the store, the list, the selection, the status line or the
// window. The table must name every item the window offers, and nothing it does not.
//
// Every row must change something. The online commands run with no address of the online
// database set, so they end in the window or the message that says so.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowContextMenus.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "app/window/WindowCoverViews.h"
#include "document/CBComicDocument.h"
#include "document/DocumentUndoStack.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "folders/TemplateKeys.h"
#include "mainwindow/covers/ToolbarItems.h"
#include "mainwindow/menus/ToolbarLayout.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "mainwindow/widgets/menus/MenuFiller.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "ui/CBWindowController.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <tuple>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// What must follow when an item is chosen.
enum class Follows {
    Modal,       // a modal window of the class named in `what` opens
    Asks,        // the question titled `what` is asked (answered with `answer`)
    Store,       // the stored comics change
    Selection,   // the list's selection changes
    RandomRow,   // one row of the list is selected (it may be the one selected before)
    Status,      // the collection-status filter changes
    Layout,      // the window's layout changes
    NoFolders,   // the folder panel groups by nothing
    FolderPanel, // the folder panel's showing is switched
    ItemView,    // the item view (list, thumbnails, cover flow, shelf) changes
    Font,        // the list's font changes
    AlphabetBar, // the alphabet bar shows or hides
    EditWindow,  // the edit window opens on the selection (cancelled again)
    Web,         // the page opens, or the user is told that its site has no address
    FileCommand, // the application's File command named in `what` runs
    Backups,     // the Backups menu's entry asks, then restores
    SaveAs,      // the save panel asks where; the copy is opened in place of the database
    History,     // Undo or Redo moves the database's history
    Online,      // an online window opens, or the user is told why it cannot (no address here)
    Template,    // the details template chosen is stored and shown
    QuickSearch, // a creator's surname typed into the search field narrows the list to their comics
    Loan,        // the loan editor (`what`) opens over the shown comic; its OK stores the loan
    CloudSync,   // the cloud sync window opens (the offer to link before it is declined) and, with
                 // no sync address set, says that the cloud's state could not be read
};

struct Row {
    const char* path; // the menu titles without mnemonics, "Database/Database Totals..."; the
                      // toolbar's items under "Toolbar/<identifier>"
    Follows follows;
    const char* what = "";
    int answer = 0;           // the button chosen when a question is asked
    bool many = false;        // chosen with every comic selected rather than the first
    bool needsComics = false; // over a database without comics it has nothing to do
};

const std::vector<Row>& inventory()
{
    static const std::vector<Row> rows = {
        // File
        {"File/New Collection…", Follows::FileCommand, "new"},
        {"File/Open Collection…", Follows::FileCommand, "open"},
        {"File/Open Recent/Clear Menu", Follows::FileCommand, "clear recent"},
        {"File/Print List...", Follows::Modal, "QPrintDialog"},
        {"File/Export to TAV Comics Mobile App...", Follows::Modal,
         "cv::exchange::MobileExportDialog"},
        {"File/Import/XML File...", Follows::Modal, "cv::exchange::CBXMLImportWindowController"},
        {"File/Import/Text File...", Follows::Modal, "cv::exchange::CBTxtImportWindowController"},
        {"File/Export/XML File...", Follows::Modal, "cv::exchange::CBXMLExportWindowController"},
        {"File/Export/Text File...", Follows::Modal, "cv::exchange::CBTxtExportWindowController"},
        {"File/Close", Follows::FileCommand, "close"},
        {"File/Quit", Follows::FileCommand, "quit"},
        // Edit
        {"Edit/Undo", Follows::History},
        {"Edit/Redo", Follows::History},
        {"Edit/Add Comic Manually...", Follows::EditWindow},
        {"Edit/Edit Comic...", Follows::EditWindow},
        {"Edit/Edit Multiple Comics...", Follows::EditWindow, "", 0, true},
        {"Edit/Duplicate Comic", Follows::Store},
        {"Edit/Remove Comics...", Follows::Asks, "Confirm delete", 1},
        {"Edit/Select All", Follows::Selection},
        {"Edit/Lend Comic...", Follows::Loan, "cv::userfields::LoanWindow", 0, false, true},
        {"Edit/Return Comic", Follows::Loan, "cv::userfields::LoanWindow", 0, false, true},
        {"Edit/Larger Text", Follows::Font},
        {"Edit/Smaller Text", Follows::Font},
        {"Edit/Default Text Size", Follows::Font},
        {"Edit/Field Names...", Follows::Modal, "cv::CBFieldNamesController"},
        {"Edit/Field Defaults...", Follows::Modal, "cv::CBFieldDefaults"},
        {"Edit/Preferences...", Follows::Modal, "cv::document::CBPreferences2Controller"},
        // View
        {"View/Layout/Folders Left, Details Below Items", Follows::Layout},
        {"View/Layout/Folders Above Items, Details Right", Follows::Layout},
        {"View/Layout/Three Columns", Follows::Layout},
        {"View/Layout/Three Rows", Follows::Layout},
        {"View/Layout/Folders Beside Items, Details Below", Follows::Layout},
        {"View/Layout/Items Beside Details", Follows::Layout},
        {"View/Layout/Items Above Details", Follows::Layout},
        {"View/Layout/Next Layout", Follows::Layout},
        {"View/as List", Follows::ItemView},
        {"View/as Thumbnails", Follows::ItemView},
        {"View/as Cover Flow", Follows::ItemView},
        {"View/as Shelf", Follows::ItemView},
        {"View/Hide Alphabet Bar", Follows::AlphabetBar},
        {"View/Details Template/*", Follows::Template},
        {"View/List Font...", Follows::Modal, "QFontDialog"},
        {"View/Older Set Editors/Column Sets...", Follows::Modal, "QDialog"},
        {"View/Older Set Editors/Sort-Field Sets...", Follows::Modal, "QDialog"},
        {"View/Older Set Editors/Folder Sets...", Follows::Modal, "QDialog"},
        {"View/Folders/No Folders", Follows::NoFolders},
        {"View/Folders/Select Folder Fields", Follows::Modal, "cv::FieldSelectionDialog"},
        {"View/Collection Status/All Comics", Follows::Status},
        {"View/Collection Status/In Collection and For Sale", Follows::Status},
        {"View/Collection Status/Wanted and On Order", Follows::Status},
        {"View/Collection Status/Not In Collection", Follows::Status},
        {"View/Collection Status/Wanted", Follows::Status},
        {"View/Collection Status/In Collection", Follows::Status},
        {"View/Collection Status/For Sale", Follows::Status},
        {"View/Collection Status/On Order", Follows::Status},
        // Online
        {"Online/Add Comics...", Follows::Modal, "QDialog"},
        {"Online/Update from Ostrel...", Follows::Online},
        {"Online/Link with Ostrel...", Follows::Modal, "QDialog", 0, true},
        {"Online/Unlink from Ostrel", Follows::Store, "", 0, true},
        {"Online/Link All Comics...", Follows::Modal, "QDialog", 0, false, true},
        {"Online/Find Cover Image...", Follows::Online},
        {"Online/Upload Cover Image", Follows::Online},
        {"Online/Submit to Ostrel...", Follows::Online},
        {"Online/Report Error...", Follows::Web},
        {"Online/Report Missing Comic...", Follows::Web},
        {"Online/Sync with TAV Cloud...", Follows::CloudSync},
        {"Online/My TAV Account...", Follows::Modal, "cv::sync::CBMyTavAccountWindowController"},
        {"Online/Test Connection", Follows::Asks, "Test Connection"},
        {"Online/What is TAV Cloud?", Follows::Web},
        // Database
        {"Database/Database Totals...", Follows::Modal, "cv::document::CBDatabaseTotals"},
        {"Database/Edit Pick Lists...", Follows::Modal, "cv::userfields::LookupItemList"},
        {"Database/User Defined Fields...", Follows::Modal,
         "cv::userfields::CBUserDefinedFieldsWindowController"},
        {"Database/Loan Manager...", Follows::Modal, "cv::userfields::LoanManagerWindow"},
        {"Database/Sort Fields...", Follows::Modal, "cv::FieldSelectionDialog"},
        {"Database/Re-number Comics...", Follows::Modal, "cv::FieldSelectionDialog"},
        {"Database/Rebuild Search Texts", Follows::Asks, "Regenerating Search Strings", 1},
        {"Database/Update File Links...", Follows::Modal,
         "cv::exchange::CBUpdateFileLinksController"},
        {"Database/Move Images...", Follows::Modal, "cv::exchange::CBMoveFilesController"},
        {"Database/Remove Unused Images", Follows::Modal, "cv::exchange::CBOrphanImagesController"},
        {"Database/Save a Copy As...", Follows::SaveAs},
        {"Database/Backups/*", Follows::Backups},
        // Scanners
        {"Scanners/Find Scanner...", Follows::Modal, "cv::scanners::ScannersDialog"},
        {"Scanners/Webcam...", Follows::Modal, "cv::scanners::CBWebcamScannerController"},
        // Help
        {"Help/Comic Vardex Manual", Follows::Web},
        {"Help/Syncing with TAV Cloud", Follows::Web},
        {"Help/Keyboard Shortcuts", Follows::Web},
        {"Help/Web Site", Follows::Web},
        {"Help/Support", Follows::Web},
        {"Help/About Comic Vardex", Follows::Modal, "cv::CBAboutWindowController"},
        // The toolbar's palette, by identifier.
        {"Toolbar/addAutomatically", Follows::Modal, "QDialog"},
        {"Toolbar/addManually", Follows::EditWindow},
        {"Toolbar/removeItem", Follows::Asks, "Confirm delete", 1},
        {"Toolbar/editItem", Follows::EditWindow},
        {"Toolbar/editMultiple", Follows::EditWindow, "", 0, true},
        {"Toolbar/viewFolders", Follows::FolderPanel},
        {"Toolbar/editList", Follows::Modal, "cv::userfields::LookupItemList"},
        {"Toolbar/TAVSkarp", Follows::Modal, "cv::scanners::CBSkarpWindowController"},
        {"Toolbar/quickSearch", Follows::QuickSearch},
        {"Toolbar/sortFieldEditor", Follows::Modal, "cv::FieldSelectionDialog"},
        {"Toolbar/nimboraSync", Follows::CloudSync},
        {"Toolbar/cloudSyncStatus", Follows::CloudSync},
        {"Toolbar/myTAVCloud", Follows::Web},
        {"Toolbar/customizeToolbar", Follows::Modal, "QDialog"},
        {"Toolbar/loanManager", Follows::Modal, "cv::userfields::LoanManagerWindow"},
        {"Toolbar/loanItem", Follows::Loan, "cv::userfields::LoanWindow", 0, false, true},
        {"Toolbar/returnItem", Follows::Loan, "cv::userfields::LoanWindow", 0, false, true},
        {"Toolbar/toolbarPrintItem", Follows::Modal, "QPrintDialog"},
        // The item list's context menu (the cover views open the same one).
        {"List menu/Edit Comic...", Follows::EditWindow},
        {"List menu/Edit Multiple Comics...", Follows::EditWindow, "", 0, true},
        {"List menu/Update from Online Database", Follows::Online},
        {"List menu/Report an Error...", Follows::Web},
        {"List menu/Report a Missing Comic...", Follows::Web},
        {"List menu/Duplicate", Follows::Store},
        {"List menu/Remove...", Follows::Asks, "Confirm delete", 1},
        {"List menu/Link to Online Database...", Follows::Modal, "QDialog", 0, true},
        {"List menu/Unlink", Follows::Store, "", 0, true},
        {"List menu/Find Cover...", Follows::Online},
        {"List menu/Upload Cover...", Follows::Online},
        {"List menu/Move to Wish List", Follows::Store},
        {"List menu/Move to Collection", Follows::Store},
        {"List menu/Merge into TPB...", Follows::Asks, "Merge into TPB", 1, true},
        {"List menu/Select All", Follows::Selection},
        {"List menu/Select Random", Follows::RandomRow},
        // The folder panel's context menu; its pick-list items show only on a grouped folder.
        {"Folder menu/Folders/No Folders", Follows::NoFolders},
        {"Folder menu/Folders/Select Folder Fields", Follows::Modal, "cv::FieldSelectionDialog"},
    };
    return rows;
}

QString plain(QString title)
{
    return title.remove(u'&');
}

// What the window shows and stores before and after a command.
struct Snapshot {
    qsizetype comics = 0;
    QStringList stored; // number, title, index, online id and status of every comic
    int selected = 0;
    QList<int> selectedRows;
    int statusGroup = 0;
    int layout = 0;
    int itemView = 0;
    double fontSize = 0;
    bool alphabetBar = false;
    bool foldersShown = false;
    bool autoShowFolders = false;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// One test per row and database, each with its own settings: what one command stores (a filter,
// a layout) must not decide what the next finds.
class CommandInventoryTest : public DocumentWindowFixture,
                             public ::testing::WithParamInterface<std::tuple<size_t, bool>>
{
protected:
    bool newDatabase() const { return m_newDatabase; }
    void setNewDatabase(bool value) { m_newDatabase = value; }

    void SetUp() override
    {
        fileHooks.newDocument = [this] { ran.append(u"new"_s); };
        fileHooks.openDocument = [this] { ran.append(u"open"_s); };
        fileHooks.openRecent = [this](const QString&) { ran.append(u"open recent"_s); };
        fileHooks.clearRecent = [this] { ran.append(u"clear recent"_s); };
        fileHooks.closeDocument = [this] { ran.append(u"close"_s); };
        fileHooks.quit = [this] { ran.append(u"quit"_s); };
        fileHooks.recentPaths = [] { return QStringList{u"/nowhere/Other.vdxp"_s}; };
        // Every item of the palette on the toolbar.
        QStringList palette;
        for (QLatin1String identifier : ToolbarItems::allowedIdentifiers())
            palette.append(identifier);
        defaults.setValue(u"kPreferencesToolbarIdentifiers"_s, palette);
    }

    void openFresh(bool many = false)
    {
        if (session.hasOpenDocument())
            session.closeDocument();
        if (newDatabase()) {
            const QString path = dir.filePath(u"New %1.vdxp"_s.arg(++m_fresh));
            document::PackageError error;
            ASSERT_TRUE(session.createDocument(path, &error)) << error.message.toStdString();
            showWindow();
            QTest::qWait(50);
        } else {
            QDir(packagePath).removeRecursively();
            writeExample();
            openPackage(1);
            if (many)
                lists().listView()->selectAll();
            else
                selectFirstComic();
        }
        parts.commands->toolbar().reload();
    }

    void selectFirstComic()
    {
        mainwindow::ItemListView* view = lists().listView();
        for (int row = 0; row < listModel().rowCount(); ++row)
            if (dynamic_cast<model::CBCollectible*>(listModel().objectAt(row))) {
                view->selectionModel()->select(listModel().index(row, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
                return;
            }
    }

    Snapshot snapshot() const
    {
        Snapshot s;
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        for (model::Object* object : session.context()->fetch(request).objects)
            if (auto* comic = dynamic_cast<model::CBCollectible*>(object))
                s.stored.append(u"%1:%2:%3:%4:%5:%6"_s.arg(comic->uniqueID())
                                    .arg(comic->valueForKey(u"Title").toString())
                                    .arg(comic->Index())
                                    .arg(comic->valueForKey(u"TAVID").toString())
                                    .arg(comic->CollectionStatus())
                                    .arg(comic->valueForKey(u"LoanHistory").toObjects().size() +
                                         (comic->valueForKey(u"LastLoan").toObject() ? 100 : 0)));
        s.stored.sort();
        s.comics = s.stored.size();
        const QModelIndexList rows = lists().listView()->selectionModel()->selectedRows();
        s.selected = int(rows.size());
        for (const QModelIndex& row : rows)
            s.selectedRows.append(row.row());
        std::sort(s.selectedRows.begin(), s.selectedRows.end());
        s.statusGroup = lists().statusLine().collectionStatusGroup();
        s.layout = window()->layout();
        s.itemView = parts.covers->currentItemView();
        s.fontSize = lists().listView()->font().pointSizeF();
        s.alphabetBar = parts.covers->panes().alphabetBar()->isVisible();
        s.foldersShown = lists().folderPanel() && lists().folderPanel()->isVisible();
        s.autoShowFolders = window()->shouldAutoShowFolders();
        return s;
    }

    // The items of the window, by path.
    std::map<QString, QAction*> items() const
    {
        // The Backups menu lists the copy of the opening's pass, which starts once the window
        // has painted.
        if (session.document())
            session.document()->waitForBackupPass();
        std::map<QString, QAction*> found;
        const std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu,
                                                                     const QString& path) {
            emit menu->aboutToShow();
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                if (QMenu* sub = item->menu()) {
                    walk(sub, path + u'/' + plain(item->text()));
                    continue;
                }
                // The recent databases and the backups are the user's own entries.
                const QString name = path + u'/' + plain(item->text());
                if (path == u"File/Open Recent" && name != u"File/Open Recent/Clear Menu")
                    found[path + u"/*"_s] = item;
                else if (path == u"Database/Backups")
                    found[path + u"/*"_s] = item;
                else if (path.startsWith(u"View/Details Template")) {
                    // The installed templates: one that is not in use, so choosing it shows.
                    QAction*& entry = found[u"View/Details Template/*"_s];
                    if (!entry || !item->isChecked())
                        entry = item;
                } else
                    found[name] = item;
            }
        };
        for (QAction* entry : window()->menuBar()->actions())
            if (entry->menu())
                walk(entry->menu(), plain(entry->text()));
        walk(parts.contextMenus->tableMenu(), u"List menu"_s);
        walk(parts.contextMenus->folderMenu(), u"Folder menu"_s);
        for (QAction* item : parts.commands->toolbar().actions()) {
            const QString name = mainwindow::ActionRegistry::nameOf(item);
            for (QLatin1String identifier : ToolbarItems::allowedIdentifiers())
                if (mainwindow::toolbarActionName(identifier) == name && !name.isEmpty())
                    found[u"Toolbar/"_s + identifier] = item;
        }
        // The search field and the sync status are widgets or indicators, not commands.
        found.emplace(u"Toolbar/quickSearch"_s, nullptr);
        return found;
    }

    void run(const Row& row);

    QStringList ran;

    int m_fresh = 0;
    bool m_newDatabase = false;
};

void CommandInventoryTest::run(const Row& row)
{
    openFresh(row.many);
    const QString path = QString::fromUtf8(row.path);
    const std::map<QString, QAction*> found = items();
    const auto it = found.find(path);
    ASSERT_NE(it, found.end()) << "the window has no item " << row.path;
    // Some commands rebuild the menu that holds their item.
    const QPointer<QAction> item = it->second;
    const QString what = QString::fromUtf8(row.what);

    if (row.follows == Follows::History) {
        // A step of a flow that offers undo, as lending records.
        document::DocumentUndoStack& history = session.document()->undoStack();
        auto comics = session.context()->fetch({u"Comic"_s}).objects;
        if (comics.empty()) {
            EXPECT_FALSE(item->isEnabled());
            return;
        }
        history.setRegistrationEnabled(true);
        history.beginGroup();
        comics.front()->setValueForKey(u"Title", u"Step"_s);
        history.endGroup();
        history.setRegistrationEnabled(false);
        if (path.endsWith(u"Redo"))
            history.stack().undo();
    }
    if (row.follows == Follows::Backups)
        session.document()->waitForBackupPass();
    if (row.follows == Follows::Loan && path.contains(u"eturn") && !newDatabase()) {
        // Every comic lent out, for Return to take back whichever is shown.
        for (model::Object* comic : session.context()->fetch({u"Comic"_s}).objects) {
            if (comic->valueForKey(u"LastLoan").toObject())
                continue;
            model::Object* loan = session.context()->insertNewObject(u"Loan");
            loan->setValueForKey(u"LoanDate", QDateTime::currentDateTimeUtc());
            comic->setValueForKey(u"LastLoan", loan);
            loan->setValueForKey(u"CollectibleHistory", comic);
        }
        ASSERT_TRUE(session.saveDocument(nullptr));
        parts.commands->menuBar().validate();
        parts.commands->toolbar().validate(parts.commands->selection());
    }
    const bool needsLinked = path.contains(u"Unlink") || path.contains(u"Report an Error") ||
                             path.contains(u"Report Error");
    if (needsLinked && !newDatabase()) {
        // Comics linked to the online database, for Unlink and Report Error to act on.
        const auto comics = session.context()->fetch({u"Comic"_s}).objects;
        ASSERT_FALSE(comics.empty());
        for (model::Object* comic : comics)
            comic->setValueForKey(u"TAVID", u"123"_s);
        ASSERT_TRUE(session.saveDocument(nullptr));
        parts.commands->menuBar().validate();
        emit parts.contextMenus->tableMenu()->aboutToShow();
    }
    if (row.needsComics && newDatabase()) {
        const Snapshot before = snapshot();
        item->trigger();
        QTest::qWait(100);
        EXPECT_EQ(snapshot().stored, before.stored);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << row.path;
        return;
    }

    const Snapshot before = snapshot();
    const int asked = int(alerts.asked().size());
    const qsizetype opened = urlOpener.opened().size();
    // Windows are answered only where a row expects one, or where none may open; the edit
    // window, which some rows open, is left to them.
    QString modalClass;
    bool matched = false;
    std::unique_ptr<test::ModalAnswer> modal;
    if (row.follows == Follows::Modal || row.follows == Follows::Online ||
        row.follows == Follows::Loan)
        modal = test::onNextModal(
            [&](QWidget& shown) {
                modalClass = QString::fromLatin1(shown.metaObject()->className());
                matched = shown.inherits(row.what);
                auto* window = qobject_cast<CBWindowController*>(&shown);
                if (row.follows == Follows::Loan && window)
                    window->commitWindow();
                else if (auto* dialog = qobject_cast<QDialog*>(&shown))
                    dialog->reject();
                else
                    shown.close();
            },
            10000);
    const auto modalRan = [&] { return modal && modal->ran(); };
    const QString copyPath = dir.filePath(u"Copy %1.vdxp"_s.arg(m_fresh));
    savePanelAnswer = row.follows == Follows::SaveAs ? copyPath : QString();

    if (!item) {
        // The search field is a widget, not a command: it is typed into.
        ASSERT_EQ(row.follows, Follows::QuickSearch);
        const int shown = listModel().rowCount();
        QLineEdit* field = lists().searchField();
        field->setFocus();
        QTest::keyClicks(field, u"penhallow"_s);
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
        QTest::qWait(20);
        if (newDatabase())
            EXPECT_EQ(listModel().rowCount(), 0);
        else
            EXPECT_TRUE(listModel().rowCount() > 0 && listModel().rowCount() < shown)
                << listModel().rowCount() << " of " << shown << " comics shown";
        return;
    }
    if (!item->isEnabled()) {
        // Only items that need a comic may be off, and only where there is none to select.
        EXPECT_TRUE(newDatabase() || row.follows == Follows::History)
            << row.path << " is disabled over the example database";
        return;
    }
    bool sawSyncWindow = false;
    QTimer syncDriver;
    if (row.follows == Follows::CloudSync) {
        // The offer to link comes first where comics are not linked; the sync window then asks
        // the cloud (no address: "Sync State Failed") and is closed.
        alerts.answerNext(0);
        QObject::connect(&syncDriver, &QTimer::timeout, [&sawSyncWindow] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (modal->inherits("cv::sync::CloudSyncWindow"))
                sawSyncWindow = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        syncDriver.start(20);
    }
    if (row.follows == Follows::Asks || row.follows == Follows::Backups ||
        row.follows == Follows::Web)
        alerts.answerNext(row.follows == Follows::Backups ? 1 : row.answer);
    // What an online command, or a window on closing, asks is not known here: its second
    // button, twice.
    if (row.follows == Follows::Modal || row.follows == Follows::Online)
        for (int question = 0; question < 2; ++question)
            alerts.answerNext(1);
    const QString itemTitle = plain(item->text());
    const int tag = mainwindow::menuItemTag(item);
    item->trigger();
    QTest::qWait(row.follows == Follows::Modal ? 0 : 100);
    if (row.follows == Follows::Modal || row.follows == Follows::Loan) {
        EXPECT_TRUE(QTest::qWaitFor(modalRan, 10000));
    }
    if (row.follows == Follows::Online) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return modalRan() || int(alerts.asked().size()) > asked; }, 10000))
            << row.path;
    }
    if (row.follows == Follows::SaveAs) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return session.openDocumentPath() == copyPath; }))
            << row.path;
    }
    const Snapshot after = session.hasOpenDocument() && window() ? snapshot() : before;

    switch (row.follows) {
    case Follows::Modal:
        EXPECT_TRUE(modalRan()) << row.path << " opened no window";
        EXPECT_TRUE(matched) << row.path << " opened " << modalClass.toStdString();
        break;
    case Follows::Asks:
        ASSERT_GT(alerts.asked().size(), asked) << row.path << " asked nothing";
        EXPECT_TRUE(alerts.asked().at(asked).title.contains(what) ||
                    alerts.asked().at(asked).message.contains(what))
            << row.path << " asked " << alerts.asked().at(asked).title.toStdString();
        break;
    case Follows::Store:
        EXPECT_NE(after.stored, before.stored) << row.path << " changed no comic";
        break;
    case Follows::Selection:
        EXPECT_TRUE(after.selectedRows != before.selectedRows || listModel().rowCount() <= 1)
            << row.path;
        break;
    case Follows::RandomRow:
        EXPECT_EQ(after.selected, listModel().rowCount() > 0 ? 1 : 0) << row.path;
        break;
    case Follows::Status:
        EXPECT_EQ(after.statusGroup, tag) << row.path;
        EXPECT_TRUE(!item || item->isChecked() || !item->isCheckable()) << row.path;
        break;
    case Follows::Layout:
        EXPECT_TRUE(after.layout != before.layout || after.foldersShown != before.foldersShown ||
                    (item && item->isChecked()))
            << row.path << " changed no layout";
        break;
    case Follows::FolderPanel:
        EXPECT_NE(after.autoShowFolders, before.autoShowFolders) << row.path;
        break;
    case Follows::NoFolders:
        EXPECT_TRUE(FolderGroupSetStore::currentFolderStructure(preferences, &registry).isEmpty());
        break;
    case Follows::ItemView:
        EXPECT_TRUE(after.itemView != before.itemView || (item && item->isChecked())) << row.path;
        break;
    case Follows::Font:
        // Default Text Size leaves a list at the size the program starts with as it is.
        EXPECT_TRUE(after.fontSize != before.fontSize ||
                    after.fontSize == QGuiApplication::font().pointSizeF())
            << row.path;
        break;
    case Follows::AlphabetBar:
        EXPECT_NE(after.alphabetBar, before.alphabetBar) << row.path;
        break;
    case Follows::EditWindow: {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        const bool opened = QTest::qWaitFor([&] { return sheet && sheet->window(); }, 3000) ||
                            QTest::qWaitFor(
                                [&] {
                                    sheet = parts.commands->editSheet().sheet();
                                    return sheet && sheet->window();
                                },
                                3000);
        ASSERT_TRUE(opened) << row.path << " opened no edit window";
        QTest::mouseClick(sheet->window()->cancelButton(), Qt::LeftButton);
        break;
    }
    case Follows::Web:
        EXPECT_TRUE(urlOpener.opened().size() > opened ||
                    (alerts.asked().size() > asked &&
                     alerts.asked().at(asked).title == u"No Web Address"_s))
            << row.path << " opened nothing and said nothing";
        break;
    case Follows::FileCommand:
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.contains(what); }, 1000)) << row.path;
        break;
    case Follows::Backups:
        ASSERT_GT(alerts.asked().size(), asked) << row.path;
        EXPECT_EQ(alerts.asked().at(asked).title, u"Restore Backup"_s);
        EXPECT_EQ(after.stored, before.stored); // answered Cancel
        break;
    case Follows::History:
        EXPECT_NE(after.stored, before.stored) << row.path;
        EXPECT_FALSE(session.context()->hasChanges());
        break;
    case Follows::CloudSync:
        syncDriver.stop();
        EXPECT_TRUE(sawSyncWindow) << row.path << " opened no sync window";
        ASSERT_GT(alerts.asked().size(), asked) << row.path;
        EXPECT_EQ(alerts.asked().last().message, u"Sync State Failed"_s) << row.path;
        EXPECT_EQ(after.stored, before.stored) << row.path;
        break;
    case Follows::SaveAs:
        EXPECT_EQ(snapshot().stored, before.stored);
        break;
    case Follows::Loan:
        EXPECT_TRUE(modalRan()) << row.path << " opened no window";
        EXPECT_TRUE(matched) << row.path << " opened " << modalClass.toStdString();
        EXPECT_NE(after.stored, before.stored) << row.path << " stored no loan";
        EXPECT_FALSE(session.context()->hasChanges()) << row.path << " left the loan unsaved";
        break;
    case Follows::Online:
        EXPECT_TRUE(modalRan() || int(alerts.asked().size()) > asked)
            << row.path << " opened nothing and said nothing";
        break;
    case Follows::Template:
        EXPECT_EQ(defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant)),
                  itemTitle)
            << row.path;
        break;
    case Follows::QuickSearch:
        break;
    }
}

TEST_P(CommandInventoryTest, DoesWhatItsRowSays)
{
    const auto [index, newOne] = GetParam();
    setNewDatabase(newOne);
    const Row& row = inventory().at(index);
    run(row);
    // Every question the row expected was asked.
    if (row.follows != Follows::Modal && row.follows != Follows::Online) {
        EXPECT_TRUE(alerts.scriptUsedUp()) << row.path;
    }
}

std::string rowName(const testing::TestParamInfo<std::tuple<size_t, bool>>& info)
{
    std::string name = inventory().at(std::get<0>(info.param)).path;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + (std::get<1>(info.param) ? "_New" : "_Example");
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandInventoryTest,
                         ::testing::Combine(::testing::Range(size_t(0), inventory().size()),
                                            ::testing::Bool()),
                         rowName);

class CommandInventoryNamesTest : public CommandInventoryTest
{
};

TEST_F(CommandInventoryNamesTest, TheTableNamesEveryItemOfTheWindow)
{
    std::set<QString> listed;
    for (const Row& row : inventory())
        listed.insert(QString::fromUtf8(row.path));
    for (bool newOne : {false, true}) {
        SCOPED_TRACE(newOne ? "new database" : "example database");
        setNewDatabase(newOne);
        openFresh();
        for (const auto& [path, item] : items()) {
            if (path == u"File/Open Recent/*")
                continue; // the user's recent databases: each opens like File > Open Collection
            EXPECT_TRUE(listed.count(path)) << "no row for " << path.toStdString();
        }
    }
}

} // namespace
} // namespace cv::app
