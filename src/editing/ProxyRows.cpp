/*
 * Owns the edit proxies of one ranked list for the items passed to begin(). begin() builds and
 * binds them, add() and remove() change the list during the edit, commit() passes the metadata to
 * each proxy, and end() closes the edits and forgets the items. The proxies are stored unsorted;
 * rows() sorts by rank on request, and renumber() relies on that order.
 */
#include "editing/ProxyRows.h"

#include "model/proxies/ProxyClasses.h"

#include <algorithm>

namespace cv
{
namespace
{

const QString kProxyRank = QStringLiteral("Rank");

qint64 rankOf(const model::CBProxyItem* proxy)
{
    return proxy->valueForKey(kProxyRank).toInt();
}

} // namespace

ProxyRows::ProxyRows(QString proxyClass, QString keyPath, QString entityName)
    : m_proxyClass(std::move(proxyClass))
    , m_keyPath(std::move(keyPath))
    , m_entityName(std::move(entityName))
{
}

ProxyRows::~ProxyRows()
{
    end();
}

void ProxyRows::begin(const model::ObjectList& items)
{
    end();
    m_items = items;
    m_proxies = model::CBProxyItem::proxiesOfClass(m_proxyClass, m_keyPath, items);
    for (const auto& proxy : m_proxies) {
        proxy->setSelectedCollectibles(items);
        proxy->prepareItemForBeginEdit();
    }
}

void ProxyRows::commit(const CBApplicationDelegate& metadata)
{
    for (const auto& proxy : m_proxies)
        proxy->commitEdits(metadata);
}

void ProxyRows::end()
{
    for (const auto& proxy : m_proxies)
        proxy->prepareItemForEndEdit();
    m_proxies.clear();
    m_items.clear();
    m_added.clear();
}

QList<model::CBProxyItem*> ProxyRows::rows() const
{
    QList<model::CBProxyItem*> result;
    for (const auto& proxy : m_proxies)
        result.append(proxy.get());
    // The sort is stable, so proxies of equal rank keep their stored order. Row numbers for at()
    // follow the ranks of the moment and may shift after remove().
    std::stable_sort(result.begin(), result.end(),
                     [](const auto* a, const auto* b) { return rankOf(a) < rankOf(b); });
    return result;
}

model::CBProxyItem* ProxyRows::at(int row) const
{
    const QList<model::CBProxyItem*> ordered = rows();
    return row >= 0 && row < ordered.size() ? ordered.at(row) : nullptr;
}

model::CBProxyItem* ProxyRows::add(model::CBItem::PropertyValues values,
                                   model::ObjectContext& context)
{
    if (m_items.isEmpty())
        return nullptr;
    std::unique_ptr<model::CBProxyItem> proxy = model::newProxy(m_proxyClass);
    if (!proxy)
        return nullptr;
    // The count before the insertion is the next free rank: with ranks 0 to 2 the new row gets 3.
    values.emplace_back(kProxyRank, model::Value(qint64(m_proxies.size())));
    proxy->initWithNewItems(m_items, m_entityName, values, context);
    // Without a managed record there is nothing to edit, so the proxy is dropped before it joins
    // the list.
    if (proxy->managedItems().isEmpty())
        return nullptr;
    proxy->setSelectedCollectibles(m_items);
    proxy->prepareItemForBeginEdit();
    m_proxies.push_back(std::move(proxy));
    m_added.append(m_proxies.back().get());
    return m_proxies.back().get();
}

void ProxyRows::remove(model::CBProxyItem* proxy)
{
    const auto found = std::find_if(m_proxies.begin(), m_proxies.end(),
                                    [proxy](const auto& owned) { return owned.get() == proxy; });
    if (found == m_proxies.end())
        return;
    (*found)->remove();
    // The pointer has to leave m_added as well, since erasing the owner destroys the proxy.
    m_added.removeOne(proxy);
    m_proxies.erase(found);
    renumber();
}

void ProxyRows::removeAdded()
{
    // Each remove() takes its proxy out of m_added, which is what ends this loop.
    while (!m_added.isEmpty())
        remove(m_added.last());
}

void ProxyRows::renumber()
{
    qint64 rank = 0;
    // rows() returns a sorted copy, so writing ranks does not disturb the walk: 0, 2, 3 become 0,
    // 1, 2.
    for (model::CBProxyItem* proxy : rows())
        proxy->setValueForKey(kProxyRank, model::Value(rank++));
}

} // namespace cv
