/*
 * Manages a list of checkable proxies for one edit session. begin() closes any earlier session,
 * chooses the metadata row by the number of items and builds the proxies from it; setChecked(),
 * restoreChecks() and addValue() then work on that list. With several items the checks reach them
 * through applyOnSave(), which has to run before end() empties the list.
 */
#include "editing/PickListChecks.h"

#include "foundation/CBString.h"
#include "model/entities/CBItem.h"
#include "model/proxies/ProxyClasses.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>

namespace cv
{

PickListChecks::PickListChecks(const CBApplicationDelegate& metadata, model::ObjectContext& context,
                               QString key)
    : m_metadata(metadata)
    , m_context(context)
    , m_key(std::move(key))
{
}

PickListChecks::~PickListChecks()
{
    end();
}

void PickListChecks::prepare(model::CBProxyItem& proxy)
{
    // Several items are not bound here; applyOnSave() hands them to the proxy later.
    if (m_multiple)
        proxy.resetProxyItem();
    else
        proxy.setSelectedCollectibles(m_items);
    proxy.prepareItemForBeginEdit();
}

void PickListChecks::begin(const model::ObjectList& items)
{
    end();
    m_items = items;
    m_multiple = items.size() > 1;
    // With key "Tag", one item reads the row "Tag" and two read "TagMultipleEdit". The row is kept
    // because addValue() takes its proxy class, entity and display key from it.
    m_row =
        m_metadata.proxyMetadataForKey(m_multiple ? m_key + QStringLiteral("MultipleEdit") : m_key);
    m_proxies = model::proxiesForRow(m_row, m_context);
    for (const auto& proxy : m_proxies)
        prepare(*proxy);
    sortBySelection(m_proxies);
}

void PickListChecks::end()
{
    for (const auto& proxy : m_proxies)
        proxy->prepareItemForEndEdit();
    m_proxies.clear();
    m_items.clear();
}

void PickListChecks::applyOnSave(const model::ObjectList& items)
{
    if (!m_multiple)
        return;
    for (const auto& proxy : m_proxies)
        proxy->applyToSelectedCollectibles(items);
}

PickListChecks::CheckStates PickListChecks::checkStates() const
{
    CheckStates states;
    for (const auto& proxy : m_proxies) {
        // A proxy without a CBItem as its last managed item has no identity to file the check
        // under, so it is left out.
        if (const auto* value = dynamic_cast<const model::CBItem*>(proxy->lastManagedItem()))
            states.insert(value->uniqueID(), proxy->isChecked());
    }
    return states;
}

void PickListChecks::restoreChecks(const CheckStates& states)
{
    for (const auto& proxy : m_proxies) {
        const auto* value = dynamic_cast<const model::CBItem*>(proxy->lastManagedItem());
        const auto state = value ? states.constFind(value->uniqueID()) : states.cend();
        // A check that already matches is not set again, because setting it in single edit acts on
        // the item.
        if (state != states.cend() && *state != proxy->isChecked())
            proxy->setIsChecked(*state);
    }
    sortBySelection(m_proxies);
}

void PickListChecks::setChecked(int index, int state)
{
    // The index counts in the current order of proxies(). The list is not sorted again here, so a
    // ticked row stays where it is.
    if (index >= 0 && index < int(m_proxies.size()))
        m_proxies[size_t(index)]->setIsChecked(state);
}

model::CBProxyItem* PickListChecks::addValue(const QString& name)
{
    if (CBString::isBlank(name) || !model::isProxyClass(m_row.proxyClassName))
        return nullptr;
    model::Object* value = model::CBItem::objectWithEntityNameAndProperty(
        m_row.entityName, m_row.displayKey, model::Value(name), m_context);
    if (!value)
        return nullptr;
    // A proxy that already manages the value is reused, so the value does not get a second row.
    model::CBProxyItem* found = nullptr;
    for (const auto& proxy : m_proxies) {
        if (proxy->managedItems().contains(value))
            found = proxy.get();
    }
    if (!found) {
        std::unique_ptr<model::CBProxyItem> proxy = model::newProxy(m_row.proxyClassName);
        if (!proxy)
            return nullptr;
        proxy->initWithManagedCollectibles({}, {value});
        prepare(*proxy);
        // The pointer survives the move and the later sort: both move the owning unique_ptr, not
        // the proxy itself.
        found = proxy.get();
        m_proxies.push_back(std::move(proxy));
    }
    found->setIsChecked(model::CBProxyItem::Checked);
    sortBySelection(m_proxies);
    return found;
}

void PickListChecks::sortBySelection(model::ProxyList& proxies)
{
    std::stable_sort(proxies.begin(), proxies.end(),
                     [](const auto& a, const auto& b) { return a->isChecked() > b->isChecked(); });
}

} // namespace cv
