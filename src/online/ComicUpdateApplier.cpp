/*
 * Carries one update at a time from a finished query to the comic. applyDetails records the query,
 * its reply and the callback as the pending update and starts the cover queue; each finished image
 * is filed in that record, and the end of the queue loads the reply together with the images. The
 * pending record is the shared state: without it the queue's reports are ignored. It is always
 * cleared before its callback runs, so the callback may start the next update.
 */
#include "online/ComicUpdateApplier.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultDelegates.h"
#include "online/ComicUpdateCovers.h"
#include "online/CoverDownloadQueue.h"

#include <QFile>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

Q_LOGGING_CATEGORY(lcUpdate, "cv.online.update")

void removeFiles(const model::DownloadedCovers& covers)
{
    for (const QString& file : {covers.front, covers.back, covers.preview, covers.seriesBackdrop}) {
        if (!file.isEmpty())
            QFile::remove(file);
    }
}

// The file the comic already shows for a cover type, when the update's item is the comic itself.
QString currentCoverFile(const CBSearchComic* search, int coverType)
{
    // The search is null when the query was deleted while its images were loading. Without a file
    // to compare with, as for a section or the series backdrop, the download counts as new.
    const model::CBComic* comic = search ? search->collectible() : nullptr;
    if (!comic || search->story())
        return {};
    switch (coverType) {
    case 1:
        return comic->frontCoverImageLocation();
    case 2:
        return comic->backCoverImageLocation();
    case 3:
        return comic->previewArtImageLocation();
    default:
        return {};
    }
}

// Compares byte for byte, reading the files only when their sizes agree. If either cannot be
// opened the answer is false, so the download is kept.
bool sameContents(const QString& downloaded, const QString& current)
{
    if (current.isEmpty())
        return false;
    QFile a(downloaded);
    QFile b(current);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    return a.readAll() == b.readAll();
}

} // namespace

