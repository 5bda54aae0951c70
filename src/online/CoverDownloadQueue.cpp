/*
 * Works through a list of images with a single downloader, driven by its signals. Each step takes
 * the first job, announces it and starts the download; the end of that download queues the next
 * step, and an empty list ends the run. The running flag decides whether a late step or a late
 * file still counts.
 */
#include "online/CoverDownloadQueue.h"

#include "foundation/CBDebugger.h"
#include "online/CBImageDownload.h"

#include <QFile>

namespace cv
{

CoverDownloadQueue::CoverDownloadQueue(OnlineEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_download(new CBImageDownload(environment, this))
{
    connect(m_download, &CBImageDownload::didReceiveResponse, this,
            [this] { emit imageDidUpdateProgress(m_coverType, 0.0f); });
    connect(m_download, &CBImageDownload::didUpdateProgress, this,
            [this](float fraction) { emit imageDidUpdateProgress(m_coverType, fraction); });
    connect(m_download, &CBImageDownload::didFinish, this, &CoverDownloadQueue::onImageFinished);
}

CoverDownloadQueue::~CoverDownloadQueue()
{
    stop();
}

QString CoverDownloadQueue::statusText(int coverType)
{
    switch (coverType) {
    case 1:
        return QStringLiteral("Downloading front cover...");
    case 2:
        return QStringLiteral("Downloading back cover...");
    case 3:
        return QStringLiteral("Downloading preview art...");
    case 4:
        return QStringLiteral("Downloading movie poster...");
    case 5:
    case 8:
        return QStringLiteral("Downloading backdrop...");
    default:
        return {};
    }
}

void CoverDownloadQueue::start(const QList<CoverDownloadJob>& jobs)
{
    if (m_running)
        return;
    // Set at once, not in the queued step, so a second start() is refused and a stop() before the
    // first step still cancels the run.
    m_running = true;
    m_pending = jobs;
    // Queued so that an empty run, too, ends after the caller's current work.
    QMetaObject::invokeMethod(this, &CoverDownloadQueue::startNext, Qt::QueuedConnection);
}

void CoverDownloadQueue::stop()
{
    if (!m_running)
        return;
    // Cleared before the download is stopped, so that an end reported from there is treated as
    // late and its file is deleted.
    m_running = false;
    m_pending.clear();
    m_coverType = 0;
    m_download->stop();
}

void CoverDownloadQueue::startNext()
{
    if (!m_running)
        return;
    if (m_pending.isEmpty()) {
        // The state is reset before the signal, so a listener can start a new run from it.
        m_running = false;
        m_coverType = 0;
        emit didFinishDownloading();
        return;
    }
    const CoverDownloadJob job = m_pending.takeFirst();
    m_coverType = job.coverType;
    emit imageDidStart(job.coverType);
    // A listener may have stopped the run during the signal, or stopped and restarted it. After a
    // restart the flag is true again but the cover type is 0, so a job of type 1 no longer matches
    // and is not started.
    if (m_running && m_coverType == job.coverType)
        m_download->start(job.address);
}

void CoverDownloadQueue::onImageFinished(const QString& filePath, ImageDownloadError error)
{
    if (!m_running) {
        if (!filePath.isEmpty())
            QFile::remove(filePath);
        return;
    }
    if (error != ImageDownloadError::None)
        CV_DEBUG(QStringLiteral("Error saving cover type: %1").arg(m_coverType));
    // From here on the file belongs to whoever receives the signal; the queue deletes only files
    // that arrive after a stop.
    emit imageDidFinish(m_coverType, filePath, error);
    // Queued so that the downloader can finish reporting this image before it is asked to start
    // another.
    QMetaObject::invokeMethod(this, &CoverDownloadQueue::startNext, Qt::QueuedConnection);
}

} // namespace cv

#include "moc_CoverDownloadQueue.cpp"
