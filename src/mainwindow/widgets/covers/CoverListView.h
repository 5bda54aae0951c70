#pragma once

#include "mainwindow/covers/CoverRequests.h"

#include <QListView>

namespace cv
{

// The common ground of the cover grids (thumbnails, shelf cards): a wrapping grid of cells of
// one size, laid out in batches so that 100,000 rows cost nothing up front, whose delegates draw
// covers from a CoverCache through `coverRequests()`. A cover that arrives repaints its cell;
// after each paint the requests of cells no longer on screen are dropped.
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

signals:
    // The user changed the selection; the rows in increasing order.
    void rowsSelected(const QList<int>& rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void onCoverArrived(CoverCache::Ticket ticket);
    void dropAllRequests() { m_covers.dropAll(); }

    CoverRequests m_covers;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_selectingByCode = false;
};

} // namespace cv
