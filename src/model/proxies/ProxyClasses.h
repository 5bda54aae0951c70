#pragma once

#include "model/proxies/CBProxyItem.h"

#include <QStringView>

namespace cv
{
struct CBProxyMetadata;
}

namespace cv::model
{

class ClassRegistry;

// The edit proxy classes by name, for the proxy rows of the field tables and the edit windows.
const ClassRegistry& proxyClasses();
bool isProxyClass(QStringView className);
// A new proxy of the named class; nullptr for a name that is no proxy class.
std::unique_ptr<CBProxyItem> newProxy(QStringView className);

// The document's list for a proxy row: one proxy of the row's class per object of its entity,
// in display-name order, each standing for that one object. Empty for an unknown class.
ProxyList proxiesForRow(const CBProxyMetadata& row, ObjectContext& context);
// A value the user typed into the list: the object of the row's entity whose display key equals
// the text, with a new proxy appended unless one stands for it already. The proxy that stands for
// it, or nullptr when no object bears the text.
CBProxyItem* proxyForTypedValue(ProxyList& proxies, const CBProxyMetadata& row, const QString& text,
                                ObjectContext& context);

} // namespace cv::model
