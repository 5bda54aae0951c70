/*
 * Turns proxy class names into proxies and builds the lists that table rows need. Names are
 * checked against one registry first, so an unknown name gives null or an empty list. The row
 * functions then fetch objects of the row's entity and give a new proxy one object and no
 * collectibles.
 */
#include "model/proxies/ProxyClasses.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/proxies/CBComicPickListProxies.h"
#include "model/proxies/CBComicProxyCharacter.h"
#include "model/proxies/CBComicProxyCreator.h"
#include "model/proxies/CBComicProxyLocalLink.h"
#include "model/proxies/CBProxyOnlineLink.h"
#include "model/proxies/CBProxyUserDefinedLookupItem.h"
#include "registry/MetadataRows.h"

namespace cv::model
{

const ClassRegistry& proxyClasses()
{
    // A class has to be listed here to be made by name, since newProxy and both row functions
    // consult this registry.
    static const ClassRegistry registry{
        &CBProxyItem::staticClassInfo(),
        &CBProxyItemMultipleEdit::staticClassInfo(),
        &CBComicProxyCreator::staticClassInfo(),
        &CBComicProxyCharacter::staticClassInfo(),
        &CBProxyOnlineLink::staticClassInfo(),
        &CBComicProxyOnlineLink::staticClassInfo(),
        &CBComicProxyLocalLink::staticClassInfo(),
        &CBComicProxyGenre::staticClassInfo(),
        &CBComicProxyTag::staticClassInfo(),
        &CBComicProxyGenreMultipleEdit::staticClassInfo(),
        &CBComicProxyTagMultipleEdit::staticClassInfo(),
        &CBProxyUserDefinedLookupItem::staticClassInfo(),
        &CBProxyUserDefinedLookupItemMultipleEdit::staticClassInfo(),
    };
    return registry;
}

bool isProxyClass(QStringView className)
{
    return proxyClasses().byClassName(className) != nullptr;
}

std::unique_ptr<CBProxyItem> newProxy(QStringView className)
{
    if (!isProxyClass(className))
        return nullptr;
    std::unique_ptr<Reflectable> made = proxyClasses().create(className);
    auto* proxy = dynamic_cast<CBProxyItem*>(made.get());
    if (!proxy)
        return nullptr;
    // Ownership is let go only after the cast has succeeded; on the null path above, the first
    // pointer still owns the object and destroys it.
    made.release();
    return std::unique_ptr<CBProxyItem>(proxy);
}

ProxyList proxiesForRow(const CBProxyMetadata& row, ObjectContext& context)
{
    ProxyList proxies;
    // Checking before the fetch spares a query for an unknown class, and the loop relies on it: it
    // uses the result of newProxy without a null test.
    if (!isProxyClass(row.proxyClassName))
        return proxies;
    FetchRequest request;
    request.entityName = row.entityName;
    request.sortDescriptors = {SortDescriptor(QStringLiteral("Delegate.DisplayName"), true)};
    const FetchResult fetched = context.fetch(request);
    proxies.reserve(fetched.objects.size());
    for (Object* object : fetched.objects) {
        std::unique_ptr<CBProxyItem> proxy = newProxy(row.proxyClassName);
        proxy->initWithManagedCollectibles({}, {object});
        proxies.push_back(std::move(proxy));
    }
    return proxies;
}

CBProxyItem* proxyForTypedValue(ProxyList& proxies, const CBProxyMetadata& row, const QString& text,
                                ObjectContext& context)
{
    if (text.isEmpty() || !isProxyClass(row.proxyClassName))
        return nullptr;
    FetchRequest request;
    request.entityName = row.entityName;
    request.predicate = Predicate::equals(row.displayKey, Value(text));
    request.limit = 1;
    const FetchResult fetched = context.fetch(request);
    if (fetched.objects.empty())
        return nullptr;
    Object* object = fetched.objects.front();
    // Proxies are matched by object identity, not by text. With proxies for A and B, fetching B
    // returns its proxy and leaves two entries, while fetching C appends a third.
    for (const auto& proxy : proxies)
        if (proxy->lastManagedItem() == object)
            return proxy.get();
    std::unique_ptr<CBProxyItem> proxy = newProxy(row.proxyClassName);
    proxy->initWithManagedCollectibles({}, {object});
    proxies.push_back(std::move(proxy));
    // The list keeps ownership. Later growth moves the owning pointers, not the proxies, so the
    // returned address holds until that entry is removed.
    return proxies.back().get();
}

} // namespace cv::model
