/*
 * Runs the fixed steps around a session: filling settings, choosing the database to open,
 * converting old settings once, and saving on the way out. CBApplication calls setupDefaults on
 * construction, willFinishLaunching before it opens the databases named at launch, and
 * didFinishLaunching after them. On the user's Quit, shouldTerminate asks and willTerminate then
 * does the work. One-time steps each keep a flag in the user defaults, and failures to open or
 * save are logged or put to the user, so they do not stop the launch.
 */
#include "app/lifecycle/ApplicationLifecycle.h"

#include "app/lifecycle/AppKeys.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/session/DocumentOpener.h"
#include "document/BundleInfo.h"
#include "document/PackageError.h"
#include "document/SaveFailures.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "foundation/ProductNames.h"
#include "foundation/UrlOpener.h"
#include "online/OnlineAddress.h"
#include "online/OnlineSettings.h"
#include "registry/CBApplicationDelegate.h"

#include <QLoggingCategory>
#include <QUrl>

#include <utility>

namespace cv::app
{

namespace
{

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

bool isEmptyText(const document::UserDefaults& defaults, const char* name)
{
    return defaults.stringValue(key(name)).isEmpty();
}

} // namespace

ApplicationLifecycle::ApplicationLifecycle(Services services)
    : m_services(std::move(services))
{
}

// Runs while the registered defaults are still absent, so the emptiness tests see what is stored
// and not a shipped value.
void ApplicationLifecycle::setupDefaults()
{
    document::UserDefaults& defaults = m_services.defaults;
    // Read once before any write, since it decides both preview settings. Until the flag is set,
    // the preview template and variant are overwritten even when the user has chosen others;
    // afterwards they are filled only when empty. The detail template is never forced.
    const bool upgraded = defaults.boolValue(key(AppKeys::kDefaultPreviewTemplateUpgraded));
    if (!upgraded || isEmptyText(defaults, AppKeys::kDefaultPreviewTemplate))
        defaults.setValue(key(AppKeys::kDefaultPreviewTemplate), QStringLiteral("Tarnel Compact"));
    if (!upgraded || isEmptyText(defaults, AppKeys::kDefaultPreviewTemplateVariant))
        defaults.setValue(key(AppKeys::kDefaultPreviewTemplateVariant), QStringLiteral("Light"));
    if (!upgraded)
        defaults.setValue(key(AppKeys::kDefaultPreviewTemplateUpgraded), true);
    if (isEmptyText(defaults, AppKeys::kDefaultDetailTemplate))
        defaults.setValue(key(AppKeys::kDefaultDetailTemplate), QStringLiteral("Lumbrant"));
    if (isEmptyText(defaults, AppKeys::kDefaultDetailTemplateVariant))
        defaults.setValue(key(AppKeys::kDefaultDetailTemplateVariant), QStringLiteral("LumBrant"));
    // Written at every start, so a window left open in the last run does not count as open in this
    // one.
    defaults.setValue(key(AppKeys::kAddFilesScreenIsOpen), false);
}

void ApplicationLifecycle::willFinishLaunching(bool debugLogRequested)
{
    // Debug and information lines are for the support log and for development: a run without
    // the debug log keeps them off the user's terminal and session log. QT_LOGGING_RULES still
    // turns them back on for a developer.
    if (debugLogRequested)
        CBDebugger::enableDebugger(true);
    else
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QVariantMap registered = document::BundleInfo::registeredDefaults();
    if (!registered.isEmpty())
        m_services.defaults.registerDefaults(registered);
}

// The order matters: the example must be unpacked before reopenLastDatabase may fall back on it,
// and dropOldSplitSizes runs while the only database that can be open is one named at launch.
void ApplicationLifecycle::didFinishLaunching()
{
    dropOldSplitSizes();
    installExample();
    countLaunch();
    reopenLastDatabase();
    copyOldDownloadSettings();
    renumberBackCoverSetting();
}

void ApplicationLifecycle::dropOldSplitSizes()
{
    document::UserDefaults& defaults = m_services.defaults;
    if (defaults.boolValue(key(AppKeys::kLayoutSizesDeleted)))
        return;
    // Only a copy inside the open database goes; the user's own sizes stay.
    if (m_services.documents.hasOpenDocument())
        m_services.documents.removeDocumentPreference(key(AppKeys::kLayoutSizes));
    // Set even when no database was open, so this step runs on one launch only.
    defaults.setValue(key(AppKeys::kLayoutSizesDeleted), true);
}

void ApplicationLifecycle::installExample()
{
    ExampleDatabase::installIfMissing(m_services.examplePath, m_services.exampleArchive);
}

QString ApplicationLifecycle::installCompletedAddress() const
{
    const QString site = m_services.defaults.stringValue(key(OnlineSettingsKeys::kMakerSite));
    return OnlineAddress::onHost(
        site,
        QStringLiteral("/%1/installcompleted.php").arg(ProductNames::applicationName().toLower()));
}

void ApplicationLifecycle::countLaunch()
{
    document::UserDefaults& defaults = m_services.defaults;
    const qint64 count = runCount();
    if (count == 0) {
        const QString address = installCompletedAddress();
        // With no maker's site the page is skipped, but the launch still counts, so a later launch
        // does not open it either.
        if (!address.isEmpty())
            m_services.urlOpener.openUrl(QUrl(address));
    }
    // Stored and flushed before any database is reopened, so a launch that breaks off there has
    // still been counted. The first launch finds 0 and leaves 1.
    defaults.setValue(key(AppKeys::kRunCount), count + 1);
    defaults.synchronize();
}

qint64 ApplicationLifecycle::runCount() const
{
    return m_services.defaults.integerValue(key(AppKeys::kRunCount));
}

// Tries the last database, then the example. Failures are only logged; if neither opens,
// CBApplication shows its start window.
void ApplicationLifecycle::reopenLastDatabase()
{
    DocumentOpener& documents = m_services.documents;
    if (documents.hasOpenDocument())
        return; // launched by opening a database

    // The setting holds a URL, not a path. An unset one gives an invalid URL, which leads straight
    // to the example.
    const QUrl last(m_services.defaults.stringValue(key(AppKeys::kLastOpenFileURL)));
    if (last.isValid() && last.isLocalFile()) {
        document::PackageError error;
        if (documents.openDocument(last.toLocalFile(), &error))
            return;
        CV_DEBUG(QStringLiteral("The last database did not open: %1 %2")
                     .arg(error.message, error.detail));
    }

    CV_DEBUG(QStringLiteral("Should open example DB"));
    const QString examplePath = m_services.examplePath;
    CV_DEBUG(QStringLiteral("theExamplePath: %1").arg(examplePath));
    CV_DEBUG(QStringLiteral("TheURL: %1").arg(QUrl::fromLocalFile(examplePath).toString()));
    document::PackageError error;
    if (!examplePath.isEmpty() && !documents.openDocument(examplePath, &error))
        CV_DEBUG(QStringLiteral("The example database did not open: %1").arg(error.message));
}

void ApplicationLifecycle::copyOldDownloadSettings()
{
    document::UserDefaults& defaults = m_services.defaults;
    if (defaults.boolValue(key(AppKeys::kCheckForOldAddUpdateSettingsDone)))
        return;
    // Pairs of old and new names. The trailer setting appears twice because its one old value now
    // feeds both a download and an update setting.
    static const std::pair<const char*, const char*> copies[] = {
        {"kSearchPreferencesDownloadFrontCover", "kSearchPreferencesUpdateFrontCover"},
        {"kSearchPreferencesDownloadMoviePoster", "kSearchPreferencesUpdateMoviePoster"},
        {"kSearchPreferencesDownloadPreviewArt", "kSearchPreferencesUpdatePreviewArt"},
        {"kSearchPreferencesDownloadBackdrop", "kSearchPreferencesUpdateBackdrop"},
        {"kSearchPreferencesIncludeTrailerLinks", "kSearchPreferencesDownloadTrailerLinks"},
        {"kSearchPreferencesIncludeTrailerLinks", "kSearchPreferencesUpdateTrailerLinks"},
    };
    // Only what the user stored is carried over; a shipped default is no old setting.
    for (const auto& [from, to] : copies) {
        if (defaults.userValue(key(from)).isValid())
            defaults.setValue(key(to), defaults.integerValue(key(from)));
    }
    defaults.setValue(key(AppKeys::kCheckForOldAddUpdateSettingsDone), true);
}

void ApplicationLifecycle::renumberBackCoverSetting()
{
    document::UserDefaults& defaults = m_services.defaults;
    if (defaults.boolValue(key(AppKeys::kCheckForOldBackCoverSettingsDone)))
        return;
    const qint64 old = defaults.integerValue(key(AppKeys::kDownloadBackCover));
    // Old 0 becomes 1, old 1 becomes 2, and anything else becomes 0. The mapping is not
    // repeatable: an old 1 becomes 2, and a second pass would turn that into 0, which is why the
    // flag below guards it.
    const int renumbered = old == 0 ? 1 : old == 1 ? 2 : 0;
    defaults.setValue(key(AppKeys::kDownloadBackCover), renumbered);
    defaults.setValue(key(AppKeys::kCheckForOldBackCoverSettingsDone), true);
}

bool ApplicationLifecycle::shouldTerminate()
{
    return saveOrAsk(QStringLiteral("Quit Without Saving"),
                     QStringLiteral("Quitting without saving loses them."));
}

bool ApplicationLifecycle::shouldCloseDocument()
{
    return saveOrAsk(QStringLiteral("Close Without Saving"),
                     QStringLiteral("Closing without saving loses them."));
}

// True means the caller may go on: the save worked, the user gave up the changes, or there is no
// open database or nobody to ask. In those last two cases no save is tried here.
bool ApplicationLifecycle::saveOrAsk(const QString& leaveButton, const QString& loss)
{
    DocumentOpener& documents = m_services.documents;
    if (!documents.hasOpenDocument() || !m_services.alerts)
        return true;
    // The values are the positions of the buttons in the list below; keep both in the same order.
    enum Choice { TryAgain, LeaveWithoutSaving, Cancel };
    for (;;) {
        document::PackageError error;
        if (documents.saveDocument(&error))
            return true;
        const int choice = m_services.alerts->ask(
            {AlertStyle::Warning,
             document::SaveFailures::title(),
             error.message,
             document::SaveFailures::explanation(
                 error, QStringLiteral("The changes made since the last save are not saved. %1")
                            .arg(loss)),
             {QStringLiteral("Try Again"), leaveButton, QStringLiteral("Cancel")},
             TryAgain,
             Cancel});
        if (choice == LeaveWithoutSaving) {
            CV_DEBUG(QStringLiteral("Left without saving: %1").arg(error.detail));
            // The changes must be dropped before the answer goes back, because willTerminate saves
            // once more and would otherwise try to write them again.
            documents.discardChanges();
            return true;
        }
        // Any answer other than Try Again counts as Cancel. Try Again goes round the loop with a
        // fresh error, so the next alert describes the latest failure.
        if (choice != TryAgain)
            return false;
    }
}

// Also reached without shouldTerminate, when the application ends through aboutToQuit instead of
// the Quit command, so it saves the database itself and asks nothing.
void ApplicationLifecycle::willTerminate()
{
    CV_DEBUG(QStringLiteral("Application will terminate!"));
    m_services.defaults.synchronize();

    DocumentOpener& documents = m_services.documents;
    if (documents.hasOpenDocument()) {
        // The next launch starts without a collection-status filter.
        m_services.defaults.remove(key(AppKeys::kCollectionStatusGroup));
        // The filter is removed from the database's own preferences as well, and before they are
        // written to their file further down.
        documents.removeDocumentPreference(key(AppKeys::kCollectionStatusGroup));
        documents.terminateWindow();
        document::PackageError error;
        // A failure here is only logged, and the remaining steps still run so that preferences are
        // written and the database is closed.
        if (!documents.saveDocument(&error))
            CV_DEBUG(
                QStringLiteral("Saving at quit failed: %1 %2").arg(error.message, error.detail));
        documents.savePreferencesToFile();
        if (m_services.registry)
            m_services.registry->storeFieldNameMetadata();
        CV_DEBUG(QStringLiteral("Closing mainWindowDocument"));
        documents.closeDocument();
        CV_DEBUG(QStringLiteral("mainWindowDocument closed"));
    }
    // Closed last, so that the messages of the steps above reach it and no new log is started.
    CBDebugger::closeSharedDebugger();
    CBDebugger::enableDebugger(false);
}

} // namespace cv::app
