#pragma once

#include "online/CBSearchResult.h"

namespace cv
{

// Turns the replies of the comic database into result rows: series (an exact reply with its
// issues, or a list with one row per match), issue lists, matches and details replies. Rows are
// filled through the parsing rows of their kind; the owner is the tab that will show them.
// A reply that is not a well-formed document gives no rows.
namespace ComicReplyParser
{

using Children = CBSearchResult::Children;

// Dispatches by query type: 0, 2, 3 series; 4 issue list; 6, 8 one details row; 7 matches;
// every other type none.
Children searchResultsFromXML(const SearchResultServices& services, const QString& xml,
                              int queryType, CBSearchResultOwner* owner);
// A list reply with no series answers one "No match found" row.
Children parseXMLSearchSeries(const SearchResultServices& services, const QString& xml,
                              CBSearchResultOwner* owner, int queryType);
// The issues of an issue-list reply, unsorted; an issue marked as the barcode's match is checked.
Children parseXMLSeriesDetails(const SearchResultServices& services, const QString& xml,
                               CBSearchResultOwner* owner);
Children parseXMLSearchMatchDetails(const SearchResultServices& services, const QString& xml,
                                    CBSearchResultOwner* owner, int queryType);

} // namespace ComicReplyParser

} // namespace cv
