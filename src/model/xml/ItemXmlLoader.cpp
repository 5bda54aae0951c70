#include "model/xml/ItemXmlLoader.h"

#include "foundation/CBDebugger.h"
#include "foundation/EscapedStrings.h"
#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/core/XmlNodeValue.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/FieldUpdateDecision.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/ValueTransformers.h"
#include "model/xml/SearchText.h"
#include "registry/CBApplicationDelegate.h"

#include <QLoggingCategory>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace cv::model
{

namespace
{

Q_LOGGING_CATEGORY(lcItemXml, "cv.model.xml")

constexpr int kXmlFileImport = 12;
const QString kModifyResultXML = u"modifyResultXML:xmlElement:andQueryType:"_s;
constexpr auto kDisplayName = "DisplayName"_L1;

// Nil, an empty text, a number or boolean of value 0, an invalid date and an empty list count as
// no value; the text "0" and any related object are values. A fraction such as a price of 0.5
// is a value too: reading it as an integer would let a load replace it.
bool isEmptyValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Nil:
        return true;
    case Value::Type::String:
        return value.stringRef().isEmpty();
    case Value::Type::Bool:
    case Value::Type::Int:
    case Value::Type::Double:
        return value.toDouble() == 0;
    case Value::Type::DateTime:
        return !value.toDateTime().isValid();
    case Value::Type::Objects:
    case Value::Type::Values:
        return value.count() == 0;
    case Value::Type::Object:
        return value.toObject() == nullptr;
    case Value::Type::Other:
        return value.toVariant().isNull();
    }
    return true;
}

// Every stored value of the item, to tell afterwards whether a load changed any.
std::vector<Value> storedValues(const CBItem& item)
{
    const auto& properties = item.classInfo().properties();
    std::vector<Value> values;
    values.reserve(properties.size());
    for (const PropertyInfo* property : properties) {
        if (property->isStored())
            values.push_back(item.value(*property));
    }
    return values;
}

// Whether a stored value differs from `before` (storedValues() taken earlier); compared in place
// rather than through a second copy of every value.
bool storedValuesDiffer(const CBItem& item, const std::vector<Value>& before)
{
    std::size_t at = 0;
    for (const PropertyInfo* property : item.classInfo().properties()) {
        if (!property->isStored())
            continue;
        if (at >= before.size() || !(item.value(*property) == before[at]))
            return true;
        ++at;
    }
    return at != before.size();
}

// Holds back the rewrites of an item's stored values text while a load changes it (see
// ItemUserDefinedValues::holdStore); the last release writes it.
class StoreHold
{
public:
    explicit StoreHold(ItemUserDefinedValues& values)
        : m_values(values)
    {
        m_values.holdStore();
    }
    ~StoreHold() { m_values.releaseStore(); }
    void flush() const { m_values.flushStore(); }
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;

private:
    ItemUserDefinedValues& m_values;
};

// The stored, compressed values text of the item as it is now.
QString storedUserValues(const CBCollectible& item)
{
    const PropertyInfo* stored = item.classInfo().property(u"userDefinedValuesXML");
    return stored ? item.value(*stored).toString() : QString();
}

// Whether the text the item would store now differs from the one it had stored: then the stored
// value differs too, without compressing the text to see it.
bool userValuesChanged(CBCollectible& item, const QString& storedBefore)
{
    const QString text = item.userDefinedValuesPlainText();
    if (storedBefore.isEmpty())
        return !text.isEmpty();
    const QString before = unzippedString(storedBefore);
    return before.isNull() || before != text;
}

// Sets the item's override flag for one load and puts the previous value back, also when a
// setter throws.
class OverrideScope
{
public:
    OverrideScope(CBItem& item, bool override)
        : m_item(item)
        , m_previous(item.shouldOverrideExistingValues())
    {
        m_item.setShouldOverrideExistingValues(override);
    }
    ~OverrideScope() { m_item.setShouldOverrideExistingValues(m_previous); }
    OverrideScope(const OverrideScope&) = delete;
    OverrideScope& operator=(const OverrideScope&) = delete;

private:
    CBItem& m_item;
    bool m_previous;
};

