/*
 * Gives result nodes their comic behaviour: it derives titles, ids and cover summaries from raw
 * details, fetches the next level of a row, and downloads the images an add wants. The node's
 * query type steers this: a series row asks for its issue list, an issue row for its details, and
 * searchDidFinish writes the finished query's type back to the node. In an add run, fetched issues
 * go to the search delegate's queue, while image progress goes to the progress delegate. Detail
 * XML has to be present before fetchCovers can start.
 */
#include "online/CBSearchResultComic.h"

#include "document/UserDefaults.h"
#include "foundation/CBString.h"
#include "foundation/XmlDocument.h"
#include "online/CBImageDownload.h"
#include "online/CBSearchComic.h"
#include "online/ComicReplyParser.h"
#include "online/CoverDownloadQueue.h"
#include "online/OnlineTexts.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

const QString kIssueFront = u"issueFront"_s;
const QString kIssueBack = u"issueBack"_s;
const QString kIssuePreview = u"issuePreview"_s;

// A missing detail reads as a null string and so counts as no.
bool isYes(const QString& text)
{
    return text.compare(u"yes"_s, Qt::CaseInsensitive) == 0;
}

// Addresses from a reply are fetched over the web only: a file: or other address would copy a
// local file into the collection.
bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // The host test refuses text such as "http:a.jpg", which has a scheme but names no server. An
    // address without any scheme fails the scheme test.
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

// An empty answer means that the request itself came through, and takeIssueList relies on that. A
// new failure code needs a text here, or its reply would be parsed as an issue list and shown as a
// parsing error.
QString failureText(int returnCode)
{
    switch (returnCode) {
    case SearchFailed:
        return u"Request failed (No internet connection?)"_s;
    case SearchServerError:
        return u"Request failed (Server error)"_s;
    case SearchTimedOut:
        return u"Request timed out"_s;
    default:
        return {};
    }
}

} // namespace

CBSearchResultComic::CBSearchResultComic(const SearchResultServices& services)
    : CBSearchResult(services)
{
}

CBSearchResultComic::~CBSearchResultComic()
{
    // Stopped while this object's members still exist. The queue is a QObject child and is only
    // deleted in the base destructor, when its callbacks would have no members left to write to.
    stopCovers();
}

QString CBSearchResultComic::addDescription() const
{
    if (const QString text = detail(u"description"_s); !text.isEmpty())
        return text;
    const QString title = description();
    // Turns a missing title into an empty string, so callers never get a null one.
    return title.isNull() ? u""_s : title;
}

QString CBSearchResultComic::previewDescription() const
{
    // Only presence counts here: a stored but empty description is returned as it is, where
    // addDescription would fall back to the title.
    if (hasDetail(u"description"_s))
        return detail(u"description"_s);
    QString text =
        detail(u"seriesTitle"_s) + detail(u"issueNumber"_s) + detail(u"issueExtension"_s);
    if (hasDetail(u"issueTitle"_s))
        text += u" - "_s + detail(u"issueTitle"_s);
    return text;
}

void CBSearchResultComic::setIssueCount(int count)
{
    setDetail(u"issueCount"_s, QString::number(count));
    setDetail(u"resultCount"_s, QString::number(count));
}

void CBSearchResultComic::sortIssues()
{
    // The same nodes are taken out, ordered and put back, so their check states survive. The sort
    // is stable, so issues with equal titles keep the order of the reply.
    Children sorted = takeChildren();
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return CBString::alphaNumericCompare(a->description(), b->description()) < 0;
    });
    setChildren(std::move(sorted));
}

bool CBSearchResultComic::runParseOperation(const QString& selector)
{
    if (selector == u"parseIdentifier:"_s)
        parseIdentifier();
    else if (selector == u"parseTitle:"_s)
        parseTitle();
    else if (selector == u"parseCredits:"_s)
        parseCredits();
    else if (selector == u"parseCharacters:"_s)
        parseCharacters();
    else if (selector == u"parseCover:"_s)
        parseCover();
    else
        return false;
    return true;
}

