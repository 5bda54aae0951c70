#include "app/commands/WindowCommands.h"

#include "app/commands/WindowDatabaseCommands.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/wiring/EditWindowSettings.h"
#include "app/wiring/OverdueLoansReminder.h"

#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/DocumentCommands.h"
#include "document/ItemEditing.h"
#include "document/ManualAdd.h"
#include "document/MenuValidation.h"
#include "document/PackageError.h"
#include "document/SelectionRows.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/CBFieldSelection.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/PreferenceStore.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "foundation/Alerts.h"
#include "foundation/AppFolders.h"
#include "foundation/ProductNames.h"
#include "foundation/StoringProgress.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/FolderSetMenus.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/menus/MenuCommands.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/editing/EditInListController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/CollectionStatusMenuFiller.h"
#include "mainwindow/widgets/menus/DocumentCommandRouting.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace cv::app
{

namespace
{

// The folder panel's tree; the other trees (the edit window's) have their own sets.
constexpr int kFolderTree = 0;

// Removing thousands of comics takes seconds, storing them most of it: a bar shows after half
// a second, without Cancel, as a removal is never left halfway.

document::ItemRemoval::Progress removalProgress(QWidget& window)
{
    return [&window, dialog = std::make_shared<std::unique_ptr<QProgressDialog>>()](
               qsizetype done, qsizetype total) {
        if (done >= total) {
            dialog->reset();
            return;
        }
        if (!*dialog) {
            *dialog = std::make_unique<QProgressDialog>(
                QCoreApplication::translate("WindowCommands", "Removing comics..."), QString(), 0,
                int(total), &window);
            (*dialog)->setObjectName(QStringLiteral("removeProgress"));
            (*dialog)->setWindowTitle(QCoreApplication::translate("WindowCommands", "Remove"));
            (*dialog)->setWindowModality(Qt::WindowModal);
            (*dialog)->setMinimumDuration(500);
        }
        (*dialog)->setValue(int(done));
        // Storing is one step that reports nothing while it runs: for many items the bar is up
        // before it starts.
        if (done == total - 1 && done >= kProgressShownBeforeStoringFrom)
            (*dialog)->show();
    };
}

} // namespace

WindowCommands::WindowCommands(mainwindow::CBLayoutWindowController& window, Services services)
    : m_window(window)
    , m_services(std::move(services))
    , m_documentPort(m_services.document, m_services.defaults, m_services.notifications,
                     m_services.alerts)
    , m_windowPort(*window.lists(), m_services.details)
    , m_webPages(m_services.defaults, m_services.urlOpener)
    , m_toolbarSettings(m_services.defaults)
    , m_registry(new mainwindow::ActionRegistry(this))
{
    // The account the account window stores: its name in the settings, its password in the
    // keyring.
    m_cloudTitle = std::make_unique<document::CloudMenuTitle>(secrets(), [this] {
        return m_services.preferences
            .applicationPreferenceForKey(QLatin1String(document::kCloudUserNameKey))
            .toString();
    });
    makeOlderSync();
    makeEditSheet();
    m_onlineItems = std::make_unique<OnlineItemWindows>(OnlineItemWindows::Services{
        [this] { return m_addWindow ? &m_addWindow->environment() : nullptr; }, m_services.registry,
        m_services.defaults, m_services.alerts, m_services.urlOpener, &m_window,
        [this] { saveChanges(); },
        [this] {
            // The list shows the changed items as they are now, still selected.
            const std::vector<model::Object*> selected = m_windowPort.selectedObjects();
            m_window.lists()->reloadOutlineView();
            m_window.lists()->selectObjects(model::ObjectList(selected.begin(), selected.end()));
            if (m_services.details.refreshDetails)
                m_services.details.refreshDetails();
        }});
    m_onlineWindows = std::make_unique<OnlineCommandWindows>(
        [this]() -> std::optional<LinkWindowServices> {
            model::Context* context = m_services.document.context();
            if (!context || !m_addWindow)
                return std::nullopt;
            return LinkWindowServices{m_addWindow->environment(), m_services.registry,
                                      m_services.defaults,        *context,
                                      m_services.templates,       m_services.urlOpener};
        },
        *m_onlineItems, &m_window);
    m_loans = std::make_unique<WindowLoans>(WindowLoans::Services{
        m_documentPort, m_services.defaults, m_services.notifications, m_services.alerts,
        m_services.urlOpener, &m_window, [this] { saveChanges(); },
        [this] {
            m_window.lists()->reloadOutlineView();
            if (m_services.details.refreshDetails)
                m_services.details.refreshDetails();
        },
        *m_registry});
    m_loans->route();
    // The first time the folders show, the user hears of loans past their due date.
    new OverdueLoansReminder({m_documentPort.context(), m_services.defaults, &window,
                              [this] { m_loans->runLoanManager(); }},
                             window.lists()->folders(), this);
    m_commands = std::make_unique<document::DocumentCommands>(
        m_documentPort, m_windowPort, m_services.alerts,
        document::CommandWindowSet{*m_editSheet, *m_onlineWindows, m_loans->editor()},
        &m_services.registry);
    m_commands->removal().setProgress(removalProgress(m_window));

    m_menuBar = std::make_unique<mainwindow::MainMenuBar>(*m_registry, window.menuBar(),
                                                          [this] { return selection(); });
    m_menuBar->followCloudMenuTitle(m_cloudTitle.get());
    // The View menu goes between Edit and the online menu, where the user looks for it.
    if (QMenu* online = m_menuBar->menus().value(1)) {
        window.menuBar()->removeAction(window.viewMenu()->menuAction());
        window.menuBar()->insertMenu(online->menuAction(), window.viewMenu());
    }

    m_windowMenus = std::make_unique<mainwindow::WindowMenus>(*m_registry, &window);
    window.viewMenu()->addSeparator();
    window.viewMenu()->addMenu(m_windowMenus->foldersMenu());
    // The folder-set pull-down leads the status line; the column, sort and statistics pull-downs
    // stay hidden until the window's set menus place them after it (WindowSetMenus).
    window.statusBar()->insertWidget(0, m_windowMenus->folderGroupingButton());
    for (QWidget* button : {static_cast<QWidget*>(m_windowMenus->columnFieldsButton()),
                            static_cast<QWidget*>(m_windowMenus->sortColumnButton()),
                            static_cast<QWidget*>(m_windowMenus->statisticsFolderButton())})
        button->hide();

    m_toolbar = new mainwindow::MainToolbar(*m_registry, m_toolbarSettings, &window);
    m_toolbar->setItemWidget(QStringLiteral("quickSearch"), window.lists()->searchField());
    window.addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_toolbar->reload();

    routeDocumentCommands(*m_registry, *m_commands, [this] {
        saveChanges();
        selectCommandedItems();
    });
    routeWebCommands(
        *m_registry, m_webPages, *m_cloudTitle,
        document::WebPages::Version::fromText(QCoreApplication::applicationVersion()),
        [this](const QString& siteKey) { tellNoWebAddress(m_services.alerts, siteKey); });
    routeWindowCommands();
    routeReportCommands();
    makeAddWindow();
    WindowOnlineCommands::route(onlineCommandServices());
    makeManualAdd();
    makeEditInList();
    m_drops = new ListFolderDrops(
        *window.lists(), m_services.registry,
        [this](const QString& metaKey) {
            return m_services.document.userDefinedFields().findUserDefinedFieldByMetaKey(metaKey);
        },
        [this] {
            saveChanges();
            const model::Context* context = m_services.document.context();
            return context && !context->hasChanges();
        },
        this);
    m_selectionAfterEdit = new SelectionAfterEdit(*window.lists(), this);
    rebuildFolderSetMenus();

    mainwindow::DocumentLists& lists = *window.lists();
    QMenu* statusMenu = window.viewMenu()->addMenu(tr("Collection Status"));
    mainwindow::fillCollectionStatusMenu(statusMenu, *m_registry,
                                         lists.statusLine().collectionStatusGroup());
    mainwindow::bindCollectionStatusMenu(statusMenu, *m_registry, lists.statusLine());
    m_validation.setSingleShot(true);
    m_validation.setInterval(0);
    connect(&m_validation, &QTimer::timeout, this, [this] {
        if (std::exchange(m_validationStale, false))
            validate();
    });
    connect(lists.listView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WindowCommands::selectionChanged);
    connect(&lists, &mainwindow::DocumentLists::itemsEdited, this, &WindowCommands::saveChanges);
    connect(&lists, &mainwindow::DocumentLists::editSelectedItemsRequested, this, [this] {
        m_registry->dispatch(QLatin1String(document::MenuActions::kEditItem), nullptr);
    });
    validate();
}

WindowCommands::~WindowCommands()
{
    // An edit still open ends with the window, before the commands it reports to; the add
    // window's searches end before the menus go.
    m_addWindow.reset();
    m_editSheet.reset();
    m_editInList.reset();
    delete m_editInListButton.data();
    // The menus and the toolbar show the registry's actions; they leave the window with it.
    for (QMenu* menu : m_menuBar->menus())
        delete menu;
    delete m_windowMenus->foldersMenu();
    delete m_windowMenus->folderGroupingButton();
    delete m_windowMenus->columnFieldsButton();
    delete m_windowMenus->sortColumnButton();
    delete m_windowMenus->statisticsFolderButton();
    delete m_toolbar.data();
}

void WindowCommands::selectCommandedItems()
{
    const std::vector<model::CBCollectible*> items = m_documentPort.takeItemsToSelect();
    if (items.empty())
        return;
    model::ObjectList objects;
    for (model::CBCollectible* item : items)
        objects.append(item);
    m_window.lists()->selectObjects(objects);
}

model::ObjectList WindowCommands::editedLastInEditWindow() const
{
    const CBComicEditSheet* sheet = m_editSheet ? m_editSheet->sheet() : nullptr;
    const CBComicEditWindow* window = sheet ? sheet->window() : nullptr;
    if (!window)
        return {};
    const CBEditItemWindow::Items& items = window->selectedCollectibles();
    return model::ObjectList(items.begin(), items.end());
}

void WindowCommands::makeEditSheet()
{
    m_editSheet = std::make_unique<SettingsReadingEditSheet>([this] {
        leaveEditInList();
        m_selectionAfterEdit->editBeginning();
        CBEditItemWindow::Host host;
        host.metadata = &m_services.registry;
        host.saveDocument = [this] { saveChanges(); };
        host.withoutUndo = [this](const std::function<void()>& work) {
            document::DocumentUndoStack& undo = m_services.document.undoStack();
            const bool recording = undo.isRegistrationEnabled();
            const auto restore = qScopeGuard([&] { undo.setRegistrationEnabled(recording); });
            undo.setRegistrationEnabled(false);
            work();
        };
        host.keepAddedItem = [this] { m_commands->editing().keepManualAdd(); };
        host.followSelection = [this](const CBEditItemWindow::Items& items) {
            model::ObjectList objects(items.begin(), items.end());
            m_window.lists()->selectObjects(objects);
        };
        // The edit is a group of the database's own history, so that a manual add and what is
        // typed for the new item go back as one when the edit is cancelled.
        document::DocumentUndoStack& undo = m_services.document.undoStack();
        CBComicEditWindow::Settings settings = comicEditSettings(
            m_services.defaults, m_services.document.package().imagesPath(), m_services.urlOpener);
        WindowOnlineCommands::addEditHooks(settings, onlineCommandServices());
        if (m_editSettingsHook)
            m_editSettingsHook(settings);
        return std::make_unique<CBComicEditSheet>(
            &m_window, *m_services.document.context(), undo.stack(), m_services.alerts, host,
            std::move(settings), [this, &undo](int code) {
                // A cancelled edit has been undone already;
                // it must not come back by a redo.
                undo.dropRedoSteps();
                // A comic added by hand stays the selection, as the end of the add chooses. The
                // sheet has let go of its window by now: the add itself says whether it runs.
                const bool addedByHand = m_commands->editing().isManualAdd();
                m_commands->editing().didEndEditSheet(code);
                selectCommandedItems();
                m_selectionAfterEdit->editEnded(code != 0 && !addedByHand,
                                                editedLastInEditWindow());
            });
    });
}

void WindowCommands::makeAddWindow()
{
    const auto editWindow = [this]() -> CBComicEditWindow* {
        const CBComicEditSheet* sheet = m_editSheet->sheet();
        return sheet ? sheet->window() : nullptr;
    };
    m_addWindow = std::make_unique<WindowAddWindow>(WindowAddWindow::Services{
        *m_services.document.context(), m_services.registry, m_services.defaults,
        m_services.notifications, m_services.alerts, m_services.urlOpener, *m_window.lists(),
        &m_window, AppFolders::applicationSupportDirectory(), m_services.templates,
        [this] { saveChanges(); },
        [editWindow] { return editWindow() && editWindow()->isVisible(); },
        [editWindow](const QStringList& codes) {
            if (CBComicEditWindow* window = editWindow())
                window->processBarcodes(codes);
        },
        [this] { m_registry->dispatch(QLatin1String(document::MenuActions::kEditItem), nullptr); },
        [this] { return m_loans->isLoanManagerOpen(); },
        [this](const QStringList& codes) { m_loans->sendToLoanManager(codes); }});
    // The add window's paperback option merges the comics of its run.
    m_addWindow->setPaperbackRun(&m_commands->addAsTPBRun(), [this] {
        return m_commands->addAsTPBRun().finishRun(m_commands->tpbMerge(), m_documentPort) !=
               nullptr;
    });
    // The toolbar's "Add Comics" and the Online menu's first item run the add window.
    const QString name = QStringLiteral("addAutomatically");
    m_registry->setHandler(name, [this](QAction*) {
        leaveEditInList();
        // The example database asks first, as the manual add does.
        if (m_manualAdd && !m_manualAdd->mayAddToThisDatabase())
            return;
        m_addWindow->run();
    });
    if (QMenu* online = m_menuBar->menus().value(1)) {
        // The menu item opens a window: its title says so, unlike the toolbar button's.
        auto* add = new QAction(tr("Add Comics..."), online);
        m_registry->bind(add, name);
        online->insertAction(online->actions().value(0), add);
        online->insertSeparator(online->actions().value(1));
    }
}

void WindowCommands::makeManualAdd()
{
    // The new database replaces this window: it is made once the question's command returned.
    auto newDatabase = [make = m_services.newDatabase] {
        if (make)
            QTimer::singleShot(0, QCoreApplication::instance(), make);
    };
    m_manualAdd = std::make_unique<document::ManualAdd>(
        m_documentPort, m_windowPort, m_commands->editing(), m_services.alerts,
        &m_services.registry,
        document::ManualAdd::Options{ExampleDatabase::examplePath(), std::move(newDatabase)});
    const QString name = QStringLiteral("addManually");
    m_registry->setHandler(name, [this](QAction*) {
        leaveEditInList();
        if (!m_manualAdd->addRootItem())
            return;
        selectCommandedItems();
        // The edit window opens once the click or the menu that asked for it is done.
        QMetaObject::invokeMethod(
            this, [this] { m_manualAdd->addItemManually(); }, Qt::QueuedConnection);
    });
    if (QMenu* edit = m_menuBar->menus().value(0)) {
        auto* add = new QAction(tr("Add Comic Manually..."), edit);
        m_registry->bind(add, name);
        edit->insertAction(edit->actions().value(0), add);
        edit->insertSeparator(edit->actions().value(1));
    }
}

void WindowCommands::makeEditInList()
{
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    QAction* toggle =
        m_registry->action(QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton));
    m_editInList = std::make_unique<mainwindow::EditInListController>(
        *m_window.lists(), m_window, *toggle,
        mainwindow::EditInListController::Services{
            *context,
            [this](const QString& role) { return m_services.registry.roleIDForRole(role); },
            [this, context] {
                saveChanges();
                return !context->hasChanges();
            },
            &m_services.alerts});
    // The details pane shows the edited item as it is now.
    connect(m_editInList.get(), &mainwindow::EditInListController::itemEdited, this, [this] {
        if (m_services.details.refreshDetails)
            m_services.details.refreshDetails();
    });
    m_editInListButton = new QToolButton;
    m_editInListButton->setObjectName(QStringLiteral("editInListButton"));
    m_editInListButton->setDefaultAction(toggle);
    m_editInListButton->setAutoRaise(true);
    m_window.statusBar()->addPermanentWidget(m_editInListButton);
}

