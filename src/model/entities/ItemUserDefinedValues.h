#pragma once

#include "model/core/ValueFwd.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/SearchedUserValues.h"
#include "model/entities/UserDefinedFields.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace cv
{
class XmlNode;
}

namespace cv::model
{

class CBItem;
class ObjectContext;
class SaveHookTexts;
class UserTextMemo;

// The user-defined values of one item or section: the list of value objects, the pseudo-keys
// through which list columns, folders and bindings reach them, their XML (the stored form kept
// compressed in the item and the form inside the full item XML), and what happens to them when
// a field is retyped, moved to other lists, removed or has pick-list values merged.
//
// The list is read from the item's stored text on first use, not when the item is fetched; every
// change rewrites the stored text through the item (CBItem::setUDFXML), which also keeps the
// pieces of that text that are not values.
class ItemUserDefinedValues
{
public:
    using ValuePtr = std::shared_ptr<CBUserDefinedValue>;
    using Values = std::vector<ValuePtr>;

    explicit ItemUserDefinedValues(CBItem& item);

    // --- The list -------------------------------------------------------------------------------
    const Values& getUserDefinedValues();
    void addUserDefinedValueToValues(ValuePtr value);
    CBUserDefinedValue* getUserDefinedValueForField(const UserDefinedFieldDefinition& field);
    CBUserDefinedValue* getUserDefinedValueForMetaKey(const QString& metaKey);
    // Whether the item or one of its sections has a value of one of the fields.
    bool holdsValueForAnyOf(const QStringList& metaKeys);
    // Whether the list has been read from the stored text (else the text is still the truth).
    bool isLoaded() const { return m_loaded; }
    // Forgets the list; the next use reads the stored text again.
    void invalidate();
    // The values the item's held search text was made of, when the item knows them; not
    // forgotten with the list, as the held text does not change with it.
    const std::optional<SearchedUserValues>& searched() const { return m_searched; }
    void setSearched(std::optional<SearchedUserValues> searched)
    {
        m_searched = std::move(searched);
    }
    // The field keys and stored forms of the values the stored text holds, as reading the list
    // would give them, read without making the list, while a save's hooks run: a save that
    // rebuilds many items' search texts (a credit, an edition) needs no more of their values,
    // and each piece of text items hold alike (a field's element, a pick-list choice) is read
    // once for the save. Nothing when the list has been made (it is the truth then), outside a
    // save, or when only reading the text whole tells what it holds.
    std::optional<SearchedUserValues::Forms> storedForms();

    // --- Setting --------------------------------------------------------------------------------
    // Sets the item's value of the field and saves; an empty object for a field without a value
    // changes nothing. The value, or nullptr.
    CBUserDefinedValue* addUserDefinedValue(const Value& value,
                                            const UserDefinedFieldDefinition& field);
    CBUserDefinedValue* addUserDefinedValueFromString(const QString& text,
                                                      const UserDefinedFieldDefinition& field);
    // Sets the item's value of a field whose values name no pick-list values to `stored`, the
    // stored form a command setting many items worked out once (CBUserDefinedValue::storedFormOf
    // and storedDate), and saves; an empty form for a field without a value changes nothing.
    CBUserDefinedValue* setStoredForm(const QString& stored,
                                      const UserDefinedFieldDefinition& field);
    // Sets the item's value of a pick list to `chosen`, found once by a command that sets many
    // items, and saves (see CBUserDefinedValue::choosePickListValue).
    CBUserDefinedValue* choosePickListValue(CBUserDefinedLookupItem& chosen,
                                            const UserDefinedFieldDefinition& field,
                                            CBUserDefinedValue::SharedChoice& shared);
    // A checkbox list's values of the item lose `removed` and gain `added`, found once by a
    // command that changes many items; a value is made only for something to add. Not saved.
    void changeCheckList(const CBUserDefinedValue::LookupItems& added,
                         const CBUserDefinedValue::LookupItems& removed,
                         const UserDefinedFieldDefinition& field,
                         CBUserDefinedValue::SharedChoice& shared);
    // Finds or creates the field by label, type and lists first; nothing for an empty text.
    CBUserDefinedValue* addUserDefinedValueForFieldName(const QString& text,
                                                        const QString& fieldName, int fieldType,
                                                        const QString& tableViewTypes);
    void removeUserDefinedValuesFromFieldList(const QStringList& metaKeys);
    // Drops the item's own value of the field when it holds nothing (its last pick-list value
    // was deleted), so that no empty element is stored for it; not saved here, sections keep
    // theirs.
    void dropEmptyValueForMetaKey(const QString& metaKey);
    // The same for each of the fields, in one pass over the item's values.
    void dropEmptyValuesForMetaKeys(const QSet<QString>& metaKeys);

