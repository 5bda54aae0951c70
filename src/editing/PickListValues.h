#pragma once

#include <QString>
#include <QStringList>

namespace cv
{

class CBApplicationDelegate;

namespace model
{
class ObjectContext;
}

// The values a pick-list field of the edit window offers: the display names of the entity's
// stored values, each once, in the order the user reads them (ignoring case).
namespace PickListValues
{

// The pick-list entity behind a transient text key of `className` ("seriesString" of "CBComic"
// is "Series"); empty for a key that names no pick list.
QString entityForKey(const CBApplicationDelegate& metadata, const QString& className,
                     const QString& transientKey);

// The display names of `entity`'s values in `context`; nothing for an entity the store does not
// have.
QStringList displayNames(model::ObjectContext& context, const QString& entity);

} // namespace PickListValues
} // namespace cv
