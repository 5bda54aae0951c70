#include "mainwindow/widgets/ListPrinter.h"

#include "foundation/CBDebugger.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cv::mainwindow
{

namespace
{

// Room around a cell's text, and the indent of each level of a folder opened in the list.
constexpr qreal kCellPadding = 12;
constexpr qreal kLevelIndent = 16;
// A column is never wider than this; only a longer text (a whole plot) is shortened.
constexpr qreal kMaximumColumnWidth = 640;

const QHeaderView* columnHeader(const QAbstractItemView& view)
{
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        return table->horizontalHeader();
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->header();
    return nullptr;
}

// What the list shows, as text: its columns in the order on screen and every row, the rows of
// the folders opened in a tree below their folder.
struct PrintedTable {
    struct Row {
        int level = 0;
        QStringList cells;
    };
    QList<int> sections;
    QStringList titles;
    QList<Row> rows;
};

// A cell's text as its column's delegate shows it (a rating as its stars), not the bare value.
QString cellText(const QAbstractItemView& view, const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    const QAbstractItemDelegate* delegate = view.itemDelegateForColumn(index.column());
    if (!delegate)
        delegate = view.itemDelegate();
    if (const auto* styled = qobject_cast<const QStyledItemDelegate*>(delegate))
        return styled->displayText(value, view.locale());
    return value.toString();
}

void readRows(const QAbstractItemView& view, const QModelIndex& parent, int level,
              PrintedTable& table)
{
    const QAbstractItemModel* model = view.model();
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        PrintedTable::Row printed{level, {}};
        for (const int section : std::as_const(table.sections))
            printed.cells.append(cellText(view, model->index(row, section, parent)));
        table.rows.append(printed);
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            readRows(view, first, level + 1, table);
    }
}

PrintedTable readTable(const QAbstractItemView& view)
{
    PrintedTable table;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return table;
    const QHeaderView* header = columnHeader(view);
    const int columns = model->columnCount();
    for (int visual = 0; visual < columns; ++visual) {
        const int section = header ? header->logicalIndex(visual) : visual;
        if (section < 0 || (header && header->isSectionHidden(section)))
            continue;
        table.sections.append(section);
        table.titles.append(model->headerData(section, Qt::Horizontal).toString());
    }
    readRows(view, {}, 0, table);
    return table;
}

// Each column as wide as its widest text in the print font.
QList<qreal> columnWidths(const PrintedTable& table, const QFont& font, const QFont& headerFont)
{
    const QFontMetricsF metrics(font);
    const QFontMetricsF headerMetrics(headerFont);
    QList<qreal> widths;
    for (qsizetype column = 0; column < table.titles.size(); ++column)
        widths.append(headerMetrics.horizontalAdvance(table.titles.at(column)));
    for (const PrintedTable::Row& row : table.rows) {
        for (qsizetype column = 0; column < row.cells.size(); ++column) {
            const qreal indent = column == 0 ? row.level * kLevelIndent : 0;
            widths[column] =
                std::max(widths[column], indent + metrics.horizontalAdvance(row.cells.at(column)));
        }
    }
    for (qreal& width : widths)
        width = std::min(width + kCellPadding, kMaximumColumnWidth);
    return widths;
}

// The band above the first row: the frame and the header, 4 points taller than on screen.
int headerBand(const QAbstractItemView& view)
{
    const QHeaderView* header = columnHeader(view);
    const bool shown = header && !header->isHidden();
    return view.frameWidth() + (shown ? header->height() + ListPrinter::kHeaderExtraHeight : 0);
}

// One printed line of cells in the band from `top`, each cut to its column where it must be.
void drawCells(QPainter& painter, const QStringList& cells, const QList<qreal>& widths, qreal top,
               qreal height, qreal firstIndent)
{
    const QFontMetricsF metrics(painter.font());
    qreal left = 0;
    for (qsizetype column = 0; column < cells.size() && column < widths.size(); ++column) {
        const qreal indent = column == 0 ? firstIndent : 0;
        const qreal room = widths.at(column) - kCellPadding - indent;
        const QRectF cell(left + kCellPadding / 2 + indent, top, std::max(room, 0.0), height);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(cells.at(column), Qt::ElideRight, room + 1));
        left += widths.at(column);
    }
}

} // namespace

std::vector<PrintedPage> ListPrinter::pageBreaks(int contentHeight, qreal pageHeight, int rowsTop)
{
    // Whole steps per page, in single precision as the page layout measures; a page shorter
    // than one step still moves on, by what it holds.
    const int steps = int(std::trunc(float(pageHeight) / float(kPageStep)));
    const int pageStep = steps > 0 ? steps * kPageStep : std::max(1, int(pageHeight));
    // The first page starts far enough above the list that the rows' tops fall on whole steps.
    const int lead = steps > 0 ? (kPageStep - rowsTop % kPageStep) % kPageStep : 0;
    std::vector<PrintedPage> pages;
    for (int top = -lead; top < contentHeight; top += pageStep)
        pages.push_back({top, std::min(contentHeight, top + pageStep)});
    return pages;
}

std::vector<PrintedPage> ListPrinter::print(const QAbstractItemView& view, QPrinter& printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    const PrintedTable table = readTable(view);
    // Sizes are in the list's points: a pixel-sized font keeps them apart from the printer's own
    // resolution, which the painter's scale takes care of.
    QFont font = view.font();
    font.setPixelSize(kFontPointSize);
    QFont headerFont = font;
    headerFont.setBold(true);
    const QList<qreal> widths = columnWidths(table, font, headerFont);
    const qreal tableWidth = std::accumulate(widths.begin(), widths.end(), qreal(0));

    QPainter painter;
    if (!painter.begin(&printer))
        return {};
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
    // The list's scale, smaller still where its columns would not fit across the page.
    const qreal scale = tableWidth * kScale > paper.width() ? paper.width() / tableWidth : kScale;
    const int rowsTop = headerBand(view);
    const int contentHeight = rowsTop + int(table.rows.size()) * kPageStep + kPageStep;
    const std::vector<PrintedPage> pages =
        pageBreaks(contentHeight, paper.height() / scale, rowsTop);
    CBDebugger::addDebug(
        QStringLiteral("Printing %1 rows on %2 pages").arg(table.rows.size()).arg(pages.size()));
    const qreal dots = scale * printer.resolution() / 72.0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        const PrintedPage& page = pages[i];
        painter.save();
        painter.scale(dots, dots);
        painter.translate(0, -page.top);
        if (page.top < rowsTop && !table.titles.isEmpty()) {
            painter.setFont(headerFont);
            const int headerTop = view.frameWidth();
            drawCells(painter, table.titles, widths, headerTop, rowsTop - headerTop, 0);
            painter.drawLine(QPointF(0, rowsTop), QPointF(tableWidth, rowsTop));
        }
        painter.setFont(font);
        // Page breaks fall on whole steps below the header: each row is on one page only.
        const int first = std::max(0, (page.top - rowsTop) / kPageStep);
        for (int row = first; row < int(table.rows.size()); ++row) {
            const int top = rowsTop + row * kPageStep;
            if (top + kPageStep > page.bottom)
                break;
            if (top < page.top)
                continue;
            const PrintedTable::Row& printed = table.rows.at(row);
            drawCells(painter, printed.cells, widths, top, kPageStep, printed.level * kLevelIndent);
        }
        painter.restore();
    }
    painter.end();
    return pages;
}

} // namespace cv::mainwindow
