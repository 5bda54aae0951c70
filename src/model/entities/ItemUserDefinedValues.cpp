#include "model/entities/ItemUserDefinedValues.h"

#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/UserDefinedFields.h"
#include "model/entities/UserTextMemo.h"

#include <algorithm>
#include <utility>

namespace cv::model
{

namespace
{

// The meta key inside a pseudo-key: the key with every occurrence of the marker removed.
QString metaKeyOf(QStringView key, QLatin1StringView marker)
{
    return key.toString().remove(marker);
}

// Pick-list values a value links that another does not (to unlink what a discarded read linked).
QList<CBUserDefinedLookupItem*> linkedOnlyBy(const CBUserDefinedValue& read,
                                             const CBUserDefinedValue* kept)
{
    QList<CBUserDefinedLookupItem*> extra = read.getUserDefinedLookupItems();
    if (kept) {
        for (CBUserDefinedLookupItem* value : kept->getUserDefinedLookupItems())
            extra.removeAll(value);
    }
    return extra;
}

} // namespace

ItemUserDefinedValues::ItemUserDefinedValues(CBItem& item)
    : m_item(item)
{
}

// --- The list ------------------------------------------------------------------------------------

void ItemUserDefinedValues::ensureLoaded()
{
    if (m_loaded)
        return;
    const QString text = m_item.storedUserDefinedValuesText();
    m_values.clear();
    if (!text.isEmpty())
        readStoredValues(text);
    m_loaded = true;
    m_item.didReadUserDefinedValues();
}

void ItemUserDefinedValues::readStoredValues(const QString& text)
{
    if (std::vector<UserValueSeed>* seeds = m_memo ? m_memo->valuesOf(text) : nullptr) {
        for (UserValueSeed& seed : *seeds) {
            ValuePtr value = newValue(seed.metaKey);
            value->setStrValue(seed.stored);
            // Reading the text links the item to the pick-list values it names; so does a copy,
            // through the values the first copy found.
            if (seed.namesPickListValues && !seed.pickListValues)
                seed.pickListValues = value->getUserDefinedLookupItems();
            for (CBUserDefinedLookupItem* named : seed.pickListValues.value_or(
                     QList<CBUserDefinedLookupItem*>()))
                named->addItemsObject(&m_item);
            m_values.push_back(std::move(value));
        }
        return;
    }
    XmlParseResult parsed = XmlDocument::parse(text.toUtf8());
    if (parsed.ok()) {
        const XmlNode root =
            parsed.document->documentNode().selectLast(QStringLiteral("userdefinedvalues"));
        if (root)
            readValues(root, true, UserDefinedFields::ElementSource::Stored);
    }
    if (!m_memo)
        return;
    std::vector<UserValueSeed> seeds;
    seeds.reserve(m_values.size());
    for (const ValuePtr& value : m_values) {
        const auto field = value->field();
        const bool names = field && (field->fieldType == UserDefinedFieldType::PickList ||
                                     field->fieldType == UserDefinedFieldType::CheckboxList);
        seeds.push_back({value->fieldMetaKey(), value->strValue(), names, std::nullopt});
    }
    m_memo->keepValues(text, std::move(seeds));
}

void ItemUserDefinedValues::invalidate()
{
    m_values.clear();
    m_loaded = false;
}

const ItemUserDefinedValues::Values& ItemUserDefinedValues::getUserDefinedValues()
{
    ensureLoaded();
    return m_values;
}

void ItemUserDefinedValues::addUserDefinedValueToValues(ValuePtr value)
{
    ensureLoaded();
    if (value)
        m_values.push_back(std::move(value));
}

CBUserDefinedValue*
ItemUserDefinedValues::getUserDefinedValueForField(const UserDefinedFieldDefinition& field)
{
    return getUserDefinedValueForMetaKey(field.metaKey);
}

CBUserDefinedValue* ItemUserDefinedValues::getUserDefinedValueForMetaKey(const QString& metaKey)
{
    ensureLoaded();
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [&](const ValuePtr& v) { return v->fieldMetaKey() == metaKey; });
    return it == m_values.end() ? nullptr : it->get();
}