void WindowCommands::leaveEditInList()
{
    if (m_editInList)
        m_editInList->setOn(false);
}

void WindowCommands::routeWindowCommands()
{
    namespace Names = mainwindow::MenuActionNames;
    const auto handle = [this](const char* name, std::function<void()> run) {
        m_registry->setHandler(QLatin1String(name), [run = std::move(run)](QAction*) { run(); });
    };
    mainwindow::DocumentLists& lists = *m_window.lists();
    handle(document::MenuActions::kSelectAll, [&lists] { lists.selection().selectAll(); });
    handle(Names::kTableMenuSelectAll, [&lists] { lists.selection().selectAll(); });
    handle("customizeToolbar", [this] { m_toolbar->customize(); });
    handle("viewFolders", [this] { m_window.autoShowFolders(!m_window.shouldAutoShowFolders()); });

    mainwindow::MenuCommandHooks hooks;
    hooks.removeDocumentPreference = [this](const QString& key) {
        m_services.document.documentPreferences().remove(key);
    };
    hooks.saveLayout = [this] { m_window.saveLayout(); };
    hooks.autoShowFolders = [this](bool show) { m_window.autoShowFolders(show); };
    hooks.reloadOutlineView = [&lists] { lists.reloadOutlineView(); };
    // The item that was clicked is one of those rebuilt: the menus are rebuilt once its click has
    // been handled.
    hooks.rebuildFolderSetMenus = [this] {
        QMetaObject::invokeMethod(this, &WindowCommands::rebuildFolderSetMenus,
                                  Qt::QueuedConnection);
    };
    hooks.runFolderSetEditor = [this] {
        // The folder panel's sets live under the keys without a postfix; a "0" postfix would
        // store them where the panel never reads.
        const QString postfix = kFolderTree == 0 ? QString() : QString::number(kFolderTree);
        runFieldSelection(CBFieldSelection::FolderSets, postfix, m_services.preferences,
                          &m_services.registry, &m_window);
    };
    hooks.currentFolderSetUuid = [this] {
        const auto set = FolderGroupSetStore::currentFolderGroupSet(
            m_services.preferences, &m_services.registry, kFolderTree);
        return set ? set->UUID() : QString();
    };
    m_menuCommands = std::make_unique<mainwindow::MenuCommands>(m_services.preferences, kFolderTree,
                                                                std::move(hooks));
    m_registry->setHandler(QLatin1String(Names::kNoGrouping),
                           [this](QAction*) { m_menuCommands->noGrouping(); });
    m_registry->setHandler(
        QLatin1String(Names::kFolderGroupingCustomClicked), [this](QAction* sender) {
            m_menuCommands->folderGroupingCustomClicked(sender ? sender->data() : QVariant());
        });
    m_registry->setHandler(QLatin1String(Names::kShowEditFolderGrouping),
                           [this](QAction*) { m_menuCommands->showEditFolderGrouping(); });
}

