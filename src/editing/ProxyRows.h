#pragma once

#include "model/entities/CBItem.h"
#include "model/proxies/CBProxyItem.h"

#include <QList>
#include <QString>

namespace cv
{

class CBApplicationDelegate;

namespace model
{
class ObjectContext;
}

// One ranked list of the comic window (credits, characters, web links, file links) as the edit
// proxies of the edited items: one proxy per distinct record, its edits written through to every
// record it manages. Adding inserts one record per edited item at once and removing deletes them
// at once; both lie inside the window's undo group, so Cancel discards them.
class ProxyRows
{
public:
    // `proxyClass` makes the proxies of `keyPath`; new records are of `entityName`.
    ProxyRows(QString proxyClass, QString keyPath, QString entityName);
    ~ProxyRows();
    ProxyRows(const ProxyRows&) = delete;
    ProxyRows& operator=(const ProxyRows&) = delete;

    // Starts the edit of `items`: their proxies, each bound to the items and being edited.
    void begin(const model::ObjectList& items);
    // Lets every proxy's records turn their typed texts into values (people, roles).
    void commit(const CBApplicationDelegate& metadata);
    // Ends every proxy's edit and lets the list go.
    void end();

    // The proxies in rank order.
    QList<model::CBProxyItem*> rows() const;
    int size() const { return int(m_proxies.size()); }
    model::CBProxyItem* at(int row) const;

    // A new value for every edited item, ranked last; nullptr when the entity is unknown.
    model::CBProxyItem* add(model::CBItem::PropertyValues values, model::ObjectContext& context);
    // Deletes the records of `proxy` and renumbers the rest from 0.
    void remove(model::CBProxyItem* proxy);
    // Deletes what add() made since begin() (a cancelled story panel).
    void removeAdded();

private:
    void renumber();

    QString m_proxyClass;
    QString m_keyPath;
    QString m_entityName;
    model::ObjectList m_items;
    model::ProxyList m_proxies;
    QList<model::CBProxyItem*> m_added;
};

} // namespace cv