bool ItemUserDefinedValues::holdsValueForAnyOf(const QStringList& metaKeys)
{
    for (CBItem* section : m_item.userDefinedSections()) {
        if (section->userDefinedValues().holdsValueForAnyOf(metaKeys))
            return true;
    }
    ensureLoaded();
    return std::any_of(m_values.begin(), m_values.end(),
                       [&](const ValuePtr& v) { return metaKeys.contains(v->fieldMetaKey()); });
}

ItemUserDefinedValues::ValuePtr ItemUserDefinedValues::newValue(const QString& metaKey) const
{
    return std::make_shared<CBUserDefinedValue>(metaKey, m_item.context());
}

void ItemUserDefinedValues::save()
{
    m_item.setUDFXML(false);
}

bool ItemUserDefinedValues::deferStore(bool withSections)
{
    if (m_storeHolds == 0)
        return false;
    m_storePending = true;
    m_storeWithSections = m_storeWithSections || withSections;
    return true;
}

void ItemUserDefinedValues::flushStore()
{
    if (!m_storePending)
        return;
    const bool withSections = m_storeWithSections;
    m_storePending = m_storeWithSections = false;
    // The rewrite itself must not wait again.
    const int holds = std::exchange(m_storeHolds, 0);
    m_item.setUDFXML(withSections);
    m_storeHolds = holds;
}

void ItemUserDefinedValues::holdStore(UserTextMemo* memo)
{
    ++m_storeHolds;
    if (memo)
        m_memo = memo;
}

void ItemUserDefinedValues::releaseStore()
{
    if (m_storeHolds > 0 && --m_storeHolds == 0) {
        flushStore();
        m_memo = nullptr;
    }
}

QString ItemUserDefinedValues::packed(const QString& plain) const
{
    return m_memo ? m_memo->zipped(plain) : zippedString(plain);
}

QString ItemUserDefinedValues::packed(const QString& ahead, const QString& values) const
{
    return m_memo ? m_memo->zipped(ahead, values) : zippedString(ahead + values);
}

QString ItemUserDefinedValues::unpacked(const QString& stored) const
{
    return m_memo ? m_memo->unzipped(stored) : unzippedString(stored);
}

// --- Setting -------------------------------------------------------------------------------------

CBUserDefinedValue*
ItemUserDefinedValues::addUserDefinedValue(const Value& value,
                                           const UserDefinedFieldDefinition& field)
{
    const bool empty = value.isNil() || (value.isString() && value.stringRef().isEmpty());
    CBUserDefinedValue* current = getUserDefinedValueForField(field);
    if (!current) {
        if (empty)
            return nullptr;
        m_values.push_back(newValue(field.metaKey));
        current = m_values.back().get();
    }
    current->setValue(value, m_item);
    save();
    return current;
}

CBUserDefinedValue*
ItemUserDefinedValues::addUserDefinedValueFromString(const QString& text,
                                                     const UserDefinedFieldDefinition& field)
{
    CBUserDefinedValue* current = getUserDefinedValueForField(field);
    if (!current) {
        if (text.isEmpty())
            return nullptr;
        m_values.push_back(newValue(field.metaKey));
        current = m_values.back().get();
    }
    current->setValueFromString(text, m_item, field.fieldType);
    save();
    return current;
}

CBUserDefinedValue* ItemUserDefinedValues::setStoredForm(const QString& stored,
                                                         const UserDefinedFieldDefinition& field)
{
    CBUserDefinedValue* current = getUserDefinedValueForField(field);
    if (!current) {
        if (stored.isEmpty())
            return nullptr;
        m_values.push_back(newValue(field.metaKey));
        current = m_values.back().get();
    }
    current->setStrValue(stored);
    save();
    return current;
}

CBUserDefinedValue*
ItemUserDefinedValues::choosePickListValue(CBUserDefinedLookupItem& chosen,
                                           const UserDefinedFieldDefinition& field,
                                           CBUserDefinedValue::SharedChoice& shared)
{
    CBUserDefinedValue* current = getUserDefinedValueForField(field);
    if (!current) {
        m_values.push_back(newValue(field.metaKey));
        current = m_values.back().get();
    }
    current->choosePickListValue(chosen, m_item, shared);
    save();
    return current;
}

