/*
 * Adds the import, export and image-maintenance entries to the document window's menus and ties
 * their commands to handlers that open a modal window for the job. The XML import differs from the
 * rest: its window only gathers settings, and the work then runs behind a progress sheet and
 * reports through signals until xmlImportEnded refreshes the list and announces the outcome. Text
 * import saves and reloads after a committed window, while the file-link and image-move windows
 * share one callback for that. The model context is asked of the document when a job starts, not
 * kept from construction, and without one the job ends quietly.
 */
#include "app/commands/WindowExchange.h"

#include "app/commands/DocumentAdapters.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "exchange/BackgroundXMLImport.h"
#include "exchange/widgets/CBMoveFilesController.h"
#include "exchange/widgets/CBOrphanImagesController.h"
#include "exchange/widgets/CBTxtExportWindowController.h"
#include "exchange/widgets/CBTxtImportWindowController.h"
#include "exchange/widgets/CBUpdateFileLinksController.h"
#include "exchange/widgets/CBXMLExportWindowController.h"
#include "exchange/widgets/CBXMLImportWindowController.h"
#include "exchange/widgets/ProgressSheet.h"
#include "folders/CBTableColumnSet.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/Alerts.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace cv::app
{

using namespace Qt::StringLiterals;

namespace
{

// The commands of this part, so that the registry forgets them with it.
constexpr const char* kCommands[] = {WindowExchange::kRunXMLExport, WindowExchange::kRunXMLImport};

// Every item of the database, whatever the list shows now (a quick search, a folder), in the
// order the list sorts its rows.
std::vector<model::Object*> allItemsInListOrder(mainwindow::DocumentLists& lists,
                                                model::Context& context,
                                                const CBApplicationDelegate& registry)
{
    const std::vector<model::Object*> fetched =
        context.fetch({registry.collectibleEntityName()}).objects;
    // The list's own sort is applied to the fetched rows with the fields in use now, so both
    // orders agree. It hands back Reflectable pointers, which is why the rows are cast to Object
    // again below; a row that is no Object is dropped and the rest keep their order.
    const model::ObjectList sorted = mainwindow::ItemListModel::sorted(
        model::ObjectList(fetched.begin(), fetched.end()), lists.list().model().sort());
    std::vector<model::Object*> items;
    items.reserve(std::size_t(sorted.size()));
    for (model::Reflectable* row : sorted)
        if (auto* item = dynamic_cast<model::Object*>(row))
            items.push_back(item);
    return items;
}

// The title of the column the list sorts on first; empty when it keeps its rows' order.
QString listSortTitle(mainwindow::DocumentLists& lists, const CBApplicationDelegate& registry)
{
    const std::vector<mainwindow::SortField>& fields = lists.list().model().sort();
    if (fields.empty())
        return {};
    // Only the first field counts: in a list sorted by series and then by number, this gives the
    // header of the series column.
    return registry.tableColumnMetadataForSortKey(fields.front().keyPath).columnHeader;
}

} // namespace

// The window becomes the QObject parent and so deletes this part. The commands object and the
// references inside Services are only borrowed and have to outlive it.
WindowExchange::WindowExchange(mainwindow::CBLayoutWindowController& window,
                               WindowCommands& commands, Services services)
    : QObject(&window)
    , m_window(window)
    , m_commands(commands)
    , m_services(services)
{
    addFileMenus();
    addDatabaseItems();
    routeCommands();
}

WindowExchange::~WindowExchange()
{
    // A running import is told to stop while this object is still whole; the importer itself is
    // destroyed after this body, with the other members.
    if (m_xmlImport)
        m_xmlImport->cancel();
    mainwindow::ActionRegistry& registry = m_commands.registry();
    for (const char* name : kCommands)
        registry.setHandler(QLatin1String(name), {});
}

void WindowExchange::addFileMenus()
{
    auto* file = m_window.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    if (!file)
        return;
    // findChild also reaches actions nested deeper than the File menu's own entries, but only a
    // direct entry can mark an insertion point, hence the extra test against actions(). Print is
    // tried first, then Close; if neither is a direct entry, the null pointer makes Qt append at
    // the end.
    QAction* before = file->findChild<QAction*>(QStringLiteral("printListAction"));
    if (!before || !file->actions().contains(before))
        before = file->findChild<QAction*>(QStringLiteral("closeDocumentAction"));
    if (before && !file->actions().contains(before))
        before = nullptr;
    mainwindow::ActionRegistry& registry = m_commands.registry();
    // The File menu owns both submenus, and the QPointer members turn null when it deletes them.
    // Without a File menu they are never made, so importMenu() and exportMenu() can return null.
    m_import = new QMenu(tr("Import"), file);
    m_import->setObjectName(QStringLiteral("importMenu"));
    m_export = new QMenu(tr("Export"), file);
    m_export->setObjectName(QStringLiteral("exportMenu"));
    m_import->addAction(registry.action(QLatin1String(kRunXMLImport), tr("XML File...")));
    m_import->addAction(registry.action(QLatin1String(kRunTxtImport), tr("Text File...")));
    m_export->addAction(registry.action(QLatin1String(kRunXMLExport), tr("XML File...")));
    m_export->addAction(registry.action(QLatin1String(kRunTxtExport), tr("Text File...")));
    // Successive inserts before the same action keep their order, so the menu reads Import,
    // Export, separator, then the Print or Close entry.
    file->insertMenu(before, m_import);
    file->insertMenu(before, m_export);
    file->insertSeparator(before);
    // Menus without items stay out of the way until they have some.
    m_import->menuAction()->setVisible(!m_import->isEmpty());
}

// The registry finds commands by name, so the names here have to match those the menu items were
// requested with. The orphan-images item already stands in the main menu, so that command only
// gets its handler here.
void WindowExchange::routeCommands()
{
    mainwindow::ActionRegistry& registry = m_commands.registry();
    registry.setHandler(QLatin1String(kRunXMLExport), [this](QAction*) { runXMLExport(); });
    registry.setHandler(QLatin1String(kRunXMLImport), [this](QAction*) { runXMLImport(); });
    registry.setHandler(QLatin1String(kRunTxtExport), [this](QAction*) { runTxtExport(); });
    registry.setHandler(QLatin1String(kRunTxtImport), [this](QAction*) { runTxtImport(); });
    registry.setHandler(QLatin1String(kUpdateFileLinks), [this](QAction*) { updateFileLinks(); });
    registry.setHandler(QLatin1String(kMoveImages), [this](QAction*) { moveImages(); });
    registry.setHandler(QLatin1String(mainwindow::MainMenuCommands::kRemoveOrphanImages),
                        [this](QAction*) { removeOrphanImages(); });
}

void WindowExchange::runXMLExport()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    mainwindow::DocumentLists* lists = m_window.lists();
    // The selection is read through a callback, at the moment the export asks for it. A window
    // without lists gives an empty selection instead of stopping the command. The port's other two
    // callbacks are stubs, as only selectedObjects() is called on it.
    exchange::XMLExportController::Services services{
        m_services.defaults, *context, m_services.registry, [lists] {
            if (!lists)
                return std::vector<model::Object*>{};
            return ListWindowPort(*lists, {[] { return nullptr; }, [] {}}).selectedObjects();
        }};
    exchange::CBXMLExportWindowController window(services, m_services.alerts, {}, &m_window);
    window.centerOnMainWindow();
    window.showModal();
}

