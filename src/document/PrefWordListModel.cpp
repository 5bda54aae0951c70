/*
 * Edits one stored word list and lets its rows be reordered by dragging. The constructor loads the
 * words from the user defaults; addWord and moveDraggedRows change the list and then call store,
 * which writes the whole list back. A drag travels as text: mimeData encodes the row numbers, and
 * dropMimeData decodes them, works out the drop row and leaves the move to moveDraggedRows.
 */
#include "document/PrefWordListModel.h"

#include "document/UserDefaults.h"
#include "foundation/DraggedIndexes.h"

#include <QMimeData>

#include <algorithm>

namespace cv::document
{

namespace
{

QByteArray encodeRows(QList<int> rows)
{
    // Sorting makes the highest dragged row come last, and that is the one moveDraggedRows takes.
    // Rows 4, 1, 2 become "1,2,4", so row 4 moves.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows)
        texts.append(QString::number(row));
    return texts.join(QLatin1Char(',')).toLatin1();
}

QList<int> decodeRows(const QByteArray& bytes)
{
    QList<int> rows;
    for (const QByteArray& part : bytes.split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        // Parts that are no number are skipped; empty bytes split into one empty part, so they
        // give an empty list.
        if (ok)
            rows.append(row);
    }
    return rows;
}

} // namespace

PrefWordListModel::PrefWordListModel(UserDefaults& defaults, QString key, int tag, QObject* parent)
    : QStringListModel(parent)
    , m_defaults(defaults)
    , m_key(std::move(key))
    , m_tag(tag)
{
    QStringList words;
    for (const QVariant& item : m_defaults.arrayValue(m_key)) {
        // Stored items of another type are left out, and the next store call writes the list
        // without them.
        if (item.typeId() == QMetaType::QString)
            words.append(item.toString());
    }
    setStringList(words);
}

PrefWordListModel::AddResult PrefWordListModel::addWord(const QString& typed)
{
    AddResult result;
    result.fieldText = typed.trimmed();
    const QString word = result.fieldText.toLower();
    if (word.isEmpty() || stringList().contains(word))
        return result;
    const int row = rowCount();
    insertRows(row, 1);
    // insertRows only makes an empty row, so the word is filled in before store is called; storing
    // earlier would save an empty word.
    setData(index(row), word);
    store();
    result.added = true;
    result.fieldText.clear();
    return result;
}

void PrefWordListModel::moveDraggedRows(const QList<int>& draggedRows, int dropRow)
{
    if (draggedRows.isEmpty())
        return;
    const int source = draggedRows.constLast();
    const int count = rowCount();
    if (source < 0 || source >= count)
        return;
    dropRow = std::clamp(dropRow, 0, count);
    // Taking the word out shifts the rows below it up by one. Moving row 1 to above row 4
    // therefore needs target 3, while moving row 3 to above row 1 keeps target 1. A drop just
    // above or below the row itself gives the source again and changes nothing.
    const int target = source < dropRow ? dropRow - 1 : dropRow;
    if (target == source)
        return;
    QStringList words = stringList();
    words.move(source, target);
    setStringList(words);
    store();
}

QString PrefWordListModel::dragType(int tag)
{
    // The windows give the lists no document, so the first part is the absent object's text.
    return QStringLiteral("(null)-drag&move-%1").arg(tag);
}

Qt::ItemFlags PrefWordListModel::flags(const QModelIndex& index) const
{
    // Words are fixed once added: the list is reordered, not edited in place.
    Qt::ItemFlags flags = QStringListModel::flags(index) & ~Qt::ItemIsEditable;
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags | Qt::ItemIsDropEnabled;
}

Qt::DropActions PrefWordListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList PrefWordListModel::mimeTypes() const
{
    return {dragType(m_tag)};
}

QMimeData* PrefWordListModel::mimeData(const QModelIndexList& indexes) const
{
    const QList<int> rows = draggedRowsOf(indexes);
    if (rows.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(dragType(m_tag), encodeRows(rows));
    return data;
}

bool PrefWordListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                        const QModelIndex&) const
{
    // The format carries the tag, so a drag from a list with another tag is refused.
    return data && action == Qt::MoveAction && data->hasFormat(dragType(m_tag));
}

bool PrefWordListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                     int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A drop on a row lands above it; a drop on empty space lands at the end.
    int dropRow = row;
    if (dropRow < 0)
        dropRow = parent.isValid() ? parent.row() : rowCount();
    moveDraggedRows(decodeRows(data->data(dragType(m_tag))), dropRow);
    return true;
}

void PrefWordListModel::store()
{
    const QStringList words = stringList();
    m_defaults.setValue(m_key, QVariantList(words.cbegin(), words.cend()));
}

} // namespace cv::document

#include "moc_PrefWordListModel.cpp"
