#pragma once

#include "model/core/Reflectable.h"
#include "model/entities/CBItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{

class CBPerson;
class Object;
class ObjectContext;
class CBProxyItem;

using ProxyList = std::vector<std::unique_ptr<CBProxyItem>>;

// One related value (a genre, a tag, a credit, a link, a user-defined choice) as an edit window
// shows it for the items being edited: whether they hold it (a three-state check), the value's
// own fields, and removing it. The proxy is a plain object made for one edit; the related objects
// it stands for (its managed items) and the items it edits (its managed collectibles) belong to the
// open document's main context, which records every change for undo.
//
// Subclasses fix the items' relationship and its add and remove operations, the keys that make
// two related objects one proxy (`compareKeys`), and the keys the proxy mirrors and, while it is
// prepared, writes through to every managed item (`linkedKeys`).
class CBProxyItem : public Reflectable
{
    CV_REFLECTABLE
public:
    // The check states: every managed collectible holds the value, none does, or some do.
    enum CheckState : int { Mixed = -1, Unchecked = 0, Checked = 1 };

    CBProxyItem();
    ~CBProxyItem() override;
    CBProxyItem(const CBProxyItem&) = delete;
    CBProxyItem& operator=(const CBProxyItem&) = delete;

    // --- Building -------------------------------------------------------------------------------
    // One proxy of the class per distinct related object the items hold under the key path, in
    // item order; empty for no items or an unknown class.
    static ProxyList proxiesOfClass(QStringView className, const QString& keyPath,
                                    const ObjectList& collectibles);
    // The proxy of `proxies` that takes the related object (equal under the compare keys, its
    // item not managed yet), else a new proxy of the class appended to the list; nullptr for
    // no object or an unknown class.
    static CBProxyItem* proxyForObject(ProxyList& proxies, QStringView className, Object* related);
    // Copies both lists; with items, the context becomes that of the last item.
    void initWithManagedCollectibles(const ObjectList& collectibles, const ObjectList& items);
    // One new related record of the entity per item, given the values and added to the item.
    void initWithNewItems(const ObjectList& collectibles, const QString& entityName,
                          const CBItem::PropertyValues& values, ObjectContext& context);

    // --- What each subclass fixes --------------------------------------------------------------
    virtual QStringList compareKeys() const { return {}; }
    virtual QStringList linkedKeys() const { return {}; }
    // The class whose objects the new related records are.
    virtual QString itemClass() const { return QStringLiteral("CBItem"); }
    // The person the name fields edit; nullptr when the proxy keeps its own name.
    virtual CBPerson* Person() const { return nullptr; }

    // --- Selection and the check --------------------------------------------------------------
    virtual void setSelectedCollectibles(const ObjectList& collectibles);
    virtual ObjectList selectedCollectibles() const { return m_selected; }
    virtual int isChecked() const;
    // 1 adds the value to every managed collectible, 0 removes it from every one, -1 gives it
    // back to the items that held it when the selection was set (a toggle when they agreed).
    virtual void setIsChecked(int state);
    int originalState() const { return m_originalState; }
    virtual void resetProxyItem() {}
    virtual void applyToSelectedCollectibles(const ObjectList& collectibles) {}

    // --- Editing --------------------------------------------------------------------------------
    bool prepareItemForBeginEdit();
    bool prepareItemForEndEdit();
    // Lets every managed item turn its changed edit texts into related values.
    void commitEdits(const CBApplicationDelegate& metadata);
    void processTransientChanges(const CBApplicationDelegate& metadata);
    // Ends the edit and deletes every managed item from the context.
    void remove();
    bool itemPrepared() const { return m_itemPrepared; }

    // --- The lists ------------------------------------------------------------------------------
    Object* lastManagedItem() const;
    const ObjectList& managedCollectibles() const { return m_collectibles; }
    const ObjectList& managedItems() const { return m_items; }
    const ObjectList& originalManagedCollectibles() const { return m_originalCollectibles; }
    // Each appends what its list does not hold yet; false when it held it already.
    bool addCollectible(Reflectable* collectible);
    bool addItem(Reflectable* item);
    bool addOriginalCollectible(Reflectable* collectible);
    // True when every object was added.
    bool addCollectibles(const ObjectList& collectibles);
    bool addItems(const ObjectList& items);
    bool addOriginalCollectibles(const ObjectList& collectibles);
    void setCollectibles(const ObjectList& collectibles);
    void setOriginalCollectibles(const ObjectList& collectibles);

    ObjectContext* managedObjectContext() const { return m_context; }
    const QString& keyPath() const { return m_keyPath; }
    const QString& addSelector() const { return m_addSelector; }
    const QString& removeSelector() const { return m_removeSelector; }

    // --- Name fields: the person's when there is one, else the proxy's own name ----------------
    QString DisplayName() const;
    void setDisplayName(const QString& text);
    QString FirstName() const;
    void setFirstName(const QString& text);
    QString LastName() const;
    void setLastName(const QString& text);
    QString SortName() const;
    QString PersonUniqueID() const;
    // The representative's sort text while prepared (the edit window sorts by it), else "".
    QString theSortName() const;
    QString reverseBack(const QString& text) const;
    QString description() const;

protected:
    CBProxyItem(QString keyPath, QString addSelector, QString removeSelector);
    // After a linked key's own value is set: while prepared, the same value on every managed item.
    void writeThrough(const QString& key, const Value& value);
    // Performs an add or remove operation of the relationship on each item with the
    // representative; deleted items are skipped.
    void performOnEach(const QString& selector, const ObjectList& collectibles) const;
    // The context whose undo records the proxy's changes.
    ObjectContext* undoContext() const;

private:
    int checkStateOf(const ObjectList& collectibles) const;
    // The related object a collectible is checked against: its own record, or the shared value.
    Reflectable* relatedFor(Reflectable* collectible) const;
    bool holdsValue(Reflectable* collectible) const;
    // A record the proxy stands for and the item it belongs to.
    void addRecord(Reflectable* collectible, Reflectable* record);
    static bool addTo(ObjectList& list, Reflectable* object);

    ObjectList m_collectibles;
    ObjectList m_items;
    ObjectList m_originalCollectibles;
    ObjectList m_selected;
    // Each item's own record, for proxies of records; empty for a shared value.
    QHash<Reflectable*, Reflectable*> m_ownRecords;
    QString m_displayName;
    ObjectContext* m_context = nullptr;
    bool m_itemPrepared = false;
    QString m_keyPath;
    QString m_addSelector;
    QString m_removeSelector;
    int m_originalState = Unchecked;
};

} // namespace cv::model
