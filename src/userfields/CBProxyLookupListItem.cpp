/*
 * Wraps one pick-list value and limits access to a fixed set of keys, passing permitted reads and
 * writes straight to the value itself, with no cached copy.
 */
#include "userfields/CBProxyLookupListItem.h"

#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"

namespace cv::userfields
{

CBProxyLookupListItem::CBProxyLookupListItem(model::CBItem& item, QStringList editLookupKeys)
    : m_item(item)
    , m_keys(std::move(editLookupKeys))
{
}

model::Value CBProxyLookupListItem::valueForKey(const QString& key) const
{
    // Answered before the key check, so it works even when the key list lacks it.
    if (key == u"item")
        return model::Value(&m_item);
    if (!m_keys.contains(key))
        return {};
    return m_item.valueForKey(key);
}

bool CBProxyLookupListItem::setValueForKey(const QString& key, const model::Value& value)
{
    if (!m_keys.contains(key))
        return false;
    m_item.setValueForKey(key, value);
    // Runs after the write so that the sort name is updated from the new value.
    if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(&m_item))
        naming->updateSortName();
    return true;
}

} // namespace cv::userfields
