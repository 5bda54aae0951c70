/*
 * Builds the cover panes over the item list's own selection model, adds their views to the
 * window's item-view stack, and ties the View menu, the size slider and the shelf chooser to them.
 * A menu choice goes through showItemView, which keeps the stack page, the panes' current view,
 * the stored preference and the checked action in step. A new scale goes to the thumbnails first;
 * the scale they then report is stored and written back to the slider with its signals blocked.
 * View and scale are kept in the application preferences, the shelf in the user defaults.
 */
#include "app/window/WindowCoverViews.h"

#include "document/UserDefaults.h"
#include "folders/CBFolder.h"
#include "folders/PreferenceStore.h"
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/covers/ThumbGeometry.h"
#include "mainwindow/folders/FolderPanelController.h"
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
#include <QComboBox>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>

#include <cmath>

namespace cv::app
{

namespace
{

constexpr char kSelectedItemView[] = "kPreferencesSelectedItemView";
constexpr char kThumbnailSize[] = "kPreferencesThumbnailSize";
constexpr char kShelf[] = "kPreferencesShelf";
// A view's number serves as stack page, ItemView value, menu position and shortcut digit, so a
// change of order or count has to be made in all of them together.
constexpr int kItemViewCount = 4;
// The slider moves in hundredths of the scale, from half size to the largest.
constexpr int kSliderSteps = 100;
constexpr double kSmallestScale = 0.5;

} // namespace

WindowCoverViews::WindowCoverViews(mainwindow::CBLayoutWindowController& window,
                                   PreferenceStore& preferences, document::UserDefaults& defaults,
                                   const QString& thumbnailFolder)
    : m_window(window)
    , m_preferences(preferences)
    , m_defaults(defaults)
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
    // The pages must be in the stack before showItemView below picks one by its index.
    m_panes->addViewsTo(*window.itemViews());
    window.setTopBar(m_panes->alphabetBar());
    connect(m_panes.get(), &CoverPanes::editRequested, &lists,
            &mainwindow::DocumentLists::editSelectedItemsRequested);
    // Both come before the first showItemView, which checks one of the menu's actions and shows or
    // hides the slider and the chooser.
    addViewMenu();
    addThumbnailControls();

    // A missing or non-numeric value reads as 0, the list.
    const int stored =
        m_preferences.applicationPreferenceForKey(QLatin1String(kSelectedItemView)).toInt();
    showItemView(stored);
}

WindowCoverViews::~WindowCoverViews()
{
    // The status line outlives the database's parts.
    delete m_slider.data();
    delete m_shelfButton.data();
    // The views ask the cover cache for their covers until they go: they go first.
    QPointer<QWidget> views[] = {m_panes->thumbnails(), m_panes->coverFlow(), m_panes->shelf()};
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
    // An action group is exclusive by default: checking one view's action unchecks the one before.
    m_viewActions = new QActionGroup(this);
    const QString titles[kItemViewCount] = {tr("as &List"), tr("as &Thumbnails"),
                                            tr("as &Cover Flow"), tr("as &Shelf")};
    for (int view = 0; view < kItemViewCount; ++view) {
        auto* action = new QAction(titles[view], this);
        menu->addAction(action);
        action->setObjectName(QStringLiteral("itemView%1").arg(view));
        action->setCheckable(true);
        // Ctrl+1 is the list (view 0), and so on up to Ctrl+4 for the shelf (view 3).
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + view)));
        m_viewActions->addAction(action);
        // Unlike toggled, triggered is not emitted by setChecked, so showItemView can check the
        // action without calling itself again.
        connect(action, &QAction::triggered, this, [this, view] { showItemView(view); });
    }
}

void WindowCoverViews::showItemView(int view)
{
    // A stored number such as -1 or 7 falls back to the list; without this, actions.at(view) below
    // would read out of range.
    if (view < 0 || view >= kItemViewCount)
        view = 0;
    m_window.itemViews()->setCurrentIndex(view);
    if (m_panes->setCurrentView(ItemView(view)))
        m_preferences.setApplicationPreference(view, QLatin1String(kSelectedItemView));
    const QList<QAction*> actions = m_viewActions->actions();
    // A click has already checked its action, but the constructor's restore and other direct calls
    // have not.
    actions.at(view)->setChecked(true);
    showThumbnailControls();
}

int WindowCoverViews::currentItemView() const
{
    return int(m_panes->currentView());
}

