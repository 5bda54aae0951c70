/*
 * Adds the cover views to the window's stack beside the item list and switches among the four from
 * ticked View menu actions. The constructor builds the panes over the list view's own selection
 * model, adds the menu, then restores the stored view. A menu click and the restore both go
 * through showItemView(), which keeps stack, panes and tick in step. One index, 0 to 3, serves as
 * stack page, ItemView value, action position and stored preference, so a new view has to take the
 * same place in all of them.
 */
#include "app/WindowCoverViews.h"

#include "folders/CBFolder.h"
#include "folders/PreferenceStore.h"
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/list/ListIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStackedWidget>

namespace cv::app
{

namespace
{

constexpr char kSelectedItemView[] = "kPreferencesSelectedItemView";
constexpr int kItemViewCount = 4;

} // namespace

WindowCoverViews::WindowCoverViews(mainwindow::CBLayoutWindowController& window,
                                   PreferenceStore& preferences, const QString& thumbnailFolder)
    : m_window(window)
    , m_preferences(preferences)
    , m_covers(thumbnailFolder)
    , m_alphabetSettings(preferences)
{
    mainwindow::DocumentLists& lists = *window.lists();
    m_panes =
        std::make_unique<CoverPanes>(*lists.listView()->selectionModel(),
                                     CoverPanes::Services{m_covers, m_scheduler, m_alphabetSettings,
                                                          mainwindow::listIconLookup()});
    // Folder rows (the two-panel layouts) have no details page.
    m_panes->setCollectibleTest(
        [](const QModelIndex& index) { return !index.data(mainwindow::CoverPathRole).isNull(); });
    // The stack needs its cover pages before showItemView() below can make one of them current.
    m_panes->addViewsTo(*window.itemViews());
    window.setTopBar(m_panes->alphabetBar());
    connect(m_panes.get(), &CoverPanes::editRequested, &lists,
            &mainwindow::DocumentLists::editSelectedItemsRequested);
    addViewMenu();

    // A stored value that does not convert to a number reads as 0, which is the list.
    const int stored =
        m_preferences.applicationPreferenceForKey(QLatin1String(kSelectedItemView)).toInt();
    // Runs last because it needs both the pages and the action group made above.
    showItemView(stored);
}

WindowCoverViews::~WindowCoverViews()
{
    // The views ask the cover cache for their covers until they go: they go first.
    QPointer<QWidget> views[] = {m_panes->thumbnails(), m_panes->coverFlow(), m_panes->shelf()};
    // Whichever views go with the panes turn their guarded pointers null, and deleting null does
    // nothing. The loop deletes the others now, while m_covers still exists: members are destroyed
    // only after this body ends.
    m_panes.reset();
    for (const QPointer<QWidget>& view : views)
        delete view.data();
}

void WindowCoverViews::addViewMenu()
{
    // The actions are this object's, so they leave the menu with it.
    QMenu* menu = m_window.viewMenu();
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    menu->addAction(separator);
    // An action group is exclusive by default, so ticking one view unticks the one before.
    m_viewActions = new QActionGroup(this);
    const QString titles[kItemViewCount] = {tr("as &List"), tr("as &Thumbnails"),
                                            tr("as &Cover Flow"), tr("as &Shelf")};
    for (int view = 0; view < kItemViewCount; ++view) {
        auto* action = new QAction(titles[view], this);
        menu->addAction(action);
        action->setObjectName(QStringLiteral("itemView%1").arg(view));
        action->setCheckable(true);
        // The key codes for digits are consecutive: view 0 gets Ctrl+1 and view 3 gets Ctrl+4.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + view)));
        m_viewActions->addAction(action);
        connect(action, &QAction::triggered, this, [this, view] { showItemView(view); });
    }
}

void WindowCoverViews::showItemView(int view)
{
    // Guards the cast and the at() below against a stored number out of range: 7 or -1 shows the
    // list.
    if (view < 0 || view >= kItemViewCount)
        view = 0;
    m_window.itemViews()->setCurrentIndex(view);
    // The preference is written only when the panes return true for the switch.
    if (m_panes->setCurrentView(ItemView(view)))
        m_preferences.setApplicationPreference(view, QLatin1String(kSelectedItemView));
    const QList<QAction*> actions = m_viewActions->actions();
    // The group lists its actions in the order they were added, without the separator, so the
    // position is the view number. setChecked() does not emit triggered, so this cannot call
    // showItemView() again.
    actions.at(view)->setChecked(true);
}

int WindowCoverViews::currentItemView() const
{
    return int(m_panes->currentView());
}

} // namespace cv::app
