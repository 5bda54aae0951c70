#pragma once

#include "model/proxies/CBProxyItem.h"
#include "registry/MetadataRows.h"

#include <QHash>
#include <QString>

namespace cv
{

class CBApplicationDelegate;

// The genres or the tags of the edit window: one proxy per value of the collection with a check
// that says whether the edited items hold it. In single edit a tick changes the item at once; in
// multiple edit the checks start mixed and are applied to every item when the window saves, a
// box left mixed changing nothing.
class PickListChecks
{
public:
    // `key` is the proxy row of single edit ("Genre", "Tag"); multiple edit uses its
    // "MultipleEdit" row.
    PickListChecks(const CBApplicationDelegate& metadata, model::ObjectContext& context,
                   QString key);
    ~PickListChecks();
    PickListChecks(const PickListChecks&) = delete;
    PickListChecks& operator=(const PickListChecks&) = delete;

    void begin(const model::ObjectList& items);
    // Ends every proxy's edit and lets the list go.
    void end();
    // Multiple edit: every choice made reaches every item.
    void applyOnSave(const model::ObjectList& items);

    const model::ProxyList& proxies() const { return m_proxies; }
    const model::ObjectList& items() const { return m_items; }

    // The checks by the identity of their values, to be given back after the proxies were let
    // go and made again (the pick-list manager may delete the values they hold).
    using CheckStates = QHash<qint64, int>;
    CheckStates checkStates() const;
    // Checks each value that `states` names as it says; values no longer there are passed over.
    void restoreChecks(const CheckStates& states);
    void setChecked(int index, int state);
    // The value typed by the user: found or made in the store, its proxy found or added, and
    // checked. Nothing for a blank name.
    model::CBProxyItem* addValue(const QString& name);

    // Checked values first, the order otherwise kept.
    static void sortBySelection(model::ProxyList& proxies);

private:
    void prepare(model::CBProxyItem& proxy);

    const CBApplicationDelegate& m_metadata;
    model::ObjectContext& m_context;
    QString m_key;
    CBProxyMetadata m_row;
    model::ObjectList m_items;
    bool m_multiple = false;
    model::ProxyList m_proxies;
};

} // namespace cv
