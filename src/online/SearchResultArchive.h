#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace cv
{

class CBSearchResult;
class CBSearchResultComic;
class CBSearchResultOwner;
struct SearchResultServices;

// The saved form of a result tree, kept with its query in the cached queues of the add window's
// tabs: each node a property-list dictionary of its details, flags, detail XML, image addresses,
// placeholder and children. Owners, delegates, downloaded files and the node's query are not
// kept; the tab and the query set them again.
namespace SearchResultArchive
{

// A mixed check state is kept as checked.
QVariantMap encode(const CBSearchResult& result);
QVariantList encodeAll(const std::vector<std::unique_ptr<CBSearchResult>>& results);

// The node saved in `saved`, with its placeholder and children, every node owned by `owner`
// and asked anew of it whether the collection holds its issue. Values of the wrong kind read as
// absent; a tree nested deeper than any reply makes is cut there.
std::unique_ptr<CBSearchResultComic>
decode(const QVariantMap& saved, const SearchResultServices& services, CBSearchResultOwner* owner);
// The rows of a saved query; entries that are not dictionaries are dropped.
std::vector<std::unique_ptr<CBSearchResult>> decodeAll(const QVariantList& saved,
                                                       const SearchResultServices& services,
                                                       CBSearchResultOwner* owner);

} // namespace SearchResultArchive

} // namespace cv