void ItemUserDefinedValues::changeCheckList(const CBUserDefinedValue::LookupItems& added,
                                            const CBUserDefinedValue::LookupItems& removed,
                                            const UserDefinedFieldDefinition& field,
                                            CBUserDefinedValue::SharedChoice& shared)
{
    if (added.isEmpty() && removed.isEmpty())
        return;
    CBUserDefinedValue* current = getUserDefinedValueForField(field);
    if (!current) {
        if (added.isEmpty())
            return;
        m_values.push_back(newValue(field.metaKey));
        current = m_values.back().get();
    }
    current->changeCheckList(added, removed, m_item, shared);
}

CBUserDefinedValue* ItemUserDefinedValues::addUserDefinedValueForFieldName(
    const QString& text, const QString& fieldName, int fieldType, const QString& tableViewTypes)
{
    if (text.isEmpty() || !m_item.context())
        return nullptr;
    const auto field =
        UserDefinedFields::findOrCreate(*m_item.context(), fieldName, fieldType, tableViewTypes);
    return field ? addUserDefinedValue(Value(text), *field) : nullptr;
}

void ItemUserDefinedValues::removeUserDefinedValuesFromFieldList(const QStringList& metaKeys)
{
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().removeUserDefinedValuesFromFieldList(metaKeys);
    ensureLoaded();
    std::erase_if(m_values,
                  [&](const ValuePtr& v) { return metaKeys.contains(v->fieldMetaKey()); });
    save();
}

void ItemUserDefinedValues::dropEmptyValueForMetaKey(const QString& metaKey)
{
    ensureLoaded();
    std::erase_if(m_values, [&](const ValuePtr& v) {
        return v->fieldMetaKey() == metaKey && v->strValue().isEmpty();
    });
}

void ItemUserDefinedValues::dropEmptyValuesForMetaKeys(const QSet<QString>& metaKeys)
{
    ensureLoaded();
    std::erase_if(m_values, [&](const ValuePtr& v) {
        return v->strValue().isEmpty() && metaKeys.contains(v->fieldMetaKey());
    });
}

// --- Pick-list values ----------------------------------------------------------------------------

std::optional<ObjectList> ItemUserDefinedValues::userLookupItemsForMetaKey(const QString& metaKey)
{
    const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
    if (!value || value->strValue().isEmpty())
        return std::nullopt;
    ObjectList items;
    for (CBUserDefinedLookupItem* item : value->getUserDefinedLookupItems())
        items.append(item);
    return items;
}

void ItemUserDefinedValues::removeAllUserLookupItemsForKey(const QString& metaKey)
{
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().removeAllUserLookupItemsForKey(metaKey);
    if (const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey))
        value->unlinkItem(m_item);
    save();
}

void ItemUserDefinedValues::mergeItemsForMetaKey(const QString& metaKey, const QString& mergedIDs,
                                                 const QString& keptIDs)
{
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().mergeItemsForMetaKey(metaKey, mergedIDs, keptIDs);
    CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
    if (!value || value->strValue().isEmpty())
        return;
    value->removeItemsFromCheckListByIDs(mergedIDs, m_item);
    value->addItemsToCheckListByIDs(keptIDs, m_item);
    save();
}

// --- Field changes -------------------------------------------------------------------------------

void ItemUserDefinedValues::changeFieldType(int oldType, int newType, const QString& metaKey)
{
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().changeFieldType(oldType, newType, metaKey);
    CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
    if (!value)
        return;
    value->changeFieldType(oldType, newType, m_item);
    save();
}

void ItemUserDefinedValues::changeTableViewType(const QString& tableViewTypes,
                                                const QString& metaKey)
{
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().changeTableViewType(tableViewTypes, metaKey);
    if (!getUserDefinedValueForMetaKey(metaKey))
        return;
    UserDefinedFieldDefinition lists;
    lists.tableViewTypes = tableViewTypes;
    if (lists.hasTableViewType(m_item.getTableViewType()))
        return;
    std::erase_if(m_values, [&](const ValuePtr& v) { return v->fieldMetaKey() == metaKey; });
}

