#pragma once

#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace cv
{

// The four views of the item pane, numbered as the view switch stores them.
enum class ItemView { List = 0, Thumbnails = 1, CoverFlow = 2, Shelf = 3 };

// What the selection sync drives. Rows are positions in the flat list the four views share. The
// main window implements it over its real views; each setter replaces the view's selection.
class ItemViewsPort
{
public:
    virtual ~ItemViewsPort() = default;

    virtual QList<int> listSelection() const = 0;
    // Empty rows clear the list's selection; otherwise the list scrolls to the last row.
    virtual void selectListRows(const QList<int>& rows) = 0;
    // The thumbnails scroll to the first row.
    virtual void selectThumbnails(const QList<int>& rows) = 0;
    // -1 when nothing is selected.
    virtual void selectCoverFlow(int row) = 0;
    virtual void selectShelf(const QList<int>& rows) = 0;
    virtual void reloadCovers() = 0;

    // Whether the row holds an item (and not a folder), which the details page can show.
    virtual bool isCollectible(int row) const = 0;
    virtual void showDetails(int row) = 0;
    // 0 the details page, 1 the statistics.
    virtual void setDetailTab(int tab) = 0;
};

// Keeps the selections of the list, the thumbnails, the cover flow and the shelf in step, and
// asks for the details of the newly selected item: on the next turn of the event loop, or after
// a pause in the cover flow so that flicking through covers does not rebuild the page each time.
// Only the current view's changes count; the changes the sync makes itself are not echoed.
class ItemViewsSync
{
public:
    // Runs a task once after a delay on the calling thread (a QTimer in the product, a manual
    // clock in tests).
    using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    static constexpr std::chrono::milliseconds kCoverFlowDetailsDelay{860};

    ItemViewsSync(ItemViewsPort& port, Schedule schedule);

    ItemView currentView() const { return m_current; }

    // Makes v the current view. A cover view shown while the covers are marked stale reloads
    // them first and takes over the list's selection. Answers whether the view changed (the
    // caller then stores it).
    bool setCurrentView(ItemView view);

    // The shown items changed (another folder, sort or grouping): the cover views reload the
    // next time one of them is chosen.
    void markCoversForReload();
    bool coversNeedReload() const { return m_coversNeedReload; }

    // `source` reports its new selection. Ignored unless it is the current view.
    void selectionChanged(ItemView source, const QList<int>& rows);

    // The first row of the last selection whose first row was not 0, or -1.
    int lastSelectedRowIndex() const { return m_lastSelectedRowIndex; }

    // While locked the detail tab stays where the user put it.
    void setDetailTabLocked(bool locked) { m_detailTabLocked = locked; }

    // The rows a cover view's selection stands for when the user acts on it, or nothing when the
    // list's own selection must be used instead (no selection, or a row past the covers).
    static std::optional<QList<int>> selectedCoverRows(const QList<int>& rows, int coverCount);

private:
    void apply(const QList<int>& rows);
    void requestDetails(int row);

    ItemViewsPort& m_port;
    Schedule m_schedule;
    ItemView m_current = ItemView::List;
    bool m_coversNeedReload = true;
    bool m_applying = false;
    bool m_detailTabLocked = false;
    int m_lastSelectedRowIndex = -1;
    // Raised by every new selection: a details request that has been overtaken is dropped. Shared
    // with the pending request, which thereby also notices when the sync is gone.
    std::shared_ptr<quint64> m_detailsGeneration = std::make_shared<quint64>(0);
};

} // namespace cv
