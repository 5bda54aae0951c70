#pragma once

#include "online/CoverDownloadQueue.h"

#include <QList>
#include <QString>

namespace cv
{

namespace document
{
class UserDefaults;
}

namespace model
{
class CBComic;
class CBItem;
} // namespace model

// Which images an update of an owned comic takes from a details reply. Each image has an update
// setting: 0 never, 1 only when the item has none yet, 2 always. The front cover is judged by
// what the part the reply is about (the comic or one of its paperback sections) holds, the back
// cover, preview art and the series backdrop by the comic's own. Only http and https addresses
// are taken.
namespace ComicUpdateCovers
{

// The update policy of one image: 0 no, 1 only when `currentValue` is empty, anything else yes.
bool shouldUpdate(qint64 setting, const QString& currentValue);

// The images to fetch, in chain order (front, back, preview art, series backdrop); empty when the
// reply does not parse or has no item element.
QList<CoverDownloadJob> coversToUpdate(const QString& detailXML,
                                       const document::UserDefaults& defaults,
                                       const model::CBComic& comic,
                                       const model::CBItem& searchItem);

} // namespace ComicUpdateCovers

} // namespace cv
