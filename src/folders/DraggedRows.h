#pragma once

#include <QList>
#include <QModelIndexList>
#include <QString>

#include <optional>

class QMimeData;

// The payload of a drag between the tables of the set windows: the dragged rows, and the scope
// of the table they came from, so that a drop only accepts rows of the table and database it
// expects.
namespace cv::DraggedRows
{

// New drag data of `mimeType` carrying `rows` and `scope`; the caller owns it.
QMimeData* encode(const QString& mimeType, const QString& scope, const QList<int>& rows);
// The same for the rows of the dragged `indexes`, each once and in ascending order; nullptr when
// none of them is valid.
QMimeData* encodeIndexes(const QString& mimeType, const QString& scope,
                         const QModelIndexList& indexes);

// The rows of `data` when it holds `mimeType` with the same scope and at least one row;
// nothing otherwise, whatever the bytes hold.
std::optional<QList<int>> decode(const QMimeData* data, const QString& mimeType,
                                 const QString& scope);

} // namespace cv::DraggedRows
