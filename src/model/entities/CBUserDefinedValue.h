#pragma once

#include "model/core/ValueFwd.h"
#include "model/entities/UserDefinedFields.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv
{
class XmlNode;
}

namespace cv::model
{

class CBItem;
class CBUserDefinedLookupItem;
class ObjectContext;

// One value of one user-defined field on one item or section, kept as a single text in its
// stored form (a pick list's identity, a date's "day-month-year", a checkbox's "1" or "0" ...).
// It reads that text for display, sorting and as a typed value, sets it from a control or from
// text, converts it when the field is retyped, and links the owning item to the pick-list values
// it names. The field's type comes from the registry on every use, so a value outlives a
// removed field and then reads as its plain text.
class CBUserDefinedValue
{
public:
    using LookupItems = QList<CBUserDefinedLookupItem*>;
    // The pick-list values of one field by identity, as a command setting many items has found
    // them so far: each is fetched once for all the items, not once for each (nullptr: none).
    using LookupItemsById = QHash<qint64, CBUserDefinedLookupItem*>;
    // What a command setting the same choice on many items has worked out so far, once for all
    // of them: the pick-list values they held, by identity, and the stored text each stored text
    // an item held becomes. The items of a collection mostly hold a few texts alike.
    struct SharedChoice {
        LookupItemsById known;
        QHash<QString, QString> becomes;
    };

    CBUserDefinedValue() = default;
    CBUserDefinedValue(QString fieldMetaKey, ObjectContext* context);

    // --- Plain accessors ------------------------------------------------------------------------
    const QString& strValue() const { return m_strValue; }
    void setStrValue(const QString& value) { m_strValue = value; }
    void setStringValue(const QString& value) { m_strValue = value; }
    const QString& fieldMetaKey() const { return m_fieldMetaKey; }
    void setFieldMetaKey(const QString& metaKey) { m_fieldMetaKey = metaKey; }
    ObjectContext* context() const { return m_context; }
    void setContext(ObjectContext* context) { m_context = context; }

    // --- Reading --------------------------------------------------------------------------------
    // The definition, or nothing when the field is gone.
    std::optional<UserDefinedFieldDefinition> field() const;
    // -1 without a definition.
    qint64 getFieldIndex() const;
    QString stringValue() const;
    // The text that setValueFromString takes back (a date's stored form).
    QString unformattedStringValue() const;
    // A number, a flag or a text, by type.
    Value getValue() const;
    Value getSortValue() const;
    bool isEmptyValue() const { return stringValue().isEmpty(); }

    // --- Setting (the owning item's pick-list links follow) ------------------------------------
    void setValue(const Value& value, CBItem& item);
    // The stored form `value` takes in a field of a type whose values name no pick-list values;
    // nothing for a pick list or a checkbox list. A command setting one value on many items
    // works it out once and gives each item the same text.
    static std::optional<QString> storedFormOf(const Value& value, int fieldType);
    void setValueFromString(const QString& text, CBItem& item, int fieldType);
    // Converts the stored text from the type it was stored as to another; the pick-list values
    // it names must still exist.
    void changeFieldType(int oldType, int newType, CBItem& item);

    // --- Pick-list values -----------------------------------------------------------------------
    CBUserDefinedLookupItem* getUserDefinedLookupItemByID(qint64 uniqueID) const;
    CBUserDefinedLookupItem* getUserDefinedLookupItem() const;
    // The values of the ";"-joined identities, in order; missing ones skipped, repeats kept.
    LookupItems getUserDefinedLookupItemsByIDString(const QString& ids) const;
    LookupItems getUserDefinedLookupItems() const;
    QString getUserDefinedLookupItemsDisplayNames() const;
    CBUserDefinedLookupItem* setUserDefinedLookupItemByDisplayName(const QString& name,
                                                                   CBItem& item);
    QString setUserDefinedLookupItemsByDisplayNames(const QString& names, CBItem& item);
    QString setUserDefinedLookupItemsByArray(const LookupItems& values, CBItem& item);
    void addUserDefinedLookupItem(CBUserDefinedLookupItem* value, CBItem& item);
    void addUserDefinedLookupItems(const LookupItems& values, CBItem& item);
    void removeUserDefinedLookupItem(CBUserDefinedLookupItem* value, CBItem& item);
    void removeUserDefinedLookupItems(const LookupItems& values, CBItem& item);
    void addItemsToCheckListByIDs(const QString& ids, CBItem& item);
    // A pick list's value becomes `chosen`, found once by a command that sets many items, unless
    // it names a value of that name already.
    void choosePickListValue(CBUserDefinedLookupItem& chosen, CBItem& item, SharedChoice& shared);
    // A checkbox list's values lose `removed` and gain `added` (those it has not yet), found once
    // by a command that changes many items. The item is unlinked from each value removed and
    // linked to each added; the values it keeps stay linked as reading it linked them.
    void changeCheckList(const LookupItems& added, const LookupItems& removed, CBItem& item,
                         SharedChoice& shared);
    void removeItemsFromCheckListByIDs(const QString& ids, CBItem& item);
    // Unlinks the item from every pick-list value the stored text names.
    void unlinkItem(CBItem& item) const;

