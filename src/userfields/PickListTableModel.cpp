/*
 * Keeps two lists over the same wrappers: m_content owns them in the order given, and m_arranged
 * holds plain pointers to those shown, in table order. Rows are positions in m_arranged, so a
 * filter or sort change rebuilds only that list and leaves ownership alone. Views read cells
 * through data(), which asks the wrapper for the value of the column's key; edits go back through
 * setData() and are announced by valueEditedInList. Pointers handed out stay valid until their
 * wrapper is removed or the content is replaced.
 */
#include "userfields/PickListTableModel.h"

#include "model/entities/CBItem.h"

#include <QIcon>

#include <algorithm>

namespace cv::userfields
{

PickListTableModel::PickListTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PickListTableModel::setContent(std::vector<std::unique_ptr<CBProxyLookupListItem>> content,
                                    QStringList keys, QStringList titles)
{
    // Two resets follow each other: this one leaves the table with the new columns and no rows,
    // and rearrange() then fills in the rows under the current filter and sort.
    beginResetModel();
    m_content = std::move(content);
    m_keys = std::move(keys);
    m_titles = std::move(titles);
    // Assigning m_content destroyed the old wrappers, so these pointers must go before
    // endResetModel() lets views read rows again.
    m_arranged.clear();
    endResetModel();
    rearrange();
}

QString PickListTableModel::keyOfColumn(int column) const
{
    // Column 1 stands for key 0. The bound is the key list and not the titles, so a key beyond the
    // last title is still answered.
    if (column <= 0 || column - 1 >= m_keys.size())
        return {};
    return m_keys.at(column - 1);
}

void PickListTableModel::setSort(const QString& key, bool ascending)
{
    m_sortKey = key;
    m_ascending = ascending;
    rearrange();
}

void PickListTableModel::setFilter(const QString& text)
{
    m_filter = text;
    rearrange();
}

bool PickListTableModel::lessThan(const CBProxyLookupListItem* a, const CBProxyLookupListItem* b,
                                  bool compareText) const
{
    const model::Value va = a->valueForKey(m_sortKey);
    const model::Value vb = b->valueForKey(m_sortKey);
    int order = 0;
    if (compareText) {
        order =
            QString::localeAwareCompare(va.toString().toCaseFolded(), vb.toString().toCaseFolded());
    } else if (va.isNumber() || vb.isNumber()) {
        const double da = va.toDouble();
        const double db = vb.toDouble();
        order = da < db ? -1 : (db < da ? 1 : 0);
    } else {
        order = QString::compare(va.toString(), vb.toString());
    }
    // Descending order swaps the test instead of negating it, so equal values are "not less" both
    // ways, as the sort requires.
    return m_ascending ? order < 0 : order > 0;
}

void PickListTableModel::rearrange()
{
    // The new order is built aside while views still see the old rows, and is moved in only
    // between the reset calls. A reset makes views drop their selection, so a caller that needs it
    // must note the wrappers first and find them again with rowOf().
    std::vector<CBProxyLookupListItem*> arranged;
    arranged.reserve(m_content.size());
    for (const auto& proxy : m_content) {
        if (m_filter.isEmpty() || proxy->valueForKey(QStringLiteral("DisplayName"))
                                      .toString()
                                      .contains(m_filter, Qt::CaseInsensitive))
            arranged.push_back(proxy.get());
    }
    // Text keys compare case-insensitively in the user's language, as the last value decides.
    const bool compareText =
        !arranged.empty() && arranged.back()->valueForKey(m_sortKey).isString();
    // Stable, so values with equal sort keys keep their order from m_content, in both directions.
    std::stable_sort(arranged.begin(), arranged.end(),
                     [&](const CBProxyLookupListItem* a, const CBProxyLookupListItem* b) {
                         return lessThan(a, b, compareText);
                     });
    beginResetModel();
    m_arranged = std::move(arranged);
    endResetModel();
}

std::vector<CBProxyLookupListItem*> PickListTableModel::content() const
{
    std::vector<CBProxyLookupListItem*> all;
    all.reserve(m_content.size());
    for (const auto& proxy : m_content)
        all.push_back(proxy.get());
    return all;
}

CBProxyLookupListItem* PickListTableModel::proxyAt(int row) const
{
    if (row < 0 || row >= int(m_arranged.size()))
        return nullptr;
    return m_arranged[size_t(row)];
}

int PickListTableModel::rowOf(const CBProxyLookupListItem* proxy) const
{
    const auto found = std::find(m_arranged.begin(), m_arranged.end(), proxy);
    return found == m_arranged.end() ? -1 : int(found - m_arranged.begin());
}

// Searches the whole content, so a value hidden by the filter is found too; rowOf() then answers
// -1 for it.
CBProxyLookupListItem* PickListTableModel::proxyOf(const model::CBItem* item) const
{
    for (const auto& proxy : m_content) {
        if (&proxy->item() == item)
            return proxy.get();
    }
    return nullptr;
}

CBProxyLookupListItem* PickListTableModel::add(std::unique_ptr<CBProxyLookupListItem> proxy)
{
    CBProxyLookupListItem* added = proxy.get();
    const int row = int(m_arranged.size());
    // The new row is shown even when it does not match the filter; the next rearrange() may hide
    // it.
    beginInsertRows({}, row, row);
    m_content.push_back(std::move(proxy));
    m_arranged.push_back(added);
    endInsertRows();
    return added;
}

void PickListTableModel::remove(const std::vector<CBProxyLookupListItem*>& proxies)
{
    beginResetModel();
    for (CBProxyLookupListItem* proxy : proxies) {
        // The plain pointer goes first, because erasing from m_content destroys the wrapper. The
        // caller's pointers to it dangle afterwards.
        std::erase(m_arranged, proxy);
        std::erase_if(m_content, [proxy](const auto& owned) { return owned.get() == proxy; });
    }
    endResetModel();
}

void PickListTableModel::setEditableTitles(const QStringList& titles)
{
    // The whole table is announced as changed so that views ask again; an empty table has no valid
    // corner index to send.
    m_editableTitles = QSet<QString>(titles.begin(), titles.end());
    if (!m_arranged.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool PickListTableModel::isColumnEditable(int column) const
{
    // Editability goes by the title and not the key: column 2 is editable when the second title is
    // in the set. The icon column never is.
    return column > 0 && column - 1 < m_titles.size() &&
           m_editableTitles.contains(m_titles.at(column - 1));
}

int PickListTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_arranged.size());
}

int PickListTableModel::columnCount(const QModelIndex& parent) const
{
    // Titles decide the count, plus one for the icon column: 5 titles give 6 columns, even when
    // there are 8 keys.
    return parent.isValid() ? 0 : int(m_titles.size()) + 1;
}

QVariant PickListTableModel::data(const QModelIndex& index, int role) const
{
    const CBProxyLookupListItem* proxy = proxyAt(index.row());
    if (!proxy)
        return {};
    if (index.column() == 0) {
        const QString path = proxy->valueForKey(QStringLiteral("ImageProcessedPath")).toString();
        if (role == ImagePathRole)
            return path;
        if (role == Qt::DecorationRole && !path.isEmpty())
            return QIcon(path);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const model::Value value = proxy->valueForKey(keyOfColumn(index.column()));
    // A missing value becomes an invalid QVariant, which keeps it apart from an empty text.
    return value.isNil() ? QVariant() : QVariant(value.toString());
}

bool PickListTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CBProxyLookupListItem* proxy = proxyAt(index.row());
    if (!proxy || role != Qt::EditRole || !isColumnEditable(index.column()))
        return false;
    const QString key = keyOfColumn(index.column());
    // The wrapper may refuse the text; the edit is then reported as failed and no signal goes out.
    if (!proxy->setValueForKey(key, model::Value(value.toString())))
        return false;
    // The whole row is announced, so cells whose values depend on the edited one are read again.
    // The row keeps its place even if the sort key changed, until rearrange() is called.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit valueEditedInList(proxy, key);
    return true;
}

QVariant PickListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section <= 0 || section - 1 >= m_titles.size())
        return QString();
    return m_titles.at(section - 1);
}

Qt::ItemFlags PickListTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (isColumnEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace cv::userfields

#include "moc_PickListTableModel.cpp"