    // --- Pick-list values -----------------------------------------------------------------------
    // The pick-list values of the item's value; nothing when it has none or it is empty.
    std::optional<ObjectList> userLookupItemsForMetaKey(const QString& metaKey);
    // Unlinks the item from the values its value names (the stored identities stay) and saves.
    void removeAllUserLookupItemsForKey(const QString& metaKey);
    void mergeItemsForMetaKey(const QString& metaKey, const QString& mergedIDs,
                              const QString& keptIDs);

    // --- Field changes --------------------------------------------------------------------------
    // Converts the value of the field from the type it was stored as; saves.
    void changeFieldType(int oldType, int newType, const QString& metaKey);
    // Drops the value when the item's own list is no longer among the field's; not saved here.
    void changeTableViewType(const QString& tableViewTypes, const QString& metaKey);

    // --- Holding the stored text back -----------------------------------------------------------
    // While a loader holds the item, each rewrite of its stored text (CBItem::setUDFXML) waits
    // instead of compressing the text again: it is done once, when the last hold is released or
    // flushStore() is called. Every value of a loaded item and its edit mark would otherwise
    // compress the whole text anew. A hold may bring the memo of a command that changes many
    // items (UserValuesBatch): until the last hold is released, the item's texts are then
    // decompressed, read and compressed through it.
    void holdStore(UserTextMemo* memo = nullptr);
    void releaseStore();
    // Whether a hold brought `memo` and lasts.
    bool heldThrough(const UserTextMemo* memo) const
    {
        return m_storeHolds > 0 && memo && m_memo == memo;
    }
    // True when a rewrite asked for now waits for the hold to end (and is remembered).
    bool deferStore(bool withSections);
    bool storePending() const { return m_storePending; }
    // Whether releasing a hold now would end the last one.
    bool lastHold() const { return m_storeHolds == 1; }
    // Takes the waiting rewrite over, for a caller that does it itself before the hold ends
    // (UserValuesBatch): it no longer waits. Answers whether it takes the sections too.
    bool takePendingStore();
    // Does the waiting rewrite now; the hold goes on.
    void flushStore();
    // zippedString and unzippedString of the item's stored text, through the held memo if any.
    QString packed(const QString& plain) const;
    // packed() of `ahead` followed by `values`.
    QString packed(const QString& ahead, const QString& values) const;
    QString unpacked(const QString& stored) const;

    // --- XML
    // -------------------------------------------------------------------------------------- The
    // values element in stored form, in list order.
    QString saveUserDefinedValuesToXML();
    // Appends the values element of the full item XML, sorted by field position.
    void exportUDFXMLToString(QString& xml);
    // Reads a values element; a value read for a field the item has a value for replaces it,
    // unless the item keeps existing values and the one it has is not empty. Saves.
    void loadUserDefinedValuesFromXML(const QString& text);
    void parseUserDefinedValues(const XmlNode& valuesElement);

    // --- Key-value access ---------------------------------------------------------------------
    // Whether a key is one of the pseudo-keys below (cheap: no list is made or read).
    static bool isUserDefinedKey(QStringView key);
    // The answer for a user-defined pseudo-key; nothing for any other key.
    std::optional<Value> valueForKey(QStringView key);
    // Handles display keys; false for any other key.
    bool setValueForKey(QStringView key, const Value& value);

    // --- Migration of the older fixed user fields --------------------------------------------
    void migrateOldUserFields(const QMap<QString, QString>& fieldNames);
    void migrateUserLookup(const QString& key, const QString& fieldName,
                           const QString& tableViewTypes);
    void migrateUserText(const QString& key, const QString& fieldName,
                         const QString& tableViewTypes);

private:
    void ensureLoaded();
    // storedForms() of one value element, `content` its inner text: the value's field key and
    // stored form, empty when the element gives none, nothing when only reading the whole
    // text tells.
    std::optional<std::optional<std::pair<QString, QString>>>
    readStoredElement(QStringView element, QStringView content, ObjectContext& context,
                      SaveHookTexts& shared);
    // Reads the values of the item's own values text, or copies those the memo read from the
    // same text for another item.
    void readStoredValues(const QString& text);
    // Reads the values of a values element into `target` without saving.
    void readValues(const XmlNode& valuesElement, bool replaceExisting,
                    UserDefinedFields::ElementSource source);
    void save();
    QString writeValues() const;
    ValuePtr newValue(const QString& metaKey) const;

    CBItem& m_item;
    Values m_values;
    bool m_loaded = false;
    int m_storeHolds = 0;
    bool m_storePending = false;
    bool m_storeWithSections = false;
    UserTextMemo* m_memo = nullptr; // while held by a batch
    std::optional<SearchedUserValues> m_searched;
};

} // namespace cv::model
