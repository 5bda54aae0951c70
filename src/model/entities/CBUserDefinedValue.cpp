/*
 * Holds one item's value for one user-defined field as a single text, whose form depends on the
 * type the field's definition gives. Pick lists keep a value's id, checkbox lists ids joined by
 * semicolons, checkboxes 1 or 0, dates day-month-year. Getters turn that text into shown, typed or
 * sortable values; setters and the XML reader turn outside text into it. Choosing list values also
 * links the item to shared lookup objects, so the old text has to be read for unlinking before it
 * is replaced.
 */
#include "model/entities/CBUserDefinedValue.h"

#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/ItemDateTexts.h"
#include "model/entities/UserDefinedFields.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace cv::model
{

namespace
{

using namespace UserDefinedFieldType;

// Null gives an empty name, so callers can pass in the result of a failed lookup.
QString displayNameOf(const CBUserDefinedLookupItem* value)
{
    return value ? value->valueForKey(u"DisplayName").toString() : QString();
}

// The shown name, or first and last name when the value has no display name.
QString displayNameOrFirstLastName(const CBUserDefinedLookupItem* value)
{
    const QString name = displayNameOf(value);
    if (!name.isEmpty())
        return name;
    // The value must not be null from here on: the caller passes values from
    // getUserDefinedLookupItems, which drops ids that find nothing. Trimming removes the joining
    // space when one of the two names is missing.
    const QString first = value->valueForKey(u"FirstName").toString();
    const QString last = value->valueForKey(u"LastName").toString();
    return (first + u' ' + last).trimmed();
}

QString idText(const CBUserDefinedLookupItem* value)
{
    return QString::number(value->uniqueID());
}

// "-?[0-9]+(\.[0-9]+)?", checked by hand: a value element of every item read passes here.
bool isPlainDecimal(QStringView text)
{
    // The emptiness test matters because all_of is true for an empty range: without it "5." and
    // ".5" would pass. A second point fails too, since "1.2.3" leaves "2.3" after the first point
    // and a point is no digit.
    const auto digits = [](QStringView part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (text.startsWith(u'-'))
        text = text.sliced(1);
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? digits(text) : digits(text.first(point)) && digits(text.sliced(point + 1));
}

} // namespace

// The context is kept as a plain pointer and may be null: id lookups then find nothing and the
// locale falls back to the default one.
CBUserDefinedValue::CBUserDefinedValue(QString fieldMetaKey, ObjectContext* context)
    : m_fieldMetaKey(std::move(fieldMetaKey))
    , m_context(context)
{
}

// --- Reading -------------------------------------------------------------------------------------

std::optional<UserDefinedFieldDefinition> CBUserDefinedValue::field() const
{
    // The definition is asked for on each call and not kept in this object, so a method that needs
    // it more than once should hold a local copy, as setValue and exportXMLToString do.
    if (m_fieldMetaKey.isEmpty())
        return std::nullopt;
    return UserDefinedFields::findByMetaKey(UserDefinedFields::registryOf(m_context),
                                            m_fieldMetaKey, m_context);
}

// The result -1 means that no definition was found; stringValue and getValue then hand back the
// stored text as it is.
int CBUserDefinedValue::fieldType() const
{
    const auto definition = field();
    return definition ? definition->fieldType : -1;
}

QLocale CBUserDefinedValue::locale() const
{
    ModelEnvironment* env = m_context ? m_context->environment() : nullptr;
    return env ? env->locale() : QLocale();
}

qint64 CBUserDefinedValue::getFieldIndex() const
{
    const auto definition = field();
    return definition ? definition->fieldIndex : -1;
}

QString CBUserDefinedValue::stringValue() const
{
    // Checkbox and date fields do not come out empty: an unset checkbox reads "0", and a date
    // without a year, or one that is no real day, reads "00-00-0000".
    switch (fieldType()) {
    case PickList:
        return displayNameOf(getUserDefinedLookupItem());
    case Checkbox:
        return m_strValue.isEmpty() ? QStringLiteral("0") : m_strValue;
    case Date: {
        const QString text = getDateString();
        return text.isEmpty() ? QStringLiteral("00-00-0000") : text;
    }
    case CheckboxList:
        return getUserDefinedLookupItemsDisplayNames();
    default:
        return m_strValue;
    }
}

QString CBUserDefinedValue::unformattedStringValue() const
{
    // Dates keep their stored form here, such as "5-3-2024", instead of the locale's words; the
    // other types give the same text as stringValue.
    if (fieldType() == Date)
        return m_strValue.isEmpty() ? QStringLiteral("00-00-0000") : m_strValue;
    return stringValue();
}

// For number fields a nil value means nothing was entered, which keeps it apart from a real 0. A
// decimal text that does not parse in C notation also gives nil, and a checkbox is on for exactly
// "1".
Value CBUserDefinedValue::getValue() const
{
    switch (fieldType()) {
    case -1:
        return Value(stringValue());
    case WholeNumber:
        return m_strValue.isEmpty() ? Value() : Value(intFromText(m_strValue));
    case DecimalNumber: {
        if (m_strValue.isEmpty())
            return {};
        bool ok = false;
        const double number = QLocale::c().toDouble(m_strValue, &ok);
        return ok ? Value(number) : Value();
    }
    case Checkbox:
        return Value(m_strValue == u"1");
    default:
        return Value(stringValue());
    }
}

Value CBUserDefinedValue::getSortValue() const
{
    // Dates hand out a text with the year first, so a stored "5-3-2024" gives "2024-3-5"; the
    // other types use their typed value.
    return fieldType() == Date ? Value(getDateSortString()) : getValue();
}

// --- Setting -------------------------------------------------------------------------------------

void CBUserDefinedValue::setValue(const Value& value, CBItem& item)
{
    const auto definition = field();
    // The stored form depends on the type, so without a definition the old value stays untouched.
    if (!definition)
        return;
    switch (definition->fieldType) {
    case PickList: {
        // Choosing the name already shown changes nothing: the item keeps its current link and id
        // even when another value carries the same name.
        if (value.toString() == stringValue())
            return;
        // This call reads the old m_strValue to find the value to unlink, so the new id is stored
        // only afterwards. A name that yields no value leaves an empty text.
        const CBUserDefinedLookupItem* chosen =
            setUserDefinedLookupItemByDisplayName(value.toString(), item);
        m_strValue = chosen ? idText(chosen) : QString();
        break;
    }
    case CheckboxList:
        m_strValue = setUserDefinedLookupItemsByDisplayNames(value.toString(), item);
        break;
    default:
        // Both list types were handled above, so storedFormOf gives a text for the types that
        // arrive here. A date is taken as the value's own text, without parsing.
        m_strValue = storedFormOf(value, definition->fieldType).value_or(QString());
        break;
    }
}

// Nullopt tells the caller that the value alone is not enough: list choices need an item to link
// and a lookup to get the id. An empty text, by contrast, is a finished result meaning no value.
std::optional<QString> CBUserDefinedValue::storedFormOf(const Value& value, int fieldType)
{
    switch (fieldType) {
    case PickList:
    case CheckboxList:
        return std::nullopt;
    case WholeNumber:
    case Checkbox:
        return value.isNil() ? QString("") : QString::number(value.toInt());
    case DecimalNumber:
        return decimalToStoredText(value);
    default:
        return value.toString();
    }
}

// Works by the given type, whatever the definition says, and changeFieldType relies on that.
// Decimals are read in C notation, so "2.5" means the same in every user locale, and text that is
// no number clears the value.
void CBUserDefinedValue::setValueFromString(const QString& text, CBItem& item, int type)
{
    switch (type) {
    case PickList: {
        const CBUserDefinedLookupItem* chosen = setUserDefinedLookupItemByDisplayName(text, item);
        m_strValue = chosen ? idText(chosen) : QString();
        break;
    }
    case WholeNumber:
        m_strValue = QString::number(intFromText(text));
        break;
    case DecimalNumber: {
        bool ok = false;
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        m_strValue = ok ? decimalToStoredText(Value(number)) : QString("");
        break;
    }
    case Checkbox:
        m_strValue = boolFromText(text) ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Date: {
        // Parts come as day, month, year, and value() gives an empty text for a missing one, so a
        // single word such as "soon" is stored as "0-0-0000".
        const QStringList parts = getDatePartsFromString(text, locale());
        // Stored whatever type the definition still has: a retyped field converts its values
        // before its definition changes.
        storeDate(parts.value(2), parts.value(1), parts.value(0));
        break;
    }
    case CheckboxList:
        m_strValue = setUserDefinedLookupItemsByDisplayNames(text, item);
        break;
    default:
        m_strValue = text;
        break;
    }
}

// Carries the value over as text: the old type decides which text, then setValueFromString parses
// it for the new type. A checkbox list keeps just its first choice, so "4;9" turned into a pick
// list continues with the display name of 4. An empty value stays empty and does not become "0" or
// a zero date.
void CBUserDefinedValue::changeFieldType(int oldType, int newType, CBItem& item)
{
    if (m_strValue.isEmpty())
        return;
    QString text;
    switch (oldType) {
    case CheckboxList: {
        const LookupItems chosen = getUserDefinedLookupItems();
        text = chosen.isEmpty() ? QString("") : displayNameOf(chosen.first());
        // Unlinking finds the values through m_strValue, so it has to happen before the text is
        // cleared below.
        unlinkItem(item);
        break;
    }
    case PickList:
        text = displayNameOf(getUserDefinedLookupItem());
        unlinkItem(item);
        break;
    default:
        text = m_strValue;
        break;
    }
    // The old text names no pick-list value of the new type: nothing is unlinked by it.
    m_strValue.clear();
    setValueFromString(text, item, newType);
}

QString CBUserDefinedValue::decimalFromXML(const QString& text)
{
    // A plain decimal is the stored form itself, written as it was stored: kept digit for digit,
    // so that a value stored with more decimals than typing gives comes back as it was.
    const QString trimmed = text.trimmed();
    if (isPlainDecimal(trimmed))
        return trimmed;
    // Other notations are brought into the stored form: "1e3" becomes "1000", and text that is no
    // number gives a null string.
    bool ok = false;
    const double number = QLocale::c().toDouble(trimmed, &ok);
    return ok ? decimalToStoredText(Value(number)) : QString();
}

// Writes plain digits without an exponent whatever the size, so 1e21 becomes a 1 and 21 zeros.
// That is the form isPlainDecimal accepts when the text is read back from XML.
QString CBUserDefinedValue::decimalToStoredText(const Value& number)
{
    if (number.isNil())
        return QString("");
    const double d = number.toDouble();
    // Infinity and NaN have no plain decimal form and are stored as no value.
    if (!std::isfinite(d))
        return QString("");
    // The shortest text that reads back as the same number: 3.14159 stays 3.14159, where a fixed
    // number of places would round what the user typed.
    const QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
    // Negative zero prints as "-0"; storing "0" gives both zeros the same text.
    return text == u"-0" ? QStringLiteral("0") : text;
}

// --- Pick-list values ----------------------------------------------------------------------------

CBUserDefinedLookupItem* CBUserDefinedValue::getUserDefinedLookupItemByID(qint64 uniqueID) const
{
    if (!m_context || uniqueID <= 0)
        return nullptr;
    FetchRequest request;
    request.entityName = EntityNames::UserDefinedLookupItem;
    // The field key is part of the query, so an id that belongs to another field's value gives
    // null even though such an object exists.
    request.predicate =
        Predicate::andPredicate({Predicate::equals(u"UniqueID", Value(uniqueID)),
                                 Predicate::equals(u"FieldMetaKey", Value(m_fieldMetaKey))});
    const FetchResult found = m_context->fetch(request);
    return found.objects.empty() ? nullptr
                                 : dynamic_cast<CBUserDefinedLookupItem*>(found.objects.front());
}

CBUserDefinedLookupItem* CBUserDefinedValue::getUserDefinedLookupItem() const
{
    if (m_strValue.isEmpty())
        return nullptr;
    return getUserDefinedLookupItemByID(intFromText(m_strValue));
}

CBUserDefinedValue::LookupItems
CBUserDefinedValue::getUserDefinedLookupItemsByIDString(const QString& ids) const
{
    LookupItems values;
    if (ids.isEmpty())
        return values;
    // Order and repeats in the text are kept. Ids that find no value of this field drop out
    // silently, so the result can be shorter than the text but holds no null.
    for (const QString& part : ids.split(u';')) {
        if (CBUserDefinedLookupItem* value = getUserDefinedLookupItemByID(intFromText(part)))
            values.append(value);
    }
    return values;
}

CBUserDefinedValue::LookupItems CBUserDefinedValue::getUserDefinedLookupItems() const
{
    return getUserDefinedLookupItemsByIDString(m_strValue);
}

QString CBUserDefinedValue::getUserDefinedLookupItemsDisplayNames() const
{
    LookupItems values = getUserDefinedLookupItems();
    // Sorted by display name alone, without the fallback to first and last name, so values lacking
    // a display name come first. Equal names keep their stored order, and comparison goes by
    // character code: "Zebra" precedes "apple".
    std::stable_sort(values.begin(), values.end(), [](const auto* a, const auto* b) {
        return displayNameOf(a) < displayNameOf(b);
    });
    QStringList names;
    for (const CBUserDefinedLookupItem* value : values)
        names.append(displayNameOrFirstLastName(value));
    return names.join(u';');
}

// Finding a value by name also links the item to it, so this call is already a choice and not a
// plain query; the caller still has to store the id. The item's own context is preferred to this
// object's, so that the value comes from the context the item lives in.
CBUserDefinedLookupItem* CBUserDefinedValue::lookupItemNamed(const QString& name,
                                                             CBItem& item) const
{
    ObjectContext* context = item.context() ? item.context() : m_context;
    if (name.isEmpty() || !context)
        return nullptr;
    auto* value = dynamic_cast<CBUserDefinedLookupItem*>(
        CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
            EntityNames::UserDefinedLookupItem,
            {{QStringLiteral("Delegate.DisplayName"), Value(name)},
             {QStringLiteral("FieldMetaKey"), Value(m_fieldMetaKey)}},
            *context));
    if (value)
        value->addItemsObject(&item);
    return value;
}

CBUserDefinedLookupItem*
CBUserDefinedValue::setUserDefinedLookupItemByDisplayName(const QString& name, CBItem& item)
{
    // The old link goes first: if the new name is the current one, the opposite order would link
    // the item and then unlink it again.
    if (CBUserDefinedLookupItem* current = getUserDefinedLookupItem())
        current->removeItemsObject(&item);
    return lookupItemNamed(name, item);
}

QString CBUserDefinedValue::setUserDefinedLookupItemsByDisplayNames(const QString& names,
                                                                    CBItem& item)
{
    // Unlinks what the old text names before linking by name. The new id list is only returned:
    // m_strValue keeps the old one until the caller stores the result.
    unlinkItem(item);
    QStringList ids;
    // Parts are passed on untrimmed, and those that yield no value are left out: with Red as 4 and
    // Blue as 9, "Red;;Blue" gives "4;9".
    for (const QString& part : names.split(u';')) {
        if (const CBUserDefinedLookupItem* value = lookupItemNamed(part, item))
            ids.append(idText(value));
    }
    return ids.join(u';');
}

// Replaces the whole choice with the given objects, skipping null entries. It returns the ids
// without storing them, unlike the add and remove methods below, which write m_strValue
// themselves.
QString CBUserDefinedValue::setUserDefinedLookupItemsByArray(const LookupItems& values,
                                                             CBItem& item)
{
    unlinkItem(item);
    QStringList ids;
    for (CBUserDefinedLookupItem* value : values) {
        if (!value)
            continue;
        value->addItemsObject(&item);
        ids.append(idText(value));
    }
    return ids.join(u';');
}

void CBUserDefinedValue::addUserDefinedLookupItem(CBUserDefinedLookupItem* value, CBItem& item)
{
    addUserDefinedLookupItems({value}, item);
}

void CBUserDefinedValue::addUserDefinedLookupItems(const LookupItems& values, CBItem& item)
{
    // Starting from the stored choice keeps its order and puts new values at the end: "4;9" with 9
    // and 12 added becomes "4;9;12".
    LookupItems chosen = getUserDefinedLookupItems();
    for (CBUserDefinedLookupItem* value : values) {
        if (value && !chosen.contains(value))
            chosen.append(value);
    }
    // The values chosen before stay linked: unlinking and linking each of them again would
    // change the item's links once more for every value it keeps (a multiple edit adding one
    // value to every item).
    relinkChosen(chosen, item);
}

void CBUserDefinedValue::removeUserDefinedLookupItem(CBUserDefinedLookupItem* value, CBItem& item)
{
    removeUserDefinedLookupItems({value}, item);
}

void CBUserDefinedValue::removeUserDefinedLookupItems(const LookupItems& values, CBItem& item)
{
    LookupItems chosen = getUserDefinedLookupItems();
    for (CBUserDefinedLookupItem* value : values) {
        // Repeated ids are taken out together, and the count limits unlinking to values the stored
        // text really named. Compare changeCheckList, which unlinks in either case.
        if (value && chosen.removeAll(value) > 0)
            value->removeItemsObject(&item);
    }
    relinkChosen(chosen, item);
}

// Expects a list without nulls, which both callers ensure. The text is rebuilt from objects that
// were found, so ids that no longer resolve disappear from it with the next add or remove.
void CBUserDefinedValue::relinkChosen(const LookupItems& chosen, CBItem& item)
{
    QStringList ids;
    for (CBUserDefinedLookupItem* value : chosen) {
        // Links the item where it is not yet (an item read before its links were kept).
        value->addItemsObject(&item);
        ids.append(idText(value));
    }
    m_strValue = ids.join(u';');
}

void CBUserDefinedValue::addItemsToCheckListByIDs(const QString& ids, CBItem& item)
{
    // Ids are resolved under this field's key, so ids of another field's values are ignored.
    addUserDefinedLookupItems(getUserDefinedLookupItemsByIDString(ids), item);
}

void CBUserDefinedValue::removeItemsFromCheckListByIDs(const QString& ids, CBItem& item)
{
    removeUserDefinedLookupItems(getUserDefinedLookupItemsByIDString(ids), item);
}

// Null results are remembered as well, so an id that finds nothing is queried once and not again
// for each item. A cache serves one field only, because the lookup behind it filters by this
// object's field key.
CBUserDefinedLookupItem* CBUserDefinedValue::knownLookupItem(qint64 uniqueID,
                                                             LookupItemsById& known) const
{
    if (const auto found = known.constFind(uniqueID); found != known.constEnd())
        return *found;
    return *known.insert(uniqueID, getUserDefinedLookupItemByID(uniqueID));
}

// Gives many items the same pick-list value while sharing the work: shared.becomes maps an old
// text to its new one. With 15 chosen, the first item holding "12" records "15" for it and later
// items reuse that. One SharedChoice must therefore not serve a second chosen value or another
// field.
void CBUserDefinedValue::choosePickListValue(CBUserDefinedLookupItem& chosen, CBItem& item,
                                             SharedChoice& shared)
{
    CBUserDefinedLookupItem* held =
        m_strValue.isEmpty() ? nullptr : knownLookupItem(intFromText(m_strValue), shared.known);
    auto becomes = shared.becomes.constFind(m_strValue);
    if (becomes == shared.becomes.constEnd()) {
        // As setValue: a value naming the same text is left as it is.
        const bool same = held == &chosen || displayNameOf(held) == displayNameOf(&chosen);
        becomes = shared.becomes.insert(m_strValue, same ? m_strValue : idText(&chosen));
    }
    // An unchanged text means the old choice stands, so the links are left alone too.
    if (*becomes == m_strValue)
        return;
    if (held)
        held->removeItemsObject(&item);
    chosen.addItemsObject(&item);
    m_strValue = *becomes;
}

// Shares work as choosePickListValue does, with results keyed by the old id list, so a
// SharedChoice fits just one pair of lists. Removal comes before addition: "4;9" with 4 removed
// and 4 and 12 added becomes "9;4;12".
void CBUserDefinedValue::changeCheckList(const LookupItems& added, const LookupItems& removed,
                                         CBItem& item, SharedChoice& shared)
{
    auto becomes = shared.becomes.constFind(m_strValue);
    if (becomes == shared.becomes.constEnd()) {
        LookupItems chosen;
        if (!m_strValue.isEmpty()) {
            for (const QString& part : m_strValue.split(u';')) {
                if (CBUserDefinedLookupItem* value =
                        knownLookupItem(intFromText(part), shared.known))
                    chosen.append(value);
            }
        }
        for (CBUserDefinedLookupItem* value : removed)
            chosen.removeAll(value);
        for (CBUserDefinedLookupItem* value : added) {
            if (value && !chosen.contains(value))
                chosen.append(value);
        }
        QStringList ids;
        for (const CBUserDefinedLookupItem* value : chosen)
            ids.append(idText(value));
        becomes = shared.becomes.insert(m_strValue, ids.join(u';'));
    }
    // Unlinked whether or not the text named it: an item linked without naming a value it was
    // told to lose keeps no link to it.
    for (CBUserDefinedLookupItem* value : removed) {
        if (value)
            value->removeItemsObject(&item);
    }
    // Linking follows unlinking, the same order as for the text, so a value in both lists ends up
    // both named and linked.
    for (CBUserDefinedLookupItem* value : added) {
        if (value)
            value->addItemsObject(&item);
    }
    m_strValue = *becomes;
}

// Leaves m_strValue alone, so the caller has to replace or clear it afterwards. Pick lists can use
// this too, since their text is a list of one id.
void CBUserDefinedValue::unlinkItem(CBItem& item) const
{
    for (CBUserDefinedLookupItem* value : getUserDefinedLookupItems())
        value->removeItemsObject(&item);
}

// --- Dates ---------------------------------------------------------------------------------------

QStringList CBUserDefinedValue::getDatePartsFromString(const QString& text, const QLocale& locale)
{
    // The result runs day, month, year. "5-3-2024" is split as it stands; in an English locale "5
    // Mar 2024" gives 5, 3 and 2024, the month being matched by its short name regardless of case.
    // Text without dashes and with fewer than three words gives an empty list.
    if (text.contains(u'-'))
        return text.split(u'-');
    const QStringList pieces = text.split(u' ');
    if (pieces.size() <= 2)
        return {};
    QStringList parts{pieces[0]};
    for (int month = 1; month <= 12; ++month) {
        if (locale.monthName(month, QLocale::ShortFormat).compare(pieces[1], Qt::CaseInsensitive) ==
            0) {
            parts.append(QString::number(month));
            break;
        }
    }
    parts.append(pieces[2]);
    return parts;
}

std::optional<QStringList> CBUserDefinedValue::getDateParts() const
{
    // Nullopt means that the field is no date, while a date field without a value gives an empty
    // list.
    if (fieldType() != Date)
        return std::nullopt;
    return getDatePartsFromString(m_strValue, locale());
}

// Parts the text lacks leave their arguments unchanged, so callers pass in empty strings. The
// field type is not checked here.
void CBUserDefinedValue::getDateStringParts(QString& day, QString& month, QString& year) const
{
    if (m_strValue.isEmpty())
        return;
    const QStringList parts = m_strValue.split(u'-');
    if (parts.size() > 0)
        day = parts[0];
    if (parts.size() > 1)
        month = parts[1];
    if (parts.size() > 2)
        year = parts[2];
}

void CBUserDefinedValue::setDateFromYear(const QString& year, const QString& month,
                                         const QString& day)
{
    if (fieldType() == Date)
        storeDate(year, month, day);
}

void CBUserDefinedValue::storeDate(const QString& year, const QString& month, const QString& day)
{
    m_strValue = storedDate(year, month, day);
}

// The parameters run from year to day, but the text runs from day to year. Missing parts become
// zeros: 2024 alone gives "0-0-2024", and 5 March without a year gives "5-3-0000". Filling all
// three places in one call keeps a percent sign in one part from being taken for a placeholder.
QString CBUserDefinedValue::storedDate(const QString& year, const QString& month,
                                       const QString& day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.isEmpty() ? QStringLiteral("0") : day,
             month.isEmpty() ? QStringLiteral("0") : month,
             year.isEmpty() ? QStringLiteral("0000") : year);
}

