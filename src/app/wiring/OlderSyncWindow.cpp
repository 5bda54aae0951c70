/*
 * Runs the older sync modally over the open document and reports whether it succeeded. A run wraps
 * the document in an adapter, adds an optional refresher for comics and the callbacks that read
 * settings, and hands them all to a controller that the window drives. These objects live on the
 * stack of the run, so they are gone once the window has closed. The account is held outside the
 * run and reads its stored values on demand.
 */
#include "app/wiring/OlderSyncWindow.h"

#include "document/CBComicDocument.h"
#include "document/DeletedItemsRecord.h"
#include "document/DocumentPreferences.h"
#include "document/OlderPreferences.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "foundation/AppFolders.h"
#include "model/entities/CBComic.h"
#include "online/CBSearch.h"
#include "online/CBSearchComic.h"
#include "online/ComicItemSearch.h"
#include "online/ComicUpdateApplier.h"
#include "online/OnlineSettings.h"
#include "registry/CBApplicationDelegate.h"
#include "sync/CBAccountManager.h"
#include "sync/NimboraSyncController.h"
#include "sync/NimboraSyncLog.h"
#include "sync/widgets/NimboraSyncWindow.h"

#include <QCoreApplication>
#include <QSet>

namespace cv::app
{

namespace
{

// The open database as the older sync reaches it.
class DocumentOlderSync final : public sync::OlderSyncDocument
{
public:
    explicit DocumentOlderSync(document::CBComicDocument& document)
        : m_document(document)
    {
    }
    // Dereferences the context unchecked; run() makes sure there is one before it creates this
    // adapter.
    model::Context& mainContext() override { return *m_document.context(); }
    QVariant preferenceForKey(const QString& key) const override
    {
        return m_document.preferences().preferenceForKey(key);
    }
    QVariant applicationPreferenceForKey(const QString& key) const override
    {
        return m_document.preferences().applicationPreferenceForKey(key);
    }
    void setApplicationPreference(const QString& key, const QVariant& value) override
    {
        // The preferences take the value first and the key second, the reverse of this interface.
        m_document.preferences().setApplicationPreference(value, key);
    }
    void removeDatabasePreference(const QString& key) override
    {
        m_document.preferences().removePreferenceForKey(key);
    }
    bool saveDocument(QString* error) override
    {
        document::PackageError problem;
        const bool saved = m_document.save(&problem);
        // The error text is written only when saving failed and the caller passed a place for it;
        // after a success it is left untouched.
        if (!saved && error)
            *error = problem.message;
        return saved;
    }
    bool recordDeletionsBeforeCommit(const QStringList& hashes, QString* problem) override
    {
        document::DocumentPreferences& preferences = m_document.documentPreferences();
        // The answer tells whether the hashes were recorded, and on failure the problem names the
        // settings file concerned.
        if (document::DeletedItemsRecord(preferences).recordBeforeDeleting(hashes))
            return true;
        if (problem)
            *problem = QStringLiteral("the settings file \"%1\" cannot be written")
                           .arg(preferences.filePath());
        return false;
    }
    void dropUncommittedDeletions(const QStringList& hashes) override
    {
        document::DeletedItemsRecord(m_document.documentPreferences())
            .dropStillStored(QSet<QString>(hashes.cbegin(), hashes.cend()));
    }

private:
    document::CBComicDocument& m_document;
};

// Refreshes one added comic from the online database: its details query, then the reply
// applied as the Update command applies it.
class OnlineNimboraRefresher final : public sync::NimboraRefresher
{
public:
    OnlineNimboraRefresher(OnlineEnvironment& online, const CBApplicationDelegate& metadata,
                           const document::UserDefaults& defaults)
        : m_online(online)
        , m_applier(online, metadata, defaults)
    {
    }

