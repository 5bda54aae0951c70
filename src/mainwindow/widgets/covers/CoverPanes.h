#pragma once

#include "foundation/Scheduler.h"
#include "mainwindow/covers/FlatItemsProxy.h"
#include "mainwindow/covers/ItemViewsSync.h"
#include "mainwindow/widgets/CellIcons.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QItemSelectionModel;
class QStackedWidget;

namespace cv
{

class AlphabetBar;
class AlphabetBarSettings;
class CoverCache;
class CoverFlowView;
class ShelfView;
class ThumbnailView;

// The cover side of the item pane, ready to be put in the document window: the thumbnails, the
// cover flow and the shelf over one flat proxy of the item list's model, their selections kept
// in step with the list's selection model by ItemViewsSync, and the alphabet bar. The window
// places the views (`addViewsTo`) and the bar, tells it which view shows (`setCurrentView`) and
// answers the signals; everything else is kept here.
class CoverPanes : public QObject, private ItemViewsPort
{
    Q_OBJECT

public:
    struct Services {
        CoverCache& covers;
        Scheduler& scheduler;
        AlphabetBarSettings& alphabetSettings;
        mainwindow::IconLookup icons;
    };

    // `listSelection` is the item list's selection model, over the list's model; both, and the
    // services, must outlive the panes. The views are made without a parent until placed.
    CoverPanes(QItemSelectionModel& listSelection, Services services, QObject* parent = nullptr);
    ~CoverPanes() override;

    // Puts thumbnails, cover flow and shelf into the stack at the pages the view switch numbers
    // them by (1, 2 and 3; the list is page 0, added before). Whatever stood at those pages (the
    // window's placeholders) is replaced and deleted.
    void addViewsTo(QStackedWidget& stack);

    ThumbnailView* thumbnails() const { return m_thumbnails; }
    CoverFlowView* coverFlow() const { return m_coverFlow; }
    ShelfView* shelf() const { return m_shelf; }
    AlphabetBar* alphabetBar() const { return m_alphabetBar; }
    const FlatItemsProxy& flatItems() const { return m_flat; }

    ItemView currentView() const { return m_sync->currentView(); }
    // The view switch: answers whether the view changed (the window then stores it).
    bool setCurrentView(ItemView view);

    // Which rows show details (items, not folders); every row when unset.
    void setCollectibleTest(std::function<bool(const QModelIndex&)> test);
    // While locked the detail tab stays where the user put it.
    void setDetailTabLocked(bool locked) { m_sync->setDetailTabLocked(locked); }

    // The first-letter texts of the items on offer come from this role of the list's model
    // (none: the owner hands them to the bar itself). Read whenever the items change while the
    // bar shows all of them, so that every letter with items stays on offer once one is chosen.
    void setFirstLetterRole(std::optional<int> role);

    // The rows a cover view's selection stands for, as the list's indexes, when the user acts
    // from the current cover view; nothing when the list's own selection must be used.
    std::optional<QModelIndexList> selectedCoverItems() const;

signals:
    // The details pane should show this item of the list's model.
    void detailsRequested(const QModelIndex& item);
    // 0 the details page, 1 the statistics.
    void detailTabRequested(int tab);
    // A right click in the thumbnails: the list's context menu, on the clicked item.
    void listMenuRequested(const QPoint& globalPos);
    void shelfMenuRequested(const QPoint& globalPos);
    // A double click on a shelf card or the current cover.
    void editRequested();
    // The alphabet bar's restriction changed: the window reloads its folders and items.
    void alphabetSelectionChanged(int selection);

private:
    // ItemViewsPort
    QList<int> listSelection() const override;
    void selectListRows(const QList<int>& rows) override;
    void selectThumbnails(const QList<int>& rows) override;
    void selectCoverFlow(int row) override;
    void selectShelf(const QList<int>& rows) override;
    void reloadCovers() override;
    bool isCollectible(int row) const override;
    void showDetails(int row) override;
    void setDetailTab(int tab) override;

    void connectViews();
    void itemsChanged();
    void refreshFirstLetters();

    QItemSelectionModel& m_listSelection;
    Services m_services;
    FlatItemsProxy m_flat;
    // The views belong to this object until a stack takes them.
    QPointer<ThumbnailView> m_thumbnails;
    QPointer<CoverFlowView> m_coverFlow;
    QPointer<ShelfView> m_shelf;
    QPointer<AlphabetBar> m_alphabetBar;
    std::unique_ptr<ItemViewsSync> m_sync;
    ScheduledTask m_pendingDetails;
    std::function<bool(const QModelIndex&)> m_isCollectible;
    std::optional<int> m_firstLetterRole;
};

} // namespace cv
