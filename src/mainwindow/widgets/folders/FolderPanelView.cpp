/*
 * Connects a tree widget to the folder controller in both directions. The constructor gives the
 * controller this view and routes the tree's expansion and selection signals to it; the controller
 * calls back through the overrides to open, select and scroll. Those calls raise the same signals
 * as the user's own actions, so the controller hears of both in one way.
 */
#include "mainwindow/widgets/folders/FolderPanelView.h"

#include "mainwindow/widgets/list/ListIcons.h"
#include "ui/BadgeDelegate.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>

namespace cv::mainwindow
{

namespace
{

// The badge delegate with the row's icon name turned into a picture.
class FolderRowDelegate final : public BadgeDelegate
{
public:
    using BadgeDelegate::BadgeDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        BadgeDelegate::initStyleOption(option, index);
        // The base class has filled the option by now, so a picture found here replaces its icon;
        // a null one leaves the option as it was.
        const QIcon icon = cellIcon(index.data(Qt::DecorationRole), m_icons);
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        // Rows without a parent are the headings.
        if (!index.parent().isValid())
            option->font.setBold(true);
    }

private:
    IconLookup m_icons = listIconLookup();
};

} // namespace

FolderPanelView::FolderPanelView(FolderPanelController& controller, QWidget* parent)
    : QTreeView(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("outlineView"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double clicks go through toggle() alone; with Qt's own handling on as well, the branch would
    // be switched twice.
    setExpandsOnDoubleClick(false);
    setItemDelegate(new FolderRowDelegate(this));
    // The selection model connected below exists only once the model is set.
    setModel(&controller.model());
    controller.setView(this);

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // The tree emits expanded after the branch has opened, so for a user's click both
        // controller steps run here, one after the other.
        m_controller.folderWillExpand(index);
        m_controller.folderDidExpand(index);
    });
    connect(this, &QTreeView::collapsed, &controller, &FolderPanelController::folderDidCollapse);
    connect(this, &QTreeView::doubleClicked, this, &FolderPanelView::toggle);
    // The selection, not the current row: a click moves the current row before it selects.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, &controller,
            [this] { m_controller.sourceListSelectionDidChange(); });
    // The root is a heading that is always open.
    connect(&controller.model(), &QAbstractItemModel::modelReset, this,
            [this] { expand(model()->index(0, 0)); });
}

FolderPanelView::~FolderPanelView()
{
    // The controller outlives the view and must not call it once it is gone.
    m_controller.setView(nullptr);
}

void FolderPanelView::expandFolder(const QModelIndex& index)
{
    // Here the controller is told before any branch opens. If expand() then opens the folder, the
    // expanded handler tells it once more.
    m_controller.folderWillExpand(index);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    expand(index);
}

void FolderPanelView::selectFolder(const QModelIndex& index)
{
    // An invalid index keeps the present selection rather than clearing it.
    if (!index.isValid())
        return;
    // A row inside a closed branch is not shown, so all its ancestors are opened before it is
    // selected and scrolled to.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    // The controller's handler runs for the new row through selectionChanged.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

QModelIndex FolderPanelView::selectedFolder() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

// A 200 by 300 viewport scrolled down by 40 gives "{{0, 40}, {200, 300}}".
QString FolderPanelView::visibleRectText() const
{
    const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(),
                        viewport()->width(), viewport()->height());
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(visible.x())
        .arg(visible.y())
        .arg(visible.width())
        .arg(visible.height());
}

void FolderPanelView::scrollToRectText(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\{\{(-?[\d.]+), (-?[\d.]+)\}, \{(-?[\d.]+), (-?[\d.]+)\}\}$)"));
    const QRegularExpressionMatch match = form.match(text);
    // Text of another form leaves the scroll position alone.
    if (!match.hasMatch())
        return;
    // Decimals are accepted and cut off, 12.75 becoming 12, and the scroll bar limits the value to
    // its range. The width and height must be present but are not applied.
    horizontalScrollBar()->setValue(int(match.captured(1).toDouble()));
    verticalScrollBar()->setValue(int(match.captured(2).toDouble()));
}

void FolderPanelView::toggle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    setExpanded(index, !isExpanded(index));
}

} // namespace cv::mainwindow

#include "moc_FolderPanelView.cpp"