void WindowExchange::runXMLImport()
{
    exchange::CBXMLImportWindowController window(m_services.defaults, {}, &m_window);
    window.centerOnMainWindow();
    if (window.showModal() != CBWindowController::kCommitted)
        return;
    // Copied out of the window's settings because the window is a local and is gone when a
    // deferred import runs.
    const QString file = window.settings().importFileName();
    const QString covers = window.settings().coverDirectory();
    // Zero imports into the open database. Any other choice needs the newDatabase callback, and
    // without it nothing is imported.
    if (window.settings().databaseSelection() == 0) {
        startXMLImport(file, covers);
        return;
    }
    if (!m_services.newDatabase)
        return;
    // The new database replaces this window (and this part with it): the import starts once the
    // menu's event is over, on the window of the database that is open then, and only when a new
    // one was made (the user may cancel the panel, and a failure keeps the old one open).
    const QString before = m_services.document.package().path();
    // This part may be gone before make() returns, so the lambda holds copies and never touches
    // this, and qApp as the context keeps the timer independent of this part's life.
    QTimer::singleShot(0, qApp, [before, file, covers, make = m_services.newDatabase] {
        make();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<mainwindow::CBLayoutWindowController*>(top);
            if (!window)
                continue;
            // Parts are children of their window in the order they were constructed, so the last
            // one is the newest.
            const QList<WindowExchange*> parts = window->findChildren<WindowExchange*>();
            WindowExchange* exchange = parts.isEmpty() ? nullptr : parts.last();
            // The path tells whether the database changed. Coming from /a/old, a cancelled panel
            // still shows /a/old and nothing starts; after /a/new is opened the paths differ and
            // the import begins.
            if (exchange && exchange->m_services.document.package().path() != before)
                exchange->startXMLImport(file, covers);
        }
    });
}

