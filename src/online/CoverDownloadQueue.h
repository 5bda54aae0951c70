#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace cv
{

class CBImageDownload;
class OnlineEnvironment;
enum class ImageDownloadError;

// Cover types of the images of a result: 1 front, 2 back, 3 preview art, 4 movie poster,
// 5 backdrop, 8 series backdrop.
struct CoverDownloadJob {
    int coverType = 0;
    QString address;
};

// Downloads the chosen images of one result one after the other: each request starts only when
// the previous one has ended, so at most one is in flight. A failed image is skipped and the chain
// goes on; the end is reported exactly once per run that is not stopped.
class CoverDownloadQueue : public QObject
{
    Q_OBJECT
public:
    explicit CoverDownloadQueue(OnlineEnvironment& environment, QObject* parent = nullptr);
    ~CoverDownloadQueue() override;

    // Starts a run over the jobs in their order; an empty list ends on the next turn of the event
    // loop. Does nothing while a run is under way.
    void start(const QList<CoverDownloadJob>& jobs);
    // Stops the run; nothing more is reported, and the image in flight leaves no file.
    void stop();
    bool isRunning() const { return m_running; }
    // The cover type of the image in flight; 0 when none.
    int coverType() const { return m_coverType; }

    // The status line of a download: "Downloading front cover..." and so on; empty for types
    // without one.
    static QString statusText(int coverType);

signals:
    void imageDidStart(int coverType);
    void imageDidUpdateProgress(int coverType, float fraction);
    // The downloaded file, or an empty path when the image was skipped.
    void imageDidFinish(int coverType, const QString& filePath, cv::ImageDownloadError error);
    void didFinishDownloading();

private:
    void startNext();
    void onImageFinished(const QString& filePath, ImageDownloadError error);

    CBImageDownload* m_download = nullptr;
    QList<CoverDownloadJob> m_pending;
    int m_coverType = 0;
    bool m_running = false;
};

} // namespace cv
