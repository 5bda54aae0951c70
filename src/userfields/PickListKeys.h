#pragma once

#include "registry/MetadataRows.h"

#include <QString>
#include <QStringList>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::userfields
{

// How the pick-list manager names a list. A key is a fixed list's display name ("Story Arc"), a
// metadata key ("dfAge", or "df" followed by a user-defined field's MetaKey), or a user-defined
// field's MetaKey itself; every operation that takes a key accepts all three.
namespace PickListKeys
{

// Whether the key names a user-defined field's list.
bool isUserDefined(const QString& key);
// The MetaKey a user-defined key stands for (a leading "df" removed); other keys unchanged.
QString metaKeyOf(const QString& key);
// The list's row: first by metadata key, then by display name; the all-zero row when none.
CBEditLookupMetadata resolve(const CBApplicationDelegate& registry, const QString& key);
// The name the user sees: a user-defined field's name (its row's display name when the field
// is missing), else the key itself.
QString listName(const CBApplicationDelegate& registry, const QString& key);

// The columns a value class shows: the keys it edits and the titles of its columns, pair by pair
// in index order (the keys run on past the titles: the image keys).
struct ClassColumns {
    QStringList keys;
    QStringList titles;
};
ClassColumns columnsForClass(const QString& className);

} // namespace PickListKeys

} // namespace cv::userfields
