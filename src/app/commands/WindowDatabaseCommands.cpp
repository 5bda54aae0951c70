/*
 * Adds the whole-database and application commands to a window's menus and carries them out. The
 * constructor places the menu items first, then registers a handler for each command name in the
 * window's registry, and the destructor empties those handlers again. Commands that stay within
 * the window work directly on the document port, the lists and the details. Restoring a backup and
 * Save As put another database in place of this one, so both ask for permission first, then run on
 * a later turn of the event loop without touching this object. Edits made here are stored through
 * the window commands' saveChanges.
 */
#include "app/commands/WindowDatabaseCommands.h"

#include "app/commands/WindowCommands.h"
#include "app/window/WindowDetails.h"
#include "document/CBComicDocument.h"
#include "document/CollectionTotals.h"
#include "document/CommandWindows.h"
#include "document/DocumentMaintenance.h"
#include "document/DocumentUndoStack.h"
#include "document/PackageError.h"
#include "document/Renumbering.h"
#include "document/SaveAsCommand.h"
#include "document/TextSize.h"
#include "document/WebPages.h"
#include "document/widgets/FileDialogSavePanel.h"
#include "folders/CBFieldSelection.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "foundation/Alerts.h"
#include "foundation/StoringProgress.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "ui/CBAboutWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTimer>
#include <QUndoStack>

#include <memory>

namespace cv::app
{

namespace
{

namespace Commands = mainwindow::MainMenuCommands;

// The sort field selection as re-numbering asks for it: on OK the list takes the chosen order
// first, so that the numbers follow what the user sees.
class ListSortFieldDialog final : public document::SortFieldDialog
{
public:
    ListSortFieldDialog(mainwindow::CBLayoutWindowController& window, PreferenceStore& preferences,
                        const CBApplicationDelegate& registry)
        : m_window(window)
        , m_preferences(preferences)
        , m_registry(registry)
    {
    }

