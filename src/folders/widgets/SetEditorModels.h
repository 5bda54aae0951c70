#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

namespace cv
{

// The list of saved sets in the older set editors: one name per set, edited in place. It reads
// through the editor's functions and is reloaded when the editor announces a change.
class SetNamesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Source {
        std::function<int()> count;
        std::function<QString(int)> name;
        std::function<bool(int, const QString&)> rename;
    };

    explicit SetNamesModel(Source source, QObject* parent = nullptr);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    Source m_source;
};

// A table of fields in the older set editors whose rows are dragged within the table or to
// another table of the same window. The drag type is the editor's own; the payload carries the
// source table's scope (database and table), so rows dropped from anywhere else are refused.
class EditorRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QString kMimeType;

    struct Source {
        QStringList headers;
        std::function<int()> rowCount;
        // Display text, or Qt::CheckStateRole for checkable columns.
        std::function<QVariant(int row, int column, int role)> data;
        // Columns whose check box the user may toggle, and what toggling does.
        QList<int> checkableColumns;
        std::function<bool(int row, int column, bool checked)> setChecked;
        // This table's scope, and the scopes whose rows it takes, by the tag of their table.
        int tag = 0;
        QString scope;
        QList<std::pair<QString, int>> acceptedScopes;
        // Moves the dragged rows of the table tagged `sourceTag` above `row` (-1: at the end).
        std::function<bool(int sourceTag, const QList<int>& rows, int row)> drop;
    };

    explicit EditorRowsModel(Source source, QObject* parent = nullptr);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    // The dragged rows and the tag of their table; nothing for a drag this table does not take.
    std::optional<std::pair<int, QList<int>>> dragged(const QMimeData* data) const;

    Source m_source;
};

} // namespace cv
