#pragma once

#include "model/core/ClassInfo.h"
#include "model/core/Value.h"

namespace cv::model
{

class SharedTexts;
class SqliteStatement;

// Attribute values to and from their columns. Nil is NULL, an empty text is ''; dates are
// milliseconds since the epoch in UTC.
Value readColumn(const SqliteStatement& statement, int column, StorageType storage);
// The same, sharing equal short texts through `texts` (a whole-table load's).
Value readColumn(const SqliteStatement& statement, int column, StorageType storage,
                 SharedTexts& texts);
void bindValue(SqliteStatement& statement, int index, const Value& value, StorageType storage);

} // namespace cv::model
