#include "mainwindow/widgets/ListPrinter.h"

#include "foundation/CBDebugger.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

#include <cmath>

namespace cv::mainwindow
{

namespace
{

QHeaderView* columnHeader(QAbstractItemView& view)
{
    if (auto* table = qobject_cast<QTableView*>(&view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(&view))
        return tree->header();
    return nullptr;
}

// The height of all rows a tree shows, read with the tree scrolled to its top: the bottom of its
// last visible row.
int treeContentHeight(QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return 0;
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    QModelIndex last;
    QModelIndex parent;
    while (const int rows = model->rowCount(parent)) {
        last = model->index(rows - 1, 0, parent);
        if (!tree || !tree->isExpanded(last))
            break;
        parent = last;
    }
    return last.isValid() ? view.visualRect(last).bottom() + 1 : 0;
}

// Where the first row begins in the list's frame.
int firstRowTop(QAbstractItemView& view)
{
    const QHeaderView* header = columnHeader(view);
    return view.frameWidth() + (header && !header->isHidden() ? header->height() : 0);
}

// The size at which the whole list shows without scrolling, plus one step of room below.
QSize fullSize(QAbstractItemView& view)
{
    const int frame = 2 * view.frameWidth();
    const QHeaderView* header = columnHeader(view);
    const int headerHeight = header && !header->isHidden() ? header->height() : 0;
    if (auto* table = qobject_cast<QTableView*>(&view)) {
        const QHeaderView* rows = table->verticalHeader();
        const int rowHeaderWidth = rows->isHidden() ? 0 : rows->width();
        return {frame + rowHeaderWidth + table->horizontalHeader()->length(),
                frame + headerHeight + rows->length() + ListPrinter::kPageStep};
    }
    const int width = header ? header->length() : view.viewport()->width();
    return {frame + width, frame + headerHeight + treeContentHeight(view) + ListPrinter::kPageStep};
}

// The list's height in the support log, before and after it is laid out for the print.
void logHeight(const QAbstractItemView& view)
{
    CBDebugger::addDebug(QString::asprintf("self.frame.size.height %f", double(view.height())));
}

// Everything the print changes on the list, put back when the print ends, however it ends.
class PrintLayout
{
public:
    explicit PrintLayout(QAbstractItemView& view)
        : m_view(view)
        , m_header(columnHeader(view))
        , m_geometry(view.geometry())
        , m_font(view.font())
        , m_verticalPolicy(view.verticalScrollBarPolicy())
        , m_horizontalPolicy(view.horizontalScrollBarPolicy())
        , m_verticalScroll(view.verticalScrollBar()->value())
        , m_horizontalScroll(view.horizontalScrollBar()->value())
    {
        if (QItemSelectionModel* selection = view.selectionModel()) {
            m_selection = selection->selection();
            m_current = selection->currentIndex();
            // A selected row would print highlighted.
            selection->clearSelection();
        }
        logHeight(view);
        QFont font = m_font;
        font.setPointSize(ListPrinter::kFontPointSize);
        view.setFont(font);
        if (m_header) {
            m_headerMinimum = m_header->minimumHeight();
            m_headerMaximum = m_header->maximumHeight();
            m_header->setFixedHeight(m_header->height() + ListPrinter::kHeaderExtraHeight);
        }
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.verticalScrollBar()->setValue(0);
        view.horizontalScrollBar()->setValue(0);
        view.resize(fullSize(view));
        logHeight(view);
    }

    ~PrintLayout()
    {
        m_view.setFont(m_font);
        if (m_header) {
            m_header->setMinimumHeight(m_headerMinimum);
            m_header->setMaximumHeight(m_headerMaximum);
        }
        m_view.setVerticalScrollBarPolicy(m_verticalPolicy);
        m_view.setHorizontalScrollBarPolicy(m_horizontalPolicy);
        m_view.setGeometry(m_geometry);
        m_view.verticalScrollBar()->setValue(m_verticalScroll);
        m_view.horizontalScrollBar()->setValue(m_horizontalScroll);
        if (QItemSelectionModel* selection = m_view.selectionModel()) {
            selection->select(m_selection, QItemSelectionModel::ClearAndSelect);
            selection->setCurrentIndex(m_current, QItemSelectionModel::NoUpdate);
        }
    }

    PrintLayout(const PrintLayout&) = delete;
    PrintLayout& operator=(const PrintLayout&) = delete;

private:
    QAbstractItemView& m_view;
    QHeaderView* m_header;
    QRect m_geometry;
    QFont m_font;
    Qt::ScrollBarPolicy m_verticalPolicy;
    Qt::ScrollBarPolicy m_horizontalPolicy;
    int m_verticalScroll;
    int m_horizontalScroll;
    int m_headerMinimum = 0;
    int m_headerMaximum = QWIDGETSIZE_MAX;
    QItemSelection m_selection;
    QPersistentModelIndex m_current;
};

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

std::vector<PrintedPage> ListPrinter::print(QAbstractItemView& view, QPrinter& printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    const PrintLayout layout(view);

    QPainter painter;
    if (!painter.begin(&printer))
        return {};
    // The list measures in points; the printer in its own dots.
    const qreal scale = kScale * printer.resolution() / 72.0;
    const qreal pageHeight = printer.pageLayout().paintRect(QPageLayout::Point).height() / kScale;
    const std::vector<PrintedPage> pages = pageBreaks(view.height(), pageHeight, firstRowTop(view));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        const PrintedPage& page = pages[i];
        const int top = std::max(page.top, 0);
        painter.save();
        painter.scale(scale, scale);
        view.render(&painter, QPoint(0, top - page.top),
                    QRegion(0, top, view.width(), page.bottom - top));
        painter.restore();
    }
    painter.end();
    return pages;
}

} // namespace cv::mainwindow