// Hands the parse operations the tables and the query type for the duration of one load.
class LoadStateScope
{
public:
    LoadStateScope(CBItem& item, const CBItem::XmlLoadState& state)
        : m_item(item)
        , m_previous(item.xmlLoadState())
    {
        m_item.setXmlLoadState(state);
    }
    ~LoadStateScope() { m_item.setXmlLoadState(m_previous); }
    LoadStateScope(const LoadStateScope&) = delete;
    LoadStateScope& operator=(const LoadStateScope&) = delete;

private:
    CBItem& m_item;
    CBItem::XmlLoadState m_previous;
};

QString problem(const CBXMLParsingMetadata& row, const QString& what)
{
    return u"Row \"%1\": %2"_s.arg(row.key, what);
}

QString missingOperation(const CBItem& item, const CBXMLParsingMetadata& row,
                         const QString& selector)
{
    return problem(row, u"%1 does not respond to %2"_s.arg(item.classInfo().className(), selector));
}

const ModelEnvironment* environmentOf(const CBItem& item)
{
    const ObjectContext* context = item.context();
    return context ? context->environment() : nullptr;
}

} // namespace

ItemXmlLoader::ItemXmlLoader(const CBApplicationDelegate& metadata, SearchTextBuild searchText)
    : m_metadata(metadata)
    , m_searchText(searchText)
{
}

bool ItemXmlLoader::appliesWithoutNode(int queryType)
{
    static constexpr std::array kTypes{24, 27, 28, 29, 30, 45};
    return std::find(kTypes.begin(), kTypes.end(), queryType) != kTypes.end();
}

ItemXmlLoadReport ItemXmlLoader::load(CBItem& item, const XmlNode& element, int queryType) const
{
    const LoadStateScope loadState(item, {&m_metadata, queryType});
    ItemXmlLoadReport report;
    const std::vector<Value> before = storedValues(item);
    auto* collectible = dynamic_cast<CBCollectible*>(&item);
    {
        // The values, covers and edit mark of the item change its stored text many times over:
        // it is compressed once, after the edit date below.
        const StoreHold hold(item.userDefinedValues());
        const QString storedBefore = collectible ? storedUserValues(*collectible) : QString();
        if (element) {
            const QStringList keys = keysFor(item, element, queryType);
            applyKeys(item, element, keys, queryType, report.problems);
        }
        if (queryType == kXmlFileImport)
            item.saveCovers();
        report.didUpdate = collectible && item.userDefinedValues().storePending() &&
                           userValuesChanged(*collectible, storedBefore);
        if (!report.didUpdate) {
            hold.flush();
            report.didUpdate = storedValuesDiffer(item, before);
        }
        // Items that keep an edit date and a search text renew them; others have neither.
        if (report.didUpdate && item.respondsTo(u"updateLastEditDate"))
            item.perform(u"updateLastEditDate");
    }
    if (report.didUpdate) {
        if (collectible) {
            if (m_searchText == SearchTextBuild::AtSave)
                SearchText::leaveToSave(*collectible);
            else
                SearchText::update(*collectible);
        }
    }
    item.reloadTransients();
    for (const QString& text : std::as_const(report.problems))
        qCWarning(lcItemXml).noquote() << text;
    return report;
}

ItemXmlLoadReport ItemXmlLoader::load(CBItem& item, const XmlNode& element, int queryType,
                                      bool overrideExistingValues) const
{
    const OverrideScope scope(item, overrideExistingValues);
    return load(item, element, queryType);
}

std::optional<ItemXmlLoadReport> ItemXmlLoader::loadFromXML(CBItem& item, QByteArrayView xml,
                                                            int queryType, const QString& itemXPath,
                                                            std::optional<bool> override) const
{
    XmlParseResult parsed = XmlDocument::parse(xml);
    if (!parsed.ok()) {
        qCWarning(lcItemXml).noquote() << u"Error parsing XML. %1"_s.arg(parsed.error.message);
        return std::nullopt;
    }
    const XmlNode element = parsed.document->documentNode().selectLast(itemXPath);
    if (override)
        return load(item, element, queryType, *override);
    return load(item, element, queryType);
}

QStringList ItemXmlLoader::keysFor(CBItem& item, const XmlNode& element, int queryType) const
{
    QStringList keys = m_metadata.xmlParsingForType(queryType).value_or(QStringList());
    // The item may leave out rows its settings exclude (images the user does not download).
    if (!item.respondsTo(kModifyResultXML))
        return keys;
    ValueList keyValues;
    for (const QString& key : std::as_const(keys))
        keyValues << Value(key);
    const std::optional<Value> pruned =
        item.perform(kModifyResultXML, {Value(keyValues), xmlNodeValue(element), Value(queryType)});
    if (!pruned)
        return keys;
    QStringList result;
    for (const Value& key : pruned->toValueList())
        result << key.toString();
    return result;
}

