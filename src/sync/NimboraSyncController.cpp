/*
 * Runs a sync with the cloud from the request to the last cover, as a chain of steps that each
 * start the next. A fetch goes through send to didFinishLoading, a worker builds the action list,
 * the user reviews it, and the ticked actions are then either sent as XML or applied to the local
 * store; covers follow in the same direction. The controller's own values and the main context
 * belong to its thread. Workers get copies or shared pointers and post their results back. The
 * state says which step is running, the process type how an answer is handled, and the stop flag
 * ends a run between items.
 */
#include "sync/NimboraSyncController.h"

#include "foundation/Alerts.h"
#include "foundation/ThreadHandoff.h"
#include "foundation/ThreadMail.h"
#include "foundation/UrlOpener.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlElements.h"
#include "model/xml/ItemXmlLoader.h"
#include "registry/CBApplicationDelegate.h"
#include "sync/NimboraCovers.h"
#include "sync/NimboraSyncLog.h"
#include "sync/OlderSyncEnvironment.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QThread>
#include <QUrl>

namespace cv::sync
{

namespace
{

const QString kSyncTitle = QStringLiteral("Synchronize with TAV Cloud");
const QString kSyncErrorTitle = QStringLiteral("Synchronize with TAV Cloud: Error");

QString processTypeMessage(int processType)
{
    switch (processType) {
    case kNimboraUploadChanges:
        return QStringLiteral("Sending changes to TAV Cloud");
    case kNimboraCoverTransfer:
        return QStringLiteral("Sending image data to TAV Cloud");
    default:
        return QStringLiteral("Fetching data from TAV Cloud");
    }
}

} // namespace

NimboraSyncController::NimboraSyncController(NimboraSyncServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // Without an environment on the main context there is none for the workers either, and their
    // contexts are then given a null one.
    if (model::ModelEnvironment* env = m_services.document.mainContext().environment())
        m_workerEnvironment = std::make_unique<OlderSyncEnvironment>(*env, this);
}

NimboraSyncController::~NimboraSyncController()
{
    // The flag comes first, so that a worker in one of its loops leaves at the next item while the
    // loop below waits for it.
    m_stop = true;
    if (m_request)
        m_request->stop();
    // The workers' environment was built around this object and the main environment, so it is cut
    // loose before the wait.
    if (m_workerEnvironment)
        m_workerEnvironment->detach();
    // A worker may still hand work to this thread: keep taking it until the worker is done.
    while (m_worker && !m_worker->wait(10))
        QCoreApplication::sendPostedEvents(this);
    // Still set only if the finished handler has not run. That handler is delivered by the loop
    // above as well; it clears the pointer and leaves the deletion to the event loop, in which
    // case the delete below does nothing.
    if (m_worker)
        CV_HANDOFF_RECEIVE(m_worker);
    delete m_worker;
}

// --- Observable values ------------------------------------------------------------------------

QString NimboraSyncController::nimboraName() const
{
    return QStringLiteral("%1 Nimbora").arg(m_services.metadata.applicationLongName());
}

QString NimboraSyncController::loggedInUser() const
{
    return m_services.account.signedIn() ? m_services.account.tavuserName() : QString();
}

QString NimboraSyncController::loggedInLabel() const
{
    return m_services.account.signedIn() ? QStringLiteral("Logged in as:")
                                         : QStringLiteral("Not logged in");
}

QString NimboraSyncController::linkText() const
{
    // This depends on a stored user name and not on being signed in, the same condition under
    // which openWebsite adds the user's collection to the address.
    return m_services.account.tavuserName().isEmpty() ? QStringLiteral("What is TAV Cloud?")
                                                      : QStringLiteral("View My Collection");
}

bool NimboraSyncController::syncButtonsEnabled() const
{
    // The state test keeps a second sync from starting while one is under way; setState therefore
    // announces loginChanged too.
    return m_services.account.signedIn() && m_state == State::Idle;
}

bool NimboraSyncController::hasWebsite() const
{
    return m_services.makerSite && !m_services.makerSite().trimmed().isEmpty();
}

int NimboraSyncController::getRevisionNumber()
{
    // Reading has a side effect: the database preference under this key is removed. Code that only
    // wants to look, as the two methods below do, reads the preference directly.
    const QString key = QString::fromLatin1(kRevisionKey);
    const int revision = m_services.document.preferenceForKey(key).toInt();
    m_services.document.removeDatabasePreference(key);
    return revision;
}

bool NimboraSyncController::downSyncButtonEnabled() const
{
    // A missing preference reads as 0. The download stays off until the stored number has reached
    // this application's revision, which writeRevisionNumber sees to after an upload.
    const int revision =
        m_services.document.preferenceForKey(QString::fromLatin1(kRevisionKey)).toInt();
    return revision >= kApplicationRevision && syncButtonsEnabled();
}

bool NimboraSyncController::revisionMessageHidden() const
{
    return m_services.document.preferenceForKey(QString::fromLatin1(kRevisionKey)).toInt() ==
           kApplicationRevision;
}

void NimboraSyncController::writeRevisionNumber()
{
    // The call both fetches the old number and clears it from the database; the new one goes to
    // the application preferences, and only if the old one was lower.
    if (getRevisionNumber() < kApplicationRevision)
        m_services.document.setApplicationPreference(QString::fromLatin1(kRevisionKey),
                                                     kApplicationRevision);
    // The download button depends on the number just written, so its observers have to read again.
    emit loginChanged();
}

int NimboraSyncController::checkedCount(int type) const
{
    // Types index arrays of four, and a number outside 0 to 3 gives 0 instead of reading past
    // them.
    return type >= 0 && type < 4 ? m_checked[type] : 0;
}

int NimboraSyncController::totalCount(int type) const
{
    return type >= 0 && type < 4 ? m_totals[type] : 0;
}

QString NimboraSyncController::countLabel(int type) const
{
    return QStringLiteral("%1 out of %2").arg(checkedCount(type)).arg(totalCount(type));
}

bool NimboraSyncController::boxChecked(int type) const
{
    return type >= 0 && type < 4 ? m_boxes[type] : false;
}

QString NimboraSyncController::changesHeader() const
{
    return QStringLiteral("Intended %1 Actions")
        .arg(m_processDirection == kNimboraUp ? QStringLiteral("Upload")
                                              : QStringLiteral("Download"));
}

QString NimboraSyncController::actionButtonTitle() const
{
    return m_processDirection == kNimboraUp ? QStringLiteral("Upload To TAV Cloud")
                                            : QStringLiteral("Download From TAV Cloud");
}

void NimboraSyncController::calculateTotalsLabels()
{
    // The counts are rebuilt from the whole list each time, so this has to run after any change to
    // the list or its ticks. Five adds with two ticked make the label "2 out of 5".
    for (int type = 0; type < 4; ++type)
        m_checked[type] = m_totals[type] = 0;
    for (const NimboraAction& action : m_intendedActions) {
        const int type = action->syncType();
        if (type < 0 || type > 3)
            continue;
        ++m_totals[type];
        if (action->isChecked())
            ++m_checked[type];
    }
    emit listChanged();
}

// --- State and progress -----------------------------------------------------------------------

void NimboraSyncController::setState(State state)
{
    // An unchanged state sends no signals, so steps may set Idle again without harm to the
    // observers.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
    emit loginChanged();
}

void NimboraSyncController::setProgressMessage(const QString& message)
{
    m_progressMessage = message;
    emit progressChanged();
}

void NimboraSyncController::updateProgress(const QString& message, double progress)
{
    // Sets text and fraction together with one signal; setProgressMessage leaves the fraction
    // where it was.
    m_progressMessage = message;
    m_progressState = progress;
    emit progressChanged();
}

void NimboraSyncController::presentProgressSheet()
{
    m_progressState = 0;
    m_progressShown = true;
    emit progressChanged();
    emit progressSheetChanged(true);
}

void NimboraSyncController::endProgressSheet()
{
    // Ending a sheet that is not shown does nothing, which lets several paths that meet in one
    // step all call this.
    if (!m_progressShown)
        return;
    m_progressShown = false;
    emit progressSheetChanged(false);
}

void NimboraSyncController::post(std::function<void()> work)
{
    // Workers use this for every change to the controller's values or the window. It does not ask
    // for the waiting mode that the cover download uses where it needs a result.
    sendToThreadOf(this, std::move(work));
}

void NimboraSyncController::runOnWorker(std::function<void(model::Context&)> work)
{
    // Starts the new run with the flag cleared, so a cancel of the previous run does not stop this
    // one at its first item.
    m_stop = false;
    model::Context& main = m_services.document.mainContext();
    // Store, mapping and environment are taken here as plain pointers; they have to outlive the
    // worker, which is why the destructor waits for it.
    model::Store* store = &main.store();
    const model::SchemaMapping* mapping = &main.mapping();
    OlderSyncEnvironment* environment = m_workerEnvironment.get();
    m_worker = QThread::create([store, mapping, environment, work = std::move(work)] {
        {
            // The context is created and destroyed on the worker's own thread. The inner block
            // ends it before the handoff, so whatever its destruction does is covered by that too.
            model::Context context(*store, *mapping, model::Context::Role::Background);
            context.setEnvironment(environment);
            work(context);
        }
        // Qt's end of the thread is invisible to the thread sanitizer: the finished handler
        // below takes over everything the work did.
        CV_HANDOFF_SEND(QThread::currentThread());
    });
    QThread* worker = m_worker;
    connect(worker, &QThread::finished, this, [this, worker] {
        CV_HANDOFF_RECEIVE(worker);
        // A step posted by this worker may already have started the next one before this handler
        // runs. The comparison keeps the newer pointer from being cleared.
        if (m_worker == worker)
            m_worker = nullptr;
        worker->deleteLater();
    });
    worker->start();
}

void NimboraSyncController::cancel()
{
    // Nothing is waited for: the window goes idle at once, and a running worker notices the flag
    // at its next item. The steps it posts at the end check the flag as well before they go on.
    m_stop = true;
    if (m_request) {
        m_request->stop();
        m_request->deleteLater();
    }
    setProgressMessage(QStringLiteral("Idle"));
    endProgressSheet();
    setState(State::Idle);
}

// --- Requests ---------------------------------------------------------------------------------

NimboraRequestMeta NimboraSyncController::meta() const
{
    // Gathered on this thread and handed to the workers by value, so they don't ask the account or
    // the metadata for it while the user may change them.
    NimboraRequestMeta meta;
    meta.appName = m_services.metadata.applicationName();
    meta.appVersion = m_services.appVersion;
    meta.userName = m_services.account.tavuserName();
    meta.password = m_services.account.tavpassword();
    meta.baseXMLTag = m_services.metadata.baseXMLTag();
    return meta;
}

void NimboraSyncController::syncUp()
{
    setProgressMessage(QStringLiteral("Connecting to TAV Cloud"));
    // The type has to be set before fetchData, which passes it on to send and leaves it alone
    // itself.
    m_processType = kNimboraFetchUp;
    fetchData(kNimboraUp);
}

void NimboraSyncController::syncDown()
{
    setProgressMessage(QStringLiteral("Connecting to TAV Cloud"));
    m_processType = kNimboraFetchDown;
    fetchData(kNimboraDown);
}

void NimboraSyncController::fetchData(int direction)
{
    // Whatever the previous run left goes first, and the totals are recalculated while the list is
    // empty, so the window shows zeros during the fetch.
    m_intendedActions.clear();
    m_coverDownloads.clear();
    m_searchesForUpdate.clear();
    m_searchesForUpdateHash.clear();
    calculateTotalsLabels();
    presentProgressSheet();
    m_processDirection = direction;
    setProgressMessage(QStringLiteral("Fetching data"));
    setState(State::Fetching);
    send(QString::fromLatin1(direction == kNimboraUp ? NimboraRequests::kFetchUp
                                                     : NimboraRequests::kFetchDown),
         NimboraRequests::emptyData(), m_processType, m_services.fetchTimeoutMs);
}

void NimboraSyncController::fetchCover()
{
    // The list of missing covers only matters after an upload; downloads have collected theirs
    // while building the action list.
    if (m_processDirection != kNimboraUp)
        return;
    presentProgressSheet();
    setProgressMessage(QStringLiteral("Connecting to TAV Cloud"));
    m_processType = kNimboraFetchCover;
    setState(State::CoverList);
    send(QString::fromLatin1(NimboraRequests::kFetchCoverUp), NimboraRequests::emptyData(),
         kNimboraFetchCover, m_services.coverListTimeoutMs);
}

void NimboraSyncController::send(const QString& action, const QString& data, int processType,
                                 int timeoutMs)
{
    // The type is kept because the answer carries no hint of what was asked: didReceiveResponse
    // picks its text by it and didFinishLoading its next step.
    m_processType = processType;
    const QUrl endpoint = NimboraEndpoint::onHost(
        m_services.serviceAddress ? m_services.serviceAddress() : QString());
    const QByteArray body =
        NimboraRequests::requestBody(NimboraRequests::requestDocument(action, data, meta()));
    auto* request = new NimboraRequest(*m_network, endpoint, body, {}, timeoutMs, this);
    m_request = request;
    connect(request, &NimboraRequest::didReceiveResponse, this,
            &NimboraSyncController::didReceiveResponse);
    connect(request, &NimboraRequest::didFinish, this, [this, request](const NimboraExchange& e) {
        // Deleted later because this runs inside the request's own signal. The pointer is cleared
        // before the result is handled, since handling it can send the next request and store that
        // one here.
        request->deleteLater();
        if (m_request == request)
            m_request = nullptr;
        didFinishLoading(e);
    });
}

void NimboraSyncController::didReceiveResponse(qint64 length)
{
    // A negative length means the size is unknown; the bar is then shown full instead of staying
    // empty.
    m_progressState = length < 0 ? 1.0 : 0.0;
    setProgressMessage(processTypeMessage(m_processType));
}

void NimboraSyncController::didFinishLoading(const NimboraExchange& exchange)
{
    setProgressMessage(QStringLiteral("Idle"));
    const NimboraReply reply = exchange.reply();
    if (!reply.ok()) {
        // A refusal with a parsed document may carry the service's own words, which replace "Idle"
        // in the window.
        if (reply.outcome == NimboraOutcome::Refused && reply.document)
            setProgressMessage(reply.message);
        // Sheet and state are settled before the alert, so the window is no longer busy while the
        // user reads it.
        endProgressSheet();
        setState(State::Idle);
        showFailure(reply);
        emit loginChanged();
        return;
    }
    switch (m_processType) {
    case kNimboraFetchUp:
    case kNimboraFetchDown:
    case kNimboraFetchCover:
        // An accepted reply has a document. It is passed on as a shared pointer, as the worker
        // still reads it after this reply is gone.
        startListBuilding(reply.document, m_processType);
        break;
    case kNimboraUploadChanges:
        endOfUpload();
        break;
    default:
        break;
    }
    emit loginChanged();
}

void NimboraSyncController::showFailure(const NimboraReply& reply)
{
    AlertQuestion alert;
    alert.style = AlertStyle::Warning;
    alert.buttons = {QStringLiteral("OK")};
    switch (reply.outcome) {
    case NimboraOutcome::ConnectionError: {
        alert.title = alert.message = QStringLiteral("Internet Connection Error");
        alert.informativeText = QStringLiteral(
            "Can't connect to the internet. Maybe a firewall is blocking this program's access?");
        alert.buttons = {QStringLiteral("Check our trouble shooting guide here"),
                         QStringLiteral("OK")};
        // Button 0 is the guide, button 1 is OK. The guide opens only when a maker site is set and
        // not blank; the alert itself has its own title, so this case returns before the common
        // one is filled in.
        if (m_services.alerts.ask(alert) == 0 && m_services.makerSite) {
            const QString site = m_services.makerSite().trimmed();
            if (!site.isEmpty())
                m_services.urls.openUrl(
                    QUrl(site + QStringLiteral("/%1/manual/mac/topic/connection-problems")
                                    .arg(m_services.metadata.applicationName().toLower())));
        }
        return;
    }
    case NimboraOutcome::TransportError:
        alert.informativeText = QStringLiteral("It could be a server error, empty response. "
                                               "Collection probably too big: try syncing in "
                                               "chunks.");
        break;
    case NimboraOutcome::InvalidXml:
        alert.informativeText = QStringLiteral("Invalid XML.");
        break;
    case NimboraOutcome::Refused:
    case NimboraOutcome::Ok:
        alert.informativeText = reply.message;
        break;
    }
    alert.title = alert.message = kSyncErrorTitle;
    m_services.alerts.ask(alert);
}

// --- Fetch and list ---------------------------------------------------------------------------

void NimboraSyncController::startListBuilding(std::shared_ptr<const XmlDocument> document,
                                              int processType)
{
    setState(State::Processing);
    setProgressMessage(processType == kNimboraFetchCover
                           ? QStringLiteral("Fetching cover data from TAV Cloud")
                           : QStringLiteral("Fetching data from TAV Cloud"));
    const CBApplicationDelegate* metadata = &m_services.metadata;
    const QString logPath = m_services.logPath;
    // The lambda holds the document, so the records stay readable until the worker is done,
    // whatever happens to the reply.
    runOnWorker([this, metadata, logPath, document, processType](model::Context& context) {
        NimboraSyncLog log(logPath);
        NimboraListBuilder builder(
            *metadata, NimboraListBuilder::comicActions(), &log,
            [this](const QString& message, double fraction) {
                post([this, message, fraction] { updateProgress(message, fraction); });
            });
        NimboraActionList list = builder.createSyncItemsFromXML(document, processType, context);
        NimboraListBuilder::sort(list.actions);
        // The worker's context ends with this thread; each later step gives its own.
        for (const NimboraAction& action : list.actions)
            action->setContext(nullptr);
        // This second loop is needed because an item without other differences is in the cover
        // list only, and the loop above does not reach it.
        for (const NimboraAction& action : list.coverDownloads)
            action->setContext(nullptr);
        auto shared = std::make_shared<NimboraActionList>(std::move(list));
        post([this, shared, processType] {
            // Checked on this thread, where cancel runs as well, so a list finished just before a
            // cancel is dropped and the review does not open.
            if (stopped())
                return;
            if (processType == kNimboraFetchCover)
                didFinishProcessingFetchCover(std::move(*shared));
            else
                didFinishProcessingFetch(std::move(*shared));
        });
    });
}

void NimboraSyncController::didFinishProcessingFetch(NimboraActionList list)
{
    endProgressSheet();
    m_intendedActions = std::move(list.actions);
    m_coverDownloads = std::move(list.coverDownloads);
    if (!m_intendedActions.empty()) {
        m_currentTable = Table::Actions;
        const bool up = m_processDirection == kNimboraUp;
        // On upload all three boxes start on. On download only adding does: with two adds, three
        // updates and one removal, two rows start ticked.
        m_boxes[kNimboraRemove] = up;
        m_boxes[kNimboraAdd] = true;
        m_boxes[kNimboraUpdate] = up;
        // The rows start as their boxes show: on download, deleting or overwriting local items
        // is something the user turns on, not something hidden behind a box that reads "off".
        for (const NimboraAction& action : m_intendedActions)
            if (action->syncType() >= 0 && action->syncType() < 3)
                action->setIsChecked(m_boxes[action->syncType()]);
        calculateTotalsLabels();
        setState(State::Reviewing);
        emit changesPanelChanged(true);
        return;
    }
    m_syncedSuccessfully = true;
    setState(State::Idle);
    // The state is Idle before the alert, and the cover step below begins once the user has
    // answered it.
    tellUser(AlertStyle::Information, QStringLiteral("No changes detected."));
    if (m_processDirection == kNimboraDown) {
        // Equal fields say nothing about the covers, so they are still fetched when the action
        // list is empty.
        startDownloadCovers();
    } else {
        // An upload without changes means both sides agree, so it counts like a completed one and
        // the revision is written.
        writeRevisionNumber();
        fetchCover();
    }
}

void NimboraSyncController::setAllSyncItemsChecked(bool checked, int type)
{
    // The box is remembered apart from the ticks: toggleRows changes single rows without touching
    // it, so a box can be on while some of its rows are off.
    if (type >= 0 && type < 4)
        m_boxes[type] = checked;
    for (const NimboraAction& action : m_intendedActions)
        if (action->syncType() == type)
            action->setIsChecked(checked);
    calculateTotalsLabels();
}

void NimboraSyncController::toggleRows(const QList<int>& rows)
{
    // Rows are positions in the current action list, and those outside it are ignored. A row given
    // twice is flipped twice and ends as it was.
    for (const int row : rows)
        if (row >= 0 && row < int(m_intendedActions.size()))
            m_intendedActions[size_t(row)]->setIsChecked(
                !m_intendedActions[size_t(row)]->isChecked());
    calculateTotalsLabels();
}

void NimboraSyncController::endChangesSheet()
{
    // Closes the review and applies nothing. The list itself stays until the next fetch clears it.
    emit changesPanelChanged(false);
    setState(State::Idle);
}

void NimboraSyncController::startUploadOrDownload()
{
    emit changesPanelChanged(false);
    int ticked = 0;
    for (const NimboraAction& action : m_intendedActions)
        ticked += action->isChecked() ? 1 : 0;
    // Nothing ticked is a valid choice: the run counts as successful, the revision is written, and
    // only the covers of the chosen direction remain.
    if (ticked == 0) {
        m_syncedSuccessfully = true;
        writeRevisionNumber();
        setState(State::Idle);
        if (m_processDirection == kNimboraUp)
            fetchCover();
        else
            startDownloadCovers();
        return;
    }
    if (m_processDirection == kNimboraUp) {
        presentProgressSheet();
        m_processType = kNimboraUploadChanges;
        setState(State::Sending);
        makeUploadXML();
        return;
    }
    askToDownload(ticked);
}

// --- Upload -----------------------------------------------------------------------------------

void NimboraSyncController::makeUploadXML()
{
    // The vector is copied but the actions are shared, so the worker sees the ticks as they are
    // now and no later change of the member list reaches its loop.
    const NimboraActions actions = m_intendedActions;
    const NimboraRequestMeta requestMeta = meta();
    const CBApplicationDelegate* metadata = &m_services.metadata;
    runOnWorker([this, actions, requestMeta, metadata](model::Context& context) {
        const model::ItemXmlElements elements(*metadata, QLocale(), QDateTime::currentDateTime());
        const model::CloudItemXml writer(elements);
        // The writer reaches each local item through the action, and the items have to come from
        // this worker's context. The pointers are taken back before the context ends with the
        // lambda.
        for (const NimboraAction& action : actions)
            action->setContext(&context);
        const QString data = NimboraRequests::updateData(
            actions,
            [&writer](const CBNimboraSyncItemBase& action, QString& xml) {
                // Only comics can be written; any other item, or none, returns false and adds
                // nothing to the list.
                const auto* comic = dynamic_cast<const model::CBComic*>(action.collectible());
                if (!comic)
                    return false;
                writer.exportNimboraXMLToString(*comic, xml);
                return true;
            },
            requestMeta,
            [this](const QString& message, double fraction) {
                post([this, message, fraction] { updateProgress(message, fraction); });
            });
        for (const NimboraAction& action : actions)
            action->setContext(nullptr);
        post([this, data] {
            if (stopped())
                return;
            // The request is sent from this thread because the network manager lives here. A
            // cancel during the XML building ends the run before anything leaves.
            setProgressMessage(QStringLiteral("Connecting to TAV Cloud"));
            send(QString::fromLatin1(NimboraRequests::kUpdate), data, kNimboraUploadChanges,
                 m_services.fetchTimeoutMs);
        });
    });
}

void NimboraSyncController::tellUser(AlertStyle style, const QString& text)
{
    // The answer is dropped, since there is only one button; callers go on when the alert returns.
    m_services.alerts.ask({style, kSyncTitle, kSyncTitle, text, {QStringLiteral("OK")}, 0, 0});
}

void NimboraSyncController::endOfUpload()
{
    endProgressSheet();
    // The revision is written only here, after the service has accepted the changes, and it is
    // what opens the way to a download.
    writeRevisionNumber();
    setState(State::Idle);
    tellUser(AlertStyle::Information, QStringLiteral("Changes processed successfully."));
    m_syncedSuccessfully = true;
    fetchCover();
}

// --- Covers up --------------------------------------------------------------------------------

void NimboraSyncController::didFinishProcessingFetchCover(NimboraActionList list)
{
    endProgressSheet();
    setState(State::Idle);
    // No record lacks a cover that could be sent, so the upload ends here without a question.
    if (list.actions.empty())
        return;
    const QString plural = m_services.metadata.collectiblesName().toLower();
    const int answer = m_services.alerts.ask(
        {AlertStyle::Question,
         QStringLiteral("Upload Covers"),
         QStringLiteral("Upload Covers"),
         QStringLiteral("Would you like to upload your cover images for %1 that have no cover "
                        "image on TAV Cloud")
             .arg(plural),
         {QStringLiteral("Yes"), QStringLiteral("No")},
         0,
         1});
    // Button 0 is "Yes". Any other answer leaves the action list as it was; after a "Yes" the
    // cover actions take its place, and the same totals and row toggling work on them.
    if (answer != 0)
        return;
    m_intendedActions = std::move(list.actions);
    m_currentTable = Table::Covers;
    m_boxes[kNimboraUploadCover] = true;
    calculateTotalsLabels();
    setState(State::CoverReview);
    emit coversPanelChanged(true);
}

void NimboraSyncController::endUploadCoversSheet()
{
    emit coversPanelChanged(false);
    setState(State::Idle);
}

void NimboraSyncController::startUploadCovers()
{
    emit coversPanelChanged(false);
    presentProgressSheet();
    setState(State::UploadingCovers);
    m_processType = kNimboraCoverTransfer;
    // Reset before the worker starts, as it is the worker that sets it and the closing step that
    // reads it.
    m_uploadCoverError = false;
    const NimboraActions actions = m_intendedActions;
    const NimboraRequestMeta requestMeta = meta();
    // The address is asked for on this thread and passed to the worker as a value.
    const QUrl endpoint = NimboraEndpoint::onHost(
        m_services.serviceAddress ? m_services.serviceAddress() : QString());
    const int timeoutMs = m_services.coverTimeoutMs;
    runOnWorker([this, actions, requestMeta, endpoint, timeoutMs](model::Context& context) {
        int ticked = 0;
        // The counter below only rises for ticked actions, so this total is at least 1 whenever it
        // is divided by; the third of four covers shows 0.75.
        for (const NimboraAction& action : actions)
            ticked += action->isChecked() ? 1 : 0;
        int n = 0;
        for (const NimboraAction& action : actions) {
            if (stopped())
                break;
            if (!action->isChecked() || action->syncType() != kNimboraUploadCover)
                continue;
            ++n;
            post([this, n, ticked] {
                updateProgress(QStringLiteral("Uploading cover %1 of %2 items").arg(n).arg(ticked),
                               double(n) / ticked);
            });
            // uploadCover finds the cover file through the action's item, so the context is lent
            // for the length of this one call.
            action->setContext(&context);
            // A failed cover is only noted and the rest still go up; the user gets one message for
            // the whole run.
            if (!NimboraCovers::uploadCover(*action, endpoint, requestMeta, timeoutMs))
                m_uploadCoverError = true;
            action->setContext(nullptr);
        }
        post([this] {
            if (stopped())
                return;
            // Posted after the last transfer, so the flag has its final value when the text is
            // chosen.
            endProgressSheet();
            setState(State::Idle);
            tellUser(AlertStyle::Information,
                     m_uploadCoverError
                         ? QStringLiteral("Some covers could not be uploaded. Probably "
                                          "images size is too large.")
                         : QStringLiteral("Covers uploaded successfully."));
        });
    });
}

// --- Download ---------------------------------------------------------------------------------

void NimboraSyncController::askToDownload(int ticked)
{
    const auto some = [this](int type) { return m_totals[type] > 0 && m_checked[type] > 0; };
    // Every verb brings its own " & ", so the last one has to go: updates and adds give "update &
    // add & ", and cutting three characters leaves "update & add". A removal comes last without
    // one, as in "update & remove".
    QString verbs;
    if (some(kNimboraUpdate))
        verbs += QStringLiteral("update & ");
    if (some(kNimboraAdd))
        verbs += QStringLiteral("add & ");
    if (some(kNimboraRemove))
        verbs += QStringLiteral("remove");
    else
        verbs.chop(3);
    // The state leaves Idle for the time of the question, which keeps the sync buttons off while
    // it is open.
    setState(State::Confirming);
    const int answer = m_services.alerts.ask(
        {AlertStyle::Warning,
         QStringLiteral("Download from TAV Cloud"),
         QStringLiteral("Download from TAV Cloud"),
         QStringLiteral("You're about to %1 %2 %3(s). This will result in changes to your local "
                        "collection. Are you sure?")
             .arg(verbs)
             .arg(ticked)
             .arg(m_services.metadata.collectibleEntityName()),
         {QStringLiteral("No"), QStringLiteral("Yes")},
         0,
         0});
    // The buttons stand in the order "No", "Yes", so 1 is the only answer that goes on.
    if (answer != 1) {
        setState(State::Idle);
        return;
    }
    presentProgressSheet();
    startDownloadFromNimbora();
}

QStringList NimboraSyncController::hashesToRemove(const NimboraActions& actions)
{
    QStringList hashes;
    // Only ticked removals of a download delete local items; those of an upload concern the
    // cloud's records and are left out.
    for (const NimboraAction& action : actions)
        if (action->isChecked() && action->syncType() == kNimboraRemove &&
            action->direction() == kNimboraDown)
            hashes << action->nimboraHash();
    return hashes;
}

void NimboraSyncController::startDownloadFromNimbora()
{
    setState(State::Applying);
    const NimboraActions actions = m_intendedActions;
    const CBApplicationDelegate* metadata = &m_services.metadata;
    // The comics the download deletes leave the cloud as a removal's do: noted on disk before
    // the worker's commit, so no crash between the two keeps them in the cloud and elsewhere.
    const QStringList removed = hashesToRemove(actions);
    QString problem;
    // If the note cannot be written the download stops before a worker starts, so no item is
    // deleted that the cloud would not hear of.
    if (!removed.isEmpty() && !m_services.document.recordDeletionsBeforeCommit(removed, &problem)) {
        didFailSavingDownload(
            QStringLiteral("the removal of %1 %2(s) could not be noted for the cloud: %3")
                .arg(removed.size())
                .arg(m_services.metadata.collectibleEntityName(), problem));
        return;
    }
    runOnWorker([this, actions, metadata, removed](model::Context& context) {
        const model::ItemXmlLoader loader(*metadata);
        int ticked = 0;
        for (const NimboraAction& action : actions)
            ticked += action->isChecked() ? 1 : 0;
        QStringList linkedHashes;
        int n = 0;
        for (const NimboraAction& action : actions) {
            if (stopped())
                break;
            if (!action->isChecked())
                continue;
            ++n;
            post([this, n, ticked] {
                updateProgress(QStringLiteral("Processing %1 of %2 items").arg(n).arg(ticked),
                               double(n) / ticked);
            });
            action->setContext(&context);
            const bool changed = action->processIntoLocalCollection(context, loader, *metadata);
            // Only comics that were really added and are linked get refreshed afterwards. Their
            // hashes are passed on, not the objects, because those belong to this worker's
            // context.
            if (changed && action->syncType() == kNimboraAdd) {
                const auto* comic = dynamic_cast<const model::CBComic*>(action->collectible());
                if (comic && comic->isLinked())
                    linkedHashes.append(action->nimboraHash());
            }
        }
        // Done before the commit or rollback, and for every action, including those a cancel kept
        // from being processed.
        for (const NimboraAction& action : actions)
            action->setContext(nullptr);
        // The flag is tested again after the loop, so a cancel during the last item also discards
        // the run. The noted deletions have to be withdrawn with it, or the cloud would lose items
        // that are still here.
        if (stopped()) {
            // Cancelled: nothing of the run is kept.
            context.rollback();
            post([this, removed] { m_services.document.dropUncommittedDeletions(removed); });
            return;
        }
        QString error;
        // The run is saved in a single commit. If it fails, the changes and the noted deletions
        // are both taken back before the user hears of it.
        if (!context.save(&error)) {
            context.rollback();
            post([this, error, removed] {
                m_services.document.dropUncommittedDeletions(removed);
                didFailSavingDownload(error);
            });
            return;
        }
        // The changes are in the store by now, so this step is posted without a test of the stop
        // flag: the main context still has to take them in.
        post([this, linkedHashes] { didFinishDownloadingFromNimbora(linkedHashes); });
    });
}

void NimboraSyncController::didFailSavingDownload(const QString& error)
{
    endProgressSheet();
    setState(State::Idle);
    m_services.alerts.ask(
        {AlertStyle::Critical,
         kSyncErrorTitle,
         kSyncErrorTitle,
         QStringLiteral("The downloaded changes could not be saved: %1").arg(error),
         {QStringLiteral("OK")},
         0,
         0});
}

void NimboraSyncController::didFinishDownloadingFromNimbora(QStringList addedLinkedHashes)
{
    model::Context& main = m_services.document.mainContext();
    // The worker's save reaches this context through its mailbox; take it now, before reading.
    main.mergePendingSaves();
    main.processPendingChanges();
    // The rest of the application is told only after the merge, so that it finds the new items
    // when it reads.
    if (m_services.databaseChanged)
        m_services.databaseChanged();
    m_searchesForUpdateHash = addedLinkedHashes;
    m_searchesForUpdate.clear();
    if (!m_searchesForUpdateHash.isEmpty()) {
        model::FetchRequest request;
        request.entityName = m_services.metadata.collectibleEntityName();
        // The hashes from the worker are looked up again here, because the refresh changes the
        // items in the main context.
        for (model::Object* object : main.fetch(request).objects) {
            auto* item = dynamic_cast<model::CBCollectible*>(object);
            if (item && m_searchesForUpdateHash.contains(item->NimboraHash()))
                m_searchesForUpdate.append(item);
        }
    }
    // The sheet makes room for the options window and comes back after it. When there is nothing
    // to refresh, or no refresher, it stays closed.
    endProgressSheet();
    if (!m_searchesForUpdate.isEmpty() && m_services.refresher) {
        setState(State::Refreshing);
        // OK and Cancel both go on: the window only sets what the refresh queries read.
        showUpdateOptionsIfAsked();
        presentProgressSheet();
    }
    // False means that no refresh was started, so the run is finished from here; otherwise
    // refreshDone carries on.
    if (!searchNextUnsearchedForUpdate())
        finishApplying();
}

void NimboraSyncController::showUpdateOptionsIfAsked()
{
    if (!m_services.showUpdateOptions || m_services.metadata.applicationName() != u"Comic")
        return;
    const QVariant shown =
        m_services.document.applicationPreferenceForKey(QString::fromLatin1(kShowUpdateOptionsKey));
    // The window opens only for the application named "Comic" and a preference of exactly 1; a
    // missing preference reads as 0.
    if (shown.toInt() == 1)
        m_services.showUpdateOptions();
}

bool NimboraSyncController::searchNextUnsearchedForUpdate()
{
    // True means one refresh is running and its callback will continue; false means the queue is
    // empty and the caller has to finish the run.
    if (m_searchesForUpdate.isEmpty() || !m_services.refresher) {
        endProgressSheet();
        return false;
    }
    model::CBCollectible* item = m_searchesForUpdate.takeFirst();
    const qsizetype total = m_searchesForUpdateHash.size();
    // The item has already left the queue, so with four hashes the first one shows 1 - 3/4 = 0.25
    // and the last one 1.0.
    updateProgress(QStringLiteral("Updating %1...").arg(item->outlineTitle()),
                   1.0 - double(m_searchesForUpdate.size()) / double(total));
    QPointer<NimboraSyncController> self(this);
    m_services.refresher->refresh(*item, [self, item](int code) {
        // The refresh may answer after the controller is gone or the run was cancelled; the item
        // is then not touched and the chain ends.
        if (!self || self->stopped())
            return;
        if (code == 0)
            item->setDirty(false);
        self->refreshDone(code);
    });
    return true;
}

void NimboraSyncController::refreshDone(int code)
{
    QString failure;
    // Codes 1, 2, 3 and 5 end the whole run. Any other code, 0 included, moves on to the next
    // item, but only 0 clears the dirty flag in the callback.
    switch (code) {
    case 1:
        failure = QStringLiteral("Search failed");
        break;
    case 2:
        failure = QStringLiteral("Search timed out");
        break;
    case 3:
        failure = QStringLiteral("Search cancelled");
        break;
    case 5:
        failure = QStringLiteral("Server error");
        break;
    default:
        break;
    }
    if (!failure.isEmpty()) {
        setProgressMessage(failure);
        endProgressSheet();
        // The remaining items are given up, while those already refreshed are saved. The covers
        // are not fetched after a failure.
        m_searchesForUpdate.clear();
        m_services.document.saveDocument(nullptr);
        setState(State::Idle);
        tellUser(AlertStyle::Warning, failure);
        return;
    }
    if (!searchNextUnsearchedForUpdate()) {
        // The refreshed values live in the main context only, so they are saved once the queue is
        // empty and before the covers begin.
        m_services.document.saveDocument(nullptr);
        finishApplying();
    }
}

void NimboraSyncController::finishApplying()
{
    setState(State::Idle);
    tellUser(AlertStyle::Information, QStringLiteral("Changes processed successfully."));
    m_syncedSuccessfully = true;
    startDownloadCovers();
}

void NimboraSyncController::startDownloadCovers()
{
    setProgressMessage(QStringLiteral("Downloading covers..."));
    presentProgressSheet();
    setState(State::DownloadingCovers);
    m_processType = kNimboraCoverTransfer;
    // The usual case when no cover differs: the sheet closes again without a message.
    if (m_coverDownloads.empty()) {
        endProgressSheet();
        setState(State::Idle);
        return;
    }
    // The addresses and sizes are read here, from the records; the local items are read and
    // changed only on this thread, between the downloads of the worker.
    struct Download {
        QString hash;
        QUrl address;
        qint64 cloudSize = 0;
    };
    auto downloads = std::make_shared<std::vector<Download>>();
    for (const NimboraAction& action : m_coverDownloads)
        downloads->push_back({action->nimboraHash(), NimboraCovers::coverAddress(*action),
                              NimboraCovers::cloudCoverSize(*action)});
    const int timeoutMs = m_services.coverTimeoutMs;
    runOnWorker([this, downloads, timeoutMs](model::Context&) {
        const int total = int(downloads->size());
        int n = 0;
        for (const Download& download : *downloads) {
            if (stopped())
                return;
            ++n;
            post([this, n, total] {
                updateProgress(QStringLiteral("Downloading cover %1 of %2 items").arg(n).arg(total),
                               double(n) / total);
            });
            // Without a hash the local item cannot be found, and without a valid address there is
            // nothing to fetch.
            if (download.hash.isEmpty() || !download.address.isValid())
                continue;
            // Stays at -1 when no local item has the hash, for example when the user did not tick
            // its addition; such a cover is not downloaded.
            qint64 localSize = -1;
            sendToThreadOf(
                this,
                [this, &download, &localSize] {
                    for (model::CBCollectible* item : itemsWithHash(download.hash))
                        localSize = NimboraCovers::localCoverSize(*item);
                },
                ThreadMailMode::Waiting);
            // An item without a cover file has size 0 and always goes on to the download.
            // Otherwise an equal size, such as 5000 on both sides, skips it, which matters when
            // the cover has changed since the list was built.
            if (localSize < 0 || (localSize != 0 && localSize == download.cloudSize))
                continue;
            const NimboraExchange exchange =
                NimboraRequest::runSynchronously(download.address, {}, {}, timeoutMs, true);
            // A cover that cannot be fetched is left out and the loop continues with the next one.
            if (exchange.failed || exchange.httpStatus >= 400 || exchange.data.isEmpty())
                continue;
            const QByteArray bytes = exchange.data;
            sendToThreadOf(
                this,
                [this, &download, &bytes] {
                    model::ModelEnvironment* env = m_services.document.mainContext().environment();
                    for (model::CBCollectible* item : itemsWithHash(download.hash)) {
                        if (env)
                            NimboraCovers::storeCover(*item, bytes, *env);
                        // Only the first item with the hash receives the cover.
                        break;
                    }
                },
                ThreadMailMode::Waiting);
        }
        // Reached only when the loop ran to its end; a cancelled run returns above, and cancel has
        // already reset the window.
        post([this] { finishCoverDownloads(); });
    });
}

std::vector<model::CBCollectible*> NimboraSyncController::itemsWithHash(const QString& hash)
{
    // Reads the main context, so it has to run on the controller's thread; the cover worker gets
    // here only through sendToThreadOf.
    model::FetchRequest request;
    request.entityName = m_services.metadata.collectibleEntityName();
    request.predicate = model::Predicate::parse(u"NimboraHash == %@", {model::Value(hash)});
    std::vector<model::CBCollectible*> items;
    for (model::Object* object : m_services.document.mainContext().fetch(request).objects)
        if (auto* item = dynamic_cast<model::CBCollectible*>(object))
            items.push_back(item);
    return items;
}

void NimboraSyncController::finishCoverDownloads()
{
    if (stopped())
        return;
    QString error;
    // storeCover has changed the items in the main context only, and this one save makes all of
    // those changes permanent.
    const bool saved = m_services.document.saveDocument(&error);
    if (m_services.databaseChanged)
        m_services.databaseChanged();
    endProgressSheet();
    setState(State::Idle);
    if (!saved) {
        // The covers are in place, but the comics do not name them in the store yet.
        tellUser(AlertStyle::Warning,
                 QStringLiteral("The downloaded covers could not be saved: %1\n\nThe open "
                                "collection keeps them; the next save that succeeds stores them.")
                     .arg(error));
        return;
    }
    tellUser(AlertStyle::Information, QStringLiteral("Covers downloaded successfully."));
}

// --- Other actions ----------------------------------------------------------------------------

void NimboraSyncController::login()
{
    if (m_services.showAccountWindow)
        m_services.showAccountWindow();
    // The account may have changed in the window, so the user name, the link and the buttons are
    // read again.
    emit loginChanged();
}

void NimboraSyncController::openWebsite()
{
    const QString site = m_services.makerSite ? m_services.makerSite().trimmed() : QString();
    if (site.isEmpty())
        return;
    const QString user = m_services.account.tavuserName();
    QUrl url(site);
    // The name is added with setPath, which takes plain text, so a "?" or "#" in it stays part of
    // the path.
    if (!user.isEmpty())
        url.setPath(url.path() + QStringLiteral("/collection/") + user);
    m_services.urls.openUrl(url);
}

void NimboraSyncController::openFaq()
{
    const QString site = m_services.makerSite ? m_services.makerSite().trimmed() : QString();
    if (site.isEmpty())
        return;
    // The name is filled into the literal before it joins the site, so a percent sign in the site
    // address is left alone.
    m_services.urls.openUrl(QUrl(site + QStringLiteral("/%1/faq.php?qid=575#faq575")
                                            .arg(m_services.metadata.applicationName().toLower())));
}

void NimboraSyncController::updateDetailsButtonClicked()
{
    // Opens the file whose path the list building gives to its log; without a path nothing
    // happens.
    if (!m_services.logPath.isEmpty())
        m_services.urls.openUrl(QUrl::fromLocalFile(m_services.logPath));
}

} // namespace cv::sync

#include "moc_NimboraSyncController.cpp"