    // Asynchronous when a search is made: `done` is called from the search's finish, so this
    // refresher must still exist then, as the callback uses m_applier. Without a search, `done` is
    // called before this returns.
    void refresh(model::CBCollectible& item, std::function<void(int)> done) override
    {
        auto* comic = dynamic_cast<model::CBComic*>(&item);
        std::unique_ptr<CBSearchComic> made =
            comic ? ComicItemSearch::generateSearch(m_online, *comic) : nullptr;
        // Covers both an item that is not a comic and a comic for which no search could be
        // generated; each reports 1.
        if (!made) {
            done(1);
            return;
        }
        // Ownership passes from the unique_ptr to the callbacks below, which delete the search on
        // either path.
        CBSearchComic* search = made.release();
        QObject::connect(search, &CBSearch::searchDidFinish, search,
                         [this, search, done](CBSearch*, int code) {
                             // These codes end the refresh without applying anything and are
                             // passed on as they are; any other code goes on to apply the details.
                             if (code == 1 || code == 2 || code == 3 || code == 5) {
                                 // Deletion is deferred because the search is still emitting the
                                 // signal that led here.
                                 search->deleteLater();
                                 done(code);
                                 return;
                             }
                             // The search must stay alive until the details are applied, so it is
                             // released only in this callback. The applier's bool is ignored:
                             // `done` gets 0 either way.
                             m_applier.applyDetails(*search, [search, done](bool) {
                                 search->deleteLater();
                                 done(0);
                             });
                         });
        search->startSearching();
    }

private:
    OnlineEnvironment& m_online;
    ComicUpdateApplier m_applier;
};

} // namespace

StoredNimboraAccount::StoredNimboraAccount(const document::UserDefaults& defaults,
                                           const SecretStore& secrets)
    : m_defaults(defaults)
    , m_secrets(secrets)
{
}

// The account manager wins once it is set; until then the stored account is loaded again at each
// call, and tavpassword() follows the same order.
QString StoredNimboraAccount::tavuserName() const
{
    if (m_account)
        return m_account->tavuserName();
    return document::OlderPreferences::loadAccount(m_defaults, m_secrets).userName;
}

QString StoredNimboraAccount::tavpassword() const
{
    if (m_account)
        return m_account->tavpassword();
    return document::OlderPreferences::loadAccount(m_defaults, m_secrets).password;
}

OlderSyncReconciliation::OlderSyncReconciliation(Services services)
    : m_services(std::move(services))
{
}

OlderSyncReconciliation::~OlderSyncReconciliation() = default;

QWidget* OlderSyncReconciliation::window() const
{
    return m_window;
}

// The environment is asked for at each call, so the online client may appear or go between runs.
// The refresher keeps references to it and to the services, and must not outlive them.
std::unique_ptr<sync::NimboraRefresher> OlderSyncReconciliation::onlineRefresher() const
{
    OnlineEnvironment* online = m_services.online ? m_services.online() : nullptr;
    if (!online)
        return nullptr;
    return std::make_unique<OnlineNimboraRefresher>(*online, m_services.metadata,
                                                    m_services.defaults);
}

bool OlderSyncReconciliation::run()
{
    // Without an open database nothing is shown and the run counts as not synced.
    if (!m_services.document.context())
        return false;
    // The adapter and the refresher are declared before the controller and the window, so they are
    // destroyed after them; the services hold only a reference and a raw pointer to the two.
    DocumentOlderSync document(m_services.document);
    const std::unique_ptr<sync::NimboraRefresher> refresher = onlineRefresher();
    document::UserDefaults& defaults = m_services.defaults;
    sync::NimboraSyncServices services{document, m_services.account, m_services.alerts,
                                       m_services.urlOpener, m_services.metadata};
    services.refresher = refresher.get();
    services.showAccountWindow = m_services.showAccountWindow;
    services.showUpdateOptions = m_services.showUpdateOptions;
    services.databaseChanged = m_services.databaseChanged;
    // Read through a callback, so an address changed while the window is open is seen at the next
    // call.
    services.serviceAddress = [&defaults] {
        return defaults.value(QString::fromLatin1(kNimboraSyncHostKey)).toString();
    };
    services.makerSite = [&defaults] {
        return defaults.value(QString::fromLatin1(OnlineSettingsKeys::kMakerSite)).toString();
    };
    services.appVersion = QCoreApplication::applicationVersion();
    services.logPath = sync::NimboraSyncLog::defaultPath();

    sync::NimboraSyncController controller(services);
    sync::NimboraSyncWindow window(controller, m_services.parent);
    m_window = &window;
    window.setRanAsModal(true);
    window.showModal();
    // Cleared before the local window is destroyed at the end of this function, so window()
    // answers nullptr from here on.
    m_window = nullptr;
    // The result comes from the controller, not from how the window was closed.
    return controller.syncedSuccessfully();
}

} // namespace cv::app