bool WindowExchange::isImporting() const
{
    // The importer stays around for a moment after its run, until the queued reset in
    // xmlImportEnded, so the pointer alone is not enough: a finished importer counts as not
    // importing.
    return m_xmlImport && m_xmlImport->isRunning();
}

void WindowExchange::startXMLImport(const QString& file, const QString& coverFolder)
{
    model::Context* context = m_services.document.context();
    if (!context || isImporting())
        return;
    // Assigning destroys the previous importer; the test above keeps that from happening to one
    // still at work.
    m_xmlImport = std::make_unique<exchange::BackgroundXMLImport>(*context, m_services.registry);
    if (!m_progress) {
        // The sheet is made once and reused by later imports. Its cancel handler looks up
        // m_xmlImport at the click, so it reaches the importer of that moment and does nothing
        // after the release.
        m_progress = new exchange::ProgressSheet(&m_window);
        m_progress->setObjectName(QStringLiteral("XMLImportProgressWindow"));
        connect(m_progress, &exchange::ProgressSheet::cancelClicked, this, [this] {
            if (m_xmlImport)
                m_xmlImport->cancel();
        });
    }
    // Connected anew for each import because the sender is new, and the connections vanish with
    // it. With the sheet as receiver, the captured raw pointer is not used after the sheet is
    // gone, and a signal emitted on a worker thread is queued to the sheet's thread.
    connect(m_xmlImport.get(), &exchange::BackgroundXMLImport::progress, m_progress,
            [sheet = m_progress](double percent, const QString& message, bool indeterminate) {
                sheet->setIndeterminate(indeterminate);
                sheet->setProgress(percent, message);
            });
    connect(m_xmlImport.get(), &exchange::BackgroundXMLImport::finished, this,
            &WindowExchange::xmlImportEnded);
    // Opened before the start: an import that ends at once has its sheet hidden by xmlImportEnded,
    // whereas a sheet opened afterwards would stay up.
    m_progress->open();
    m_xmlImport->start(file, coverFolder);
}

void WindowExchange::xmlImportEnded(const exchange::XMLImportOutcome& outcome)
{
    // The sheet goes first so that it does not stand in front of the warning, and the list is
    // reloaded before xmlImportFinished is emitted, so receivers of the signal find the refreshed
    // rows.
    if (m_progress)
        m_progress->hide();
    if (m_window.lists())
        m_window.lists()->reloadOutlineView();
    // The importer is let go once its signal has returned.
    QTimer::singleShot(0, this, [this] {
        // Another import may have begun before this timer fires; m_xmlImport is then the new
        // importer and has to stay.
        if (!isImporting())
            m_xmlImport.reset();
    });
    // An empty message shows no alert, but the signal below goes out either way.
    if (!outcome.message.isEmpty())
        m_services.alerts.inform(tr("XML Error"), outcome.message, AlertStyle::Warning);
    emit xmlImportFinished(outcome);
}