void WindowCoverViews::addThumbnailControls()
{
    ThumbnailView* thumbnails = m_panes->thumbnails();
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("thumbnailSizeSlider"));
    m_slider->setToolTip(tr("Thumbnail size"));
    // For scales 0.5 to 4 the slider runs from 50 to 400.
    m_slider->setRange(int(kSmallestScale * kSliderSteps),
                       int(ThumbnailScale::kMaximum * kSliderSteps));
    m_slider->setFixedWidth(140);
    m_shelfButton = new QComboBox;
    m_shelfButton->setObjectName(QStringLiteral("shelfButton"));
    m_shelfButton->setToolTip(tr("The shelf the thumbnails stand on"));
    m_shelfButton->addItems(ShelfBoards::names());
    const int shelf = m_defaults.intValue(QLatin1String(kShelf));
    // An index outside the list shows as the first entry; the stored value is left as it is.
    m_shelfButton->setCurrentIndex(shelf >= 0 && shelf < m_shelfButton->count() ? shelf : 0);
    // The status bar becomes the parent of both widgets, hence the guarded pointers and the
    // explicit deletes in the destructor.
    m_window.statusBar()->addPermanentWidget(m_shelfButton);
    m_window.statusBar()->addPermanentWidget(m_slider);

    // A missing or damaged stored scale is 1.0.
    const QVariant stored =
        m_preferences.applicationPreferenceForKey(QLatin1String(kThumbnailSize));
    bool isNumber = false;
    const double scale = stored.toDouble(&isNumber);
    thumbnails->setThumbnailScale(isNumber && scale > 0 ? scale : 1.0);
    // This also moves the slider to the scale just applied.
    updateShelf();

    // Connected only now, because setRange above already moves the slider from 0 to its minimum
    // and would have been taken for a user's choice, overwriting the stored scale.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { setThumbnailSize(double(value) / kSliderSteps); });
    // The activated signal comes from the user's choices only, so setCurrentIndex above stores
    // nothing.
    connect(m_shelfButton, &QComboBox::activated, this, &WindowCoverViews::setShelf);
    // Every folder choice puts the board back, as the covers are laid out anew.
    connect(&m_window.lists()->folders(), &mainwindow::FolderPanelController::folderSelected, this,
            &WindowCoverViews::updateShelf);
}

QSlider* WindowCoverViews::sizeSlider() const
{
    return m_slider.data();
}

QComboBox* WindowCoverViews::shelfButton() const
{
    return m_shelfButton.data();
}

void WindowCoverViews::showThumbnailControls()
{
    const bool thumbnailsShow = currentItemView() == int(ItemView::Thumbnails);
    if (m_slider)
        m_slider->setVisible(thumbnailsShow);
    if (m_shelfButton)
        m_shelfButton->setVisible(thumbnailsShow);
}

void WindowCoverViews::setThumbnailSize(double scale)
{
    ThumbnailView* thumbnails = m_panes->thumbnails();
    if (!thumbnails->setThumbnailScale(scale))
        return;
    // The scale is read back from the view, so what is stored is what the view really uses, not
    // the argument.
    m_preferences.setApplicationPreference(thumbnails->thumbnailScale(),
                                           QLatin1String(kThumbnailSize));
    // Without the blocker, setValue could emit valueChanged and enter this method again.
    const QSignalBlocker quiet(m_slider);
    // Rounding matters: 57 / 100.0 * 100 comes out just under 57, and cutting it off would push
    // the slider back to 56.
    m_slider->setValue(int(std::lround(thumbnails->thumbnailScale() * kSliderSteps)));
}

double WindowCoverViews::thumbnailSize() const
{
    return m_panes->thumbnails()->thumbnailScale();
}

void WindowCoverViews::setShelf(int index)
{
    // Stored first, since updateShelf takes no argument and reads the index from the defaults.
    m_defaults.setValue(QLatin1String(kShelf), index);
    updateShelf();
}

void WindowCoverViews::updateShelf()
{
    ThumbnailView* thumbnails = m_panes->thumbnails();
    thumbnails->setBackgroundImage(ShelfBoards::board(m_defaults.intValue(QLatin1String(kShelf))));
    thumbnails->setShadowsOn(true);
    // The preference is written only when the cap reports a change, so choosing a folder does not
    // store the scale again each time.
    if (thumbnails->capScaleForShelf())
        m_preferences.setApplicationPreference(thumbnails->thumbnailScale(),
                                               QLatin1String(kThumbnailSize));
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(std::lround(thumbnails->thumbnailScale() * kSliderSteps)));
}

} // namespace cv::app

#include "moc_WindowCoverViews.cpp"
