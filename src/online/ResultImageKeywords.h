#pragma once

#include "online/CBImageKeyword.h"
#include "online/CBImageParam.h"

#include <QList>

namespace cv
{

class CBSearchResult;

// What the cover image search is told about a result row: its series, issue number, year and
// title as keywords (the title unchecked at first), and the row's ids and numbers as search
// parameters, so the service can tell which comic a picture was found for.
namespace ResultImageKeywords
{

QList<CBImageKeyword> keywords(const CBSearchResult& row);
QList<CBImageParam> params(const CBSearchResult& row);

} // namespace ResultImageKeywords

} // namespace cv
