#pragma once

#include "mainwindow/covers/CoverCache.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPolygonF>
#include <QVariantAnimation>
#include <QWidget>

namespace cv
{

// A row of covers seen in perspective: the current one faces the viewer, the others turn away to
// either side, and changing the current cover slides the row. It shows the rows of any model
// whose `coverRole` gives a cover file path, and its titles from `titleRole`. Covers come from a
// CoverCache; the view asks only for the covers it shows and drops the rest.
class CoverFlowView : public QWidget
{
    Q_OBJECT

public:
    explicit CoverFlowView(QWidget* parent = nullptr);
    ~CoverFlowView() override;

    // Neither is owned; both must outlive their use here (the view lets go when they are
    // destroyed).
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    void setCoverCache(CoverCache* cache);

    void setCoverRole(int role);
    void setTitleRole(int role);

    // -1 exactly when there are no rows.
    int currentIndex() const { return m_current; }
    // Slides to `row`; a row outside the model is ignored.
    void setCurrentIndex(int row);

    // How many covers show on each side of the current one.
    static constexpr int kSideCovers = 6;

    QSize sizeHint() const override;

signals:
    void currentIndexChanged(int row);
    // Double click on the current cover, or Return.
    void activated(int row);
    // A right click (which first makes the clicked cover current) or the menu key: the list's
    // context menu should open at `globalPos` for the current cover.
    void menuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Placement {
        int row;
        double offset; // from the current position, in covers
    };
    struct ShownCover {
        Placement placement;
        QPixmap pixmap; // the cover or its placeholder; null without a cache
        QPixmap card;   // the cover with its reflection
    };

    int rowCount() const;
    QSize coverBox() const;
    QList<Placement> placements() const;
    QPixmap coverFor(int row, const QSize& box);
    QPixmap cardFor(const QPixmap& cover);
    void paintCover(QPainter& painter, const ShownCover& shown, const QSize& box);
    void paintTitle(QPainter& painter, const QSize& box);
    void keepTicketsWithin(int first, int last);
    void dropAllTickets();
    void onCoverArrived(CoverCache::Ticket ticket);
    void onRowsChanged();
    int rowAt(const QPointF& point) const;

    QPointer<QAbstractItemModel> m_model;
    QPointer<CoverCache> m_cache;
    int m_coverRole = Qt::UserRole;
    int m_titleRole = Qt::DisplayRole;
    int m_current = -1;
    double m_position = 0; // the row at the centre, fractional while sliding
    QVariantAnimation m_slide;
    int m_wheelRemainder = 0;
    QHash<int, CoverCache::Ticket> m_tickets;
    // Outline of each cover as last painted, drawn order (the topmost last), for clicks.
    QList<QPair<int, QPolygonF>> m_hitAreas;
    // Each shown cover with its reflection below it, drawn once, so that a frame costs one
    // transformed pixmap per cover. Keyed by the cover pixmap's cache key.
    QCache<qint64, QPixmap> m_cards;
    QList<QMetaObject::Connection> m_modelConnections;
};

} // namespace cv