QString CBUserDefinedValue::getDateStringFromYear(const QString& year, const QString& month,
                                                  const QString& day) const
{
    const qint64 y = intFromText(year);
    const qint64 m = intFromText(month);
    const qint64 d = intFromText(day);
    const QLocale loc = locale();
    // The most complete form wins: "5-3-2024" gives a long date, "0-3-2024" month and year,
    // "0-0-2024" the year as written. Without a year the result is empty, as it is for an
    // impossible day such as 31 February.
    if (y > 0 && m > 0 && d > 0) {
        const QDate date{int(y), int(m), int(d)};
        return date.isValid() ? ItemDateTexts::longDateText(date, loc) : QString();
    }
    if (y > 0 && m > 0) {
        // Day 1 exists in every month; it only completes the date and is not shown.
        const QDate date{int(y), int(m), 1};
        return date.isValid() ? loc.toString(date, QStringLiteral("MMMM yyyy")) : QString();
    }
    if (y > 0)
        return year;
    return {};
}

QString CBUserDefinedValue::getDateString() const
{
    QString day("");
    QString month("");
    QString year("");
    getDateStringParts(day, month, year);
    return getDateStringFromYear(year, month, day);
}

QString CBUserDefinedValue::getDateSortString() const
{
    QString day;
    QString month;
    QString year;
    getDateStringParts(day, month, year);
    return QStringLiteral("%1-%2-%3")
        .arg(intFromText(year))
        .arg(intFromText(month))
        .arg(intFromText(day));
}

