/*
 * Downloads one image to a uniquely named file in the environment's temporary folder and reports
 * its path or an error through didFinish. start() checks the address and opens the connection,
 * onFinished() sorts the outcome and writes the file, and report() ends the run. The running flag
 * ties these together: stop() clears it, and report() then emits nothing and removes a file
 * already written. One object serves one download at a time but can be started again afterwards.
 */
#include "online/CBImageDownload.h"

#include "foundation/CBDebugger.h"
#include "online/CBURLConnection.h"
#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace cv
{

namespace
{

// Both ends are included: 200 and 299 pass, 304 does not.
constexpr int kFirstSuccessStatus = 200;
constexpr int kLastSuccessStatus = 299;

// Keeps a familiar image suffix so that people and tools recognise the file; anything else gets
// none, as the name must not carry what the server chose.
QString imageSuffix(const QUrl& url)
{
    // Taking the suffix from the path leaves the query out: "/a/Cover.JPG?w=300" gives ".jpg",
    // while "/cover.php" gives an empty string.
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    static const QStringList known{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("png"), QStringLiteral("gif"),
                                   QStringLiteral("webp")};
    return known.contains(suffix) ? QLatin1Char('.') + suffix : QString();
}

} // namespace

CBImageDownload::CBImageDownload(OnlineEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
{
}

CBImageDownload::~CBImageDownload()
{
    stop();
}

void CBImageDownload::start(const QString& address)
{
    // A second start during a download is ignored, and the first address stays in force.
    if (m_running)
        return;
    m_running = true;
    m_address = address;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!OnlineAddress::isWebAddress(url)) {
        CV_DEBUG(QStringLiteral("Refused image address: %1").arg(address.left(200)));
        // The refusal is queued so that didFinish is not emitted inside start(); a caller may
        // connect or store its state right after the call, as with a real download.
        QMetaObject::invokeMethod(
            this, [this] { report({}, ImageDownloadError::RefusedAddress); }, Qt::QueuedConnection);
        return;
    }
    const TransportLimits& limits = m_environment.limits();
    auto* connection =
        new CBURLConnection(m_environment.network(), url,
                            {static_cast<int>(limits.timeout.count()), limits.maxImageBytes}, this);
    m_connection = connection;
    connect(connection, &CBURLConnection::didReceiveResponse, this,
            [this](int) { emit didReceiveResponse(); });
    connect(connection, &CBURLConnection::didUpdateProgress, this,
            &CBImageDownload::didUpdateProgress);
    connect(connection, &CBURLConnection::didFinishLoadingData, this, &CBImageDownload::onFinished);
}

void CBImageDownload::stop()
{
    if (!m_running)
        return;
    // Flag and pointer are cleared before the connection is stopped, so a finish signal raised by
    // stopping it finds no run to report and no connection to release twice. deleteLater() also
    // allows a stop from within one of the connection's own signals.
    m_running = false;
    if (CBURLConnection* connection = m_connection) {
        m_connection = nullptr;
        connection->stop();
        connection->deleteLater();
    }
}

void CBImageDownload::onFinished(const QByteArray& data, TransportError error)
{
    int status = 0;
    if (CBURLConnection* connection = m_connection) {
        m_connection = nullptr;
        // The status has to be read before the connection is given up, as it is needed below.
        status = connection->httpStatus();
        connection->disconnect(this);
        connection->deleteLater();
    }
    // Transport errors are sorted out first, because the HTTP status only matters once a reply has
    // arrived completely.
    switch (error) {
    case TransportError::None:
        break;
    case TransportError::TimedOut:
        report({}, ImageDownloadError::TimedOut);
        return;
    case TransportError::TooLarge:
        report({}, ImageDownloadError::TooLarge);
        return;
    case TransportError::InvalidAddress:
        report({}, ImageDownloadError::RefusedAddress);
        return;
    case TransportError::ConnectionFailed:
        report({}, ImageDownloadError::ConnectionFailed);
        return;
    }
    // Only a success status carries the image; an error page or a refused redirect does not.
    if (status < kFirstSuccessStatus || status > kLastSuccessStatus) {
        report({}, ImageDownloadError::HttpError);
        return;
    }
    if (data.isEmpty()) {
        report({}, ImageDownloadError::EmptyReply);
        return;
    }
    const QString path = writeFile(data);
    report(path, path.isEmpty() ? ImageDownloadError::WriteFailed : ImageDownloadError::None);
}

QString CBImageDownload::writeFile(const QByteArray& data) const
{
    const QString folder = m_environment.temporaryFolder();
    if (!QDir().mkpath(folder))
        return {};
    // The random part keeps downloads that share the folder from overwriting each other, even for
    // the same address.
    const QString path = QDir(folder).filePath(
        QStringLiteral("cv-image-%1%2")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), imageSuffix(QUrl(m_address))));
    // QSaveFile puts the file at its final path only on commit(), so a short or failed write
    // leaves no partial image there. The empty path returned then becomes WriteFailed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return {};
    return path;
}

void CBImageDownload::report(const QString& filePath, ImageDownloadError error)
{
    if (!m_running) {
        // Stopped meanwhile: nobody takes the file, so it must not stay behind.
        if (!filePath.isEmpty())
            QFile::remove(filePath);
        return;
    }
    // Cleared before the signal, so a slot can call start() for the next image straight away. From
    // here on the receiver has to remove the file; this class no longer tracks it.
    m_running = false;
    emit didFinish(filePath, error);
}

} // namespace cv

#include "moc_CBImageDownload.cpp"
