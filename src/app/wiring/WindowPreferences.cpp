#include "app/wiring/WindowPreferences.h"

#include "app/wiring/CloudSettings.h"
#include "app/wiring/PickListNames.h"

#include "document/CBComicDocument.h"
#include "document/IndexNumberProperties.h"
#include "document/PrefPages.h"
#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "editing/FieldDefaultsEditor.h"
#include "editing/FieldNameList.h"
#include "editing/widgets/CBFieldDefaults.h"
#include "editing/widgets/CBFieldNamesController.h"
#include "foundation/UrlOpener.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "online/AddUpdateSettings.h"
#include "online/OnlineSettings.h"
#include "online/widgets/CBAddUpdateWindowController.h"
#include "registry/CBApplicationDelegate.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace cv::app
{

using namespace Qt::StringLiterals;

namespace
{

// The page of the phone scanner's settings.
constexpr int kPhoneScannerPage = 60;

// The settings whose change alters what the folder panel, the list and the details show. The
// first six are those the preferences compared of old; the others change texts of the list too
// (issue numbers, character names, the words sorting skips) or the details page.
const QStringList& displayKeys()
{
    static const QStringList keys{
        u"kPreferencesCounterInTreeFolders"_s,
        u"kPreferencesShowLastFirstName"_s,
        u"kPreferencesSortOnPersonDisplayName"_s,
        u"kPreferencesDoNotSortOnSortTitle"_s,
        u"kPreferencesShowSortTitlesForCollectibles"_s,
        u"kPreferencesShowSortNamesForSeries"_s,
        u"kPreferencesShowCharactersAlphabetical"_s,
        u"kPreferencesAutoGenerateCharacterName"_s,
        u"kPreferencesIssueNumberFormat"_s,
        u"kPreferencesTitleSort"_s,
    };
    return keys;
}

QVariantList displayValues(const document::UserDefaults& defaults)
{
    QVariantList values;
    for (const QString& key : displayKeys())
        values.push_back(defaults.value(key));
    return values;
}

// One line of the online database's settings: stored as typed, blank removes it.
QLineEdit* settingField(document::UserDefaults& defaults, const char* key, QWidget* parent)
{
    auto* field = new QLineEdit(defaults.stringValue(QLatin1String(key)), parent);
    field->setObjectName(QLatin1String(key));
    field->setClearButtonEnabled(true);
    QObject::connect(field, &QLineEdit::textEdited, field, [&defaults, key](const QString& text) {
        const QString value = text.trimmed();
        defaults.setValue(QLatin1String(key), value.isEmpty() ? QVariant() : QVariant(value));
    });
    return field;
}

// Where the online database and the maker's pages are found, and the account sent with every
// request: the addresses belong to this installation, so they are kept with the user's settings.
QWidget* onlineDatabaseBox(document::UserDefaults& defaults, QWidget* parent)
{
    namespace Keys = OnlineSettingsKeys;
    auto* box = new QGroupBox(QObject::tr("Online database"), parent);
    box->setObjectName(u"onlineDatabase"_s);
    auto* form = new QFormLayout(box);
    auto* note = new QLabel(QObject::tr("Addresses such as http://host:port/path. Without them "
                                        "searches, updates and help pages report that they "
                                        "cannot connect."),
                            box);
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(QObject::tr("Query address:"), settingField(defaults, Keys::kQueryHost, box));
    form->addRow(QObject::tr("XML address:"), settingField(defaults, Keys::kXMLHost, box));
    form->addRow(QObject::tr("Web site address:"), settingField(defaults, Keys::kWebHost, box));
    form->addRow(QObject::tr("Help and support site:"),
                 settingField(defaults, Keys::kMakerSite, box));
    form->addRow(QObject::tr("TAV Cloud sync address:"),
                 settingField(defaults, CloudSettingsKeys::kCloudSyncURL, box));
    form->addRow(QObject::tr("Older sync address:"),
                 settingField(defaults, CloudSettingsKeys::kOlderSyncHost, box));
    form->addRow(QObject::tr("Collection site:"),
                 settingField(defaults, document::WebSiteKeys::kCloudCollectionSite, box));
    form->addRow(QObject::tr("Account name:"), settingField(defaults, Keys::kAccountName, box));
    QLineEdit* token = settingField(defaults, Keys::kAccountToken, box);
    token->setEchoMode(QLineEdit::Password);
    form->addRow(QObject::tr("Account key:"), token);
    return box;
}

} // namespace

WindowPreferences::WindowPreferences(mainwindow::CBLayoutWindowController& window,
                                     Services services)
    : QObject(nullptr)
    , m_window(window)
    , m_services(std::move(services))
{
    const auto page = [this](const char* name, int number) {
        m_services.actions.setHandler(QLatin1String(name),
                                      [this, number](QAction*) { showPreferences(number); });
    };
    page(kShowPreferences, 0);
    page(kShowOnlineSearch, document::PrefPages::kOnlineSearch);
    page(kShowAutoCapitalization, document::PrefPages::kAutoCapitalization);
    page(kShowRecognizedArticles, document::PrefPages::kRecognizedArticles);
    page(kShowFolders, document::PrefPages::kFolders);
    m_services.actions.setHandler(QLatin1String(kFieldNames),
                                  [this](QAction*) { showFieldNames(); });
    m_services.actions.setHandler(QLatin1String(kFieldDefaults),
                                  [this](QAction*) { showFieldDefaults(); });
    addMenuItems();
}

WindowPreferences::~WindowPreferences()
{
    for (const QPointer<QAction>& item : std::as_const(m_items))
        delete item.data();
}

void WindowPreferences::addMenuItems()
{
    QMenu* menu = m_services.editMenu;
    if (!menu)
        return;
    const auto add = [this, menu](const char* name, const QString& title) {
        auto* item = new QAction(title, menu);
        m_services.actions.bind(item, QLatin1String(name));
        menu->addAction(item);
        m_items.append(item);
        return item;
    };
    m_items.append(menu->addSeparator());
    add(kFieldNames, tr("Field Names..."));
    add(kFieldDefaults, tr("Field Defaults..."));
    m_items.append(menu->addSeparator());
    QAction* preferences = add(kShowPreferences, tr("Preferences..."));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
}

void WindowPreferences::showPreferences(int page)
{
    document::UserDefaults& defaults = m_services.defaults;
    const QVariantList before = displayValues(defaults);

    // While the database is open its running index number is its own.
    document::IndexNumberProperties indexNumbers(defaults,
                                                 &m_services.document.documentPreferences());
    AddUpdateSettings addUpdateSettings(defaults);
    document::PrefWindowServices services(defaults, &indexNumbers);
    services.openUrl = [this](const QUrl& url) { return m_services.urlOpener.openUrl(url); };
    // New versions are announced on the maker's site, where the Help menu's Web Site goes.
    services.downloadPage =
        QUrl(defaults.stringValue(QLatin1String(OnlineSettingsKeys::kMakerSite)));
    services.pageExtras = [this, &defaults](int pageId, QWidget* parent) -> QWidget* {
        if (pageId == kPhoneScannerPage && m_phoneScannerExtras)
            return m_phoneScannerExtras(parent);
        return pageId == document::PrefPages::kOnlineSearch ? onlineDatabaseBox(defaults, parent)
                                                            : nullptr;
    };
    // The pages keep a copy of the services, so the companion window finds its parent here.
    QPointer<QWidget> preferencesWindow;
    services.actions.insert(u"openAddUpdateSettings:"_s, [&] {
        CBAddUpdateWindowController sheet(
            addUpdateSettings, m_services.urlOpener,
            defaults.stringValue(QLatin1String(OnlineSettingsKeys::kMakerSite)),
            preferencesWindow.data());
        sheet.setUpdateOnlyLayout(false);
        sheet.centerOnMainWindow();
        sheet.showModal();
    });
    if (m_openPhoneScanner)
        services.actions.insert(u"openTAVSkarpSettings:"_s, [this, &preferencesWindow] {
            m_openPhoneScanner(preferencesWindow);
        });
    document::CBPreferences2Controller window(services, &m_window);
    preferencesWindow = &window;
    if (page > 0)
        window.selectPage(page);
    window.exec();

    // What the pages changed shows at once: folders and columns when a display setting changed,
    // the details page always (it reads its settings as it is drawn).
    if (displayValues(defaults) != before) {
        if (mainwindow::DocumentLists* lists = m_window.lists()) {
            // The sort keys may read the settings (sort titles, the issue format): the rows are
            // ordered again even where the comics did not change.
            lists->list().model().forgetKeptOrder();
            lists->reloadOutlineView();
        }
        rebuildColumns();
    }
    if (m_services.refreshDetails)
        m_services.refreshDetails();
}

void WindowPreferences::showFieldNames()
{
    FieldNameList list(m_services.registry, m_services.alerts);
    CBFieldNamesController window(list, &m_window);
    window.centerOnMainWindow();
    if (window.showModal() != CBWindowController::kCommitted)
        return;
    // The new labels show in the headers, the details page and the statistics menu.
    rebuildColumns();
    if (m_services.refreshDetails)
        m_services.refreshDetails();
    if (m_services.updateStatisticsMenu)
        m_services.updateStatisticsMenu();
}

void WindowPreferences::showFieldDefaults()
{
    model::Context* context = m_services.document.context();
    FieldDefaultsEditor editor(
        m_services.registry, m_services.defaults,
        [context](const QString& entity) { return sortedPickListNames(context, entity); });
    CBFieldDefaults window(editor, &m_window);
    window.centerOnMainWindow();
    window.showModal();
}

void WindowPreferences::rebuildColumns()
{
    mainwindow::DocumentLists* lists = m_window.lists();
    if (!lists)
        return;
    const mainwindow::SelectionController::Snapshot kept = lists->selection().snapshot();
    lists->list().rebuildColumns(lists->countersShown());
    lists->selection().restore(kept);
}

} // namespace cv::app

#include "moc_WindowPreferences.cpp"
