/*
 * Turns a stored column set into columns that can read rows: build() walks the set, looks up the
 * field row behind each key and passes it to column(), which compiles the binding path and
 * resolves the transformer once, up front.
 */
#include "mainwindow/list/ListColumns.h"

#include "model/entities/ValueTransformers.h"

namespace cv::mainwindow::ListColumns
{

ListColumn column(const CBTableColumnMetadata& row, const QString& header, float width, bool first)
{
    ListColumn column;
    column.key = row.columnKey;
    column.header = header.isEmpty() ? row.columnHeader : header;
    column.row = row;
    column.binding = model::KeyPath(row.columnBindingKeyPath);
    column.transformer = model::ValueTransformers::named(row.valueTransformer);
    column.width = width;
    // First place wins over the cell class: a rating column put first gets the Main cell. Classes
    // not named here keep the default Text cell.
    if (first)
        column.cell = ListColumn::Cell::Main;
    else if (row.columnCellClassname == QLatin1StringView(kRatingCellClass))
        column.cell = ListColumn::Cell::Rating;
    else if (row.columnCellClassname == QLatin1StringView(kImageCellClass))
        column.cell = ListColumn::Cell::Image;
    return column;
}

std::vector<ListColumn> build(const QList<CBTableColumn>& columns, const RowLookup& rowForKey,
                              const HeaderLookup& headerFor, bool countersShown)
{
    std::vector<ListColumn> built;
    for (const CBTableColumn& entry : columns) {
        const CBTableColumnMetadata row = rowForKey(entry.columnKey());
        if (CBTableColumnMetadataIsNull(row))
            continue;
        if (!countersShown && entry.columnKey() == QLatin1StringView(kFolderCountKey))
            continue;
        // built.empty() decides who is first, not the place in the set: with FolderCount leading
        // and counters hidden, the second entry becomes the outline column.
        built.push_back(column(row, headerFor(entry), entry.width(), built.empty()));
    }
    return built;
}

} // namespace cv::mainwindow::ListColumns