void ItemXmlLoader::applyKeys(CBItem& item, const XmlNode& element, const QStringList& keys,
                              int queryType, QStringList& problems) const
{
    for (const QString& key : keys) {
        CV_DEBUG(key);
        const CBXMLParsingMetadata row = m_metadata.xmlParsingMetadataForKey(key);
        if (CBXMLParsingMetadataIsNull(row)) {
            problems << u"Metadata is NULL!!! (key \"%1\")"_s.arg(key);
            continue;
        }
        const std::vector<XmlNode> nodes = element.select(row.xpath);
        if (row.multiple) {
            for (const XmlNode& node : nodes)
                applyRow(item, node, row, queryType, problems);
        } else if (!nodes.empty()) {
            applyRow(item, nodes.back(), row, queryType, problems);
        } else if (appliesWithoutNode(queryType)) {
            applyRow(item, XmlNode(), row, queryType, problems);
        }
    }
}

bool ItemXmlLoader::settingsAllow(const CBItem& item, const CBXMLParsingMetadata& row,
                                  int queryType) const
{
    const auto settings = FieldUpdateDecision::settingsForRow(row.key);
    if (!settings)
        return true;
    const QLatin1StringView path = settings->currentValueKeyPath;
    const bool currentIsEmpty = path.isEmpty() || isEmptyValue(item.valueForKeyPath(QString(path)));
    return FieldUpdateDecision::shouldDownload(environmentOf(item), settings->group, currentIsEmpty,
                                               queryType);
}

void ItemXmlLoader::applyRow(CBItem& item, const XmlNode& node, const CBXMLParsingMetadata& row,
                             int queryType, QStringList& problems) const
{
    if (!settingsAllow(item, row, queryType))
        return;
    if (!row.parseSelector.isEmpty()) {
        // The parse operation decides alone what to read from the node and what to change.
        if (!item.perform(row.parseSelector, {xmlNodeValue(node)}))
            problems << missingOperation(item, row, row.parseSelector);
        return;
    }
    if (!row.setter.isEmpty())
        applySetter(item, node, row, problems);
}

bool ItemXmlLoader::applySetter(CBItem& item, const XmlNode& node, const CBXMLParsingMetadata& row,
                                QStringList& problems) const
{
    if (!item.respondsTo(row.setter)) {
        problems << missingOperation(item, row, row.setter);
        return false;
    }
    if (!item.shouldOverrideExistingValues() && !row.alwaysOverwrite) {
        if (row.getter.isEmpty()) {
            problems << problem(row, u"a setter without a getter; fix the metadata"_s);
            return false;
        }
        const std::optional<Value> current = item.perform(row.getter);
        if (!current) {
            problems << missingOperation(item, row, row.getter);
            return false;
        }
        if (!isEmptyValue(*current))
            return false;
    }

    const QString text =
        node ? EscapedStrings::stringByDecodingHTMLEntities(node.text()) : QString();
    Value value;
    if (!row.lookupEntity.isEmpty()) {
        // An empty name would make a nameless pick-list value; it reads as no value instead.
        if (!text.isEmpty()) {
            ObjectContext* context = item.context();
            CBItem* found = context ? CBItem::objectWithEntityNameAndProperty(
                                          row.lookupEntity, kDisplayName, Value(text), *context)
                                    : nullptr;
            if (!found) {
                problems << problem(
                    row, u"no value of entity %1 for \"%2\""_s.arg(row.lookupEntity, text));
                return false;
            }
            value = Value(static_cast<Reflectable*>(found));
        }
    } else if (!row.transformer.isEmpty()) {
        const ValueTransformer* transformer = ValueTransformers::named(row.transformer);
        if (!transformer || !transformer->transform) {
            problems << problem(row, u"unknown transformer %1"_s.arg(row.transformer));
            return false;
        }
        // Numbers in XML are written the same way whatever the user's locale.
        const TransformerSettings settings{QLocale::c()};
        value = transformer->transform(node ? Value(text) : Value(), settings);
    } else {
        value = node ? Value(text) : Value();
    }
    item.perform(row.setter, {value});
    return true;
}

} // namespace cv::model