ComicUpdateApplier::ComicUpdateApplier(OnlineEnvironment& environment,
                                       const CBApplicationDelegate& metadata,
                                       const document::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_metadata(metadata)
    , m_defaults(defaults)
    , m_covers(new CoverDownloadQueue(environment, this))
{
    connect(m_covers, &CoverDownloadQueue::imageDidStart, this, [this](int coverType) {
        // Tested at every report, because the delegate is optional and can be set or cleared
        // between images.
        if (m_progress) {
            m_progress->setOneItemValue(CoverDownloadQueue::statusText(coverType));
            m_progress->setOneItemProgress(0);
        }
    });
    connect(m_covers, &CoverDownloadQueue::imageDidUpdateProgress, this,
            [this](int, float fraction) {
                if (m_progress)
                    m_progress->setOneItemProgress(fraction);
            });
    connect(m_covers, &CoverDownloadQueue::imageDidFinish, this,
            [this](int coverType, const QString& filePath, ImageDownloadError) {
                onCoverFinished(coverType, filePath);
            });
    connect(m_covers, &CoverDownloadQueue::didFinishDownloading, this, &ComicUpdateApplier::finish);
}

// Stops the queue first so no further image arrives, then deletes the files no comic has taken
// over. The callback of an update still waiting is not called.
ComicUpdateApplier::~ComicUpdateApplier()
{
    m_covers->stop();
    if (m_pending)
        removeFiles(m_pending->covers);
}

QString ComicUpdateApplier::itemTitle(const CBSearch& search) const
{
    const auto* comicSearch = qobject_cast<const CBSearchComic*>(&search);
    const model::CBComic* comic = comicSearch ? comicSearch->collectible() : nullptr;
    return comic ? comic->fullTitleString() : QString();
}

void ComicUpdateApplier::applyDetails(CBSearch& search, Done done)
{
    // Must come before the new start: the queue ignores start() while a run is under way, so the
    // new images would never be fetched. The earlier callback hears false before anything of the
    // new update happens.
    abandonPending();
    auto* comicSearch = qobject_cast<CBSearchComic*>(&search);
    model::CBComic* comic = comicSearch ? comicSearch->collectible() : nullptr;
    const QString reply = search.resultXML();
    if (!comic || reply.isEmpty()) {
        done(false);
        return;
    }
    // For a paperback section the front cover setting is judged by the section, otherwise by the
    // comic itself.
    model::CBItem* searchItem = comicSearch->story();
    if (!searchItem)
        searchItem = comic;
    const QList<CoverDownloadJob> jobs =
        ComicUpdateCovers::coversToUpdate(reply, m_defaults, *comic, *searchItem);
    // Recorded before the queue starts, because finish() does nothing without it. With no images
    // to fetch the queue still reports its end, so the reply is loaded in that case too.
    m_pending = Pending{comicSearch, reply, std::move(done), {}};
    m_covers->start(jobs);
}

// Takes charge of the downloaded file: it is either filed in the pending covers or deleted. A
// failed image arrives with an empty path and leaves its field empty, which later reads as no new
// cover.
void ComicUpdateApplier::onCoverFinished(int coverType, const QString& filePath)
{
    if (!m_pending || filePath.isEmpty())
        return;
    // The picture the comic already has is no update: storing it again under a new name would
    // count the comic as updated when the online database had nothing new for it.
    if (sameContents(filePath, currentCoverFile(m_pending->search, coverType))) {
        QFile::remove(filePath);
        return;
    }
    switch (coverType) {
    case 1:
        m_pending->covers.front = filePath;
        break;
    case 2:
        m_pending->covers.back = filePath;
        break;
    case 3:
        m_pending->covers.preview = filePath;
        break;
    case 8:
        m_pending->covers.seriesBackdrop = filePath;
        break;
    // The pending covers have no field for other types, so such a file would be left behind on
    // disk.
    default:
        QFile::remove(filePath);
        break;
    }
}

void ComicUpdateApplier::finish()
{
    if (!m_pending)
        return;
    // Moved out and cleared first, since the callback may call applyDetails again; a record still
    // in place would then be abandoned and its callback called twice.
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    // The query may have been deleted during the downloads. No comic is then left to take the
    // files, so they are removed.
    model::CBComic* comic = pending.search ? pending.search->collectible() : nullptr;
    if (!comic) {
        removeFiles(pending.covers);
        pending.done(false);
        return;
    }
    const model::ComicReplyReader reader(m_metadata);
    // The details of a match (type 8) are read as those of an update: only the update type names
    // the item's fields, and the update settings are the ones that apply.
    const bool loaded = reader.loadWithReply(*comic, pending.detailXML, ComicQueryDetailsForUpdate,
                                             pending.covers, false);
    bool changed = false;
    if (loaded) {
        if (comic->respondsTo(u"updateSearchField"))
            comic->perform(u"updateSearchField");
        qCDebug(lcUpdate) << "Successfully updated collectible";
        // The comic's cover flag stays set from whatever stored a cover last (the add): only a
        // cover this update brought counts.
        const model::DownloadedCovers& covers = pending.covers;
        const bool broughtCover = !covers.front.isEmpty() || !covers.back.isEmpty() ||
                                  !covers.preview.isEmpty() || !covers.seriesBackdrop.isEmpty();
        // For example, a comic whose cover flag is still set from being added, with no field
        // changed and no image brought, gives false || (false && true), so it is reported as
        // unchanged.
        changed = comic->hasBeenChanged() || (broughtCover && comic->didUpdateCover());
    }
    pending.done(changed);
}

// Ends the waiting update as unchanged. The queue is stopped before the files are deleted, and the
// record is cleared before the callback, for the same reason as in finish().
void ComicUpdateApplier::abandonPending()
{
    if (!m_pending)
        return;
    m_covers->stop();
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    removeFiles(pending.covers);
    pending.done(false);
}

} // namespace cv

#include "moc_ComicUpdateApplier.cpp"