void WindowCommands::routeReportCommands()
{
    // A linked comic is reported by its online id; a missing one has none to give.
    const auto report = [this](bool missing) {
        QString onlineId;
        if (const model::CBCollectible* item = m_windowPort.currentSelectedCollectible();
            item && !missing)
            onlineId = item->valueForKey(u"TAVID").toString();
        const bool opened = m_webPages.reportToOstrelWithQueryString(
            QStringLiteral("comic=%1&guid=").arg(onlineId), missing);
        const char* siteKey = document::WebSiteKeys::kReportSite;
        if (!opened && m_webPages.siteAddress(siteKey).isEmpty())
            tellNoWebAddress(m_services.alerts, QLatin1String(siteKey));
    };
    m_registry->setHandler(QLatin1String(document::MenuActions::kReportErrorToOstrel),
                           [report](QAction*) { report(false); });
    m_registry->setHandler(QLatin1String(document::MenuActions::kReportMissingMovie),
                           [report](QAction*) { report(true); });
}

void WindowCommands::rebuildFolderSetMenus()
{
    const QList<CBFolderGroupSet> sets = FolderGroupSetStore::folderGroupSets(
        m_services.preferences, &m_services.registry, kFolderTree);
    mainwindow::FolderGrouping grouping{
        FolderGroupSetStore::currentFolderGroupSet(m_services.preferences, &m_services.registry,
                                                   kFolderTree),
        FolderGroupSetStore::currentFolderStructure(m_services.preferences, &m_services.registry,
                                                    kFolderTree)};
    // The folder panel's menu offers the pick-list items of the panel's folder.
    m_windowMenus->updateCustomFoldersMenu(
        sets, grouping,
        mainwindow::folderMenuRowOf(m_window.lists()->folders().currentSelectedFolder()),
        tr("Comic"));
}

WindowOnlineCommands::Services WindowCommands::onlineCommandServices()
{
    return {*m_registry, *m_commands, m_windowPort, *m_onlineItems, *m_addWindow, [this] {
                saveChanges();
                selectCommandedItems();
            }};
}

document::SelectionSnapshot WindowCommands::selection() const
{
    return m_windowPort.selectionSnapshot();
}

void WindowCommands::selectionChanged()
{
    if (m_validation.isActive()) {
        m_validationStale = true;
        return;
    }
    validate();
    m_validation.start();
}

void WindowCommands::validate()
{
    m_menuBar->validate();
    if (m_toolbar)
        m_toolbar->validate(selection());
}

void WindowCommands::saveChanges()
{
    model::Context* context = m_services.document.context();
    if (!context || !context->hasChanges())
        return;
    document::PackageError error;
    if (m_services.document.save(&error))
        return;
    // The reason ("database or disk is full", "database is locked") tells the user what to do.
    m_documentPort.tellSaveFailure(error,
                                   tr("The changes made since the last save are not saved yet."));
}

} // namespace cv::app

#include "moc_WindowCommands.cpp"
