/*
 * Lays out three panes in two nested splitters and keeps the divider positions of each layout. A
 * switch runs in a fixed order: saveLayout() files the current fractions, the layout number
 * changes, placePanes() moves the panes between the splitters, adjustViews() sets the dividers,
 * and autoShowFolders() opens or closes the folder pane last. m_layout is the state they share: it
 * decides under which layout fractions are filed, so it must not change before they are saved. The
 * lists of a bound document are put into the same pane containers, which stay in place whatever
 * they hold.
 */
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"

#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/frame/MainWindowKeys.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/PanePlaceholder.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/status/StatusBarView.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace cv::mainwindow
{

namespace
{

Qt::Orientation orientationOf(Arrangement arrangement)
{
    // Qt names a splitter's orientation by the direction in which its parts line up, so Horizontal
    // puts them side by side with an upright divider between them.
    return arrangement == Arrangement::SideBySide ? Qt::Horizontal : Qt::Vertical;
}

// The first part's share of the splitter along its orientation; 0 when nothing is laid out.
double fractionOf(const QSplitter* splitter)
{
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2)
        return 0.0;
    // The sum is a double, which keeps the division below from truncating: sizes 300 and 900 give
    // 0.25. A closed first part has size 0 and so gives 0.
    const double total = double(sizes[0]) + double(sizes[1]);
    return total > 0.0 ? sizes[0] / total : 0.0;
}

// Moves the divider so that the first part takes `fraction` of the room. A splitter not laid out
// yet keeps the proportion and applies it once it has a size.
void setFraction(QSplitter* splitter, double fraction)
{
    const QList<int> sizes = splitter->sizes();
    int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    // Sizes that add up to nothing would let the splitter hand all the room to one part.
    if (total <= 0)
        total = 1000;
    // The second part gets the remainder, so rounding never changes the sum: 0.25 of 1000 gives
    // 250 and 750. A fraction of 0 gives the first part size 0, which collapses it.
    const int first = int(std::lround(fraction * total));
    splitter->setSizes({first, total - first});
}

QWidget* paneContainer(QWidget* content, const QString& objectName)
{
    // The splitters and the pane accessors refer to this container, so its content can be swapped
    // without touching the splitter order or the pointers callers hold.
    auto* container = new QWidget;
    container->setObjectName(objectName);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return container;
}

// Puts `content` into a pane container in place of what it held.
void replacePaneContent(QWidget* container, QWidget* content)
{
    QLayout* layout = container->layout();
    // A layout item does not own its widget, so both are deleted. The loop ends when takeAt()
    // returns null on an empty layout.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(content);
}

} // namespace

CBLayoutWindowController::CBLayoutWindowController(document::UserDefaults& defaults,
                                                   LayoutSizes& sizes, QWidget* parent)
    : QMainWindow(parent)
    , m_defaults(defaults)
    , m_sizes(sizes)
{
    buildPanes();
    buildMenus();
    resize(1100, 720);
}

CBLayoutWindowController::~CBLayoutWindowController()
{
    // The fractions are read from the splitters, which are children of the window and go only in
    // the base class destructor, after this body.
    saveLayout();
    // The parts hold on to the lists' models and to the pane widgets: they go while both are
    // still there.
    deleteDocumentParts();
    // The lists are a child of the window too; deleting them here takes them off its child list,
    // so the base destructor does not delete them again.
    delete m_lists;
}

void CBLayoutWindowController::deleteDocumentParts()
{
    // The vector holds plain pointers, so a part handed to addDocumentPart() must not be deleted
    // anywhere else.
    while (!m_parts.empty()) {
        delete m_parts.back();
        m_parts.pop_back();
    }
}

void CBLayoutWindowController::addDocumentPart(QObject* part)
{
    if (part)
        m_parts.push_back(part);
}

