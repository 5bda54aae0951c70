/*
 * Lets a text browser show web pictures by answering image requests from a cache and downloading
 * those it lacks. The first request returns an empty value and starts a download; on success the
 * image enters both the cache and the document, which is then laid out again. A set of pending
 * addresses prevents parallel downloads of the same one.
 */
#include "online/widgets/OnlineImageBrowser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocument>

namespace cv
{

namespace
{

constexpr int kCachedImages = 48;
constexpr int kTimeOutMs = 30000;
// A cover is a few hundred kilobytes; anything far larger is not one.
constexpr qint64 kLargestImage = 20 * 1024 * 1024;

} // namespace

OnlineImageBrowser::OnlineImageBrowser(QWidget* parent)
    : TextBrowserDetailsView(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_images(kCachedImages)
{
}

OnlineImageBrowser::~OnlineImageBrowser() = default;

bool OnlineImageBrowser::isOnlineAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QVariant OnlineImageBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource || !isOnlineAddress(name))
        return TextBrowserDetailsView::loadResource(type, name);
    if (const QImage* image = m_images.object(name))
        return *image;
    fetch(name);
    return {};
}

void OnlineImageBrowser::fetch(const QUrl& url)
{
    if (m_pending.contains(url))
        return;
    m_pending.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeOutMs);
    QNetworkReply* reply = m_network->get(request);
    // The bytes are counted as they arrive, so no declared length is needed. Aborting makes the
    // reply finish with an error, so fetched() still runs and cleans up.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kLargestImage)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { fetched(reply, url); });
}

void OnlineImageBrowser::fetched(QNetworkReply* reply, const QUrl& url)
{
    reply->deleteLater();
    // Cleared before the checks below, so a failed address can be tried again when the page next
    // asks for it.
    m_pending.remove(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400)
        return;
    QImage image;
    if (!image.loadFromData(reply->readAll()))
        return;
    // The cache owns this copy. Each entry has the default cost of 1, so a 49th picture evicts the
    // least recently used.
    m_images.insert(url, new QImage(image));
    // The page shown now may be another one; a picture it does not name changes nothing.
    document()->addResource(QTextDocument::ImageResource, url, image);
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

} // namespace cv

#include "moc_OnlineImageBrowser.cpp"
