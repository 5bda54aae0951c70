#pragma once

#include "foundation/Alerts.h"
#include "sync/NimboraListBuilder.h"
#include "sync/NimboraRequests.h"
#include "sync/NimboraTransport.h"
#include "sync/OlderSyncPorts.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QThread;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class UrlOpener;
} // namespace cv

namespace cv::sync
{

class OlderSyncEnvironment;

// Everything the older sync window reaches outside itself.
struct NimboraSyncServices {
    OlderSyncDocument& document;
    NimboraAccount& account;
    Alerts& alerts;
    UrlOpener& urls;
    const CBApplicationDelegate& metadata;
    NimboraRefresher* refresher = nullptr;
    // Opens the account window (and returns when it closed).
    std::function<void()> showAccountWindow;
    // Runs the online client's update options window in its update-only layout (and returns
    // when it closed); shown before added comics are refreshed when the user asked for it.
    std::function<void()> showUpdateOptions;
    // Called on the main thread right after a download's changes reached the document's
    // context, so that views drop what is gone before they paint again.
    std::function<void()> databaseChanged;
    // The service's base address and the maker's site, read from the settings at each use.
    std::function<QString()> serviceAddress;
    std::function<QString()> makerSite;
    QString appVersion;
    QString logPath;
    int fetchTimeoutMs = NimboraEndpoint::kFetchTimeoutMs;
    int coverListTimeoutMs = NimboraEndpoint::kCoverListTimeoutMs;
    int coverTimeoutMs = NimboraEndpoint::kDefaultTimeoutMs;
};

// The older whole-collection sync window's controller: fetches the cloud collection, builds and
// shows the intended actions, applies the ticked ones (one update request, or the local
// database), then sends or fetches covers and refreshes added comics from the online database.
// Each long step runs on a worker thread of its own with a context of its own; the main thread
// takes the results, merges the applied changes and talks to the user. Only one step runs at a
// time; the progress sheet's Cancel stops the running one.
class NimboraSyncController : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,
        Fetching,
        Processing,
        Reviewing,
        Confirming,
        Sending,
        CoverList,
        CoverReview,
        UploadingCovers,
        Applying,
        Refreshing,
        DownloadingCovers,
    };
    enum class Table { Actions, Covers };

    static constexpr char kRevisionKey[] = "kNimboraRevisionNumber";
    static constexpr char kShowUpdateOptionsKey[] = "kPreferencesShowAddUpdateWindow";
    static constexpr int kApplicationRevision = 1;

    explicit NimboraSyncController(NimboraSyncServices services, QObject* parent = nullptr);
    ~NimboraSyncController() override;

    // --- Observable values --------------------------------------------------------------------
    State state() const { return m_state; }
    double progressState() const { return m_progressState; }
    const QString& progressMessage() const { return m_progressMessage; }
    bool progressShown() const { return m_progressShown; }
    QString nimboraName() const;
    QString loggedInUser() const;
    QString loggedInLabel() const;
    QString linkText() const;
    bool syncButtonsEnabled() const;
    bool downSyncButtonEnabled() const;
    bool revisionMessageHidden() const;
    // An account window can be opened; the maker's site is set.
    bool canLogin() const { return bool(m_services.showAccountWindow); }
    bool hasWebsite() const;
    bool syncedSuccessfully() const { return m_syncedSuccessfully; }
    int processDirection() const { return m_processDirection; }

    const NimboraActions& intendedActions() const { return m_intendedActions; }
    const NimboraActions& coverDownloads() const { return m_coverDownloads; }
    Table currentTable() const { return m_currentTable; }
    // Ticked and total counts of type 0 to 3.
    int checkedCount(int type) const;
    int totalCount(int type) const;
    // "%i out of %i" for the type.
    QString countLabel(int type) const;
    bool boxChecked(int type) const;
    QString changesHeader() const;
    QString actionButtonTitle() const;

    // The revision the document holds (read once: the key then leaves the database).
    int getRevisionNumber();

    // --- Actions ------------------------------------------------------------------------------
    void syncUp();
    void syncDown();
    void startUploadOrDownload();
    void endChangesSheet();
    void startUploadCovers();
    void endUploadCoversSheet();
    // A category box: ticks or unticks every action of the type.
    void setAllSyncItemsChecked(bool checked, int type);
    // Clicked rows of the current table: each flips its tick.
    void toggleRows(const QList<int>& rows);
    void login();
    void openWebsite();
    void openFaq();
    void updateDetailsButtonClicked();
    // The progress sheet's Cancel: stops the running step; nothing more of it happens.
    void cancel();

