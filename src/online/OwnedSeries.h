#pragma once

#include <QSet>

namespace cv
{

namespace model
{
class ObjectContext;
}

// The online ids of the collection's series (those linked online, id above 0): the daily-updates
// tab keeps the series among them.
QSet<qint64> ownedSeriesIDs(model::ObjectContext& context);

} // namespace cv
