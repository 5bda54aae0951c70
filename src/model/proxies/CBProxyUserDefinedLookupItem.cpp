/*
 * Ties the two proxies of a user-defined value to one relationship and describes both to the
 * reflection tables. They share the key path and operations but have different bases: one changes
 * its items when the check is set, the other when its stored choice is applied.
 */
#include "model/proxies/CBProxyUserDefinedLookupItem.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

namespace
{

const QString kHolders = QStringLiteral("UserDefinedLookupItem");
const QString kAdd = QStringLiteral("addUserDefinedLookupItemObject:");
const QString kRemove = QStringLiteral("removeUserDefinedLookupItemObject:");

} // namespace

CBProxyUserDefinedLookupItem::CBProxyUserDefinedLookupItem()
    : CBProxyItem(kHolders, kAdd, kRemove)
{
}

CBProxyUserDefinedLookupItemMultipleEdit::CBProxyUserDefinedLookupItemMultipleEdit()
    : CBProxyItemMultipleEdit(kHolders, kAdd, kRemove)
{
}

// Setting metaKey changes the proxy alone: it is not among the linked keys, and its setter writes
// nothing to the managed items.
const ClassInfo& CBProxyUserDefinedLookupItem::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBProxyUserDefinedLookupItem>(QStringLiteral("CBProxyUserDefinedLookupItem"),
                                                   QString(), &CBProxyItem::staticClassInfo())
            .derived(QStringLiteral("metaKey"), &CBProxyUserDefinedLookupItem::metaKey,
                     &CBProxyUserDefinedLookupItem::setMetaKey)
            .build();
    return *info;
}

// The parent here is the multiple-edit class, not the single-edit one, so metaKey has to be
// declared again.
const ClassInfo& CBProxyUserDefinedLookupItemMultipleEdit::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBProxyUserDefinedLookupItemMultipleEdit>(
            QStringLiteral("CBProxyUserDefinedLookupItemMultipleEdit"), QString(),
            &CBProxyItemMultipleEdit::staticClassInfo())
            .derived(QStringLiteral("metaKey"), &CBProxyUserDefinedLookupItemMultipleEdit::metaKey,
                     &CBProxyUserDefinedLookupItemMultipleEdit::setMetaKey)
            .build();
    return *info;
}

} // namespace cv::model
