#pragma once

#include "mainwindow/covers/CoverRequests.h"

#include <QListView>
#include <QTimer>

#include <chrono>

namespace cv
{

// The common ground of the cover grids (thumbnails, shelf cards): a wrapping grid of cells of
// one size, laid out in batches so that 100,000 rows cost nothing up front, whose delegates draw
// covers from a CoverCache through `coverRequests()`. A cover that arrives repaints its cell;
// after each paint the requests of cells no longer on screen are dropped. While the view scrolls
// faster than one step per `requestDelay()`, it shows what is in memory and asks for nothing, so
// a fling through thousands of rows decodes only where it comes to rest.
class CoverListView : public QListView
{
    Q_OBJECT

public:
    explicit CoverListView(QWidget* parent = nullptr);
    ~CoverListView() override;

    // Not owned; must outlive its use here (the view lets go when it is destroyed).
    void setCoverCache(CoverCache* cache);
    CoverRequests& coverRequests() { return m_covers; }

    void setModel(QAbstractItemModel* model) override;

    // The rows of the selection, in increasing order.
    QList<int> selectedRows() const;
    // Replaces the selection (nothing for an empty list) and makes the first row current,
    // scrolling to it when `scroll`.
    void selectRows(const QList<int>& rows, bool scroll);

    static constexpr std::chrono::milliseconds kDefaultRequestDelay{40};
    // How long scrolling must pause before covers are asked for; 0 asks at once.
    void setRequestDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds requestDelay() const { return m_restTimer.intervalAsDuration(); }

signals:
    // The user changed the selection; the rows in increasing order.
    void rowsSelected(const QList<int>& rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onCoverArrived(CoverCache::Ticket ticket);
    void dropAllRequests() { m_covers.dropAll(); }

    void comeToRest();

    CoverRequests m_covers;
    QTimer m_restTimer;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_selectingByCode = false;
};

} // namespace cv
