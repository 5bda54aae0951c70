/*
 * Packs dragged row numbers into mime data and unpacks them on the drop side. The stream holds the
 * scope, the row count and then the rows, and both directions must keep that order and the 32-bit
 * integers.
 */
#include "folders/DraggedRows.h"

#include "foundation/DraggedIndexes.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace cv::DraggedRows
{

namespace
{

// Bounds what a foreign payload can make us allocate.
constexpr qsizetype kMaxRows = 100000;

} // namespace

QMimeData* encode(const QString& mimeType, const QString& scope, const QList<int>& rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed here and in decode(), so that the string encoding does not depend on the default of
    // the Qt in use.
    out.setVersion(QDataStream::Qt_6_0);
    out << scope << qint32(rows.size());
    for (int row : rows)
        out << qint32(row);
    auto* data = new QMimeData;
    data->setData(mimeType, bytes);
    return data;
}

QMimeData* encodeIndexes(const QString& mimeType, const QString& scope,
                         const QModelIndexList& indexes)
{
    QList<int> rows = draggedRowsOf(indexes);
    if (rows.isEmpty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    return encode(mimeType, scope, rows);
}

std::optional<QList<int>> decode(const QMimeData* data, const QString& mimeType,
                                 const QString& scope)
{
    if (!data || !data->hasFormat(mimeType))
        return std::nullopt;
    QDataStream in(data->data(mimeType));
    in.setVersion(QDataStream::Qt_6_0);
    QString storedScope;
    qint32 count = 0;
    in >> storedScope >> count;
    // The count is checked before reserve() uses it, and the stream status before either value is
    // relied on.
    if (in.status() != QDataStream::Ok || storedScope != scope || count <= 0 || count > kMaxRows)
        return std::nullopt;
    QList<int> rows;
    rows.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        qint32 row = -1;
        in >> row;
        // A payload that ends early is dropped whole rather than returned as a shorter list.
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        rows.append(row);
    }
    return rows;
}

} // namespace cv::DraggedRows