QString CBUserDefinedValue::exportYMDToXMLString(const QString& year, const QString& month,
                                                 const QString& day, const QString& dateFormat,
                                                 const QLocale& locale)
{
    const qint64 y = intFromText(year);
    const qint64 m = intFromText(month);
    const qint64 d = intFromText(day);
    // Missing parts take stand-ins so that the others still form a date.
    const QDate date{int(y ? y : 2002), int(m ? m : 12), int(d ? d : 10)};
    if (!date.isValid())
        return QString("");
    QString text;
    if (!dateFormat.isEmpty())
        text = locale.toString(date, dateFormat);
    else if (y && m && d)
        text = ItemDateTexts::longDateText(date, locale);
    else if (y && m)
        text = locale.toString(date, QStringLiteral("MMMM yyyy"));
    else if (d && m)
        text = locale.toString(date, QStringLiteral("d MMMM"));
    else if (y)
        text = locale.toString(date, QStringLiteral("yyyy"));
    else
        return QString("");
    return QStringLiteral("<value>%1</value>").arg(EscapedStrings::escapedXMLString(text));
}

// --- XML -----------------------------------------------------------------------------------------

void CBUserDefinedValue::exportXMLToString(QString& xml, bool forTemplate) const
{
    using EscapedStrings::escapedXMLString;
    xml += QStringLiteral("<userdefinedvalue>");
    const auto definition = field();
    // Without a definition the element is written empty, and loadValueFromXMLNode returns false
    // for such an element because it holds no field description.
    if (!definition) {
        xml += QStringLiteral("</userdefinedvalue>");
        return;
    }
    definition->exportXMLToString(xml);
    // The id is filled in first and the name last, so a "%1" inside a name is not replaced.
    const auto idValue = [](const CBUserDefinedLookupItem* value) {
        return QStringLiteral("<value id=\"%1\">%2</value>")
            .arg(value->uniqueID())
            .arg(escapedXMLString(displayNameOf(value)));
    };
    switch (definition->fieldType) {
    case PickList: {
        const qint64 id = intFromText(m_strValue);
        // The id is written even when its value is not found. The name is then empty, and
        // lookupItemFromElement goes by the id alone in that case.
        if (id >= 1) {
            const CBUserDefinedLookupItem* value = getUserDefinedLookupItemByID(id);
            xml += QStringLiteral("<value id=\"%1\">%2</value>")
                       .arg(id)
                       .arg(escapedXMLString(displayNameOf(value)));
        }
        break;
    }
    case WholeNumber:
        if (!m_strValue.isEmpty())
            xml += QStringLiteral("<value>%1</value>").arg(intFromText(m_strValue));
        break;
    case Checkbox: {
        // Loading looks at boolvalue and ignores the word. An unset checkbox is written as 0, so
        // it gains a definite value when read back.
        const bool on = m_strValue == u"1";
        xml += QStringLiteral("<value boolvalue=\"%1\">%2</value>")
                   .arg(on ? 1 : 0)
                   .arg(on ? QStringLiteral("Yes") : QStringLiteral("No"));
        break;
    }
    case Date:
        // Templates get the date in the locale's words, and only when the text has places for day,
        // month and year. Otherwise the stored text goes out as it is, apart from escaping.
        if (forTemplate) {
            QString day;
            QString month;
            QString year;
            if (m_strValue.split(u'-').size() >= 3) {
                getDateStringParts(day, month, year);
                xml += exportYMDToXMLString(year, month, day, QString(), locale());
            }
        } else if (!m_strValue.isEmpty()) {
            xml += QStringLiteral("<value>%1</value>").arg(escapedXMLString(m_strValue));
        }
        break;
    case CheckboxList:
        // Written even with nothing inside: this is how the reader tells a list with no choice
        // from a missing value.
        xml += QStringLiteral("<values>");
        for (const CBUserDefinedLookupItem* value : getUserDefinedLookupItems())
            xml += idValue(value);
        xml += QStringLiteral("</values>");
        break;
    default:
        if (!m_strValue.isEmpty())
            xml += QStringLiteral("<value>%1</value>").arg(escapedXMLString(m_strValue));
        break;
    }
    xml += QStringLiteral("</userdefinedvalue>");
}

