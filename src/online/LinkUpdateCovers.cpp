/*
 * Decides which covers a details reply should bring into an item, then downloads them and hands
 * over the files together. coversToUpdate() builds the job list without needing an object, and
 * start() passes such a list to the queue. Each finished image lands in its slot of m_covers, and
 * the end of the queue emits them all and empties the slots.
 */
#include "online/LinkUpdateCovers.h"

#include "document/UserDefaults.h"
#include "foundation/XmlDocument.h"
#include "online/CBImageDownload.h"
#include "online/OnlineAddress.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// With setting 1, a current value of "a.jpg" gives false and an empty one true; with 2, or a
// negative number, the current value no longer matters.
bool takes(const document::UserDefaults& defaults, const char* key, const QString& current)
{
    const qint64 setting = defaults.integerValue(QString::fromLatin1(key));
    if (setting == 0)
        return false;
    return setting != 1 || current.isEmpty();
}

} // namespace

QList<CoverDownloadJob> LinkUpdateCovers::coversToUpdate(const QString& detailXML,
                                                         const document::UserDefaults& defaults,
                                                         const Current& current)
{
    const XmlParseResult parsed = XmlDocument::parse(detailXML.toUtf8());
    if (!parsed.ok())
        return {};
    const XmlNode item = parsed.document->documentNode().selectLast(
        QString::fromLatin1(model::ComicReplyReader::kItemXPath));
    if (!item)
        return {};
    QList<CoverDownloadJob> jobs;
    const auto add = [&](int coverType, const char* element, const char* key,
                         const QString& value) {
        // Searched from the chosen item, so the images all come from the same one. A missing
        // element or an address that is not a web address skips just this image.
        const XmlNode node = item.selectLast(QString::fromLatin1(element));
        if (!node || !takes(defaults, key, value))
            return;
        const QString address = node.text().trimmed();
        if (OnlineAddress::isWebAddress(QUrl(address)))
            jobs.append({coverType, address});
    };
    // The numbers 1, 2 and 3 must match the slots in onImageFinished(), which deletes a file of
    // any other type.
    add(1, "coverfront", "kSearchPreferencesUpdateFrontCover", current.frontCover);
    add(2, "coverback", "kSearchPreferencesUpdateBackCover", current.backCover);
    add(3, "previewart", "kSearchPreferencesUpdatePreviewArt", current.previewArt);
    return jobs;
}

LinkUpdateCovers::LinkUpdateCovers(OnlineEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_queue(environment)
{
    connect(&m_queue, &CoverDownloadQueue::imageDidStart, this, [this](int coverType) {
        emit statusChanged(CoverDownloadQueue::statusText(coverType));
    });
    connect(&m_queue, &CoverDownloadQueue::imageDidFinish, this,
            [this](int coverType, const QString& filePath, ImageDownloadError) {
                onImageFinished(coverType, filePath);
            });
    // The slots are emptied before the receivers run, so the destructor finds nothing of this
    // batch to delete even if a receiver destroys this object.
    connect(&m_queue, &CoverDownloadQueue::didFinishDownloading, this, [this] {
        // Handed over: the receiver stores or removes the files.
        emit finished(std::exchange(m_covers, {}));
    });
}

LinkUpdateCovers::~LinkUpdateCovers()
{
    m_queue.stop();
    for (const QString& path : {m_covers.front, m_covers.back, m_covers.preview})
        if (!path.isEmpty())
            QFile::remove(path);
}

void LinkUpdateCovers::start(const QList<CoverDownloadJob>& jobs)
{
    m_queue.start(jobs);
}

void LinkUpdateCovers::onImageFinished(int coverType, const QString& filePath)
{
    // A failed image leaves its slot as it was, and the receiver sees an empty path for it.
    if (filePath.isEmpty())
        return;
    QString* slot = coverType == 1   ? &m_covers.front
                    : coverType == 2 ? &m_covers.back
                    : coverType == 3 ? &m_covers.preview
                                     : nullptr;
    if (slot)
        *slot = filePath;
    else
        QFile::remove(filePath);
}

} // namespace cv

#include "moc_LinkUpdateCovers.cpp"
