#pragma once

#include "model/core/Reflectable.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/proxies/CBProxyItem.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "userfields/UDFValueWrapper.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace cv::model
{
class CBItem;
class CBUserDefinedLookupItem;
class ObjectContext;
} // namespace cv::model

namespace cv::userfields
{

// What one group of controls on the user-defined tab holds: the view copies its controls into
// it before a save and shows it after a load, so that every rule of loading and saving runs
// here without a widget.
struct UDFGroupState {
    UserDefinedFieldDefinition field;
    int tag = 0;   // 1-based position on the tab
    QString text;  // text, pick list, numbers; the year box of a date
    QString month; // date
    QString day;   // date
    int check = 0; // checkbox: 0, 1, or -1 mixed
    bool allowsMixed = false;
    // Multiple edit: the user pressed delete in the empty control (and the month and day boxes).
    bool clear = false;
    bool clearMonth = false;
    bool clearDay = false;
    // Checkbox list: one proxy per pick-list value, from the begin of an edit to its end.
    model::ProxyList itemProxy;
    bool hasProxies = false;
    QString addText; // the checkbox list's add field
    // A decimals field's text as loaded: the control shows two decimals, so writing that text
    // back unchanged would cut what the value holds.
    QString shownText;
};

// The checks of a tab's checkbox lists, by group tag and pick-list value identity, kept while
// the proxies are let go.
using CheckboxListStates = QHash<int, QHash<qint64, int>>;

// A date's three parts as texts; a part may be empty (none) or, in a multiple-edit save, the
// marker of a part each item keeps.
struct UDFDateParts {
    QString year;
    QString month;
    QString day;
};

// The controller of one user-defined tab of an edit window: the item tab edits the selected
// items, the story tab the story editor's buffer. It fills the groups from what is edited and
// writes them back, for one item, for several at once (where an empty control leaves each item's
// value as it was) and for one story; it keeps the checkbox lists' proxies for the length of an
// edit and adds values to them.
class CBUserDefinedTabController : public QObject
{
    Q_OBJECT
public:
    // The marker of a date part that each item keeps during a multiple-edit save.
    static inline const QString kLeave = QStringLiteral("LEAVE");

    CBUserDefinedTabController(model::ObjectContext& context, int tableViewType,
                               QObject* parent = nullptr);

    int tableViewType() const { return m_tableViewType; }
    model::ObjectContext& context() const { return m_context; }
    // The display names of a pick list's values, sorted.
    QStringList pickListNames(const QString& metaKey) const;
    bool isStoryTab() const { return m_tableViewType == UserDefinedListType::Sections; }

    // One group per field of the tab's list type, by position; the registry of the context's
    // document answers. Empties the groups first.
    void showUserDefinedFields();
    std::vector<UDFGroupState>& groups() { return m_groups; }
    const std::vector<UDFGroupState>& groups() const { return m_groups; }
    UDFGroupState* findUserDefinedControlByTag(int tag);

    // What is edited: the item tab's items, the story tab's buffer (nullptr: none).
    void setSelectedCollectibles(const model::ObjectList& items);
    const model::ObjectList& selectedCollectibles() const { return m_items; }
    void setCurrentWrapper(UDFValueWrapper* wrapper) { m_wrapper = wrapper; }
    UDFValueWrapper* currentWrapper() const { return m_wrapper; }
    bool isEditingMultiple() const { return !isStoryTab() && m_items.size() > 1; }
    model::ObjectList getEditingObjects() const;

    // The calls of an edit, in this order.
    void prepareItemForBeginEdit();
    void loadUserDefinedFieldsFromItem();
    void loadUserDefinedFieldsFromWrapper();
    void saveUserDefinedFieldsToItem();
    void saveUserDefinedFieldsToWrapper();
    void prepareItemForEndEdit();
    // Lets the proxies go without writing them (an edit that was cancelled).
    void discardProxies();

    // The add button of a checkbox list: the add field's text becomes a checked value.
    void addCheckboxListItem(int tag);
    // Before the pick-list manager runs: every checkbox list lets go of its proxies, whose values
    // the manager may delete, and answers its checks. After it: the proxies are made again from
    // the values there are now, with those checks.
    CheckboxListStates takeCheckboxLists();
    void restoreCheckboxLists(const CheckboxListStates& states);
    // A pick list's value by name, and the name that value has now (after the manager): the
    // empty text when it was deleted, `name` itself when it named no value.
    std::optional<qint64> pickListValueID(const QString& metaKey, const QString& name) const;
    QString pickListNameAfter(const QString& metaKey, std::optional<qint64> id,
                              const QString& name) const;
    // A click in a checkbox list's table.
    void setProxyChecked(int tag, int row, int state);

    // What a multiple-edit save writes for a date group: each part as typed, the empty text for
    // a cleared box or one reading 0, and kLeave for a blank box (the item keeps its own part).
    static UDFDateParts typedDateParts(const UDFGroupState& group);
    // The date `typed` gives `item` for `field`: its kLeave parts become the item's own.
    static UDFDateParts datePartsFor(const UDFDateParts& typed, model::CBItem& item,
                                     const UserDefinedFieldDefinition& field);

signals:
    // A checkbox list's proxies were made, added to or sorted: its table shows them again.
    void proxiesChanged(int tag);

private:
    model::CBItem* lastItem() const;
    void loadGroup(UDFGroupState& group, const QString* text, model::CBItem* item);
    void saveSingle(UDFGroupState& group, model::CBItem& item);
    void saveMultiple(UDFGroupState& group);
    // Gives every item the stored form of `value` in a field whose values name no pick-list
    // values.
    void setEveryStoredForm(const model::Value& value, const UserDefinedFieldDefinition& field);
    void saveDateMultiple(UDFGroupState& group);
    void saveToWrapper(UDFGroupState& group);
    void buildProxies(UDFGroupState& group);
    void beginProxy(model::CBProxyItem& proxy) const;
    void writeProxies(UDFGroupState& group);
    void saveStringValueFromProxyToItems(const QString& valueText,
                                         const model::CBUserDefinedValue::LookupItems& added,
                                         const model::CBUserDefinedValue::LookupItems& removed,
                                         const UserDefinedFieldDefinition& field);
    model::CBUserDefinedLookupItem* lookupValue(const QString& name, const QString& metaKey);
    std::unique_ptr<model::CBProxyItem> newProxy() const;
    static void sortBySelection(model::ProxyList& proxies);

    model::ObjectContext& m_context;
    int m_tableViewType;
    std::vector<UDFGroupState> m_groups;
    model::ObjectList m_items;
    // The items among m_items, in their order: each pass of a save over a multiple edit's
    // items takes them from here rather than asking each object its class again.
    std::vector<model::CBItem*> m_editedItems;
    UDFValueWrapper* m_wrapper = nullptr;
    bool m_proxiesMultiple = false;
};

} // namespace cv::userfields
