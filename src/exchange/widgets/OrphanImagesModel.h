#pragma once

#include "exchange/OrphanImages.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <optional>
#include <vector>

namespace cv::exchange
{

// The listed orphan images as rows: a checkbox, the file name, the path and the size, and in a
// column of its own the thumbnail. A view asks only for the rows it shows, so a thumbnail is read
// from disk when its row first scrolls into view, and a changed flag reports its row alone.
class OrphanImagesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Checked, FileName, Path, Size, Thumbnail, ColumnCount };
    static constexpr int kThumbnailSize = 96;

    explicit OrphanImagesModel(QObject* parent = nullptr);

    const std::vector<CBOrphanImageItem>& items() const { return m_items; }
    std::vector<CBOrphanImageItem>& items() { return m_items; }
    // A new list (after a scan or a deletion): every row and thumbnail is dropped.
    void setItems(std::vector<CBOrphanImageItem> items);
    void setChecked(const std::vector<int>& rows, bool checked);
    void setAllChecked(bool checked);
    // How many thumbnails were read so far.
    int thumbnailsRead() const { return m_thumbnailsRead; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The user ticked or cleared the box of `row`.
    void checkToggled(int row, bool checked);
    void checkedChanged();

private:
    const QIcon& thumbnail(int row) const;
    void reportChecked(int first, int last);

    std::vector<CBOrphanImageItem> m_items;
    mutable std::vector<std::optional<QIcon>> m_thumbnails;
    mutable int m_thumbnailsRead = 0;
};

} // namespace cv::exchange