// "12|345" gives series 12 and issue 345, and 345 becomes the online id. An identifier with no
// bar, or with more than one, becomes the online id whole and sets neither detail.
void CBSearchResultComic::parseIdentifier()
{
    const QString id = identifier();
    if (id.isEmpty())
        return;
    const QStringList parts = id.split(u'|');
    if (parts.size() == 2) {
        setDetail(u"seriesID"_s, parts[0]);
        setDetail(u"issueID"_s, parts[1]);
        setTavID(parts[1]);
        // The owner is asked only now, so it must be set before loadXML runs; otherwise the flag
        // keeps its old value.
        if (owner())
            setExistsInDatabase(owner()->resultExistsInDatabase(parts[1]));
    } else {
        setTavID(id);
    }
}

// With number "5", extension "A" and edition "Variant" the title is "#5A Variant"; without the
// edition it is "#5A", and with the edition alone "Variant". A row with none of the three takes
// the series title, or a bare "#". Presence decides, not content, so an empty issueNumber element
// still leads to a "#" title.
void CBSearchResultComic::parseTitle()
{
    const bool hasEdition = hasDetail(u"issueEdition"_s);
    const bool hasNumber = hasDetail(u"issueNumber"_s);
    const bool hasExtension = hasDetail(u"issueExtension"_s);
    QString title;
    if (hasEdition || hasNumber || hasExtension) {
        const QString number = detail(u"issueNumber"_s) + detail(u"issueExtension"_s);
        const bool hasNumberPart = hasNumber || hasExtension;
        if (hasEdition && hasNumberPart)
            title = u"#%1 %2"_s.arg(number, detail(u"issueEdition"_s));
        else if (hasEdition)
            title = detail(u"issueEdition"_s);
        else
            title = u"#"_s + number;
    } else {
        title = hasDetail(u"seriesTitle"_s) ? detail(u"seriesTitle"_s) : u"#"_s;
    }
    setDetail(titleKey(), title);
}

void CBSearchResultComic::parseCredits()
{
    // toInt() gives 0 for a missing or non-numeric count, so both read as "No".
    setDetail(u"hasCredits"_s, detail(u"issueNrCredits"_s).toInt() != 0 ? u"Yes"_s : u"No"_s);
}

void CBSearchResultComic::parseCharacters()
{
    setDetail(u"hasCharacters"_s, detail(u"issueNrCharacters"_s).toInt() != 0 ? u"Yes"_s : u"No"_s);
}

// A preview is named only when there is neither a front nor a back cover: front and preview
// together give "Front".
void CBSearchResultComic::parseCover()
{
    const bool front = isYes(detail(kIssueFront));
    const bool back = isYes(detail(kIssueBack));
    const bool preview = isYes(detail(kIssuePreview));
    QString covers = u"None"_s;
    if (front && back)
        covers = u"Both"_s;
    else if (front)
        covers = u"Front"_s;
    else if (back)
        covers = u"Back"_s;
    else if (preview)
        covers = u"Preview"_s;
    setDetail(u"covers"_s, covers);
}

std::unique_ptr<CBSearch> CBSearchResultComic::fetchResultSearch() const
{
    QVariantMap parameters{{u"language"_s, u"en"_s}, {u"seriesID"_s, detail(u"seriesID"_s)}};
    int type = -1;
    // Each type leads one level down: a series search or daily-updates row to its issues, a listed
    // or matched issue to its details. Types left out, such as the details types a fetched issue
    // ends up with, have nothing further to fetch. The comic id is added only for the details
    // requests.
    switch (queryType()) {
    case ComicQuerySeriesSearch:
        type = ComicQueryIssueList;
        break;
    case ComicQueryDailyUpdates:
        type = ComicQuerySeriesUpdates;
        break;
    case ComicQueryIssueList:
        type = ComicQueryDetailsForAdd;
        parameters.insert(u"comicID"_s, detail(u"issueID"_s));
        break;
    case ComicQueryMatch:
        type = ComicQueryMatchDetails;
        parameters.insert(u"comicID"_s, detail(u"issueID"_s));
        break;
    default:
        return nullptr;
    }
    auto search = CBSearchComic::newSearchWithType(services().environment, type, parameters);
    if (type == ComicQuerySeriesUpdates)
        search->setDateString(detail(u"dateString"_s));
    return search;
}