    bool run() override
    {
        // Any result other than kCommitted counts as a cancel: the caller gets false and the list
        // is not told of a change.
        if (runFieldSelection(CBFieldSelection::SortFieldSets, QString(), m_preferences,
                              &m_registry, &m_window) != CBWindowController::kCommitted)
            return false;
        // This has to come before the return. Re-numbering reads the list's sort through a
        // callback, and would otherwise number the comics in the order from before the dialog.
        m_window.lists()->list().sortFieldDidChange();
        return true;
    }

private:
    mainwindow::CBLayoutWindowController& m_window;
    PreferenceStore& m_preferences;
    const CBApplicationDelegate& m_registry;
};

// The save panel the application gives, else the file dialog over the window.
class ApplicationSavePanel final : public document::SavePanel
{
public:
    // The functions are held by value, so the panel does not depend on the services of the
    // window's command object. The window serves only as parent of the fallback dialog, which is
    // built even when the application supplies its own chooser.
    ApplicationSavePanel(ApplicationCommands commands, QWidget* window)
        : m_commands(std::move(commands))
        , m_dialog(window)
    {
    }
    QString chooseSavePath(const QString& title, const QString& folder, const QString& name,
                           const QString& extension) override
    {
        return m_commands.chooseSavePath ? m_commands.chooseSavePath(title, folder, name, extension)
                                         : m_dialog.chooseSavePath(title, folder, name, extension);
    }

private:
    ApplicationCommands m_commands;
    document::FileDialogSavePanel m_dialog;
};

// Opens the copy Save As made in place of the open database.
class ApplicationOpening final : public document::DocumentOpening
{
public:
    explicit ApplicationOpening(ApplicationCommands commands)
        : m_commands(std::move(commands))
    {
    }
    bool openDocument(const QString& packagePath, document::PackageError* error) override
    {
        // Without an openDocument function this returns false and leaves `error` untouched.
        // WindowDatabaseCommands::saveDocumentAs tests for the function beforehand, so the user is
        // not asked for a path in that case.
        return m_commands.openDocument && m_commands.openDocument(packagePath, error);
    }
    // Creating a database is not offered through this adapter: the call fails at once and writes
    // nothing to the error.
    bool createDocument(const QString&, document::PackageError*) override { return false; }

private:
    ApplicationCommands m_commands;
};

// Yields one descriptor per sort field, in the list's own order; an unsorted list gives an empty
// result.
model::SortDescriptors descriptorsOf(const std::vector<mainwindow::SortField>& fields)
{
    model::SortDescriptors descriptors;
    for (const mainwindow::SortField& field : fields)
        descriptors.emplace_back(field.keyPath, field.key.ascending, field.key.comparator);
    return descriptors;
}

// Runs `command` on the next turn of the event loop, carried by the application object: the
// window that asked for it may be gone by then.
void afterThisEvent(std::function<void()> command)
{
    // A zero timer fires only after control is back in the event loop. Qt drops the call if the
    // context object dies first, so using the window here would lose a command whenever the window
    // closed in between.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(command));
}

// The title doubles as the message when the error carries none, so the alert always has a main
// text.
void reportFailure(Alerts& alerts, const QString& title, const document::PackageError& error)
{
    alerts.ask({AlertStyle::Warning,
                title,
                error.message.isEmpty() ? title : error.message,
                error.suggestion,
                {QStringLiteral("OK")},
                0,
                0});
}

// Asked of the desktop on each call, so a font family changed while the program runs is picked up
// by the next size command.
QString systemFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// The font every list and page has when the program starts, before the user chose a size: the
// desktop's own, which Default Text Size goes back to.
document::TextSize::TextFont startFont()
{
    const QFont font = QGuiApplication::font();
    // pointSizeF is -1 for a font whose size was set in pixels; QFontInfo then gives the size of
    // the font really in use. A 16 pixel font on a 96 dpi screen, for example, reports -1 here and
    // about 12 points there.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    return {font.family(), size};
}

} // namespace

// The window becomes the QObject parent and deletes this object with itself. The port is built
// from m_services, not from the moved-from parameter, so m_services must stay declared before
// m_documentPort in the class.
WindowDatabaseCommands::WindowDatabaseCommands(mainwindow::CBLayoutWindowController& window,
                                               WindowCommands& commands, WindowDetails& details,
                                               Services services)
    : QObject(&window)
    , m_window(window)
    , m_commands(commands)
    , m_details(details)
    , m_services(std::move(services))
    , m_documentPort(m_services.document, m_services.defaults, m_services.notifications,
                     m_services.alerts)
{
    // Both callbacks run when the totals are asked for, not now, so the count covers the comics in
    // the database at that moment. They capture this object, which owns the command.
    m_totals = std::make_unique<document::DatabaseTotalsCommand>(
        &window,
        [this] { return document::collectionTotals(m_documentPort.allItems()).keyValues(); },
        [this] { m_commands.saveChanges(); });
    addUndoItems();
    addFileItems();
    addBackupsMenu();
    addAboutItem();
    routeCommands();
}

WindowDatabaseCommands::~WindowDatabaseCommands()
{
    // The registry may outlive this object: its commands must not reach it any more.
    mainwindow::ActionRegistry& registry = m_commands.registry();
    // This list must name every command that routeCommands registers. One left out would keep a
    // handler whose captured pointer leads to a destroyed object.
    for (const char* name :
         {Commands::kShowDatabaseTotals, Commands::kShowReAssingIndexEditor,
          Commands::kRegenerateSearchStrings, Commands::kSaveDocumentAs, Commands::kMakeTextLarger,
          Commands::kMakeTextSmaller, Commands::kMakeTextDefault, Commands::kPrintCollection,
          Commands::kOrderFrontStandardAboutPanel})
        registry.setHandler(QLatin1String(name), {});
}

void WindowDatabaseCommands::addUndoItems()
{
    // The Edit menu is found by position, not by name: a menu placed before it would receive Undo
    // and Redo instead. With no menus at all, value gives null and both actions stay null.
    QMenu* edit = m_commands.menuBar().menus().value(0);
    if (!edit)
        return;
    // The items take the name of the step they undo ("Undo Edit") and follow the history's state.
    QUndoStack& history = m_services.document.undoStack().stack();
    // The menu is the parent of both actions and deletes them; the members are QPointers and turn
    // null when that happens.
    m_undo = history.createUndoAction(edit, tr("Undo"));
    m_undo->setObjectName(QStringLiteral("undoAction"));
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = history.createRedoAction(edit, tr("Redo"));
    m_redo->setObjectName(QStringLiteral("redoAction"));
    // Spelled out instead of using the platform's standard Redo key, whose first choice varies: on
    // Windows it is Ctrl+Y.
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // All three insertions go before the item that was first until now, which gives Undo, Redo,
    // separator, then the old items. In an empty menu this is null, and Qt appends them in the
    // same order.
    QAction* first = edit->actions().value(0);
    edit->insertAction(first, m_undo);
    edit->insertAction(first, m_redo);
    edit->insertSeparator(first);
    // Connected after the history's own handlers, so they run once the step has been replayed.
    connect(m_undo, &QAction::triggered, this, &WindowDatabaseCommands::historyMoved);
    connect(m_redo, &QAction::triggered, this, &WindowDatabaseCommands::historyMoved);
}

// Reached only through the two actions, by menu or shortcut. Code that calls undo or redo on the
// stack itself bypasses the saving and the reloading done here.
void WindowDatabaseCommands::historyMoved()
{
    m_commands.saveChanges();
    m_window.lists()->reloadOutlineView();
    m_details.refresh();
}

void WindowDatabaseCommands::addFileItems()
{
    // Print works from its key anywhere in the window; the File menu names it too.
    auto* file = m_window.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    // Kept even if the File menu cannot take the item, because printCollection triggers this
    // action wherever it is shown.
    m_printItem = m_window.findChild<QAction*>(QStringLiteral("printListAction"));
    if (!file || !m_printItem)
        return;
    QAction* close = file->findChild<QAction*>(QStringLiteral("closeDocumentAction"));
    // The action must really be in this menu, not just be a child object of it: Qt would append
    // the new items at the end if the anchor were not among the menu's actions.
    if (!close || !file->actions().contains(close))
        return;
    file->insertAction(close, m_printItem);
    file->insertSeparator(close);
}

void WindowDatabaseCommands::addBackupsMenu()
{
    mainwindow::MainMenuBar& bar = m_commands.menuBar();
    QMenu* database = bar.menu(QStringLiteral("Database"));
    // Save As is the anchor, and the submenu goes in at its index plus one. With the anchor at
    // index 3 it lands before the item at index 4; with the anchor last, value gives null and the
    // submenu is appended.
    QAction* saveAs = bar.actionFor(QString::fromLatin1(Commands::kSaveDocumentAs));
    if (!database || !saveAs)
        return;
    m_backupsMenu = new QMenu(tr("Backups"), database);
    m_backupsMenu->setObjectName(QStringLiteral("backupsMenu"));
    // After Save a Copy As: the two ways a database leaves copies of itself.
    database->insertMenu(database->actions().value(database->actions().indexOf(saveAs) + 1),
                         m_backupsMenu);
    // Filled as it opens, from the index as the last pass left it; never while the window
    // loads, which would wait for the pass that opening started.
    connect(m_backupsMenu, &QMenu::aboutToShow, this, &WindowDatabaseCommands::fillBackupsMenu);
}

void WindowDatabaseCommands::fillBackupsMenu()
{
    // Clearing deletes the items the menu owns, along with their connections and captured entries,
    // so repeated openings do not pile up.
    m_backupsMenu->clear();
    const std::vector<document::BackupMenuEntry> entries = m_services.document.backupMenuEntries();
    if (entries.empty()) {
        // The disabled line stands in for the entries, so that the menu does not open blank.
        m_backupsMenu->addAction(tr("No Backups"))->setEnabled(false);
        return;
    }
    for (const document::BackupMenuEntry& entry : entries) {
        QAction* item = m_backupsMenu->addAction(entry.title);
        item->setStatusTip(tr("Restore the collection from this copy"));
        // The entry is captured by copy, since the vector it comes from is gone by the time the
        // user picks an item.
        connect(item, &QAction::triggered, this, [this, entry] { restoreBackup(entry); });
    }
}

bool WindowDatabaseCommands::mayReplaceDocument(const QString& failureTitle) const
{
    document::PackageError error;
    // A missing function counts as consent. The error is read only after a refusal, when the
    // function has had the chance to fill it in.
    if (!m_services.application.mayReplaceDocument ||
        m_services.application.mayReplaceDocument(&error))
        return true;
    reportFailure(m_services.alerts, failureTitle, error);
    return false;
}

// Permission comes first, then the question, then the save, and only then the postponed restore. A
// refusal or a cancel at either of the first two steps leaves the database as it was.
void WindowDatabaseCommands::restoreBackup(const document::BackupMenuEntry& entry)
{
    if (!mayReplaceDocument(tr("The backup could not be restored.")))
        return;
    // A date that does not parse is shown as the raw text from the record, so the question still
    // tells which copy is meant.
    const QDateTime made = QDateTime::fromString(
        entry.record.date, QString::fromLatin1(document::BackupIndex::kDateFormat));
    const QString when =
        made.isValid() ? QLocale().toString(made, QLocale::ShortFormat) : entry.record.date;
    const int answer = m_services.alerts.ask(
        {AlertStyle::Warning,
         tr("Restore Backup"),
         tr("Restore the collection from the backup made %1?").arg(when),
         tr("The collection is replaced by that copy, which holds %1 comics. Its present state is "
            "kept as a new backup first.")
             .arg(entry.record.itemCount),
         {tr("Restore"), tr("Cancel")},
         0,
         1});
    // The answer is the position of the chosen button: 0 is Restore, and anything else gives up.
    if (answer != 0 || !m_services.application.restoreBackup)
        return;
    // Saved now, while the window's commands still exist, so that pending edits are part of the
    // present state which the question promises to keep.
    m_commands.saveChanges();
    // The restore closes this window: it runs once the menu's event is over.
    afterThisEvent(
        [restore = m_services.application.restoreBackup, &alerts = m_services.alerts, entry] {
            // The restore function and the entry are copies, because the menu item and this object
            // may be destroyed while the restore runs. The alerts are held by reference and must
            // outlive the window, as a failure is reported after it may have closed.
            document::PackageError error;
            if (!restore(entry, &error))
                reportFailure(alerts, QObject::tr("The backup could not be restored."), error);
        });
}

void WindowDatabaseCommands::addAboutItem()
{
    // On macOS, Qt moves an item with this role into the application menu; on other desktops it
    // stays where it is.
    if (QAction* about = m_commands.menuBar().actionFor(
            QString::fromLatin1(Commands::kOrderFrontStandardAboutPanel)))
        about->setMenuRole(QAction::AboutRole);
}

void WindowDatabaseCommands::routeCommands()
{
    mainwindow::ActionRegistry& registry = m_commands.registry();
    // Adapts a function without arguments to the registry's handler type, which also passes the
    // action; none of these commands needs it.
    const auto handle = [&registry](const char* name, std::function<void()> run) {
        registry.setHandler(QLatin1String(name), [run = std::move(run)](QAction*) { run(); });
    };
    handle(Commands::kShowDatabaseTotals, [this] { m_totals->showDatabaseTotals(); });
    handle(Commands::kShowReAssingIndexEditor, [this] { showReAssingIndexEditor(); });
    handle(Commands::kRegenerateSearchStrings, [this] { regenerateSearchStrings(); });
    handle(Commands::kSaveDocumentAs, [this] { saveDocumentAs(); });
    handle(Commands::kPrintCollection, [this] { printCollection(); });
    handle(Commands::kOrderFrontStandardAboutPanel, [this] { showAbout(); });
    // One method serves the three sizes and tells them apart by name. The lambda keeps only the
    // pointer, which stays valid because the names are constants of the program.
    for (const char* size :
         {Commands::kMakeTextLarger, Commands::kMakeTextSmaller, Commands::kMakeTextDefault})
        handle(size, [this, size] { changeTextSize(size); });
}

void WindowDatabaseCommands::showReAssingIndexEditor()
{
    ListSortFieldDialog dialog(m_window, m_services.preferences, m_services.registry);
    ListWindowPort window(*m_window.lists(), {[] { return nullptr; }, [] {}});
    // Shown only when the numbering runs longer than half a second; Cancel leaves every comic
    // with its old number. Storing the numbers is one more step, the last: it closes the bar.
    std::unique_ptr<QProgressDialog> progress;
    // The dialog is made on the first report, so a run that never gets as far as numbering creates
    // none. It belongs to this method and goes away when the method returns.
    const auto report = [this, &progress](qsizetype done, qsizetype total) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(tr("Re-numbering comics..."), tr("Cancel"),
                                                         0, int(total) + 1, &m_window);
            progress->setObjectName(QStringLiteral("renumberProgress"));
            progress->setWindowTitle(tr("Re-number"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(500);
        }
        // With 200 comics the maximum is 201, so the value 200 leaves the bar one step short and
        // Qt does not reset it before the storing. On a modal dialog setValue also processes
        // events, which lets a click on Cancel register before it is tested below.
        progress->setValue(int(done));
        // Storing reports nothing while it runs and cannot be stopped: for many comics the bar
        // is up, without Cancel, before it starts.
        if (done == total && total >= kProgressShownBeforeStoringFrom) {
            progress->setCancelButton(nullptr);
            progress->show();
        }
        return !progress->wasCanceled();
    };
    // The sort is handed over as a function because the field dialog can change it during the
    // call.
    document::Renumbering renumbering(
        m_documentPort, window, dialog,
        [this] { return descriptorsOf(m_window.lists()->list().model().sort()); }, report);
    if (renumbering.showReAssingIndexEditor() > 0)
        m_details.refresh();
}

void WindowDatabaseCommands::regenerateSearchStrings()
{
    const int answer = m_services.alerts.ask(
        {AlertStyle::Question,
         tr("Regenerating Search Strings"),
         tr("Regenerating Search Strings"),
         tr("Regenerating search strings could take a few minutes. Do you want to proceed?"),
         {tr("Yes"), tr("Cancel")},
         0,
         1});
    if (answer != 0)
        return;
    // Only tested, not used further: without a context there is no store to work on, and the
    // command ends without a message.
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    const std::vector<model::CBCollectible*> items = m_documentPort.allItems();
    // The null label gives a dialog without a Cancel button, so the loop below runs through all
    // comics once started.
    QProgressDialog progress(tr("Regenerating search strings..."), QString(), 0, int(items.size()),
                             &m_window);
    progress.setObjectName(QStringLiteral("regenerateStringsWindow"));
    progress.setWindowTitle(tr("Rebuild Search Texts"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Together with the minimum duration of 0, this first value brings up the bar before any comic
    // is handled.
    progress.setValue(0);
    int done = 0;
    for (model::CBCollectible* item : items) {
        document::DocumentMaintenance::writeSearchString(*item);
        // Counts finished comics: three of them give 1, 2 and 3, and the last value reaches the
        // maximum, at which the dialog closes itself.
        progress.setValue(++done);
    }
    // One save covers the whole run, instead of one for each comic.
    m_commands.saveChanges();
}

void WindowDatabaseCommands::saveDocumentAs()
{
    // Both checks are made while the window is still there, so a refusal is reported at once and
    // nothing is postponed.
    if (!m_services.application.openDocument || !mayReplaceDocument(tr("Save As")))
        return;
    // The copy replaces this window; the whole command runs once the menu's event is over, with
    // nothing of the window's but the database it copies.
    afterThisEvent([&doc = m_services.document, &defaults = m_services.defaults,
                    &notifications = m_services.notifications, &alerts = m_services.alerts,
                    application = m_services.application, parent = QPointer<QWidget>(&m_window)] {
        if (!parent)
            return; // the database closed before the command could run
        // A port of its own, not m_documentPort: opening the copy may destroy this object while
        // the command is still running. The document is used only after the test above, because
        // its reference may be dead once the window is gone.
        ComicDocumentPort port(doc, defaults, notifications, alerts);
        ApplicationSavePanel panel(application, parent);
        ApplicationOpening opening(application);
        document::SaveAsCommand(port, panel, opening, alerts).saveDocumentAs();
    });
}

void WindowDatabaseCommands::printCollection()
{
    // Going through the action gives the command and the shortcut the same route. The pointer is
    // null when no print action was found or it has been deleted, and then nothing happens.
    if (m_printItem)
        m_printItem->trigger();
}

void WindowDatabaseCommands::showAbout()
{
    CBAboutWindowController about(&m_window);
    about.centerOnMainWindow();
    about.showModal();
}

void WindowDatabaseCommands::changeTextSize(const char* command)
{
    namespace TextSize = document::TextSize;
    const QFont current = m_services.application.listFont ? m_services.application.listFont()
                                                          : m_window.lists()->listView()->font();
    std::optional<TextSize::TextFont> now;
    // A font sized in pixels reports -1 here. `now` then stays empty, and the larger and smaller
    // steps get only the system family to start from.
    if (current.pointSizeF() > 0)
        now = TextSize::TextFont{current.family(), current.pointSizeF()};
    const QString command_(QLatin1String{command});
    // Any name other than larger or smaller ends up as the default size, so only the three size
    // commands may be routed here.
    const TextSize::TextFont next = command_ == QLatin1String(Commands::kMakeTextLarger)
                                        ? TextSize::larger(now, systemFamily())
                                    : command_ == QLatin1String(Commands::kMakeTextSmaller)
                                        ? TextSize::smaller(now, systemFamily())
                                        : TextSize::defaultFont(startFont());
    // Built afresh from family and size, so a weight or slant of the current font is not carried
    // over.
    QFont font(next.family);
    font.setPointSizeF(next.pointSize);
    applyTextFont(font);
}

void WindowDatabaseCommands::applyTextFont(const QFont& font)
{
    // Without this function the change stays within this window; changeTextSize then reads the
    // current size back from the list view.
    if (m_services.application.setListFont)
        m_services.application.setListFont(font);
    mainwindow::DocumentLists& lists = *m_window.lists();
    lists.listView()->setFont(font);
    if (lists.folderPanel())
        lists.folderPanel()->setFont(font);
    // The details take the size in whole points.
    QFont details = font;
    // Only the size is replaced; the copy keeps the other attributes of the list font.
    details.setPointSize(
        document::TextSize::detailViewFontSize({font.family(), font.pointSizeF()}));
    m_details.pane().detailsView().setPageFont(details);
    // Comes after setPageFont, so that the refresh already works with the new font.
    m_details.refresh();
}

namespace
{

// The site a setting holds the address of, as the user knows it: the setting's own name means
// nothing to them.
QString siteName(const QString& siteKey)
{
    namespace Keys = document::WebSiteKeys;
    // The key is compared with each known setting name; an unknown one falls through to the
    // general wording at the end, so the message always reads as a full sentence.
    if (siteKey == QLatin1String(Keys::kMakerSite))
        return QObject::tr("the program's web site");
    if (siteKey == QLatin1String(Keys::kReportSite))
        return QObject::tr("the online comic database's web site");
    if (siteKey == QLatin1String(Keys::kCloudSite) ||
        siteKey == QLatin1String(Keys::kCloudCollectionSite))
        return QObject::tr("the TAV Cloud web site");
    return QObject::tr("this page's web site");
}

} // namespace

// `siteKey` is the name of a setting, not an address. It is turned into readable words and does
// not itself appear in the alert.
void tellNoWebAddress(Alerts& alerts, const QString& siteKey)
{
    alerts.ask({AlertStyle::Information,
                QObject::tr("No Web Address"),
                QObject::tr("This page cannot be opened: no web site address is set for it."),
                QObject::tr("No web address (an http or https address) is set for %1 in this "
                            "program's settings.")
                    .arg(siteName(siteKey)),
                {QStringLiteral("OK")},
                0,
                0});
}

} // namespace cv::app

#include "moc_WindowDatabaseCommands.cpp"