// --- XML -----------------------------------------------------------------------------------------

QString ItemUserDefinedValues::saveUserDefinedValuesToXML()
{
    ensureLoaded();
    if (m_values.empty())
        return QString("");
    if (!m_memo)
        return writeValues();
    return m_memo->writtenValues(m_values, [this] { return writeValues(); });
}

QString ItemUserDefinedValues::writeValues() const
{
    QString xml = QStringLiteral("<userdefinedvalues>");
    for (const ValuePtr& value : m_values)
        value->exportXMLToString(xml, false);
    xml += QStringLiteral("</userdefinedvalues>");
    return xml;
}

void ItemUserDefinedValues::exportUDFXMLToString(QString& xml)
{
    ensureLoaded();
    std::vector<std::pair<qint64, ValuePtr>> sorted;
    for (const ValuePtr& value : m_values)
        sorted.emplace_back(value->getFieldIndex(), value);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_values.clear();
    for (auto& [index, value] : sorted)
        m_values.push_back(std::move(value));
    xml += QStringLiteral("<userdefinedvalues>");
    for (const ValuePtr& value : m_values)
        value->exportXMLToString(xml, true);
    xml += QStringLiteral("</userdefinedvalues>");
}

void ItemUserDefinedValues::loadUserDefinedValuesFromXML(const QString& text)
{
    XmlParseResult parsed = XmlDocument::parse(text.toUtf8());
    if (!parsed.ok())
        return;
    const XmlNode root =
        parsed.document->documentNode().selectLast(QStringLiteral("//userdefinedvalues"));
    if (root)
        parseUserDefinedValues(root);
}

void ItemUserDefinedValues::parseUserDefinedValues(const XmlNode& valuesElement)
{
    ensureLoaded();
    if (valuesElement.children("userdefinedvalue").empty())
        return;
    readValues(valuesElement, m_item.shouldOverrideExistingValues(),
               UserDefinedFields::ElementSource::Foreign);
    save();
}

void ItemUserDefinedValues::readValues(const XmlNode& valuesElement, bool replaceExisting,
                                       UserDefinedFields::ElementSource source)
{
    for (const XmlNode& element : valuesElement.children("userdefinedvalue")) {
        ValuePtr read = newValue(QString());
        if (!read->loadValueFromXMLNode(element, m_item, source) || !read->field())
            continue;
        const auto same = std::find_if(m_values.begin(), m_values.end(), [&](const ValuePtr& v) {
            return v->fieldMetaKey() == read->fieldMetaKey();
        });
        if (same == m_values.end()) {
            m_values.push_back(read);
        } else if (replaceExisting || (*same)->strValue().isEmpty()) {
            // The item now holds what was read; links only the old value made go with it.
            for (CBUserDefinedLookupItem* gone : linkedOnlyBy(**same, read.get()))
                gone->removeItemsObject(&m_item);
            *same = read;
        } else {
            for (CBUserDefinedLookupItem* extra : linkedOnlyBy(*read, same->get()))
                extra->removeItemsObject(&m_item);
        }
    }
}

// --- Key-value access ----------------------------------------------------------------------------

bool ItemUserDefinedValues::isUserDefinedKey(QStringView key)
{
    using namespace UserDefinedKeys;
    return key.contains(u"UDFx") || key.contains(ColumnItemSuffix);
}