bool CBSearchResultComic::fetchResultWithDelegates()
{
    if (!isSeriesRow())
        return CBSearchResult::fetchResultWithDelegates();
    // A series row without issues (unexpanded, or its last fetch failed) fetches its issue
    // list; once fetched, its type is that of the list, which must not turn it into a details
    // query without an issue.
    const int type = queryType();
    int listType = -1;
    // searchDidFinish has replaced the row's type with that of its list query, so both are mapped
    // back to the type the row started with. Example: a daily-updates row whose fetch failed holds
    // ComicQuerySeriesUpdates; it returns to ComicQueryDailyUpdates, which again leads to a
    // series-updates query.
    if (type == ComicQuerySeriesSearch || type == ComicQueryIssueList ||
        type == ComicQueryExactSeries)
        listType = ComicQuerySeriesSearch;
    else if (type == ComicQueryDailyUpdates || type == ComicQuerySeriesUpdates)
        listType = ComicQueryDailyUpdates;
    if (listType < 0)
        return false; // a new-releases series came with its issues or has none
    // Must come before fetchResultSearch(), which picks the request from this type.
    setQueryType(listType);
    std::unique_ptr<CBSearch> search = fetchResultSearch();
    if (!search)
        return false;
    startSearch(std::move(search));
    return true;
}

bool CBSearchResultComic::isSeriesRow() const
{
    // One sign of children is enough. After a failed fetch the child list is still empty, and the
    // flag or the placeholder keeps the row a series.
    return !isLeaf() && (hasChildren() || loadingChild() || !children().empty());
}

void CBSearchResultComic::retrySearch()
{
    CBSearch* search = theSearch();
    CBSearchResult* placeholder = loadingChild();
    // loadingFailed() stays true until a list arrives, so it is isSearching() that keeps a second
    // retry from sending the request again.
    if (!search || !placeholder || !placeholder->loadingFailed() || search->isSearching())
        return;
    placeholder->setDetail(placeholder->titleKey(), u"Retrying..."_s);
    placeholder->setIsLoadingCell(true);
    if (owner())
        owner()->reloadItem(*placeholder, false);
    // The same query object is started again. It is still connected from startSearch, so
    // connecting it once more would report each finish twice.
    search->startSearching();
}

// Replaces the base handling entirely: an issue list becomes children, a details reply becomes
// this node's detail XML. The signal goes out last, so listeners find the node already updated.
void CBSearchResultComic::searchDidFinish(CBSearch& search, int returnCode)
{
    setIsLoaded(true);
    if (owner())
        owner()->setEnableSearchButton(true);
    if (CBSearchResult* placeholder = loadingChild())
        placeholder->setIsLoadingCell(false);
    const int type = search.queryType();
    // Taken from the finished query, so the row now carries the type of what it fetched;
    // fetchResultWithDelegates undoes this for series rows.
    setQueryType(type);
    if (type == ComicQueryIssueList || type == ComicQuerySeriesUpdates) {
        takeIssueList(search, returnCode);
    } else if (type == ComicQueryDetailsForAdd || type == ComicQueryMatchDetails) {
        setReturnCode(returnCode);
        // The return code is kept either way, but a failed or empty reply leaves the earlier
        // detail XML and the preview alone.
        if (returnCode == SearchDone && !search.resultXML().isEmpty()) {
            setDetailXML(search.resultXML());
            setRetrieved(true);
            if (owner())
                owner()->showPreviewForItem(*this);
        }
    }
    emit fetchDidFinish(this, returnCode);
}