    // --- Dates ----------------------------------------------------------------------------------
    // Day, month, year from "5-3-2010" or "12 Mar 2010" (month names of the locale).
    static QStringList getDatePartsFromString(const QString& text, const QLocale& locale);
    // The stored parts; nothing when the field is not a date.
    std::optional<QStringList> getDateParts() const;
    // Day, month and year as far as stored; the others are left as the caller set them.
    void getDateStringParts(QString& day, QString& month, QString& year) const;
    void setDateFromYear(const QString& year, const QString& month, const QString& day);
    // The stored form of a date of those parts ("day-month-year", missing parts as zeros).
    static QString storedDate(const QString& year, const QString& month, const QString& day);
    QString getDateStringFromYear(const QString& year, const QString& month,
                                  const QString& day) const;
    QString getDateString() const;
    QString getDateSortString() const;
    // The template form of a date: "<value>…</value>", or "" when the parts form no date.
    static QString exportYMDToXMLString(const QString& year, const QString& month,
                                        const QString& day, const QString& dateFormat,
                                        const QLocale& locale);

    // --- XML ------------------------------------------------------------------------------------
    // Appends the value element in stored form, or in template form for the full item XML.
    void exportXMLToString(QString& xml, bool forTemplate) const;
    // Reads a value element into this value for `item`; false when it yields nothing to keep
    // (no definition element, or empty content; a checkbox list with nothing ticked is kept, as
    // the empty value it was written from). The content is read in the form of the type
    // the element names, which is the form it was written in, also when the field has been
    // retyped since.
    // `byName` is set when a pick-list value was found by its name, not by the identity the
    // element gives (a value renamed since, or made for the name).
    bool loadValueFromXMLNode(const XmlNode& node, CBItem& item,
                              UserDefinedFields::ElementSource source, bool* byName = nullptr);
    // The stored form the text of a value element gives a value read as `type`, for the types
    // whose form that text alone decides: text (and any type read as text), whole and decimal
    // numbers, and a date written in its stored form or empty. Nothing for a pick list, a
    // checkbox, a checkbox list, and a date in the locale's words.
    static std::optional<QString> storedFormOfText(int type, const QString& text);

    // The stored form of a decimal number: any finite number with every decimal it has, "." as
    // the separator and no grouping or exponent; "" for anything else.
    static QString decimalToStoredText(const Value& number);
    // The stored form of a decimal value element's text: a plain decimal as written, any other
    // number as decimalToStoredText gives it, "" for a text that is no number.
    static QString decimalFromXML(const QString& text);

private:
    int fieldType() const;
    QLocale locale() const;
    // The value of the field with that name in the item's context, found or created, and the
    // item linked to it; nullptr for an empty name.
    CBUserDefinedLookupItem* lookupItemNamed(const QString& name, CBItem& item) const;
    // The value an element names: by identity only when its name agrees (or the element gives
    // none), else by name; the item is linked either way.
    CBUserDefinedLookupItem* lookupItemFromElement(const XmlNode& element, CBItem& item,
                                                   bool* byName) const;
    void storeDate(const QString& year, const QString& month, const QString& day);
    // Stores the chosen values' identities and links the item to each (the ones it has already
    // stay as they are).
    void relinkChosen(const LookupItems& chosen, CBItem& item);
    bool readDateText(const QString& text);
    CBUserDefinedLookupItem* knownLookupItem(qint64 uniqueID, LookupItemsById& known) const;

    QString m_strValue;
    QString m_fieldMetaKey;
    ObjectContext* m_context = nullptr;
};

} // namespace cv::model
