/*
 * Keeps one edit state per user-defined field of a list type and carries it between the boxes of
 * an edit window and either the selected items or a story's buffer. The groups are built from the
 * registry first; loading, saving and checkbox list editing then loop over those same groups.
 * Plain fields are loaded into a group's texts and flags and written back by a save for one item,
 * for several items or for the buffer. Checkbox lists bypass those loads and saves: they work
 * through proxies made when editing begins, and their result is written when it ends. With several
 * items a blank box means that each item keeps its value, so emptying a field needs its clear
 * flag.
 */
#include "userfields/CBUserDefinedTabController.h"

#include "foundation/CBString.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/proxies/CBProxyUserDefinedLookupItem.h"
#include "userfields/UDFDecimalText.h"

#include <algorithm>

namespace cv::userfields
{
namespace
{

using namespace UserDefinedFieldType;

// The cast gives null for an object of another class and for a null pointer alike, so callers must
// test the result.
model::CBItem* asItem(model::Reflectable* object)
{
    return dynamic_cast<model::CBItem*>(object);
}

// The edit window's reading of a box: with blanks not allowed a blank box leaves `text` as it
// was; otherwise `text` becomes the trimmed text, or the empty text when that is blank or (zeros
// not allowed) reads as 0. The box is emptied in every case.
void readControl(QString& box, QString& text, bool allowBlank, bool allowZero)
{
    // Blank and zero differ when blanks are not allowed: a blank box leaves `text` alone, while a
    // typed "0" passes the outer test, fails the inner one and empties `text`. The multiple date
    // edit depends on this to tell an untouched part from a removed one.
    const QString trimmed = box.trimmed();
    if (allowBlank || !trimmed.isEmpty()) {
        if (!trimmed.isEmpty() && (allowZero || model::Value(trimmed).toInt() != 0))
            text = trimmed;
        else
            text = QString();
    }
    // Reading uses the box up. A date saved from the group itself therefore has to be loaded or
    // typed again before another save, since a second read with blanks allowed would give three
    // empty parts.
    box.clear();
}

} // namespace

// No groups exist yet after construction; until showUserDefinedFields has run, the loads and saves
// loop over nothing.
CBUserDefinedTabController::CBUserDefinedTabController(model::ObjectContext& context,
                                                       int tableViewType, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_tableViewType(tableViewType)
{
}

void CBUserDefinedTabController::showUserDefinedFields()
{
    // Clearing comes before the registry test, so a context without a registry ends with no groups
    // rather than with those of an earlier call.
    m_groups.clear();
    const UserDefinedFieldRegistry* registry = model::UserDefinedFields::registryOf(&m_context);
    if (!registry)
        return;
    for (const UserDefinedFieldDefinition& field :
         registry->getUDFFieldsForTableViewType(m_tableViewType)) {
        UDFGroupState group;
        group.field = field;
        // The size is taken before the push, so tags run from 1 in registry order: the first field
        // gets 0 + 1 = 1, the third 2 + 1 = 3. Saved checkbox list states are keyed by these tags,
        // so they fit only while the fields keep their order.
        group.tag = int(m_groups.size()) + 1;
        m_groups.push_back(std::move(group));
    }
}

QStringList CBUserDefinedTabController::pickListNames(const QString& metaKey) const
{
    QStringList names;
    // The fetch does the sorting, so the names come back in display name order and are not sorted
    // again here.
    const model::FetchResult fetched =
        m_context.fetch({QString(UserDefinedKeys::LookupEntity),
                         model::Predicate::equals(u"FieldMetaKey", model::Value(metaKey)),
                         {model::SortDescriptor(u"Delegate.DisplayName")}});
    for (model::Object* value : fetched.objects)
        names.append(value->valueForKey(u"DisplayName").toString());
    return names;
}

// The pointer goes into m_groups itself and must not be kept across showUserDefinedFields, which
// rebuilds the groups. An unknown tag gives null.
UDFGroupState* CBUserDefinedTabController::findUserDefinedControlByTag(int tag)
{
    for (UDFGroupState& group : m_groups) {
        if (group.tag == tag)
            return &group;
    }
    return nullptr;
}

void CBUserDefinedTabController::setSelectedCollectibles(const model::ObjectList& items)
{
    // The selection is kept twice: m_items as it was handed over, for getEditingObjects and
    // lastItem, and m_editedItems with just the objects that are items, for the write loops. Both
    // must be set together, or loading and saving would work on different objects.
    m_items = items;
    m_editedItems.clear();
    m_editedItems.reserve(std::size_t(items.size()));
    for (model::Reflectable* object : items) {
        if (model::CBItem* item = asItem(object))
            m_editedItems.push_back(item);
    }
}

model::ObjectList CBUserDefinedTabController::getEditingObjects() const
{
    // On a story tab the object edited is the wrapper's story, not the selected items. Without a
    // wrapper or a story the list is empty.
    if (!isStoryTab())
        return m_items;
    if (m_wrapper && m_wrapper->comicStory())
        return {m_wrapper->comicStory()};
    return {};
}

model::CBItem* CBUserDefinedTabController::lastItem() const
{
    // Null for an empty selection and also when the last object is not an item; loading then shows
    // empty boxes and a single save writes nothing to fields.
    return m_items.isEmpty() ? nullptr : asItem(m_items.last());
}

// --- Loading -------------------------------------------------------------------------------------

void CBUserDefinedTabController::loadGroup(UDFGroupState& group, const QString* stored,
                                           model::CBItem* item)
{
    // Everything is reset first because the switch below fills just the parts its field type uses,
    // and skips even those when there is no text. Without the reset, values of the previously
    // loaded item would stay in the boxes.
    group.text.clear();
    group.month.clear();
    group.day.clear();
    group.clear = group.clearMonth = group.clearDay = false;
    group.allowsMixed = false;
    group.check = 0;
    group.shownText.clear();
    model::CBUserDefinedValue* value =
        item ? item->userDefinedValues().getUserDefinedValueForField(group.field) : nullptr;
    // A `stored` text takes precedence, even when it is empty; the item's value is read only when
    // `stored` is null. With neither, the text is empty and the group stays as reset.
    const QString text = stored ? *stored : (value ? value->stringValue() : QString());
    switch (group.field.fieldType) {
    case Text:
    case PickList:
        group.text = text;
        break;
    case WholeNumber:
        // The test also guards the pointer: when `stored` is null, a text that is not empty can
        // only have come from `value`, so `value` is not null where it is read.
        if (!text.isEmpty())
            group.text =
                QString::number(stored ? model::Value(text).toInt() : value->getValue().toInt());
        break;
    case DecimalNumber:
        if (!text.isEmpty()) {
            // The two sources are read differently: a stored text is parsed, with 0.0 when that
            // fails, while an item's value gives its number directly. Both are then formatted
            // alike for the box.
            const double number =
                stored ? UDFDecimalText::parse(text).value_or(0.0) : value->getValue().toDouble();
            group.text = UDFDecimalText::format(number);
        }
        // Remembered so that a save can tell an untouched box from an edited one and does not
        // replace the stored number with its displayed form.
        group.shownText = group.text;
        break;
    case Checkbox:
        if (!text.isEmpty())
            group.check = model::Value(text).toInt() != 0 ? 1 : 0;
        break;
    case Date:
        if (stored) {
            // A part stored as zeros ("00-00-0000") is no part.
            const QStringList parts = stored->split(u'-');
            // The order is day, month, year, and the year goes into the group's main text.
            // "05-00-2014" gives day "05", an empty month and year "2014". A text with fewer parts
            // is fine, since value(i) gives an empty string past the end.
            const auto part = [&](int i) {
                const QString p = parts.value(i).trimmed();
                return model::Value(p).toInt() == 0 ? QString() : p;
            };
            group.day = part(0);
            group.month = part(1);
            group.text = part(2);
        } else if (value) {
            value->getDateStringParts(group.day, group.month, group.text);
            // Missing parts are stored as zeros; the boxes show them empty.
            for (QString* part : {&group.day, &group.month, &group.text}) {
                if (model::Value(part->trimmed()).toInt() == 0)
                    part->clear();
            }
        }
        break;
    default:
        break;
    }
}

void CBUserDefinedTabController::loadUserDefinedFieldsFromItem()
{
    const bool multiple = isEditingMultiple();
    for (UDFGroupState& group : m_groups) {
        // With several items no item is passed, so the boxes start empty whatever the items hold.
        // saveMultiple relies on this when it takes a blank box as "leave alone".
        loadGroup(group, nullptr, multiple ? nullptr : lastItem());
        // Several items: only the checkboxes say something, and they say "mixed".
        if (multiple && group.field.fieldType == Checkbox) {
            // Mixed is also the state saveMultiple skips, so a checkbox nobody touches changes no
            // item.
            group.allowsMixed = true;
            group.check = model::CBProxyItem::Mixed;
        }
    }
}

void CBUserDefinedTabController::loadUserDefinedFieldsFromWrapper()
{
    for (UDFGroupState& group : m_groups) {
        const std::optional<QString> text =
            m_wrapper ? m_wrapper->getUserDefinedValueForMetaKey(group.field.metaKey)
                      : std::nullopt;
        // A missing value, or no wrapper at all, becomes an empty text. Its address is still
        // passed, so loadGroup always takes the stored path here and never looks for an item.
        const QString stored = text.value_or(QString());
        loadGroup(group, &stored, nullptr);
    }
}

// --- Saving items ----------------------------------------------------------------------------

void CBUserDefinedTabController::saveSingle(UDFGroupState& group, model::CBItem& item)
{
    model::ItemUserDefinedValues& values = item.userDefinedValues();
    const UserDefinedFieldDefinition& field = group.field;
    switch (field.fieldType) {
    case Text:
    case PickList:
        // A blank box is written as a null value rather than as an empty text; other text loses
        // its outer spaces first.
        values.addUserDefinedValue(
            CBString::isBlank(group.text) ? model::Value() : model::Value(group.text.trimmed()),
            field);
        break;
    case WholeNumber:
        // Unlike a decimals field, an emptied whole number field does write a null value and so
        // gives up its number.
        values.addUserDefinedValue(
            group.text.isEmpty() ? model::Value() : model::Value(model::Value(group.text).toInt()),
            field);
        break;
    case DecimalNumber:
        // An emptied decimals field keeps the stored value, and so does one left as it showed.
        if (!group.text.isEmpty() && group.text.trimmed() != group.shownText) {
            // With "2.5" shown, " 2.5 " trims to the same text and never gets here, while "3" is
            // parsed and stored as the double 3. Text that cannot be parsed is written as a null
            // value.
            const std::optional<double> number = UDFDecimalText::parse(group.text);
            values.addUserDefinedValue(number ? model::Value(*number) : model::Value(), field);
        }
        break;
    case Checkbox:
        // Only a check of 1 is stored as 1; any other state becomes 0.
        values.addUserDefinedValue(model::Value(group.check == 1 ? 1 : 0), field);
        break;
    case Date: {
        QString year, month, day;
        // Blanks are allowed here, so an empty box empties its part, and a typed "0" does the
        // same. The boxes show the item's whole date, so what they hold replaces all of it.
        readControl(group.text, year, true, false);
        readControl(group.month, month, true, false);
        readControl(group.day, day, true, false);
        if (year.isEmpty() && month.isEmpty() && day.isEmpty()) {
            // Only the item's own value goes; its sections keep theirs.
            values.addUserDefinedValue(model::Value(), field);
            break;
        }
        // The fixed date serves to obtain a value object for the field; the parts typed are then
        // set on that object. When no value comes back there is nothing to set them on.
        if (model::CBUserDefinedValue* value =
                values.addUserDefinedValueFromString(QStringLiteral("01-01-2014"), field))
            value->setDateFromYear(year, month, day);
        break;
    }
    default:
        break;
    }
}

UDFDateParts CBUserDefinedTabController::typedDateParts(const UDFGroupState& group)
{
    // Each part has three outcomes: kLeave for an untouched box, empty for a cleared one or a
    // typed 0, otherwise the typed text. Year "2020", a blank month and day "0" give "2020",
    // kLeave and an empty day.
    UDFDateParts parts{kLeave, kLeave, kLeave};
    // The box is taken by value, so emptying it in readControl touches just the copy and the group
    // can stay const. A cleared flag wins over whatever the box holds.
    const auto readPart = [](QString box, QString& part, bool cleared) {
        if (cleared)
            part = QString();
        else
            readControl(box, part, false, false);
    };
    readPart(group.text, parts.year, group.clear);
    readPart(group.month, parts.month, group.clearMonth);
    readPart(group.day, parts.day, group.clearDay);
    return parts;
}

UDFDateParts CBUserDefinedTabController::datePartsFor(const UDFDateParts& typed,
                                                      model::CBItem& item,
                                                      const UserDefinedFieldDefinition& field)
{
    // A date typed in full is every item's: the items' own values are not read for it.
    if (typed.year != kLeave && typed.month != kLeave && typed.day != kLeave)
        return typed;
    // The parts stay empty when the item has no date, so a part left alone is then simply missing.
    UDFDateParts own;
    if (model::CBUserDefinedValue* value =
            item.userDefinedValues().getUserDefinedValueForField(field))
        value->getDateStringParts(own.day, own.month, own.year);
    // For an item with day 05, month 03 and year 2014, typing only the year 2020 gives day 05,
    // month 03 and year 2020. An empty typed part is not kLeave, so it replaces the item's own.
    return {typed.year == kLeave ? own.year : typed.year,
            typed.month == kLeave ? own.month : typed.month,
            typed.day == kLeave ? own.day : typed.day};
}

void CBUserDefinedTabController::saveDateMultiple(UDFGroupState& group)
{
    // The typed parts must be read before the boxes are emptied below; afterwards only the clear
    // flags would still say anything.
    const UDFDateParts typed = typedDateParts(group);
    // Reading the boxes empties them, as the edit window's reading does.
    group.text.clear();
    group.month.clear();
    group.day.clear();
    // Three blank boxes keep every item's date: reading and writing each one back would parse
    // and rewrite every item's user-defined text for an edit of other fields.
    if (typed.year == kLeave && typed.month == kLeave && typed.day == kLeave)
        return;
    // A date typed in full is every item's: its stored form is made once and shared.
    const bool full = typed.year != kLeave && typed.month != kLeave && typed.day != kLeave;
    const QString typedForm =
        full ? model::CBUserDefinedValue::storedDate(typed.year, typed.month, typed.day)
             : QString();
    for (model::CBItem* item : m_editedItems) {
        model::ItemUserDefinedValues& values = item->userDefinedValues();
        const auto [y, m, d] = datePartsFor(typed, *item, group.field);
        // This test has to come before the shared form is used: with all three parts cleared none
        // is kLeave, so `full` is true although there is no date to store.
        if (y.isEmpty() && m.isEmpty() && d.isEmpty())
            values.addUserDefinedValue(model::Value(), group.field);
        else
            values.setStoredForm(full ? typedForm : model::CBUserDefinedValue::storedDate(y, m, d),
                                 group.field);
    }
}

void CBUserDefinedTabController::setEveryStoredForm(const model::Value& value,
                                                    const UserDefinedFieldDefinition& field)
{
    // Formed once: each item then holds the same text, not a number formatted again for it.
    const QString stored =
        model::CBUserDefinedValue::storedFormOf(value, field.fieldType).value_or(QString());
    // When the value has no stored form for this type, the items are given an empty text.
    for (model::CBItem* item : m_editedItems)
        item->userDefinedValues().setStoredForm(stored, field);
}

void CBUserDefinedTabController::saveMultiple(UDFGroupState& group)
{
    const UserDefinedFieldDefinition& field = group.field;
    // Dates go first because they have a clear flag for each part, which the single `clear` flag
    // tested below does not cover.
    if (field.fieldType == Date) {
        saveDateMultiple(group);
        return;
    }
    // Checkbox lists are written from their proxies in writeProxies, not from the group's text.
    if (field.fieldType == CheckboxList)
        return;
    const auto forEach = [this](const auto& write) {
        for (model::CBItem* item : m_editedItems)
            write(item->userDefinedValues());
    };
    // A cleared field empties each item's own value; the item's stories keep theirs.
    const bool blank = CBString::isBlank(group.text);
    switch (field.fieldType) {
    case Text:
        if (!blank)
            forEach([&](model::ItemUserDefinedValues& v) {
                v.addUserDefinedValue(model::Value(group.text.trimmed()), field);
            });
        // The clear is written after the text, so when both are given the field ends up empty.
        if (group.clear)
            forEach([&](model::ItemUserDefinedValues& v) {
                v.addUserDefinedValue(model::Value(), field);
            });
        break;
    // A blank box must not reach lookupValue, which would otherwise look for, or make, a value
    // without a name.
    case PickList:
        // The value is found, or made, once for every item, not looked up by name for each.
        if (model::CBUserDefinedLookupItem* chosen =
                blank ? nullptr : lookupValue(group.text.trimmed(), field.metaKey)) {
            // Declared outside the loop so that the same object is handed to the call for each
            // item.
            model::CBUserDefinedValue::SharedChoice shared;
            forEach([&](model::ItemUserDefinedValues& v) {
                v.choosePickListValue(*chosen, field, shared);
            });
        }
        // As with text, clearing comes last and wins over a chosen value.
        if (group.clear)
            forEach([&](model::ItemUserDefinedValues& v) {
                v.addUserDefinedValue(model::Value(), field);
            });
        break;
    // Here the clear flag is tested first, so a typed number is ignored when the field is to be
    // cleared.
    case WholeNumber:
        if (group.clear)
            forEach([&](model::ItemUserDefinedValues& v) {
                v.addUserDefinedValue(model::Value(), field);
            });
        else if (!blank)
            setEveryStoredForm(model::Value(model::Value(group.text).toInt()), field);
        break;
    // Text that cannot be parsed leaves the items unchanged here, whereas the save of a single
    // item writes a null value for it.
    case DecimalNumber:
        if (group.clear) {
            forEach([&](model::ItemUserDefinedValues& v) {
                v.addUserDefinedValue(model::Value(), field);
            });
        } else if (!blank) {
            // Stored as a double, as one item's edit stores it: 19.99 stays 19.99.
            if (const std::optional<double> number = UDFDecimalText::parse(group.text))
                setEveryStoredForm(model::Value(*number), field);
        }
        break;
    case Checkbox:
        // Mixed means no choice was made, so each item keeps its own state; otherwise all get the
        // same 0 or 1.
        if (group.check != model::CBProxyItem::Mixed)
            setEveryStoredForm(model::Value(group.check == 1 ? 1 : 0), field);
        break;
    default:
        break;
    }
}

void CBUserDefinedTabController::saveUserDefinedFieldsToItem()
{
    if (isEditingMultiple()) {
        for (UDFGroupState& group : m_groups)
            saveMultiple(group);
    } else if (model::CBItem* item = lastItem()) {
        for (UDFGroupState& group : m_groups)
            saveSingle(group, *item);
    }
    // An item whose values were never read has none changed: writing its text again would
    // read, parse and rewrite every item of a multiple edit that left these fields alone.
    for (model::CBItem* item : m_editedItems) {
        if (item->userDefinedValues().isLoaded())
            item->setUDFXML(false);
    }
}

// --- Saving the story buffer -----------------------------------------------------------------

void CBUserDefinedTabController::saveToWrapper(UDFGroupState& group)
{
    const QString& metaKey = group.field.metaKey;
    // Uses m_wrapper without a test; saveUserDefinedFieldsToWrapper has made sure that there is
    // one.
    const auto put = [&](const QString& text) {
        m_wrapper->addUserDefinedValue({{metaKey, text}});
    };
    switch (group.field.fieldType) {
    case Text:
    case PickList:
        // A blank box puts an empty text under the key rather than removing the entry, as an empty
        // date does below.
        put(CBString::isBlank(group.text) ? QString() : group.text.trimmed());
        break;
    case WholeNumber:
        // The text goes in as typed; loadGroup turns it into a number when the buffer is read
        // back.
        put(group.text);
        break;
    case DecimalNumber:
        // The same rule as for an item: an empty box or one still showing the loaded text leaves
        // the buffer's value as it is.
        if (!group.text.isEmpty() && group.text.trimmed() != group.shownText)
            put(UDFDecimalText::normalize(group.text));
        break;
    case Checkbox:
        put(QString::number(group.check == 1 ? 1 : 0));
        break;
    case Date: {
        QString year, month, day;
        readControl(group.text, year, true, false);
        readControl(group.month, month, true, false);
        readControl(group.day, day, true, false);
        // The joined order is day, month, year, as loadGroup splits it. Day "05", no month and
        // year "2014" give "05--2014", and the empty middle part is read back as an empty month.
        // With no part at all the entry is removed, so that no bare "--" is stored.
        if (year.isEmpty() && month.isEmpty() && day.isEmpty())
            m_wrapper->removeUserDefinedValuesForField(metaKey);
        else
            put(QStringLiteral("%1-%2-%3").arg(day, month, year));
        break;
    }
    // Checkbox lists end up here and put nothing; their text reaches the buffer through
    // saveStringValueFromProxyToItems.
    default:
        break;
    }
}

void CBUserDefinedTabController::saveUserDefinedFieldsToWrapper()
{
    // Several items have no buffer to write to.
    if (!m_wrapper || isEditingMultiple())
        return;
    for (UDFGroupState& group : m_groups)
        saveToWrapper(group);
}

// --- Checkbox lists ----------------------------------------------------------------------------

std::unique_ptr<model::CBProxyItem> CBUserDefinedTabController::newProxy() const
{
    // Goes by the flag fixed when editing began, not by the current selection, so a proxy added
    // later is of the same kind as those already in the list.
    if (m_proxiesMultiple)
        return std::make_unique<model::CBProxyUserDefinedLookupItemMultipleEdit>();
    return std::make_unique<model::CBProxyUserDefinedLookupItem>();
}

void CBUserDefinedTabController::beginProxy(model::CBProxyItem& proxy) const
{
    // With several items the proxy is reset instead of being given the selection; otherwise it
    // gets the objects being edited, which on a story tab is the story.
    if (m_proxiesMultiple)
        proxy.resetProxyItem();
    else
        proxy.setSelectedCollectibles(getEditingObjects());
    // Comes after the proxy's state has been set up. It is matched by prepareItemForEndEdit in
    // writeProxies or discardProxies.
    proxy.prepareItemForBeginEdit();
}

void CBUserDefinedTabController::sortBySelection(model::ProxyList& proxies)
{
    // The sort is stable, so values with the same state keep their order. With A unticked and B
    // and C ticked, the list becomes B, C, A.
    std::stable_sort(proxies.begin(), proxies.end(),
                     [](const auto& a, const auto& b) { return a->isChecked() > b->isChecked(); });
}

void CBUserDefinedTabController::buildProxies(UDFGroupState& group)
{
    group.itemProxy.clear();
    const model::FetchResult fetched = m_context.fetch(
        {QString(UserDefinedKeys::LookupEntity),
         model::Predicate::equals(u"FieldMetaKey", model::Value(group.field.metaKey)),
         {model::SortDescriptor(u"Delegate.DisplayName")}});
    for (model::Object* value : fetched.objects) {
        std::unique_ptr<model::CBProxyItem> proxy = newProxy();
        proxy->initWithManagedCollectibles({}, {value});
        beginProxy(*proxy);
        group.itemProxy.push_back(std::move(proxy));
    }
    // Set even when the field has no values yet, so that the end of editing still visits the group
    // and a list with nothing ticked is written too.
    group.hasProxies = true;
    sortBySelection(group.itemProxy);
    // Sent after sorting, because setProxyChecked takes a row as an index into the sorted list.
    emit proxiesChanged(group.tag);
}

void CBUserDefinedTabController::prepareItemForBeginEdit()
{
    // Fixed once for the whole edit: the kind of proxy, its setup and the way it is written must
    // all agree, and they all read this flag.
    m_proxiesMultiple = isEditingMultiple();
    for (UDFGroupState& group : m_groups) {
        if (group.field.fieldType == CheckboxList)
            buildProxies(group);
    }
}

model::CBUserDefinedLookupItem* CBUserDefinedTabController::lookupValue(const QString& name,
                                                                        const QString& metaKey)
{
    // The name and the field's key are matched together, so two fields can each have a value of
    // the same name. Null when the object found or made is not a lookup item.
    return dynamic_cast<model::CBUserDefinedLookupItem*>(
        model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
            QString(UserDefinedKeys::LookupEntity),
            {{QStringLiteral("Delegate.DisplayName"), model::Value(name)},
             {QStringLiteral("FieldMetaKey"), model::Value(metaKey)}},
            m_context));
}

void CBUserDefinedTabController::addCheckboxListItem(int tag)
{
    UDFGroupState* group = findUserDefinedControlByTag(tag);
    if (!group)
        return;
    const QString text = group->addText.trimmed();
    // Emptied before the text is judged, so the box is cleared even when nothing is added.
    group->addText.clear();
    if (text.isEmpty() || group->field.fieldType != CheckboxList)
        return;
    model::CBUserDefinedLookupItem* value = lookupValue(text, group->field.metaKey);
    if (!value)
        return;
    model::CBProxyItem* found = nullptr;
    // A value already in the list is found by its object and just ticked, so typing an existing
    // name adds no second row.
    for (const auto& proxy : group->itemProxy) {
        if (proxy->managedItems().contains(value))
            found = proxy.get();
    }
    if (!found) {
        std::unique_ptr<model::CBProxyItem> proxy = newProxy();
        proxy->initWithManagedCollectibles({}, {value});
        beginProxy(*proxy);
        found = proxy.get();
        group->itemProxy.push_back(std::move(proxy));
        // Needed when no list was built before: without it the end of editing would pass over this
        // group.
        group->hasProxies = true;
    }
    found->setIsChecked(model::CBProxyItem::Checked);
    sortBySelection(group->itemProxy);
    emit proxiesChanged(group->tag);
}

CheckboxListStates CBUserDefinedTabController::takeCheckboxLists()
{
    CheckboxListStates states;
    for (UDFGroupState& group : m_groups) {
        if (!group.hasProxies)
            continue;
        // The entry is made even when the list has no rows, which is how restoreCheckboxLists
        // knows that the group had proxies.
        QHash<qint64, int>& checks = states[group.tag];
        for (const auto& proxy : group.itemProxy) {
            // States are kept by the value's ID, since the proxies are about to go and rows may
            // differ when the list is rebuilt.
            if (const auto* value = dynamic_cast<const model::CBItem*>(proxy->lastManagedItem()))
                checks.insert(value->uniqueID(), proxy->isChecked());
        }
    }
    // Closes the proxies without writeProxies, so no field text is written; the states live on
    // only in the returned map.
    discardProxies();
    return states;
}

void CBUserDefinedTabController::restoreCheckboxLists(const CheckboxListStates& states)
{
    for (UDFGroupState& group : m_groups) {
        if (!states.contains(group.tag))
            continue;
        buildProxies(group);
        const QHash<qint64, int>& checks = states[group.tag];
        for (const auto& proxy : group.itemProxy) {
            const auto* value = dynamic_cast<const model::CBItem*>(proxy->lastManagedItem());
            const auto check = value ? checks.constFind(value->uniqueID()) : checks.cend();
            // A value without a saved state keeps the one it was built with, and a saved state
            // whose value is gone is dropped.
            if (check != checks.cend() && *check != proxy->isChecked())
                proxy->setIsChecked(*check);
        }
        // Restored ticks can change the order, so the list is sorted and announced again after
        // buildProxies has already done both.
        sortBySelection(group.itemProxy);
        emit proxiesChanged(group.tag);
    }
}

std::optional<qint64> CBUserDefinedTabController::pickListValueID(const QString& metaKey,
                                                                  const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const model::FetchResult fetched = m_context.fetch(
        {QString(UserDefinedKeys::LookupEntity),
         model::Predicate::equals(u"FieldMetaKey", model::Value(metaKey))});
    for (model::Object* value : fetched.objects) {
        // The comparison is exact, case included, and the first match is taken.
        if (value->valueForKey(u"DisplayName").toString() == name) {
            if (const auto* item = dynamic_cast<const model::CBItem*>(value))
                return item->uniqueID();
        }
    }
    return std::nullopt;
}

QString CBUserDefinedTabController::pickListNameAfter(const QString& metaKey,
                                                      std::optional<qint64> id,
                                                      const QString& name) const
{
    // The counterpart of pickListValueID: the ID taken earlier finds the value again after its
    // name has changed. Without an ID the name was not a known value, so it comes back as it is.
    if (!id)
        return name;
    const model::FetchResult fetched = m_context.fetch(
        {QString(UserDefinedKeys::LookupEntity),
         model::Predicate::equals(u"FieldMetaKey", model::Value(metaKey))});
    for (model::Object* value : fetched.objects) {
        const auto* item = dynamic_cast<const model::CBItem*>(value);
        // A value marked deleted counts as gone even if the fetch still returns it, and the result
        // is then an empty name.
        if (item && item->uniqueID() == *id && !value->isDeleted())
            return value->valueForKey(u"DisplayName").toString();
    }
    return QString();
}

void CBUserDefinedTabController::setProxyChecked(int tag, int row, int state)
{
    UDFGroupState* group = findUserDefinedControlByTag(tag);
    if (!group || row < 0 || row >= int(group->itemProxy.size()))
        return;
    // The list is not sorted again here, so rows stay where they are while boxes are being ticked.
    group->itemProxy[size_t(row)]->setIsChecked(state);
}

void CBUserDefinedTabController::writeProxies(UDFGroupState& group)
{
    // Several items of the list are linked and unlinked as their values change, below; the
    // proxies' own pass over them would link each item to a ticked value a second time.
    if (m_proxiesMultiple && isStoryTab()) {
        const model::ObjectList edited = getEditingObjects();
        for (const auto& proxy : group.itemProxy)
            proxy->applyToSelectedCollectibles(edited);
    }
    // Each proxy ends its edit before any state is collected below.
    for (const auto& proxy : group.itemProxy)
        proxy->prepareItemForEndEdit();
    QStringList valueText;
    model::CBUserDefinedValue::LookupItems added, removed;
    for (const auto& proxy : group.itemProxy) {
        const int state = proxy->isChecked();
        // For a single object the ticked names alone make up the result; the added and removed
        // lists stay empty.
        if (!m_proxiesMultiple) {
            if (state == model::CBProxyItem::Checked)
                valueText.append(proxy->DisplayName());
            continue;
        }
        // Mixed was not decided by the user, so the value is neither added nor removed.
        if (state == model::CBProxyItem::Mixed)
            continue;
        model::CBUserDefinedLookupItem* value =
            lookupValue(proxy->DisplayName(), group.field.metaKey);
        if (!value)
            continue;
        if (state == model::CBProxyItem::Checked) {
            added.append(value);
            valueText.append(proxy->DisplayName());
        } else {
            removed.append(value);
        }
    }
    // Ticked names are joined in row order, so A and B give "A;B", and nothing ticked gives an
    // empty text.
    saveStringValueFromProxyToItems(valueText.join(u';'), added, removed, group.field);
}

void CBUserDefinedTabController::saveStringValueFromProxyToItems(
    const QString& valueText, const model::CBUserDefinedValue::LookupItems& added,
    const model::CBUserDefinedValue::LookupItems& removed, const UserDefinedFieldDefinition& field)
{
    // The buffer holds one text for each field, so on a story tab the added and removed values are
    // not used.
    if (isStoryTab()) {
        if (m_wrapper)
            m_wrapper->addUserDefinedValue({{field.metaKey, valueText}});
        return;
    }
    // Nothing ticked or unticked for several items leaves each item's values and text as they
    // are, unread.
    if (m_proxiesMultiple && added.isEmpty() && removed.isEmpty())
        return;
    // The values ticked and unticked were found once for every item, and so is each value the
    // items hold.
    model::CBUserDefinedValue::SharedChoice shared;
    for (model::CBItem* item : m_editedItems) {
        model::ItemUserDefinedValues& values = item->userDefinedValues();
        if (!m_proxiesMultiple) {
            // One item's list is replaced as a whole by the joined text. An empty one is still
            // passed as a text, not as a null value.
            values.addUserDefinedValue(model::Value(valueText), field);
            continue;
        }
        // Several items may hold different lists, so each is given the ticked and unticked values
        // instead of one common text; what stayed mixed is not mentioned.
        values.changeCheckList(added, removed, field, shared);
        item->setUDFXML(false);
    }
}

void CBUserDefinedTabController::prepareItemForEndEdit()
{
    for (UDFGroupState& group : m_groups) {
        if (!group.hasProxies)
            continue;
        writeProxies(group);
        // The proxies go only after writeProxies has read them; resetting the flag keeps a second
        // call from writing the group again.
        group.itemProxy.clear();
        group.hasProxies = false;
        emit proxiesChanged(group.tag);
    }
    // The items are not read back from their stored texts: the save wrote those texts from the
    // values in memory, so reading them would give the same values at the cost of decompressing
    // and parsing every item once more (and, while a multiple edit's batch holds the texts back,
    // would first have to store each on its own). Only what a stored text cannot keep goes, as
    // reading it back would drop it: a value left holding nothing (a checkbox always holds 0 or
    // 1, and a checkbox list with nothing ticked is a value of its own).
    // Each item's values are looked at once, not once for each field of the tab.
    QSet<QString> emptied;
    for (const UDFGroupState& group : m_groups) {
        if (group.field.fieldType != Checkbox && group.field.fieldType != CheckboxList)
            emptied.insert(group.field.metaKey);
    }
    for (model::CBItem* item : m_editedItems) {
        // The loaded test keeps items whose values were never read from being read just to look
        // for empty ones.
        if (item->userDefinedValues().isLoaded())
            item->userDefinedValues().dropEmptyValuesForMetaKeys(emptied);
    }
}

void CBUserDefinedTabController::discardProxies()
{
    for (UDFGroupState& group : m_groups) {
        if (!group.hasProxies)
            continue;
        // The proxies' edit is still closed, as begun in beginProxy, but no ticks are collected
        // into the field's value.
        for (const auto& proxy : group.itemProxy)
            proxy->prepareItemForEndEdit();
        group.itemProxy.clear();
        group.hasProxies = false;
        emit proxiesChanged(group.tag);
    }
}

} // namespace cv::userfields

#include "moc_CBUserDefinedTabController.cpp"
