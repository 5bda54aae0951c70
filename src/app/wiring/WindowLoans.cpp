/*
 * Runs the loan manager as a modal window on the document and supplies it with scanned barcodes,
 * scanner status and links to other commands. Once `route` has registered the handlers, the
 * commands lead to `runLoanManager`, where the controller and window live on the stack until the
 * window closes. `m_manager` points at that controller during the modal loop, and serves both as
 * the guard against a second manager and as the gate for barcodes. Other parts of the window are
 * reached by command name through `dispatch`. After closing, the undo history is dropped if loans
 * changed, then the document is saved and the window refreshed.
 */
#include "app/wiring/WindowLoans.h"

#include "app/commands/WindowDatabaseCommands.h"
#include "app/lifecycle/AppScanners.h"
#include "document/DocumentPort.h"
#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "foundation/UrlOpener.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/core/NotificationCenter.h"
#include "model/store/Context.h"
#include "scanners/ScannerNames.h"
#include "userfields/CBLoanManagerController.h"
#include "userfields/widgets/LoanManagerWindow.h"

#include <QAction>

#include <string_view>

namespace cv::app
{

namespace
{

// The loan manager's commands: the Database menu's item and the toolbar's Loans send the first.
constexpr const char* kManagerCommands[] = {"manageLoans", "showLoanManager"};
// The page about barcode scanners, on the maker's site.
constexpr char kScannerPage[] = "comic/barcode-scanner.php";
// The scanners' commands: looking for a scanner, and the phone link window.
constexpr char kFindScanner[] = "findScanner";
constexpr char kPhoneLink[] = "TAVSkarp";

} // namespace

NotifiedScannerStatus::NotifiedScannerStatus(model::NotificationCenter& notifications)
{
    m_observer = notifications.addObserver(
        QString::fromLatin1(userfields::kSkarpScannerChangeStatus),
        [this](const model::Notification& note) {
            // A note without the key, or with a value that is not a number, reads as 0 and goes
            // through the same range test as a real status.
            const int status =
                note.userInfo.value(QString::fromLatin1(userfields::kScannerStatusKey)).toInt();
            // A failed attempt or a refused identity is shown, not recorded.
            if (status >= userfields::kPhoneNotConnected && status <= userfields::kPhoneServerOnly)
                m_phone = status;
        });
}

// The loans read the phone link's status where the scanners post it.
static_assert(std::string_view(userfields::kSkarpScannerChangeStatus) ==
              std::string_view(scanners::kSkarpScannerChangeStatus));
// The code above listens under the `userfields` names while the scanners have their own constants.
// Comparing them at compile time turns a rename on one side into a build error instead of a status
// that silently stops arriving.
static_assert(std::string_view(userfields::kScannerStatusKey) ==
              std::string_view(scanners::kObjectKey));

int NotifiedScannerStatus::scannerType() const
{
    // Asked afresh at each call instead of being recorded like the phone status; 0 when no
    // scanners were set.
    return m_scanners ? m_scanners->manager().scannerType() : 0;
}

QString NotifiedScannerStatus::scannerName() const
{
    return m_scanners ? m_scanners->manager().scannerName() : QString();
}

// `services` is moved from first, so the later initializers must read `m_services`. That works
// because `m_services` is declared before the editor and the scanner status.
WindowLoans::WindowLoans(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_editor(userfields::LoanEditorDialog::Services{
          m_services.document.context(), m_services.defaults, m_services.alerts,
          &QDateTime::currentDateTimeUtc, [window = m_services.mainWindow] { return window; },
          [this] {
              // The list's name travels as the data of the sender action. The result is ignored,
              // so without a handler this does nothing; the last callback lets the editor ask
              // about that beforehand.
              dispatch(QStringLiteral("editItemLookupLists"), userfields::LoanTexts{}.loanerList);
          },
          [this] { return m_services.registry.hasHandler(QStringLiteral("editItemLookupLists")); }})
    , m_scanners(m_services.notifications)
{
}

WindowLoans::~WindowLoans() = default;

void WindowLoans::route()
{
    for (const char* name : kManagerCommands)
        m_services.registry.setHandler(QLatin1String(name), [this](QAction*) { runLoanManager(); });
}

void WindowLoans::runLoanManager()
{
    // A manager command that arrives while the modal loop is running returns here, so there is one
    // manager at a time.
    if (m_manager)
        return;
    // Declared before the window, which refers to it, so that the window is destroyed first.
    userfields::CBLoanManagerController controller(userfields::CBLoanManagerController::Services{
        m_services.document, m_services.alerts, m_scheduler, m_editor, &m_scanners,
        &QDateTime::currentDateTimeUtc});
    userfields::LoanManagerWindow::Hooks hooks;
    hooks.visitWebsite = [this] { visitWebsite(); };
    // The hook stays empty when the command has no handler. This is decided once per opening: a
    // handler registered later counts from the next opening.
    if (m_services.registry.hasHandler(QLatin1String(kFindScanner)))
        hooks.findScanner = [this] { dispatch(QLatin1String(kFindScanner)); };
    if (m_services.registry.hasHandler(QLatin1String(kPhoneLink)))
        hooks.openPhoneLink = [this] { dispatch(QLatin1String(kPhoneLink)); };
    userfields::LoanManagerWindow window(controller, std::move(hooks), m_services.mainWindow);
    window.centerOnMainWindow();
    // From here `isLoanManagerOpen` answers true and scanned codes reach the controller.
    m_manager = &controller;
    window.showModal();
    // Cleared before saving and refreshing, so codes that arrive during those steps no longer go
    // to a manager whose window has closed.
    m_manager = nullptr;
    // The manager's lending, returning and deleting were not recorded for undo: older steps
    // could bring back loans that are gone, so the history starts again.
    if (controller.madeChanges())
        m_services.document.undo().removeAllActions();
    // Runs whether or not the controller reports changes. `save` is called unchecked and must be
    // set, while `refreshWindow` may be empty; the refresh comes last so that it follows the save.
    m_services.save();
    if (m_services.refreshWindow)
        m_services.refreshWindow();
}

void WindowLoans::sendToLoanManager(const QStringList& barcodes)
{
    // Codes that arrive while no manager is open are dropped, not queued.
    if (m_manager)
        m_manager->processBarcodeList(barcodes);
}

bool WindowLoans::dispatch(const QString& name, const QVariant& data)
{
    if (!m_services.registry.hasHandler(name))
        return false;
    // The sender lives on the stack for the length of the dispatch, so a handler may read its data
    // but must not keep the pointer. True means a handler was found, not that its work succeeded.
    QAction sender;
    sender.setData(data);
    m_services.registry.dispatch(name, &sender);
    return true;
}

void WindowLoans::visitWebsite()
{
    const char* siteKey = document::WebSiteKeys::kMakerSite;
    // The site comes from the user's settings and the page path is fixed. If no address results,
    // the user is told which setting is concerned and nothing is opened.
    const QUrl address = document::WebPages::addressOnSite(
        m_services.defaults.value(QLatin1String(siteKey)).toString(), QLatin1String(kScannerPage));
    if (address.isEmpty())
        tellNoWebAddress(m_services.alerts, QLatin1String(siteKey));
    else
        m_services.urlOpener.openUrl(address);
}

} // namespace cv::app

#include "moc_WindowLoans.cpp"