CBUserDefinedLookupItem* CBUserDefinedValue::lookupItemFromElement(const XmlNode& element,
                                                                   CBItem& item, bool* byName) const
{
    // With id 7 and text "Red", where 7 is "Blue" here, the id is refused and "Red" is looked up
    // by name. Either way the item is linked to the value returned, and the caller stores its id.
    const QString name = element.text();
    // An identity is only this database's when the name agrees: a text from another database
    // names its own values by numbers that mean something else here.
    if (CBUserDefinedLookupItem* byId =
            getUserDefinedLookupItemByID(intFromText(element.attribute("id")))) {
        if (name.isEmpty() || displayNameOf(byId) == name) {
            byId->addItemsObject(&item);
            return byId;
        }
    }
    // The flag is only ever set to true, so one flag can gather the outcome of several elements if
    // the caller starts it at false. It is set even when the name finds nothing.
    if (byName)
        *byName = true;
    return lookupItemNamed(name, item);
}

// The full item XML writes a date value as a text of the user's locale ("March 5, 2024",
// "March 2024", "5 March", "2024"); the same locale reads it back. False when the text is none
// of these forms.
bool CBUserDefinedValue::readDateText(const QString& text)
{
    if (text.isEmpty() || text.contains(u'-'))
        return false;
    const QLocale loc = locale();
    struct Form {
        QString pattern;
        bool day;
        bool month;
        bool year;
    };
    const Form forms[] = {{ItemDateTexts::longDateFormat(loc), true, true, true},
                          {QStringLiteral("MMMM yyyy"), false, true, true},
                          {QStringLiteral("d MMMM"), true, true, false},
                          {QStringLiteral("yyyy"), false, false, true}};
    for (const Form& form : forms) {
        // The parser fills in parts the pattern lacks, and the form's flags keep those out of the
        // stored text: "March 2024" parses as the first of the month but is stored as "0-3-2024".
        const QDate date = loc.toDate(text, form.pattern);
        if (!date.isValid())
            continue;
        storeDate(form.year ? QString::number(date.year()) : QString(),
                  form.month ? QString::number(date.month()) : QString(),
                  form.day ? QString::number(date.day()) : QString());
        return true;
    }
    return false;
}

