/*
 * Serves a list of orphan images to a table view and reads each thumbnail from disk on first
 * request. data() reaches thumbnail() through the decoration role, and the icon is then kept in
 * m_thumbnails, which runs parallel to m_items. A tick by the user does not change the model:
 * setData() emits checkToggled, and the flag changes once a listener calls setChecked() or
 * setAllChecked(). Those two and setItems() end with checkedChanged.
 */
#include "exchange/widgets/OrphanImagesModel.h"

#include <QImageReader>
#include <QPixmap>

namespace cv::exchange
{

OrphanImagesModel::OrphanImagesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void OrphanImagesModel::setItems(std::vector<CBOrphanImageItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    // One empty slot per item: thumbnail() indexes this vector by row without a check, so both
    // vectors have to change inside the same reset.
    m_thumbnails.assign(m_items.size(), std::nullopt);
    endResetModel();
    emit checkedChanged();
}

void OrphanImagesModel::setChecked(const std::vector<int>& rows, bool checked)
{
    for (const int row : rows) {
        // Rows out of range or already in the wanted state are skipped and report nothing, yet
        // checkedChanged follows once after the loop even if no row changed.
        if (row < 0 || row >= rowCount() || m_items[std::size_t(row)].isChecked == checked)
            continue;
        m_items[std::size_t(row)].isChecked = checked;
        reportChecked(row, row);
    }
    emit checkedChanged();
}

void OrphanImagesModel::setAllChecked(bool checked)
{
    for (CBOrphanImageItem& item : m_items)
        item.isChecked = checked;
    // One report spans all rows; an empty list is left out because its last row would be -1.
    if (!m_items.empty())
        reportChecked(0, rowCount() - 1);
    emit checkedChanged();
}

void OrphanImagesModel::reportChecked(int first, int last)
{
    emit dataChanged(index(first, Checked), index(last, Checked), {Qt::CheckStateRole});
}

int OrphanImagesModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

int OrphanImagesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const QIcon& OrphanImagesModel::thumbnail(int row) const
{
    std::optional<QIcon>& icon = m_thumbnails[std::size_t(row)];
    if (!icon) {
        QImageReader reader(m_items[std::size_t(row)].fullPath);
        const QSize size = reader.size();
        // The size has to be set before read() so that the image is scaled while loading: 4000 x
        // 3000 becomes 96 x 72. When the size is not known up front, the image is read at full
        // size.
        if (size.isValid())
            reader.setScaledSize(size.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio));
        // A failed read stores an empty icon, so the file is not tried again on every repaint.
        icon = QIcon(QPixmap::fromImage(reader.read()));
        ++m_thumbnailsRead;
    }
    return *icon;
}

QVariant OrphanImagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CBOrphanImageItem& item = m_items[std::size_t(index.row())];
    switch (index.column()) {
    case Checked:
        if (role == Qt::CheckStateRole)
            return item.isChecked ? Qt::Checked : Qt::Unchecked;
        break;
    case FileName:
        if (role == Qt::DisplayRole)
            return item.fileName();
        break;
    case Path:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item.path;
        break;
    case Size:
        if (role == Qt::DisplayRole)
            return megabytes(item.size);
        break;
    case Thumbnail:
        if (role == Qt::DisplayRole)
            return item.fileName();
        if (role == Qt::DecorationRole)
            return thumbnail(index.row());
        break;
    default:
        break;
    }
    return {};
}

QVariant OrphanImagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case FileName:
        return tr("File Name");
    case Path:
        return tr("Path");
    case Size:
        return tr("Size");
    default:
        return {};
    }
}

Qt::ItemFlags OrphanImagesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Checked)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool OrphanImagesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Checked || role != Qt::CheckStateRole)
        return false;
    // The item keeps its old flag here even though true is returned; the listener decides which
    // rows take the new state. A partially checked value counts as cleared.
    emit checkToggled(index.row(), value.toInt() == Qt::Checked);
    return true;
}

} // namespace cv::exchange

#include "moc_OrphanImagesModel.cpp"