exchange::XMLImportOutcome
WindowExchange::importXMLThroughWindow(mainwindow::CBLayoutWindowController& window,
                                       const QString& file, const QString& coverFolder)
{
    const QList<WindowExchange*> parts = window.findChildren<WindowExchange*>();
    if (parts.isEmpty())
        return {exchange::XMLImportOutcome::Kind::Failed, 0, 0, tr("No database is open.")};
    WindowExchange& exchange = *parts.last();
    // Starts as the refusal that is returned when another import is at work; the signal's outcome
    // overwrites it once this import ends.
    exchange::XMLImportOutcome ended{exchange::XMLImportOutcome::Kind::Failed, 0, 0,
                                     tr("An import is running already.")};
    QEventLoop loop;
    // Connected before the start so that an import ending inside startXMLImport is not missed. The
    // connection ends with the local loop.
    connect(&exchange, &WindowExchange::xmlImportFinished, &loop,
            [&ended, &loop](const exchange::XMLImportOutcome& outcome) {
                ended = outcome;
                loop.quit();
            });
    if (exchange.isImporting())
        return ended;
    exchange.startXMLImport(file, coverFolder);
    // A quit() that comes before exec() has no effect, so entering the loop after the import has
    // already ended would wait forever.
    if (exchange.isImporting())
        loop.exec();
    // What the end queued for the window (the list's refresh) is shown before returning.
    QCoreApplication::sendPostedEvents();
    // Beyond posted events this also runs timers that are due, such as the one that releases the
    // importer.
    QCoreApplication::processEvents();
    return ended;
}

void WindowExchange::runTxtExport()
{
    model::Context* context = m_services.document.context();
    mainwindow::DocumentLists* lists = m_window.lists();
    if (!context || !lists)
        return;
    PreferenceStore& preferences = m_services.preferences;
    const CBApplicationDelegate& registry = m_services.registry;
    // Picks the id of the set to use: the export's own preference if it is present and not empty,
    // otherwise the main list's. With "A" as own id and "B" as the list's it gives "A"; with an
    // own id of "" it gives "B". The id is not checked against the existing sets here.
    const auto setId = [&preferences](const char* ownKey, QLatin1StringView mainKey) {
        const QVariant own = preferences.applicationPreferenceForKey(QLatin1String(ownKey));
        return own.isValid() && !own.toString().isEmpty()
                   ? own.toString()
                   : preferences.applicationPreferenceForKey(QString(mainKey)).toString();
    };
    // The callbacks look up the preferences whenever they are called, so a set changed through the
    // editors while the window is open is seen at the next call. Their references and the lists
    // pointer only need to last as long as the modal window below.
    exchange::TxtExportController::Services services{
        m_services.defaults,
        *context,
        registry,
        [lists] {
            return ListWindowPort(*lists, {[] { return nullptr; }, [] {}}).selectedObjects();
        },
        [lists, context, &registry] { return allItemsInListOrder(*lists, *context, registry); },
        [&preferences, &registry, setId] {
            QList<CBTableColumnMetadata> rows;
            // Without a set the export gets no columns. A column whose key the registry does not
            // know is left out, so there can be fewer rows than columns in the set.
            const auto set =
                CBTableColumnSet::columnSetInDocument(preferences, &registry,
                                                      setId("kPreferencesCurrentTxtExportColumnSet",
                                                            SetPreferenceKeys::kCurrentColumnSet));
            if (set)
                for (const CBTableColumn& column : set->columns())
                    if (auto row = registry.tableColumnMetadataForKey(column.columnKey());
                        !CBTableColumnMetadataIsNull(row)) {
                        // The title line names a column as the list heads it, renamed fields
                        // included, not by the header its row was built with.
                        if (const QString shown = column.displayName(&registry); !shown.isEmpty())
                            row.columnHeader = shown;
                        rows.append(row);
                    }
            return rows;
        },
        [&preferences, &registry, setId]() -> std::optional<model::SortDescriptors> {
            const auto set = CBTableColumnSet::sortFieldSetForType(
                1, preferences, &registry,
                setId("kPreferencesTxtExportSortFieldSet",
                      SetPreferenceKeys::kCurrentSortFieldSet));
            // No value means that there is no sort set at all. A set in which no column is known
            // to the registry gives an empty list of descriptors instead.
            if (!set)
                return std::nullopt;
            model::SortDescriptors descriptors;
            for (const CBTableColumn& column : set->columns()) {
                const auto row = registry.tableColumnMetadataForKey(column.columnKey());
                if (CBTableColumnMetadataIsNull(row))
                    continue;
                // The set's column gives the direction, the registry's row the key path and the
                // comparator. A selector name without a comparator falls back to Compare, so the
                // field still takes part in the sort.
                descriptors.push_back(model::SortDescriptor(
                    row.columnSortKeyPath, column.ascending(),
                    model::SortDescriptor::comparatorNamed(row.columnSortSelector)
                        .value_or(model::Comparator::Compare)));
            }
            return descriptors;
        }};
    services.listSortTitle = [lists, &registry] { return listSortTitle(*lists, registry); };
    services.exportSortTitle = [&preferences, &registry, setId] {
        const auto set = CBTableColumnSet::sortFieldSetForType(
            1, preferences, &registry,
            setId("kPreferencesTxtExportSortFieldSet", SetPreferenceKeys::kCurrentSortFieldSet));
        // The first column known to the registry names the sort: if the first key is unknown and
        // the second is known, the second one's header is returned. The title is empty without a
        // set or a known column.
        if (set)
            for (const CBTableColumn& column : set->columns())
                if (const auto row = registry.tableColumnMetadataForKey(column.columnKey());
                    !CBTableColumnMetadataIsNull(row))
                    return row.columnHeader;
        return QString();
    };
    // The main list's own editors, which also rebuild the window's columns and sorting.
    mainwindow::ActionRegistry& actions = m_commands.registry();
    services.editColumns = [&actions] { actions.dispatch(u"editTableColumns"_s, nullptr); };
    services.editSortFields = [&actions] { actions.dispatch(u"showSortFieldEditor"_s, nullptr); };
    exchange::CBTxtExportWindowController window(services, m_services.alerts, &m_window);
    window.centerOnMainWindow();
    window.showModal();
}

