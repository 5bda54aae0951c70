#include "sync/TAVSyncService.h"

#include "foundation/ThreadHandoff.h"
#include "foundation/ThreadMail.h"
#include "sync/TAVSyncMessages.h"
#include "sync/TAVSyncServiceDelegate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace cv::sync
{

using namespace Qt::StringLiterals;

namespace
{

// One "getsyncstate" asked on a thread of its own for an owner on the main thread, whose child it
// is. The answer is handed to the owner's thread; the owner going away first interrupts the
// request and waits for its thread, so no query thread outlives the one that asked, nor the
// application whose network and event loop it uses, and closing never waits for the server.
class StateQuery final : public QObject
{
public:
    using Request = std::function<TAVSyncReply()>;
    using Finish = std::function<void(const TAVSyncReply&)>;

    StateQuery(QObject& owner, Request request, Finish finish)
        : QObject(&owner)
        , m_finish(std::move(finish))
    {
        m_thread.reset(QThread::create([this, request = std::move(request)] {
            const TAVSyncReply reply = request();
            sendToThreadOf(this, [this, reply] { answer(reply); });
            // QThread::wait() orders the end of the query behind locks the thread sanitizer
            // cannot see: the destructor takes over everything the query did from here.
            CV_HANDOFF_SEND(this);
        }));
        m_thread->setObjectName(u"getsyncstate"_s);
        m_thread->start();
    }

    ~StateQuery() override
    {
        // The request gives up at once instead of waiting out a slow server.
        m_thread->requestInterruption();
        m_thread->wait();
        CV_HANDOFF_RECEIVE(this);
    }

private:
    void answer(const TAVSyncReply& reply)
    {
        // The completion may close its owner, and this query with it.
        const QPointer<StateQuery> self(this);
        m_finish(reply);
        if (self)
            self->deleteLater();
    }

    Finish m_finish;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

TAVSyncService::TAVSyncService(QObject* parent)
    : QObject(parent)
{
}

TAVSyncService::~TAVSyncService()
{
    m_detached = true;
    m_isSilent = true;
    m_isCanceled = true;
    if (!m_thread)
        return;
    // The run may be waiting for a call on this thread: let it through (it does nothing now).
    while (!m_thread->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CV_HANDOFF_RECEIVE(this);
    delete m_thread;
}

void TAVSyncService::start(const TAVSyncParameters& parameters)
{
    if (m_isRunning) {
        qInfo("Skipping Sync: Already running");
        return;
    }
    if (m_thread) {
        m_thread->wait();
        CV_HANDOFF_RECEIVE(this);
        delete m_thread;
        m_thread = nullptr;
    }
    m_isCanceled = false;
    m_isSilent = false;
    m_isRunning = true;
    m_updateCount = parameters.lastUpdateCount;
    m_resumeUSN.reset();
    m_lastSyncResponse = {};
    m_firstError.reset();
    if (m_delegate) {
        m_delegate->syncServiceWillSync(*this);
        m_maxProgress += int(m_delegate->getDirtyGUIDs().size());
        m_maxProgress += int(m_delegate->getDeletedGUIDs().size());
    }
    m_thread = QThread::create([this, parameters] {
        run(parameters);
        // QThread::wait() orders the end of the run behind locks the thread sanitizer cannot see.
        CV_HANDOFF_SEND(this);
    });
    m_thread->setObjectName(u"cloudv2backgroundqueue"_s);
    m_thread->start();
}

void TAVSyncService::cancel(bool silent)
{
    if (!m_isRunning)
        return;
    m_isCanceled = true;
    m_isSilent = silent;
}

void TAVSyncService::failRun(const QString& message)
{
    setResponse({true, 1, message});
}

void TAVSyncService::setResponse(const TAVSyncResponse& response)
{
    m_lastSyncResponse = response;
    if (response.isError && !m_firstError)
        m_firstError = response;
}

void TAVSyncService::onMainThread(const std::function<void(TAVSyncServiceDelegate&)>& work)
{
    sendToThreadOf(
        this,
        [this, &work] {
            if (!m_detached && m_delegate)
                work(*m_delegate);
        },
        ThreadMailMode::Waiting);
}

void TAVSyncService::reportProgress()
{
    const int progress = m_progress;
    const int max = m_maxProgress;
    sendToThreadOf(this, [this, progress, max] {
        if (!m_detached && m_delegate)
            m_delegate->syncServiceDidUpdateProgress(QString(), progress, max);
    });
}

void TAVSyncService::run(TAVSyncParameters parameters)
{
    TAVSyncTransport transport(m_timeout);
    getChanges(transport, parameters);
    if (!stopped())
        push(transport, parameters);
    if (!stopped())
        sendDeletes(transport, parameters);
    if (m_resumeUSN) {
        // Someone else changed the collection while we pushed: their changes lie after the
        // resume point, whatever state this run is in.
        TAVSyncParameters again = parameters;
        again.lastUpdateCount = *m_resumeUSN;
        getChanges(transport, again);
    }
    if (!m_isSilent) {
        onMainThread([this](TAVSyncServiceDelegate& delegate) {
            if (m_isCanceled)
                delegate.syncServiceDidCancel(*this);
            else if (m_firstError)
                delegate.syncServiceDidEncounterError(*this, *m_firstError);
            else
                delegate.syncServiceDidSync(*this);
        });
    }
    m_lastSyncResponse = {};
    m_isRunning = false;
    qInfo("Sync Done");
    sendToThreadOf(this, [this] { emit runEnded(); });
}

void TAVSyncService::getChanges(TAVSyncTransport& transport, const TAVSyncParameters& parameters)
{
    const TAVSyncReply stateReply = transport.getResultXMLForQuery(
        TAVSyncMessages::getSyncStateRequest(parameters), parameters);
    setResponse(stateReply.response);
    if (stateReply.response.isError) {
        m_lastSyncStateData.reset();
        return;
    }
    const TAVSyncStateData state = TAVSyncMessages::syncStateDataWithXML(stateReply.text);
    m_lastSyncStateData = state;
    m_maxProgress += state.updates;
    m_maxProgress += state.deletes;
    if (state.updateCount == parameters.lastUpdateCount)
        return;

    m_updateCount = parameters.lastUpdateCount;
    QStringList skip;
    onMainThread([&skip](TAVSyncServiceDelegate& delegate) { skip = delegate.getDeletedGUIDs(); });

    while (m_updateCount < state.updateCount) {
        if (stopped())
            break;
        const TAVSyncReply reply = transport.getResultXMLForQuery(
            TAVSyncMessages::getSyncChunkRequest(parameters, m_updateCount, state.downChunkSize),
            parameters);
        setResponse(reply.response);
        if (reply.response.isError)
            continue;
        const TAVSyncMeta meta = TAVSyncMessages::parseMeta(reply.text);
        // A chunk that does not raise the count would ask for the same chunk for ever.
        if (!meta.chunkHighUSNValue || meta.chunkHighUSN() <= m_updateCount) {
            setResponse({true, 1,
                         u"The server sent a chunk of changes that does not advance the update "
                         u"count."_s});
            continue;
        }
        const int asked = m_updateCount;
        m_updateCount = meta.chunkHighUSN();
        std::optional<int> lastReceived;
        for (const TAVSyncItem& item :
             TAVSyncMessages::chunkItems(reply.text, parameters.xmlTagName)) {
            ++m_progress;
            if (m_isCanceled)
                break;
            lastReceived = item.usn;
            if (skip.contains(item.guid))
                continue;
            reportProgress();
            onMainThread([&item, &meta](TAVSyncServiceDelegate& delegate) {
                const std::shared_ptr<TAVSyncableItem> local =
                    delegate.getSyncableItemForGUID(item.guid);
                if (!local)
                    item.isDeleted ? delegate.deleteWithSyncItem(item, meta)
                                   : delegate.addWithSyncItem(item, meta);
                else if (local->getIsDirty())
                    delegate.conflictWithSyncItem(item, meta);
                else
                    item.isDeleted ? delegate.deleteWithSyncItem(item, meta)
                                   : delegate.updateWithSyncItem(item, meta);
            });
        }
        if (!m_isCanceled)
            resumeAfterShortChunk(asked, lastReceived, meta.chunkHighUSN());
    }
}

void TAVSyncService::resumeAfterShortChunk(int asked, std::optional<int> lastReceived,
                                           int chunkHighUSN)
{
    // The last record of a chunk carries its high count. A chunk cut short after a whole record
    // still reads as a document: what it announced beyond its last record is asked for again
    // instead of being skipped for good. (A chunk without records says nothing of a cut.)
    if (lastReceived && *lastReceived > asked && *lastReceived < chunkHighUSN)
        m_updateCount = *lastReceived;
}

void TAVSyncService::push(TAVSyncTransport& transport, const TAVSyncParameters& parameters)
{
    QStringList dirty;
    onMainThread([&dirty](TAVSyncServiceDelegate& delegate) { dirty = delegate.getDirtyGUIDs(); });
    for (const QString& guid : std::as_const(dirty)) {
        if (stopped())
            break;
        reportProgress();
        pushItem(transport, parameters, guid);
        ++m_progress;
    }
}

void TAVSyncService::noteMismatch(int expected, int actual)
{
    if (actual != expected && !m_resumeUSN) {
        // Just before the change that was expected; never below the start of the collection,
        // which a first push after a clear would otherwise compute.
        m_resumeUSN = std::max(0, expected - 2);
        qInfo("Expected update count mismatch");
    }
}

void TAVSyncService::pushItem(TAVSyncTransport& transport, const TAVSyncParameters& parameters,
                              const QString& guid)
{
    std::shared_ptr<TAVSyncableItem> item;
    QString record;
    onMainThread([&](TAVSyncServiceDelegate& delegate) {
        item = delegate.getSyncableItemForGUID(guid);
        if (item)
            record = item->getCloudV2XML();
    });
    if (!item)
        return;
    int expected = m_updateCount + 1;
    const TAVSyncReply reply = transport.getResultXMLForQuery(
        TAVSyncMessages::updateRequest(parameters, record), parameters);
    setResponse(reply.response);
    if (reply.response.isError)
        return;
    const TAVSyncMeta meta = TAVSyncMessages::parseMeta(reply.text);
    m_updateCount = meta.updateCount;
    onMainThread([&](TAVSyncServiceDelegate& delegate) {
        delegate.serverDidUpdateSyncableItem(*item, meta);
    });
    noteMismatch(expected, meta.updateCount);

    const TAVSyncCoverInfo cover = TAVSyncMessages::syncCoverInfo(reply.text, parameters);
    bool upload = false;
    QString coverPath;
    QByteArray coverData;
    onMainThread([&](TAVSyncServiceDelegate& delegate) {
        upload = delegate.shouldUploadCoverForSyncableItem(*item, cover);
        if (upload) {
            coverPath = item->getCoverPath();
            coverData = item->getCoverData();
        }
    });
    if (!upload)
        return;
    const TAVSyncReply coverReply = transport.uploadCover(
        TAVSyncMessages::uploadCoverRequest(parameters, guid), parameters, coverPath, coverData);
    TAVSyncMeta coverMeta;
    if (!coverReply.response.isError) {
        expected = m_updateCount + 1;
        coverMeta = TAVSyncMessages::parseMeta(coverReply.text);
        m_updateCount = coverMeta.updateCount;
        noteMismatch(expected, coverMeta.updateCount);
        m_lastSyncResponse = coverReply.response;
        onMainThread([&](TAVSyncServiceDelegate& delegate) {
            delegate.serverDidReceiveCoverForSyncableItem(*item, coverMeta);
        });
        return;
    }
    // A cover that did not go never stops the run: the item is sent again next time.
    const QString message = coverReply.response.responseMessage;
    onMainThread([&](TAVSyncServiceDelegate& delegate) {
        delegate.didReceiveErrorWhileUploadingCoverForItem(*item, meta, message);
    });
    m_lastSyncResponse = {false, TAVSyncMessages::kInvalidMimeTypeCode, message};
}

void TAVSyncService::sendDeletes(TAVSyncTransport& transport, const TAVSyncParameters& parameters)
{
    QStringList deleted;
    onMainThread(
        [&deleted](TAVSyncServiceDelegate& delegate) { deleted = delegate.getDeletedGUIDs(); });
    if (deleted.isEmpty())
        return;
    const int blockSize = m_lastSyncStateData ? m_lastSyncStateData->upDeleteChunkSize : 0;
    for (const QStringList& block : TAVSyncMessages::splitArray(deleted, blockSize)) {
        if (stopped())
            break;
        reportProgress();
        const TAVSyncReply reply = transport.getResultXMLForQuery(
            TAVSyncMessages::deleteRequest(parameters, block), parameters);
        setResponse(reply.response);
        if (!reply.response.isError) {
            const TAVSyncMeta meta = TAVSyncMessages::parseMeta(reply.text);
            onMainThread([&](TAVSyncServiceDelegate& delegate) {
                for (const QString& guid : block)
                    delegate.serverDidDeleteItemWithGUID(guid, meta);
            });
        }
        m_progress += int(block.size());
    }
}

void TAVSyncService::getSyncStateForParameters(const TAVSyncParameters& parameters,
                                               bool synchronous, const StateCompletion& completion,
                                               std::chrono::milliseconds timeout, QObject* context)
{
    const auto request = [parameters, timeout] {
        TAVSyncTransport transport(timeout);
        return transport.getResultXMLForQuery(TAVSyncMessages::getSyncStateRequest(parameters),
                                              parameters);
    };
    const auto finish = [completion](const TAVSyncReply& reply) {
        std::optional<TAVSyncStateData> state;
        if (!reply.response.isError)
            state = TAVSyncMessages::syncStateDataWithXML(reply.text);
        completion(state, reply.response);
    };
    // Without an owner to end with, a query on its own thread could outlive the application.
    if (synchronous || !context) {
        finish(request());
        return;
    }
    new StateQuery(*context, request, finish);
}

} // namespace cv::sync

#include "moc_TAVSyncService.cpp"
