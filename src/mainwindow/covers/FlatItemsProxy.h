#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include <vector>

namespace cv
{

// The item list's rows as one flat list, which is how the cover views see them: every row of
// the source's first column in the order an expanded outline shows them (a parent before its
// children). A source without children maps row for row and keeps no index table. Data of any
// role is read from the source's first column. Any change of the source's rows resets the
// proxy, which suits the cover views: they lay out on demand and ask for covers only for what
// shows.
class FlatItemsProxy : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FlatItemsProxy(QObject* parent = nullptr);
    ~FlatItemsProxy() override;

    // Not owned; the proxy lets go when it is destroyed.
    void setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return m_source; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The source row at a flat row (column 0), or an invalid index.
    QModelIndex sourceIndex(int row) const;
    // The flat row of a source index (any column), or -1.
    int flatRow(const QModelIndex& sourceIndex) const;

    // Reads the source's rows again. Changes of the source's rows do this by themselves.
    void rebuild();

private:
    void connectSource();
    void collect(const QModelIndex& parent);
    void beginChange();
    void endChange();

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    // Only for a source with children: the rows in outline order and the way back.
    std::vector<QPersistentModelIndex> m_rows;
    QHash<QPersistentModelIndex, int> m_rowOf;
    bool m_flat = true;
    int m_count = 0;
    bool m_resetting = false;
};

} // namespace cv
