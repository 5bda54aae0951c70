#pragma once

#include "userfields/CBProxyLookupListItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace cv::userfields
{

// The value table of the pick-list manager: one wrapper per value of the shown list, arranged by
// the search filter and the sort. Column 0 is the icon column (the value's image); the others
// show the class's edit-lookup keys under their titles. Reads go through the wrappers only.
class PickListTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The icon column's role answering the value's image path.
    static constexpr int ImagePathRole = Qt::UserRole + 1;

    explicit PickListTableModel(QObject* parent = nullptr);

    // Replaces the content and the columns; the filter stays.
    void setContent(std::vector<std::unique_ptr<CBProxyLookupListItem>> content, QStringList keys,
                    QStringList titles);
    const QStringList& keys() const { return m_keys; }
    const QStringList& titles() const { return m_titles; }
    // The value key of a column; empty for the icon column.
    QString keyOfColumn(int column) const;

    // Sorting by a value key; rearranges.
    void setSort(const QString& key, bool ascending);
    const QString& sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_ascending; }
    // "DisplayName CONTAINS[c] text"; an empty text shows every value. Rearranges.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filter; }
    // Applies filter and sort again (after values changed).
    void rearrange();

    // Every wrapper of the content, arranged or not.
    std::vector<CBProxyLookupListItem*> content() const;
    qsizetype contentCount() const { return qsizetype(m_content.size()); }
    // The wrappers shown, in table order.
    const std::vector<CBProxyLookupListItem*>& arranged() const { return m_arranged; }
    CBProxyLookupListItem* proxyAt(int row) const;
    int rowOf(const CBProxyLookupListItem* proxy) const;
    CBProxyLookupListItem* proxyOf(const model::CBItem* item) const;

    // Adds a wrapper at the end of the shown rows (not sorted in until the next rearrange).
    CBProxyLookupListItem* add(std::unique_ptr<CBProxyLookupListItem> proxy);
    // Removes the wrappers (their values stay in the context).
    void remove(const std::vector<CBProxyLookupListItem*>& proxies);

    // Edit in list: the columns whose titles are given become editable.
    void setEditableTitles(const QStringList& titles);
    bool isColumnEditable(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A value was changed in the list (edit in list).
    void valueEditedInList(CBProxyLookupListItem* proxy, const QString& key);

private:
    bool lessThan(const CBProxyLookupListItem* a, const CBProxyLookupListItem* b,
                  bool compareText) const;

    std::vector<std::unique_ptr<CBProxyLookupListItem>> m_content;
    std::vector<CBProxyLookupListItem*> m_arranged;
    QStringList m_keys;
    QStringList m_titles;
    QString m_sortKey = QStringLiteral("SortName");
    bool m_ascending = true;
    QString m_filter;
    QSet<QString> m_editableTitles;
};

} // namespace cv::userfields