void CBLayoutWindowController::setTopBar(QWidget* bar)
{
    if (!bar)
        return;
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("windowFrame"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The splitter moves into the frame; taking the central widget keeps it alive.
    QWidget* panes = takeCentralWidget();
    // The stretch gives spare height to the panes, so the bar stays at its own height. A second
    // call would wrap this frame in another, with the new bar above the earlier one.
    layout->addWidget(panes, 1);
    setCentralWidget(frame);
}

QString CBLayoutWindowController::layoutName(int layout)
{
    // The numbers are the ones stored in the user defaults and passed to paneLayout(), so
    // renumbering a case would give stored choices another name. An unknown number gives a null
    // string.
    switch (layout) {
    case 0:
        return tr("Folders Left, Details Below Items");
    case 1:
        return tr("Folders Above Items, Details Right");
    case 2:
        return tr("Three Columns");
    case 3:
        return tr("Three Rows");
    case 4:
        return tr("Folders Beside Items, Details Below");
    case 5:
        return tr("Items Beside Details");
    case 6:
        return tr("Items Above Details");
    default:
        return {};
    }
}

void CBLayoutWindowController::buildPanes()
{
    // The page order is a contract: setItemView() addresses pages by index, and bindDocument()
    // puts the list pane at index 0.
    m_itemViews = new QStackedWidget;
    m_itemViews->setObjectName(QStringLiteral("itemViews"));
    m_itemViews->addWidget(new PanePlaceholder(tr("List"), tr("The comics of the chosen folder.")));
    m_itemViews->addWidget(
        new PanePlaceholder(tr("Thumbnails"), tr("The covers of the chosen folder.")));
    m_itemViews->addWidget(new PanePlaceholder(tr("Cover Flow"), tr("The covers, one by one.")));
    m_itemViews->addWidget(new PanePlaceholder(tr("Shelf"), tr("The comics as cards on a shelf.")));

    m_contentTreeView = paneContainer(
        new PanePlaceholder(tr("Folders"), tr("The collection grouped by any field.")),
        QStringLiteral("contentTreeView"));
    m_contentItemView = paneContainer(m_itemViews, QStringLiteral("contentItemView"));
    m_contentDetailView = paneContainer(
        new PanePlaceholder(tr("Details"), tr("The details and statistics of the chosen comics.")),
        QStringLiteral("contentDetailView"));

    m_folderSplitView = new QSplitter;
    m_folderSplitView->setObjectName(QStringLiteral("folderSplitView"));
    m_detailSplitView = new QSplitter;
    m_detailSplitView->setObjectName(QStringLiteral("detailSplitView"));
    m_folderSplitView->addWidget(m_contentTreeView);
    m_folderSplitView->addWidget(m_detailSplitView);
    m_detailSplitView->addWidget(m_contentItemView);
    m_detailSplitView->addWidget(m_contentDetailView);
    setCentralWidget(m_folderSplitView);
}

void CBLayoutWindowController::buildMenus()
{
    m_viewMenu = menuBar()->addMenu(tr("&View"));
    QMenu* layouts = m_viewMenu->addMenu(tr("&Layout"));
    m_layoutActions = new QActionGroup(this);
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        QAction* action = layouts->addAction(layoutName(layout));
        action->setCheckable(true);
        // switchToLayout() compares this number with m_layout to decide which entry is checked.
        action->setData(layout);
        m_layoutActions->addAction(action);
        connect(action, &QAction::triggered, this, [this, layout] { switchLayout(layout); });
    }
    layouts->addSeparator();
    QAction* next = layouts->addAction(tr("&Next Layout"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    connect(next, &QAction::triggered, this, [this] { switchLayout(-1); });

    auto* print = new QAction(tr("&Print List..."), this);
    print->setObjectName(QStringLiteral("printListAction"));
    print->setShortcut(QKeySequence::Print);
    // A shortcut works only while its action belongs to a widget, and this action is in none of
    // the menus built here, so the window itself holds it.
    addAction(print);
    connect(print, &QAction::triggered, this, [this] {
        if (!m_lists)
            return;
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            printList(printer);
    });
}

void CBLayoutWindowController::bindDocument(DocumentListsBinding binding)
{
    deleteDocumentParts();
    delete m_lists;
    m_lists = new DocumentLists(std::move(binding), this);
    m_lists->setMainWindow(this);
    replacePaneContent(m_contentTreeView, m_lists->folderPanel());
    QWidget* placeholder = m_itemViews->widget(0);
    m_itemViews->insertWidget(0, m_lists->listPane());
    m_itemViews->setCurrentIndex(0);
    delete placeholder;
    statusBar()->addWidget(m_lists->statusBar(), 1);
    m_lists->searchField()->setMaximumWidth(240);
    // A permanent widget sits at the right end of the status bar and is not covered by temporary
    // messages.
    statusBar()->addPermanentWidget(m_lists->searchField());
    // The lists take the two-panel state from m_layout as it stands now; a later switchToLayout()
    // tells them again.
    m_lists->start(is2Layout());
}

void CBLayoutWindowController::setItemView(int index, QWidget* view)
{
    // Index 0 is refused because it belongs to the list pane. A refused view is not adopted and
    // stays with the caller.
    if (index < 1 || index >= m_itemViews->count() || !view)
        return;
    QWidget* old = m_itemViews->widget(index);
    // Inserting pushes the old view to index + 1, and deleting it closes the gap, so the other
    // views keep their indices.
    m_itemViews->insertWidget(index, view);
    delete old;
}

void CBLayoutWindowController::setDetailView(QWidget* view)
{
    if (view)
        replacePaneContent(m_contentDetailView, view);
}

void CBLayoutWindowController::printList(QPrinter& printer)
{
    if (m_lists)
        m_lists->print(printer);
}

void CBLayoutWindowController::setUp(bool foldersGrouped)
{
    clearSearchField();
    m_layout = m_defaults.intValue(QLatin1String(MainWindowKeys::kWindowLayout));
    // This must be set before the switch, which ends by passing it to autoShowFolders().
    m_shouldAutoShowFolders = foldersGrouped;
    // No tag means no saveLayout(): the splitters still stand as they were before the stored
    // layout was applied, and saving would file those fractions under its number.
    switchLayout(std::nullopt);
}

void CBLayoutWindowController::switchLayout(std::optional<int> tag)
{
    if (tag) {
        // Must run before m_layout changes: when going from layout 2 to 3, the dividers on screen
        // belong to 2.
        saveLayout();
        m_layout = nextLayout(m_layout, *tag);
    }
    switchToLayout(m_layout, tag.has_value(), true);
}

void CBLayoutWindowController::switchToLayout(int layout, bool saveToDefaults,
                                              bool shouldCallShowFolders)
{
    // Without saveToDefaults m_layout stays as it is, and the check marks and the divider rule
    // follow m_layout, not `layout`. The calls in this class that pass false therefore pass
    // m_layout itself.
    if (saveToDefaults) {
        m_layout = layout;
        m_defaults.setValue(QLatin1String(MainWindowKeys::kWindowLayout), layout);
    }
    if (const std::optional<PaneLayout> placement = paneLayout(layout)) {
        placePanes(*placement);
        // adjustViews() leaves the inner splitter alone in these layouts, so the zero set here is
        // what keeps the folder pane closed.
        if (placement->foldersClosed)
            setFraction(m_detailSplitView, 0.0);
    }
    // setChecked() does not emit triggered(), so updating the marks cannot start another switch.
    for (QAction* action : m_layoutActions->actions())
        action->setChecked(action->data().toInt() == m_layout);
    updateDividerRule();
    if (m_lists)
        m_lists->setTwoPanelLayout(mainwindow::is2Layout(layout));
    // Qt lays the splitters out without waiting for the event loop, so the fractions and the
    // folder pane follow at once rather than on a later turn.
    adjustViews(layout);
    if (shouldCallShowFolders)
        autoShowFolders(m_shouldAutoShowFolders);
}

QWidget* CBLayoutWindowController::paneWidget(Pane pane) const
{
    switch (pane) {
    case Pane::Folders:
        return m_contentTreeView;
    case Pane::Items:
        return m_contentItemView;
    case Pane::Details:
        return m_contentDetailView;
    case Pane::InnerSplit:
        return m_detailSplitView;
    }
    return nullptr;
}

void CBLayoutWindowController::placePanes(const PaneLayout& placement)
{
    // Inserting a widget a splitter already holds only moves it; one from elsewhere is taken from
    // its old parent. If the inner splitter goes from items and details to folders and items, it
    // holds three parts until the details move out.
    m_detailSplitView->setOrientation(orientationOf(placement.inner));
    m_folderSplitView->setOrientation(orientationOf(placement.outer));
    // The inner splitter takes its two panes first; a pane it gives up moves to the outer one
    // next, so each splitter ends with exactly two parts.
    m_detailSplitView->insertWidget(0, paneWidget(placement.innerFirst));
    m_detailSplitView->insertWidget(1, paneWidget(placement.innerSecond));
    m_folderSplitView->insertWidget(0, paneWidget(placement.outerFirst));
    m_folderSplitView->insertWidget(1, paneWidget(placement.outerSecond));
    // Qt hides a widget when its parent changes, so panes that moved to the other splitter are
    // shown again.
    for (QWidget* pane : {m_contentTreeView, m_contentItemView, m_contentDetailView})
        pane->show();
}

void CBLayoutWindowController::updateDividerRule()
{
    // Handle 1 lies between the two parts; handle 0, before the first part, is always hidden.
    if (QSplitterHandle* handle = m_detailSplitView->handle(1))
        handle->setEnabled(!is2Layout());
}

void CBLayoutWindowController::adjustViews(int layout)
{
    const std::optional<PaneLayout> placement = paneLayout(layout);
    if (!placement)
        return;
    // A layout the user has not arranged yet starts where this window places its dividers.
    const LayoutSizes::Fractions stored = m_sizes.fractions(layout);
    // The inner and outer fractions are looked up separately, so one can come from the store while
    // the other falls back to its starting value.
    if (!placement->foldersClosed)
        setFraction(m_detailSplitView, stored.inner.value_or(placement->startInner));
    setFraction(m_folderSplitView, stored.outer.value_or(placement->startOuter));
}

void CBLayoutWindowController::saveLayout()
{
    const double inner = fractionOf(m_detailSplitView);
    const double outer = fractionOf(m_folderSplitView);
    CV_DEBUG(QStringLiteral("Storing (%1, %2) for layout %3")
                 .arg(inner, 0, 'f', 2)
                 .arg(outer, 0, 'f', 2)
                 .arg(m_layout));
    m_sizes.save(m_layout, inner, outer);
    storeSizes();
}

void CBLayoutWindowController::storeSizes()
{
    // The whole map is written, with the fractions of every layout that LayoutSizes holds and not
    // just the current one.
    m_defaults.setValue(QLatin1String(MainWindowKeys::kLayoutSizes), m_sizes.toVariantMap());
}

void CBLayoutWindowController::autoShowFolders(bool show)
{
    // Remembered in the two-panel layouts too, so that leaving them opens or closes the folder
    // pane as last asked.
    m_shouldAutoShowFolders = show;
    if (is2Layout())
        return;
    if (show) {
        // Applying the layout again brings the folder pane back at its stored fraction. The last
        // false ends the recursion, since switchToLayout() otherwise calls this method.
        switchToLayout(m_layout, false, false);
        return;
    }
    // The folder pane always comes first in the splitter that holds it.
    setFraction(m_layout == 0 ? m_folderSplitView : m_detailSplitView, 0.0);
}

void CBLayoutWindowController::terminateApp()
{
    saveLayout();
    clearSearchField();
}

void CBLayoutWindowController::clearSearchField()
{
    m_defaults.remove(QLatin1String(MainWindowKeys::kSearchString));
}

void CBLayoutWindowController::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; closing it is left to the receiver of the signal.
    event->ignore();
    emit closeRequested();
}

} // namespace cv::mainwindow

#include "moc_CBLayoutWindowController.cpp"
