#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace cv
{

class CBSearchComic;
class OnlineEnvironment;

// The saved form of a comic query: a property-list dictionary of our own shape, its class name
// under "$class" and its fields under the archive keys, its result rows (already in their own
// saved form) under "searchResults". The cached queues of the add window's tabs are lists of
// these.
namespace SearchArchive
{

inline constexpr char kClassKey[] = "$class";
inline constexpr char kQueryClass[] = "CBSearchComic";

// A query read back with its saved result rows, which the result tree rebuilds itself.
struct RestoredSearch {
    std::unique_ptr<CBSearchComic> search;
    QVariantList savedResults;
};

// The saved form of `search` with `savedResults` as its rows. A query whose reply or rows hold
// text a property list cannot carry is saved without them, as not searched, so that one odd reply
// does not cost the rest of the queue.
QVariantMap encode(const CBSearchComic& search, const QVariantList& savedResults);

// The query saved in `value`; nothing, with a debug line, when it is not a saved comic query. A
// field saved with the wrong kind of value reads as absent; rows that are not dictionaries are
// dropped. `what` names the value in the debug lines.
std::optional<RestoredSearch> decode(const QVariant& value, OnlineEnvironment& environment,
                                     const QString& what);

} // namespace SearchArchive

} // namespace cv
