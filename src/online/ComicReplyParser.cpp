/*
 * Builds rows for the result list out of the online database's XML replies. The dispatcher picks a
 * parser by query type, and each parser reads the reply text from scratch, giving an empty list
 * when it does not parse. Series and match replies come in two shapes: an exact one, known by its
 * script element, becomes one row with its issues beneath it, while a list becomes a row per match
 * element. A details reply is not taken apart here; its text goes whole into a single row. The
 * services and the owner are handed on to the rows as they are made.
 */
#include "online/ComicReplyParser.h"

#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace cv::ComicReplyParser
{

namespace
{

Q_LOGGING_CATEGORY(lcReplies, "cv.online.replies")

constexpr int kSeriesOfList = 0;
constexpr int kSeriesOfExactReply = 1;
constexpr int kIssue = 4;
// Set as the query type of the issue under an exact match, whereas the three values above tell
// loadXML which kind of element it is given.
constexpr int kMatch = 7;

// Gives the document, or nothing after logging the failure, so callers test the optional once and
// return no rows.
std::optional<XmlDocument> parse(const QString& xml)
{
    XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
    if (!parsed.ok()) {
        // At most the first 2000 characters are logged, so a large broken reply cannot flood the
        // log.
        qCWarning(lcReplies).noquote() << u"Error parsing XML: %1"_s.arg(xml.left(2000));
        return std::nullopt;
    }
    return std::move(parsed.document);
}

// The owner may be null, as it is for message rows and for the outer row of an exact match.
std::unique_ptr<CBSearchResultComic> newRow(const SearchResultServices& services,
                                            CBSearchResultOwner* owner)
{
    auto row = std::make_unique<CBSearchResultComic>(services);
    row->setOwner(owner);
    return row;
}

// A row without a check box that only says something.
std::unique_ptr<CBSearchResultComic> messageRow(const SearchResultServices& services,
                                                const QString& text)
{
    auto row = newRow(services, nullptr);
    row->setIsLeaf(true);
    row->setIsLoaded(true);
    row->setShouldHideCheckBox(true);
    row->setDetail(row->titleKey(), text);
    return row;
}

// An issue has nothing below it to fetch, so it is a loaded leaf from the start. The retrieved
// flag is left to the caller: the series list sets it, the issue-list parser does not.
std::unique_ptr<CBSearchResultComic> issueRow(const SearchResultServices& services,
                                              const XmlNode& element, CBSearchResultOwner* owner)
{
    auto row = newRow(services, owner);
    row->loadXML(element, kIssue);
    row->setIsLeaf(true);
    row->setIsLoaded(true);
    return row;
}

// The path starts at the document node and so has to name the root element too ("seriesinfo/..."),
// unlike paths selected from root(), which begin one level lower. A reply without the script
// element is not exact, and the text must be "details" in lower case.
bool isExact(const XmlNode& root, const QString& scriptPath)
{
    const XmlNode script = root.selectLast(scriptPath);
    return script && script.text() == u"details"_s;
}

} // namespace

Children searchResultsFromXML(const SearchResultServices& services, const QString& xml,
                              int queryType, CBSearchResultOwner* owner)
{
    switch (queryType) {
    case ComicQuerySeriesSearch:
    case ComicQueryDailyUpdates:
    case ComicQueryNewReleases:
        return parseXMLSearchSeries(services, xml, owner, queryType);
    case ComicQueryIssueList:
        return parseXMLSeriesDetails(services, xml, owner);
    case ComicQueryDetailsForUpdate:
    case ComicQueryMatchDetails: {
        auto row = newRow(services, owner);
        row->setQueryType(queryType);
        // The row keeps the complete reply, which can later be read again for the fields of the
        // comic.
        row->setDetailXML(xml);
        row->setIsLoaded(true);
        row->setRetrieved(true);
        Children rows;
        rows.push_back(std::move(row));
        return rows;
    }
    case ComicQueryMatch:
        return parseXMLSearchMatchDetails(services, xml, owner, queryType);
    default:
        return {};
    }
}

// Handles both shapes of a series reply. The exact shape is tested first, because its series sits
// under serieslist and not in the match elements that the list loop looks for.
Children parseXMLSearchSeries(const SearchResultServices& services, const QString& xml,
                              CBSearchResultOwner* owner, int queryType)
{
    const std::optional<XmlDocument> document = parse(xml);
    if (!document)
        return {};
    const XmlNode top = document->documentNode();
    Children rows;
    if (isExact(top, u"seriesinfo/serieslist/series/script"_s)) {
        auto series = newRow(services, owner);
        series->loadXML(top.selectLast(u"seriesinfo/serieslist/series"_s), kSeriesOfExactReply);
        series->setQueryType(queryType);
        // The same text is parsed a second time here, which keeps the reading of issues in one
        // place for exact replies and issue lists. Without issues the series is still returned,
        // but not marked as loaded or retrieved.
        Children issues = parseXMLSeriesDetails(services, xml, owner);
        if (!issues.empty()) {
            // Counted before the list is moved into the series, since its size cannot be relied on
            // afterwards.
            const int count = static_cast<int>(issues.size());
            series->setHasChildren(true);
            series->setChildren(std::move(issues));
            // Has to follow setChildren: an issue checked through its barcode mark can only count
            // towards the series once it is a child.
            series->updateCheckStateFromChildren();
            series->sortIssues();
            series->setChildrenCount(count);
            series->setIssueCount(count);
            series->setIsLoaded(true);
            series->setRetrieved(true);
        }
        rows.push_back(std::move(series));
        return rows;
    }

    const XmlNode root = document->root();
    for (const XmlNode& match : root.children(u"match")) {
        auto series = newRow(services, owner);
        Children issues;
        for (const XmlNode& element : match.select(u"issuelist/issue"_s)) {
            auto issue = issueRow(services, element, owner);
            issue->setRetrieved(true);
            issues.push_back(std::move(issue));
        }
        if (!issues.empty()) {
            series->setChildren(std::move(issues));
            series->setIsLoaded(true);
        } else {
            auto placeholder = messageRow(services, u"Loading..."_s);
            placeholder->setIsLoadingCell(true);
            series->setLoadingChild(std::move(placeholder));
        }
        series->setHasChildren(true);
        series->loadXML(match, kSeriesOfList);
        series->setQueryType(queryType);
        rows.push_back(std::move(series));
    }
    // Reached only when the reply parsed, so a caller can tell "nothing found" (one message row)
    // from an unreadable reply (no rows).
    if (rows.empty())
        rows.push_back(messageRow(services, u"No match found"_s));
    return rows;
}

Children parseXMLSeriesDetails(const SearchResultServices& services, const QString& xml,
                               CBSearchResultOwner* owner)
{
    const std::optional<XmlDocument> document = parse(xml);
    if (!document)
        return {};
    Children rows;
    for (const XmlNode& element : document->root().select(u"serieslist/series/issuelist/issue"_s)) {
        auto row = issueRow(services, element, owner);
        const XmlNode mark = element.selectLast(u"barcodematch"_s);
        // "True" and "TRUE" count as well; a missing mark or any other text leaves the row's check
        // state alone.
        if (mark && mark.text().compare(u"true"_s, Qt::CaseInsensitive) == 0)
            row->setIsChecked(CBSearchResult::Checked);
        rows.push_back(std::move(row));
    }
    return rows;
}

// An exact reply gives a match row holding one checked issue; a list gives bare match rows without
// children. Unlike the series search, a list with no matches stays empty and gets no message row.
Children parseXMLSearchMatchDetails(const SearchResultServices& services, const QString& xml,
                                    CBSearchResultOwner* owner, int queryType)
{
    const std::optional<XmlDocument> document = parse(xml);
    if (!document)
        return {};
    const XmlNode root = document->root();
    Children rows;
    if (isExact(document->documentNode(), u"comicinfo/comiclist/comic/script"_s)) {
        // Only the first match element describes the outer row. An exact reply without one gives
        // no rows, as there is nothing to show the issue under.
        const std::vector<XmlNode> matches = root.select(u"comiclist/comic/match"_s);
        if (matches.empty())
            return {};
        auto match = newRow(services, nullptr);
        match->loadXML(matches.front(), queryType);
        match->setIsLoaded(true);
        auto issue = newRow(services, owner);
        issue->setIsLeaf(true);
        issue->setQueryType(kMatch);
        issue->setDetailXML(xml);
        issue->setIsLoaded(true);
        issue->setRetrieved(true);
        Children children;
        children.push_back(std::move(issue));
        match->setChildren(std::move(children));
        // Reached through the parent because the local pointer gave up its row when it was moved
        // into the children.
        match->resultAtIndex(0)->setIsChecked(CBSearchResult::Checked);
        rows.push_back(std::move(match));
        return rows;
    }
    for (const XmlNode& element : root.children(u"match")) {
        auto match = newRow(services, owner);
        match->loadXML(element, queryType);
        rows.push_back(std::move(match));
    }
    return rows;
}

} // namespace cv::ComicReplyParser
