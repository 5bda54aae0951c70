#pragma once

#include "folders/CBTableColumn.h"
#include "model/core/KeyPath.h"
#include "registry/MetadataRows.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace cv::model
{
struct ValueTransformer;
}

namespace cv::mainwindow
{

// One column of the item list, ready to read rows: its field row, the compiled binding path and
// the resolved transformer, so a cell costs one key-path walk and no lookups by name.
struct ListColumn {
    enum class Cell { Main, Text, Rating, Image };

    QString key;
    QString header;
    CBTableColumnMetadata row;
    model::KeyPath binding;
    const model::ValueTransformer* transformer = nullptr;
    Cell cell = Cell::Text;
    float width = 0;

    // Equal non-zero limits: the column keeps its width (the rating column's 130).
    bool fixedWidth() const { return row.minWidth > 0 && row.minWidth == row.maxWidth; }
};

namespace ListColumns
{

inline constexpr char kFolderCountKey[] = "FolderCount";
inline constexpr char kRatingCellClass[] = "CBLevelIndicatorCell";
inline constexpr char kImageCellClass[] = "NSImageCell";

using RowLookup = std::function<CBTableColumnMetadata(const QString& columnKey)>;
using HeaderLookup = std::function<QString(const CBTableColumn& column)>;

// The list's columns from a column set, in set order: keys without a field row are skipped, and
// so is the folder count unless counters are shown. The first column built is the outline
// column, which shows the row's main text.
std::vector<ListColumn> build(const QList<CBTableColumn>& columns, const RowLookup& rowForKey,
                              const HeaderLookup& headerFor, bool countersShown);

// One column configured from its field row; `first` makes it the outline column.
ListColumn column(const CBTableColumnMetadata& row, const QString& header, float width, bool first);

} // namespace ListColumns

} // namespace cv::mainwindow
