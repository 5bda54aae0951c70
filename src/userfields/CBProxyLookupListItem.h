#pragma once

#include "model/core/ValueFwd.h"

#include <QString>
#include <QStringList>

namespace cv::model
{
class CBItem;
}

namespace cv::userfields
{

// One value of the shown pick list as the manager's table and panels see it: reads answer the
// value's own keys of its class's edit-lookup keys, writes reach only those keys and refresh the
// value's sort name afterwards. Plain and not stored; the value must outlive the wrapper.
class CBProxyLookupListItem
{
public:
    CBProxyLookupListItem(model::CBItem& item, QStringList editLookupKeys);

    model::CBItem& item() const { return m_item; }
    const QStringList& editLookupKeys() const { return m_keys; }

    // "item" answers the value; keys outside the edit-lookup keys answer nil.
    model::Value valueForKey(const QString& key) const;
    // Ignored for keys outside the edit-lookup keys; false then.
    bool setValueForKey(const QString& key, const model::Value& value);

private:
    model::CBItem& m_item;
    QStringList m_keys;
};

} // namespace cv::userfields
