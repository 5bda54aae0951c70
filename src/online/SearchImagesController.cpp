/*
 * Runs a cover image search from keywords to a finished JPEG. The search text and the checkbox
 * states are two views of the keywords; starting a search turns the text into typed keywords for
 * the query. When the query finishes, its reply becomes the result list, the thumbnails are
 * fetched one after another and the first result is selected, which downloads its full picture.
 * Cropping replaces the picture in memory and records the area in the coordinates of the download.
 * The checkbox states, thumbnails and current index refer to their lists by position, so they must
 * be reset together with them.
 */
#include "online/SearchImagesController.h"

#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"
#include "online/CBImageDownload.h"
#include "online/CBImageSearch.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineTexts.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QUuid>

namespace cv
{

namespace
{

// A reply that is not an XML document is a failed search, not one that found no images.
bool isReadableReply(const QString& xml)
{
    return XmlDocument::parse(xml.toUtf8()).ok();
}

const QString kSpace = QStringLiteral(" ");

// The common form for comparing and storing words: "  Batman " becomes "batman".
QString normalized(const QString& text)
{
    return text.toLower().trimmed();
}

// Padding with spaces lets a plain text search match whole words only: " man " is not found in "
// batman ".
QString spaced(const QString& word)
{
    return kSpace + word + kSpace;
}

// Reads a downloaded picture and removes its file: the picture lives in memory from then on.
QImage takePicture(const QString& filePath)
{
    QImage image;
    {
        QImageReader reader(filePath);
        // Applies the orientation stored in the picture's metadata, so the size and the crop
        // coordinates refer to the upright picture.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    QFile::remove(filePath);
    return image;
}

} // namespace

SearchImagesController::SearchImagesController(OnlineEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_search(CBImageSearch::newSearch(environment))
    , m_pictureDownload(new CBImageDownload(environment, this))
    , m_thumbnailDownload(new CBImageDownload(environment, this))
{
    // Passing `this` as the context ends the connection when the controller is destroyed, so the
    // lambda cannot run on a dead object.
    connect(m_search.get(), &CBSearch::searchDidFinish, this,
            [this](CBSearch*, int returnCode) { onSearchFinished(returnCode); });
    connect(m_search.get(), &CBSearch::searchDidUpdate, this,
            [this](CBSearch*, float progress) { emit progressChanged(progress); });
    connect(m_pictureDownload, &CBImageDownload::didFinish, this,
            &SearchImagesController::onPictureDownloaded);
    connect(m_pictureDownload, &CBImageDownload::didUpdateProgress, this,
            &SearchImagesController::progressChanged);
    connect(m_thumbnailDownload, &CBImageDownload::didFinish, this,
            &SearchImagesController::onThumbnailDownloaded);
}

// Defined here because the header only forward-declares CBImageSearch, and unique_ptr needs the
// complete type to delete it.
SearchImagesController::~SearchImagesController() = default;

// Order matters. The query gets the opener's keywords first, because generateKeywords() looks
// there for types, and it parses the text that setSearchString() has just built. The checkboxes
// come last, when keywords without a type or value can be dropped. An empty keyword list skips all
// this, but autoStart still starts the search.
void SearchImagesController::load(bool autoStart)
{
    if (!m_keywords.isEmpty()) {
        m_search->setKeywords(m_keywords);
        setSearchString();
        generateKeywords();
        setSearchString();
        generateCheckBoxes();
    }
    if (autoStart)
        search();
}

// Each word is followed by a space, so "Batman" and "1940" checked by default give "batman 1940 ".
// Whatever the user had typed is replaced.
void SearchImagesController::setSearchString()
{
    QString text;
    for (const CBImageKeyword& keyword : std::as_const(m_keywords)) {
        if (keyword.hasTypeAndValue() && keyword.DefaultChecked())
            text += normalized(keyword.KeywordValue()) + kSpace;
    }
    m_searchText = text;
    emit searchTextChanged();
}

// Takes known keywords out of the text one by one and treats what is left as free words. With
// "Batman" known and "Batman noir" typed, the remainder goes from " batman noir " to " noir ", so
// "batman" keeps its type and "noir" is sent as a string keyword. Blank text, or a window without
// keywords, leaves the query with an empty list.
void SearchImagesController::generateKeywords()
{
    QList<CBImageKeyword> generated;
    const QString text = normalized(m_searchText);
    if (!m_keywords.isEmpty() && !text.isEmpty()) {
        QString remainder = spaced(text);
        // The query's keywords first, so that typed words stay "string" from one search to the
        // next; then the window's own, so that a keyword checked again keeps its type.
        QList<CBImageKeyword> candidates = m_search->keywords();
        for (const CBImageKeyword& keyword : std::as_const(m_keywords)) {
            if (!candidates.contains(keyword))
                candidates.append(keyword);
        }
        for (const CBImageKeyword& keyword : std::as_const(candidates)) {
            if (!keyword.hasTypeAndValue())
                continue;
            const QString word = normalized(keyword.KeywordValue());
            const CBImageKeyword found(keyword.KeywordType(), word);
            if (!remainder.contains(word) || generated.contains(found))
                continue;
            generated.append(found);
            // Leaves one space in place of the word, so its neighbours stay separate and can still
            // be matched as whole words.
            remainder.replace(spaced(word), kSpace);
        }
        for (const QString& word : remainder.trimmed().split(kSpace, Qt::SkipEmptyParts))
            generated.append({QString::fromLatin1(kImageKeywordTypeString), word});
    }
    m_search->setKeywords(generated);
}

void SearchImagesController::generateCheckBoxes()
{
    // Filtering comes before the states are built, so that position i means the same keyword in
    // both lists. checkClicked() relies on this when it uses a tag as an index.
    m_keywords.removeIf([](const CBImageKeyword& keyword) { return !keyword.hasTypeAndValue(); });
    m_checkStates.clear();
    for (const CBImageKeyword& keyword : std::as_const(m_keywords))
        m_checkStates.append(keyword.DefaultChecked());
}

void SearchImagesController::checkClicked(int tag, bool on)
{
    CV_DEBUG(QStringLiteral("Checkbox with tag %1 %2").arg(tag).arg(on ? 1 : 0));
    // Before load() there are no states, so a click does nothing; a tag outside either list is
    // ignored as well.
    if (m_checkStates.isEmpty() || tag < 0 || tag >= m_keywords.size() ||
        tag >= m_checkStates.size())
        return;
    // Stored before the empty-word check, so the state follows the checkbox even when the text has
    // nothing to change.
    m_checkStates[tag] = on;
    const QString word = normalized(m_keywords.at(tag).KeywordValue());
    if (word.isEmpty())
        return;

    QString text = m_searchText.toLower();
    if (on) {
        // Also a word at either end of the text counts as present.
        if (!spaced(text).contains(spaced(word))) {
            qsizetype position = 0;
            for (int i = tag - 1; i >= 0; --i) {
                if (m_checkStates.at(i))
                    continue;
                const QString before = normalized(m_keywords.at(i).KeywordValue());
                position = before.isEmpty() ? 0 : std::max<qsizetype>(0, text.indexOf(before));
                break;
            }
            text = text.isEmpty() ? spaced(word) : text.insert(position, spaced(word));
        }
    } else if (text.contains(word)) {
        // The text is padded first so that a word at either end matches too. Unchecking "batman"
        // in "batman 1940" gives " 1940 ", which is trimmed to "1940" below. Unchecking "man"
        // leaves "batman" as it is.
        text = spaced(text).replace(spaced(word), kSpace);
    }
    m_searchText = normalized(text);
    emit searchTextChanged();
}

QString SearchImagesController::searchButtonTitle() const
{
    return m_isSearching ? QStringLiteral("Stop Search") : QStringLiteral("Search");
}

void SearchImagesController::search()
{
    if (m_isSearching) {
        // The flag stays set here; onSearchFinished() is what clears it and announces the new
        // state.
        m_search->cancelSearching();
        return;
    }
    generateKeywords();
    m_search->setImageParams(m_imageParams);
    // Set before the query starts. If the query finished within startSearching(), setting the flag
    // afterwards would leave the controller searching with nothing under way.
    m_isSearching = true;
    m_search->startSearching();
    emit searchStateChanged();
}

void SearchImagesController::onSearchFinished(int returnCode)
{
    m_isSearching = false;
    // Checked before anything is replaced, so an unreadable reply takes the failure branch and the
    // previous results stay.
    if (returnCode == SearchDone && !isReadableReply(m_search->resultXML()))
        returnCode = SearchServerError;
    if (returnCode == SearchDone) {
        m_results = CBSearchResultImage::searchResultsFromXML(m_search->resultXML());
        m_bottomLabel = m_results.isEmpty() ? QStringLiteral("No images found") : QString();
        // One null image per result, so a thumbnail can be stored by index in whatever order the
        // view asks for it.
        m_thumbnails = QList<QImage>(m_results.size());
        m_nextThumbnail = 0;
        // Ends a thumbnail download belonging to the previous list before the new list starts its
        // own.
        m_thumbnailDownload->stop();
        emit resultsChanged();
        fetchNextThumbnail();
        // Index -1 also clears the picture left from the previous search.
        selectResult(m_results.isEmpty() ? -1 : 0);
    }
    // A failed or cancelled search keeps what was shown; a failure says what failed.
    else if (returnCode != SearchCancelled)
        m_bottomLabel = m_search->failureText().isEmpty()
                            ? QStringLiteral("Search failed: the reply could not be read.")
                            : QStringLiteral("Search failed: %1").arg(m_search->failureText());
    emit searchStateChanged();
}

QImage SearchImagesController::thumbnail(int index) const
{
    return m_thumbnails.value(index);
}

void SearchImagesController::fetchNextThumbnail()
{
    if (m_nextThumbnail >= m_results.size())
        return;
    m_thumbnailDownload->start(m_results.at(m_nextThumbnail).thumbURL());
}

// Each finished download, successful or not, moves the counter on and starts the next, so one bad
// thumbnail does not hold up the rest. The chain ends when the counter reaches the number of
// results.
void SearchImagesController::onThumbnailDownloaded(const QString& filePath,
                                                   ImageDownloadError /*error*/)
{
    const int index = m_nextThumbnail++;
    if (!filePath.isEmpty() && index < m_thumbnails.size()) {
        const QImage image = takePicture(filePath);
        if (!image.isNull()) {
            // Only shrinks, keeping the proportions: 640 by 320 becomes 160 by 80, while a picture
            // within 160 by 160 is kept as it is.
            m_thumbnails[index] = image.width() > kThumbnailSide || image.height() > kThumbnailSide
                                      ? image.scaled(kThumbnailSide, kThumbnailSide,
                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                      : image;
            emit thumbnailLoaded(index);
        }
    }
    fetchNextThumbnail();
}

// Emits even when the state is unchanged. Set the picture and the crop area before calling it,
// since listeners read them on the signal.
void SearchImagesController::setPictureState(PictureState state)
{
    m_pictureState = state;
    emit pictureChanged();
}

void SearchImagesController::selectResult(int index)
{
    m_pictureDownload->stop();
    m_picture = QImage();
    m_cropRect = QRect();
    if (index < 0 || index >= m_results.size()) {
        m_currentIndex = -1;
        setPictureState(PictureState::None);
        return;
    }
    m_currentIndex = index;
    // Loading is announced before the download starts, so that an outcome reported during start()
    // is not overwritten by it.
    setPictureState(PictureState::Loading);
    m_pictureDownload->start(m_results.at(index).fullURL());
}

void SearchImagesController::onPictureDownloaded(const QString& filePath,
                                                 ImageDownloadError /*error*/)
{
    // A missing file and a file that cannot be decoded both end as a null picture, which becomes
    // the Failed state.
    m_picture = filePath.isEmpty() ? QImage() : takePicture(filePath);
    setPictureState(m_picture.isNull() ? PictureState::Failed : PictureState::Loaded);
}

bool SearchImagesController::cropImage(const QRect& selection)
{
    CV_DEBUG(QStringLiteral("selrect: %1 %2").arg(selection.width()).arg(selection.height()));
    if (m_pictureState != PictureState::Loaded || selection.width() <= 0 || selection.height() <= 0)
        return false;
    // Clips a selection dragged past the edge; one wholly outside the picture becomes empty and is
    // refused.
    const QRect kept = selection.intersected(m_picture.rect());
    if (kept.isEmpty())
        return false;
    // The selection is relative to the picture as already cropped, so the earlier offset is added.
    // A crop at 10,20 followed by one at 5,5 of size 50 by 50 is recorded at 15,25 with that size.
    // Before the first crop the offset is 0,0.
    m_cropRect = kept.translated(m_cropRect.topLeft());
    m_picture = m_picture.copy(kept);
    emit pictureChanged();
    return true;
}

bool SearchImagesController::canUseImage() const
{
    // The index test comes first because it protects the list access at the end.
    return m_currentIndex >= 0 && m_pictureState == PictureState::Loaded &&
           !m_results.at(m_currentIndex).fullURL().isEmpty();
}

QString SearchImagesController::writeJpeg() const
{
    const QString folder = m_environment.temporaryFolder();
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(
        QStringLiteral("cv-cover-%1.jpg").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // QSaveFile puts the file at its final path only on commit(). If writing fails, commit() is
    // skipped and no partial JPEG is left there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&file, "jpeg");
    if (!writer.write(m_picture) || !file.commit())
        return {};
    return path;
}

void SearchImagesController::notify()
{
    if (m_notificationParams.isEmpty() || !m_doNotifyServer)
        return;
    const QRect crop = m_cropRect;
    // Works on a copy, so the address and crop area are not added to the opener's parameters again
    // on the next use.
    QList<CBImageParam> params = m_notificationParams;
    params.append({QStringLiteral("imageurl"), m_results.at(m_currentIndex).fullURL()});
    // Sends left, top, right and bottom, the last two just past the area: 50 by 50 at 15,25 gives
    // "15 25 65 75". QRect::right() would be one less. An uncropped picture gives "0 0 0 0".
    params.append({QStringLiteral("croparea"), QStringLiteral("%1 %2 %3 %4")
                                                   .arg(crop.x())
                                                   .arg(crop.y())
                                                   .arg(crop.x() + crop.width())
                                                   .arg(crop.y() + crop.height())});
    m_search->setNotificationParams(params);
    m_search->notifyServer();
}

void SearchImagesController::useImage()
{
    if (!canUseImage())
        return;
    // Assigned even when writing fails, so filePath() does not keep the path of an earlier
    // picture.
    m_filePath = writeJpeg();
    if (!m_filePath.isEmpty())
        m_results[m_currentIndex].setFullFile(m_filePath);
    notify();
    emit closeRequested();
}

} // namespace cv

#include "moc_SearchImagesController.cpp"