void WindowExchange::runTxtImport()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    exchange::CBTxtImportWindowController window(
        m_services.defaults, exchange::CBTxtImport(*context, m_services.registry),
        m_services.alerts, &m_window);
    window.centerOnMainWindow();
    if (window.showModal() != CBWindowController::kCommitted)
        return;
    // Reached only after a commit; a window closed in another way skips both the save and the
    // reload.
    m_commands.saveChanges();
    if (m_window.lists())
        m_window.lists()->reloadOutlineView();
}

void WindowExchange::removeOrphanImages()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    exchange::CBOrphanImagesController window(exchange::OrphanImages(*context, m_services.registry),
                                              m_services.alerts,
                                              m_services.document.package().path(), &m_window);
    window.centerOnMainWindow();
    window.showModal();
}

void WindowExchange::addDatabaseItems()
{
    mainwindow::MainMenuBar& bar = m_commands.menuBar();
    QMenu* database = bar.menu(QStringLiteral("Database"));
    QAction* orphans =
        bar.actionFor(QString::fromLatin1(mainwindow::MainMenuCommands::kRemoveOrphanImages));
    if (!database || !orphans)
        return;
    mainwindow::ActionRegistry& registry = m_commands.registry();
    // Both items go in front of the orphan-images item, links first and then the move. If the menu
    // or that item is missing neither is added, though routeCommands still sets their handlers.
    database->insertAction(
        orphans, registry.action(QLatin1String(kUpdateFileLinks), tr("Update File Links...")));
    database->insertAction(orphans,
                           registry.action(QLatin1String(kMoveImages), tr("Move Images...")));
}

void WindowExchange::pathsChanged()
{
    // Saved first, so that the list is rebuilt after the new paths are stored.
    m_commands.saveChanges();
    if (m_window.lists())
        m_window.lists()->reloadOutlineView();
}

void WindowExchange::updateFileLinks()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    // The callback may capture this because the window is a local that does not outlast the call.
    exchange::CBUpdateFileLinksController window(
        *context, m_services.registry, m_services.defaults, m_services.alerts,
        [this] { pathsChanged(); }, {}, &m_window);
    window.centerOnMainWindow();
    window.showModal();
}

void WindowExchange::moveImages()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    exchange::CBMoveFilesController window(
        *context, m_services.registry, m_services.defaults, m_services.alerts,
        [this] { pathsChanged(); }, {}, &m_window);
    window.centerOnMainWindow();
    window.showModal();
    // Reloaded whatever the window's result was, so the list is refreshed even if the callback
    // never ran.
    if (m_window.lists())
        m_window.lists()->reloadOutlineView();
}

} // namespace cv::app

#include "moc_WindowExchange.cpp"