signals:
    void stateChanged();
    void progressChanged();
    void progressSheetChanged(bool shown);
    void changesPanelChanged(bool shown);
    void coversPanelChanged(bool shown);
    // The list, ticks or counts changed: reload the current table and the labels.
    void listChanged();
    void loginChanged();

private:
    // A message with only OK under the window's title.
    void tellUser(AlertStyle style, const QString& text);
    void setState(State state);
    void updateProgress(const QString& message, double progress);
    void setProgressMessage(const QString& message);
    void presentProgressSheet();
    void endProgressSheet();

    NimboraRequestMeta meta() const;
    void fetchData(int direction);
    void fetchCover();
    void send(const QString& action, const QString& data, int processType, int timeoutMs);
    void didReceiveResponse(qint64 length);
    void didFinishLoading(const NimboraExchange& exchange);
    void showFailure(const NimboraReply& reply);

    void startListBuilding(std::shared_ptr<const XmlDocument> document, int processType);
    void didFinishProcessingFetch(NimboraActionList list);
    void didFinishProcessingFetchCover(NimboraActionList list);
    void calculateTotalsLabels();
    void writeRevisionNumber();

    void makeUploadXML();
    void endOfUpload();
    void askToDownload(int ticked);
    void startDownloadFromNimbora();
    // The identities of the local comics that the ticked actions of a download delete.
    static QStringList hashesToRemove(const NimboraActions& actions);
    void didFinishDownloadingFromNimbora(QStringList addedLinkedHashes);
    void didFailSavingDownload(const QString& error);
    // The update options come first when the comic application's user asked to see them.
    void showUpdateOptionsIfAsked();
    bool searchNextUnsearchedForUpdate();
    void refreshDone(int code);
    void finishApplying();
    void startDownloadCovers();
    void finishCoverDownloads();
    // The document's items with that cloud identity (main thread).
    std::vector<model::CBCollectible*> itemsWithHash(const QString& hash);

    // Runs `work` on a new worker thread; `work` gets a context of its own on the store.
    void runOnWorker(std::function<void(model::Context&)> work);
    // Hands `work` to the main thread without waiting.
    void post(std::function<void()> work);
    bool stopped() const { return m_stop.load(); }

    NimboraSyncServices m_services;
    std::unique_ptr<OlderSyncEnvironment> m_workerEnvironment;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<NimboraRequest> m_request;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_stop = false;

    State m_state = State::Idle;
    double m_progressState = 0;
    QString m_progressMessage;
    bool m_progressShown = false;
    int m_processDirection = 0;
    int m_processType = 0;
    NimboraActions m_intendedActions;
    NimboraActions m_coverDownloads;
    Table m_currentTable = Table::Actions;
    bool m_syncedSuccessfully = false;
    bool m_closeClicked = false;
    int m_checked[4] = {0, 0, 0, 0};
    int m_totals[4] = {0, 0, 0, 0};
    bool m_boxes[4] = {true, true, true, true};
    QList<model::CBCollectible*> m_searchesForUpdate;
    QStringList m_searchesForUpdateHash;
    std::atomic<bool> m_uploadCoverError = false;
};

} // namespace cv::sync