void CBSearchResultComic::takeIssueList(CBSearch& search, int returnCode)
{
    // A failed request leaves the children untouched and shows its text on the placeholder, where
    // retrySearch can pick it up. searchDidFinish still emits fetchDidFinish with the code.
    if (const QString failure = failureText(returnCode); !failure.isEmpty()) {
        failPlaceholder(returnCode, failure);
        return;
    }
    Children issues;
    if (!search.resultXML().isEmpty())
        issues = ComicReplyParser::parseXMLSeriesDetails(services(), search.resultXML(), owner());
    // Covers an empty reply as well as one from which the parser drew no issues.
    if (issues.empty()) {
        failPlaceholder(returnCode, u"Parsing error %1"_s.arg(description()));
        return;
    }
    // Gives the issues their check states first; sorting then only reorders them. If the node
    // already has children, addChildren drops the new ones and the existing ones are sorted.
    addChildren(std::move(issues));
    sortIssues();
    setReturnCode(returnCode);
    if (CBSearchResult* placeholder = loadingChild())
        placeholder->setLoadingFailed(false);
    if (CBSearchResultSearchDelegate* delegate = searchDelegate()) {
        // Queued after sorting, so the add run is handed the issues in the order the rows show.
        // addNext() follows once all of them are queued.
        queueIssues(*delegate);
        delegate->addNext();
    } else {
        redraw();
    }
}

void CBSearchResultComic::failPlaceholder(int returnCode, const QString& text)
{
    CBSearchResult* placeholder = loadingChild();
    if (!placeholder)
        return;
    placeholder->setReturnCode(returnCode);
    placeholder->setDetail(placeholder->titleKey(), text);
    // retrySearch acts only while this is set; takeIssueList clears it when a list arrives.
    placeholder->setLoadingFailed(true);
    if (owner())
        owner()->reloadItem(*placeholder, true);
}

QString CBSearchResultComic::getTavIDFromXML() const
{
    const XmlParseResult parsed = XmlDocument::parse(detailXML().toUtf8());
    if (!parsed.ok())
        return {};
    const XmlNode id = parsed.document->documentNode().selectLast(QString::fromLatin1(kItemXPath) +
                                                                  u"/bpcomicid"_s);
    return id ? id.text() : QString();
}

bool CBSearchResultComic::hasPublisher(const QString& publisher) const
{
    return detail(u"publisherName"_s) == publisher;
}

// Works from its arguments alone and downloads nothing. XML that does not parse or has no item
// gives an empty list, as does a user who wants no images, so fetchCovers tests the XML
// separately.
QList<CoverDownloadJob> CBSearchResultComic::coversToAdd(const QString& detailXML,
                                                         const document::UserDefaults& defaults)
{
    const XmlParseResult parsed = XmlDocument::parse(detailXML.toUtf8());
    if (!parsed.ok())
        return {};
    const XmlNode item =
        parsed.document->documentNode().selectLast(QString::fromLatin1(kItemXPath));
    if (!item)
        return {};
    const auto takes = [&](const char* key) {
        const qint64 choice = defaults.integerValue(QString::fromLatin1(key));
        return choice == 1 || choice == 2;
    };
    QList<CoverDownloadJob> jobs;
    const auto add = [&](int coverType, const char* element) {
        const XmlNode node = item.selectLast(QString::fromLatin1(element));
        // A missing element or an address that is not on the web just yields no job, and the other
        // images are still taken.
        if (node && isWebAddress(node.text()))
            jobs.append({coverType, node.text().trimmed()});
    };
    if (takes("kSearchPreferencesDownloadFrontCover"))
        add(1, "coverfront");
    const qint64 back = defaults.integerValue(u"kSearchPreferencesDownloadBackCover"_s);
    const XmlNode wraparound = item.selectLast(u"wraparoundcover"_s);
    // Setting 1 takes the back cover regardless of the wraparound element. Setting 2 takes it when
    // that element is absent or says yes, so "No" skips it. With other values it is not taken.
    if (back == 1 || (back == 2 && (!wraparound || isYes(wraparound.text().trimmed()))))
        add(2, "coverback");
    if (takes("kSearchPreferencesDownloadPreviewArt"))
        add(3, "previewart");
    // The series' backdrop, never the item's own "backdrop" element.
    if (takes("kSearchPreferencesDownloadBackdrop"))
        add(kSeriesBackdropCover, "mainsection/series/backdrop");
    return jobs;
}

