#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace cv
{

class LinkController;

// The link window's queue: one row per match query, with the local item's texts beside the
// query's own and its status.
class LinkQueueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The column identifiers, in column order.
    static const QStringList& columns();

    explicit LinkQueueModel(const LinkController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reload();

private:
    const LinkController& m_controller;
};

// The matches of the shown query below the "None" row; the check column follows the radio rule.
class LinkResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QStringList& columns();

    explicit LinkResultModel(LinkController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reload();

private:
    LinkController& m_controller;
};

} // namespace cv