std::optional<Value> ItemUserDefinedValues::valueForKey(QStringView key)
{
    using namespace UserDefinedKeys;
    ObjectContext* context = m_item.context();
    const auto fieldOf = [&](const QString& metaKey) {
        return UserDefinedFields::findByMetaKey(UserDefinedFields::registryOf(context), metaKey,
                                                context);
    };
    if (key.contains(DisplaySuffix)) {
        const QString metaKey = metaKeyOf(key, DisplaySuffix);
        const auto field = fieldOf(metaKey);
        if (!field)
            return Value();
        const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
        return value ? value->getValue() : CBUserDefinedField::emptyValueForType(field->fieldType);
    }
    if (key.contains(SortSuffix)) {
        const QString metaKey = metaKeyOf(key, SortSuffix);
        const auto field = fieldOf(metaKey);
        if (!field)
            return Value(QString::number(m_item.uniqueID()));
        const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
        return value ? value->getSortValue()
                     : CBUserDefinedField::emptyValueForType(field->fieldType);
    }
    if (key.contains(ItemsPrefix)) {
        const auto items = userLookupItemsForMetaKey(metaKeyOf(key, ItemsPrefix));
        return items ? Value(*items) : Value();
    }
    if (key.contains(ItemPrefix)) {
        const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKeyOf(key, ItemPrefix));
        CBUserDefinedLookupItem* item = value ? value->getUserDefinedLookupItem() : nullptr;
        return item ? Value(static_cast<Reflectable*>(item)) : Value();
    }
    if (key.contains(ColumnItemSuffix))
        return Value(static_cast<Reflectable*>(&m_item));
    return std::nullopt;
}

bool ItemUserDefinedValues::setValueForKey(QStringView key, const Value& value)
{
    using namespace UserDefinedKeys;
    if (!key.contains(DisplaySuffix))
        return false;
    ObjectContext* context = m_item.context();
    const auto field = UserDefinedFields::findByMetaKey(UserDefinedFields::registryOf(context),
                                                        metaKeyOf(key, DisplaySuffix), context);
    if (field)
        addUserDefinedValue(value, *field);
    return true;
}

// --- Migration -----------------------------------------------------------------------------------

void ItemUserDefinedValues::migrateOldUserFields(const QMap<QString, QString>& fieldNames)
{
    const QString bothLists = QStringLiteral("1;9");
    migrateUserLookup(QStringLiteral("UserLookup1"), fieldNames.value(QStringLiteral("142")),
                      bothLists);
    migrateUserLookup(QStringLiteral("UserLookup2"), fieldNames.value(QStringLiteral("143")),
                      bothLists);
    migrateUserText(QStringLiteral("UserText1"), fieldNames.value(QStringLiteral("144")),
                    bothLists);
    migrateUserText(QStringLiteral("UserText2"), fieldNames.value(QStringLiteral("145")),
                    bothLists);
    save();
}

void ItemUserDefinedValues::migrateUserLookup(const QString& key, const QString& fieldName,
                                              const QString& tableViewTypes)
{
    if (!m_item.propertyNamed(key))
        return;
    const Reflectable* old = m_item.valueForKey(key).toObject();
    const QString name = old ? old->valueForKey(u"DisplayName").toString() : QString();
    if (name.isEmpty())
        return;
    const CBUserDefinedValue* value =
        addUserDefinedValueForFieldName(name, fieldName.isEmpty() ? key : fieldName,
                                        UserDefinedFieldType::PickList, tableViewTypes);
    if (CBUserDefinedLookupItem* item = value ? value->getUserDefinedLookupItem() : nullptr) {
        for (const char* copied :
             {"URL", "LastName", "The", "SortName", "Image", "TemplateImage"}) {
            const QString copiedKey = QString::fromLatin1(copied);
            const QString source = copiedKey == u"LastName" ? QStringLiteral("Name") : copiedKey;
            const Value v = old->valueForKey(source);
            if (!v.isNil())
                item->setValueForKey(copiedKey, v);
        }
    }
    m_item.setValueForKey(key, Value());
}

void ItemUserDefinedValues::migrateUserText(const QString& key, const QString& fieldName,
                                            const QString& tableViewTypes)
{
    if (!m_item.propertyNamed(key))
        return;
    const QString text = m_item.valueForKey(key).toString();
    if (text.isEmpty())
        return;
    addUserDefinedValueForFieldName(text, fieldName.isEmpty() ? key : fieldName,
                                    UserDefinedFieldType::Text, tableViewTypes);
    m_item.setValueForKey(key, Value());
}

} // namespace cv::model