// Nullopt means that the text alone is not enough, because an id, the boolvalue attribute or the
// locale is needed. An empty string means that the text holds no usable value.
std::optional<QString> CBUserDefinedValue::storedFormOfText(int type, const QString& text)
{
    switch (type) {
    case PickList:
    case Checkbox:
    case CheckboxList:
        return std::nullopt;
    case Date: {
        // A date in words is read in the locale; "day-month-year" keeps whole-number parts only
        // (the text is written back into XML as it is).
        if (text.isEmpty())
            return QString();
        if (!text.contains(u'-'))
            return std::nullopt;
        // Three parts, as the text splits at its dashes, each a whole number or missing: the
        // text itself is the stored form then.
        const bool whole =
            text.count(u'-') == 2 &&
            std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'-' || c.isDigit(); });
        // "5-3-2024" and "5--2024" pass unchanged; "5-3" and "x-3-2024" give an empty value.
        return whole ? text : QString();
    }
    case WholeNumber:
        // Blank text stays no value; without this test it would go through intFromText and be
        // stored as a number.
        return text.trimmed().isEmpty() ? QString() : QString::number(intFromText(text));
    case DecimalNumber:
        return decimalFromXML(text);
    default:
        return text;
    }
}

bool CBUserDefinedValue::loadValueFromXMLNode(const XmlNode& node, CBItem& item,
                                              UserDefinedFields::ElementSource source, bool* byName)
{
    // The last description wins if there are several. Nothing in this object changes until a
    // definition is resolved, so the early exits leave the old key and text in place.
    const std::vector<XmlNode> definitions = node.children("userdefinedfield");
    ObjectContext* context = item.context() ? item.context() : m_context;
    if (definitions.empty() || !context)
        return false;
    const UserDefinedFieldElement element = readUserDefinedFieldElement(definitions.back());
    const auto definition = UserDefinedFields::resolveDefinitionElement(element, *context, source);
    if (!definition)
        return false;
    // The key has to be set before the values are read, since lookups by id and by name both
    // filter on it.
    m_fieldMetaKey = definition->metaKey;
    m_strValue.clear();
    bool keptEmpty = false;
    const std::vector<XmlNode> values = node.children("value");
    const XmlNode last = values.empty() ? XmlNode() : values.back();
    // A type outside the known range counts as not given, and the definition's type is used.
    // Otherwise the text is read by the type it was written with, even if the field has a
    // different one now.
    const bool elementTyped = element.fieldType >= Text && element.fieldType <= CheckboxList;
    const int type = elementTyped ? element.fieldType : definition->fieldType;
    switch (type) {
    case PickList:
        // An element without an id is not taken as a choice, even if it carries a name.
        if (last && last.hasAttribute("id")) {
            if (const CBUserDefinedLookupItem* value = lookupItemFromElement(last, item, byName))
                m_strValue = idText(value);
        }
        break;
    case Checkbox:
        if (last && last.hasAttribute("boolvalue"))
            m_strValue = boolFromText(last.attribute("boolvalue")) ? QStringLiteral("1")
                                                                   : QStringLiteral("0");
        break;
    case Date: {
        if (!last)
            break;
        const QString text = last.text();
        if (const std::optional<QString> stored = storedFormOfText(type, text)) {
            m_strValue = *stored;
            break;
        }
        if (readDateText(text.trimmed()))
            break;
        // Last resort for words that none of the full patterns matched, such as a short month
        // name: in an English locale "5 Mar 2024" is stored as "5-3-2024".
        const QStringList parts = getDatePartsFromString(text, locale());
        if (!parts.isEmpty())
            m_strValue = parts.join(u'-');
        break;
    }
    case CheckboxList: {
        const std::vector<XmlNode> lists = node.children("values");
        if (lists.empty())
            break;
        QStringList ids;
        for (const XmlNode& child : lists.back().children("value")) {
            if (!child.hasAttribute("id"))
                continue;
            if (const CBUserDefinedLookupItem* value = lookupItemFromElement(child, item, byName))
                ids.append(idText(value));
        }
        m_strValue = ids.join(u';');
        // A list with nothing ticked is a value of its own: the item holds the field, empty.
        keptEmpty = ids.isEmpty();
        break;
    }
    default:
        // Text, whole and decimal numbers (and any type read as text).
        if (last) {
            const std::optional<QString> stored = storedFormOfText(type, last.text());
            if (stored && !stored->isEmpty())
                m_strValue = *stored;
        }
        break;
    }
    // A text from outside holds the value as its own type had it; the field here has another
    // type now, so the value is converted as a retyped field's values are. An item's own text
    // needs no conversion: its values were converted when the field was retyped.
    if (source == UserDefinedFields::ElementSource::Foreign && elementTyped &&
        element.fieldType != definition->fieldType)
        changeFieldType(element.fieldType, definition->fieldType, item);
    // True when the item ends up holding the field. An empty list counts only if the definition is
    // a checkbox list as well, so fieldType() is asked and not the local type, which may be the
    // element's: the same empty list read for a text field gives false.
    return !m_strValue.isEmpty() || (keptEmpty && fieldType() == CheckboxList);
}

} // namespace cv::model