bool CBSearchResultComic::fetchCovers()
{
    // Tells unusable XML, which answers false, from a reply with no wanted images, which goes on
    // with an empty list and answers true.
    if (detailXML().isEmpty() || !XmlDocument::parse(detailXML().toUtf8()).ok())
        return false;
    const QList<CoverDownloadJob> jobs = coversToAdd(detailXML(), services().defaults);
    // Addresses are noted for every wanted image, including those left out of the download below
    // because a file is already here.
    for (const CoverDownloadJob& job : jobs) {
        if (job.coverType == 1)
            m_remoteFrontCover = job.address;
        else if (job.coverType == 2)
            m_remoteBackCover = job.address;
        else if (job.coverType == 3)
            m_remotePreviewArt = job.address;
        else if (job.coverType == kSeriesBackdropCover)
            m_remoteSeriesBackdrop = job.address;
    }
    // The queue is made and connected once and reused by later chains; connecting on each call
    // would deliver its signals several times. The handlers look up the progress delegate when a
    // signal arrives, so it may be changed or cleared while a chain runs.
    if (!m_covers) {
        m_covers = new CoverDownloadQueue(services().environment, this);
        connect(m_covers, &CoverDownloadQueue::imageDidStart, this, [this](int coverType) {
            if (CBSearchResultProgressDelegate* delegate = progressDelegate()) {
                delegate->setOneItemValue(CoverDownloadQueue::statusText(coverType));
                delegate->setOneItemProgress(0);
            }
        });
        connect(m_covers, &CoverDownloadQueue::imageDidUpdateProgress, this,
                [this](int, float fraction) {
                    if (CBSearchResultProgressDelegate* delegate = progressDelegate())
                        delegate->setOneItemProgress(fraction);
                });
        connect(m_covers, &CoverDownloadQueue::imageDidFinish, this,
                &CBSearchResultComic::onCoverFinished);
        connect(m_covers, &CoverDownloadQueue::didFinishDownloading, this, [this] {
            if (CBSearchResultProgressDelegate* delegate = progressDelegate())
                delegate->didFinishDownloading(*this);
        });
    }
    // Images that already have a file from an earlier chain are not fetched again.
    QList<CoverDownloadJob> pending;
    for (const CoverDownloadJob& job : jobs) {
        // The last branch stands for the backdrop, the only other type coversToAdd makes. A cover
        // set by hand fills the same field: with a chosen front and no back file, only the back
        // cover is pending.
        const QString& local = job.coverType == 1   ? m_localFrontCover
                               : job.coverType == 2 ? m_localBackCover
                               : job.coverType == 3 ? m_localPreviewArt
                                                    : m_localSeriesBackdrop;
        if (local.isEmpty())
            pending.append(job);
    }
    // Cleared before the start, so that a failure reported from within start() is not wiped out.
    m_coverConnectionFailed = false;
    m_covers->start(pending);
    return true;
}

void CBSearchResultComic::stopCovers()
{
    // The queue does not exist until the first fetchCovers, and the destructor comes through here
    // for nodes that never had one.
    if (m_covers)
        m_covers->stop();
}

void CBSearchResultComic::onCoverFinished(int coverType, const QString& filePath,
                                          ImageDownloadError error)
{
    // An image the host did not have is skipped; one that a lost connection kept away is not
    // the same as none.
    if (error == ImageDownloadError::ConnectionFailed || error == ImageDownloadError::TimedOut)
        m_coverConnectionFailed = true;
    // Comes after the connection check, because a failed image may arrive without a path and must
    // still be recorded. Returning here also keeps an empty path from overwriting a file the node
    // already holds.
    if (filePath.isEmpty())
        return;
    if (coverType == 1)
        m_localFrontCover = filePath;
    else if (coverType == 2)
        m_localBackCover = filePath;
    else if (coverType == 3)
        m_localPreviewArt = filePath;
    else if (coverType == kSeriesBackdropCover)
        m_localSeriesBackdrop = filePath;
}

} // namespace cv

#include "moc_CBSearchResultComic.cpp"
