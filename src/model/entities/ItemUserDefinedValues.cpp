/*
 * Keeps one item's list of user defined values and moves it between memory, the item's stored text
 * and exchanged XML. Nearly every access goes through ensureLoaded, which reads the stored text on
 * first use; the setters then change the list and call save, which asks the item to rewrite its
 * text. Between holdStore and the last releaseStore such rewrites are only noted and done once at
 * the end, and a memo lent for that time lets equal texts and elements be reused. For a search
 * during a save, storedForms reads the text directly without filling the list.
 */
#include "model/entities/ItemUserDefinedValues.h"

#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "model/core/ObjectContext.h"
#include "model/core/SaveHookTexts.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/UserDefinedFields.h"
#include "model/entities/UserTextMemo.h"

#include <QVarLengthArray>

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
    // With nothing kept, everything the value links is extra. Otherwise shared links are taken
    // out: a read value linking A and B against a kept one linking B leaves A.
    if (kept) {
        for (CBUserDefinedLookupItem* value : kept->getUserDefinedLookupItems())
            extra.removeAll(value);
    }
    return extra;
}

// The markup of a stored values text, as writeValues and the values and fields write it.
constexpr QStringView kValuesOpen = u"<userdefinedvalues>";
constexpr QStringView kValuesClose = u"</userdefinedvalues>";
// These tags are compared letter by letter, so a tag carrying an attribute or even a space does
// not match and its text goes to the parser instead.
constexpr QStringView kValueOpen = u"<userdefinedvalue>";
constexpr QStringView kValueClose = u"</userdefinedvalue>";
constexpr QStringView kFieldOpen = u"<userdefinedfield>";
constexpr QStringView kFieldClose = u"</userdefinedfield>";
constexpr QStringView kPlainOpen = u"<value>";
constexpr QStringView kPlainClose = u"</value>";

// Longer texts are left to the parser, whose limits they may meet.
constexpr qsizetype kMostReadInPieces = 1 << 20;

// The gaps between the ranges leave out surrogates, 0xFFFE, 0xFFFF and most control characters,
// zero among them, so a numeric reference to one of those is refused as well.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// What the parser reads from character data holding no markup: the predefined entities and
// character references decoded. Nothing for what it would refuse or change (a character XML
// does not allow, a line end it turns into another), and for any other reference.
std::optional<QString> characterData(QStringView data)
{
    // XML does not allow this sequence in plain character data, so the parser must decide what
    // becomes of it.
    if (data.contains(u"]]>"))
        return std::nullopt;
    QString text;
    // Start of the run not yet copied to text. It stays 0 until the first reference is decoded,
    // which the end of the function uses to tell that nothing was.
    qsizetype plainFrom = 0;
    if (data.contains(u'&'))
        text.reserve(data.size());
    const auto flushPlain = [&](qsizetype to) {
        text.append(data.sliced(plainFrom, to - plainFrom));
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = data[i];
        // A proper pair stands for a character from 0x10000 to 0x10FFFF, all of which XML allows,
        // so both units are skipped without a further check. Half a pair is refused.
        if (c.isHighSurrogate()) {
            if (i + 1 >= data.size() || !data[i + 1].isLowSurrogate())
                return std::nullopt;
            ++i;
            continue;
        }
        // A raw carriage return is refused because a parser turns it into a line feed. One written
        // as a numeric reference stays a carriage return and is accepted further down.
        if (c == u'\r' || c.isLowSurrogate() || !isXmlCharacter(c.unicode()))
            return std::nullopt;
        if (c != u'&')
            continue;
        // An ampersand without a later semicolon is not a complete reference, so the whole text is
        // refused rather than partly decoded.
        const qsizetype end = data.indexOf(u';', i);
        if (end < 0)
            return std::nullopt;
        const QStringView name = data.sliced(i + 1, end - i - 1);
        char32_t decoded = 0;
        if (name == u"amp")
            decoded = u'&';
        else if (name == u"lt")
            decoded = u'<';
        else if (name == u"gt")
            decoded = u'>';
        else if (name == u"quot")
            decoded = u'"';
        else if (name == u"apos")
            decoded = u'\'';
        else if (name.startsWith(u'#')) {
            // Only a small x marks a hexadecimal number, as XML demands. For the name #x41 the
            // digits are 41, read in base 16 as 65, the letter A.
            const bool hex = name.startsWith(u"#x");
            const QStringView digits = name.sliced(hex ? 2 : 1);
            bool ok =
                !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar d) {
                    // Digits are checked by hand because toUInt also takes forms XML does not,
                    // such as a leading sign or blanks.
                    return (d >= u'0' && d <= u'9') ||
                           (hex && ((d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')));
                });
            // A number too large for uint makes toUInt clear ok, so an overflowing reference is
            // refused instead of wrapping to some other character.
            const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
            if (!ok || !isXmlCharacter(code))
                return std::nullopt;
            decoded = code;
        } else {
            return std::nullopt;
        }
        // Copies the plain run before the reference, then the decoded character, and goes on after
        // the semicolon. Take 7 units: an a, a reference in units 1 to 5, a b. Unit 0 is copied,
        // the character added, plainFrom becomes 6, and the last flush copies the b.
        flushPlain(i);
        text.append(QString::fromUcs4(&decoded, 1));
        i = end;
        plainFrom = end + 1;
    }
    // No reference was met, so the data is its own decoded text and is copied in one go.
    if (plainFrom == 0)
        return data.toString();
    flushPlain(data.size());
    return text;
}

// What a value element holds after its field's element, in the plain shape the stored text
// writes: nothing (outer: an empty inner), or one value element without attributes whose
// content holds no markup (inner: its text). Outer nothing for any other shape.
std::optional<std::optional<QString>> plainValueOf(QStringView rest)
{
    // The inner optional is made explicitly empty here. Returning a bare nullopt would set the
    // outer one and mean "shape not understood" instead of "no value element".
    if (rest.isEmpty())
        return std::optional<QString>();
    if (!rest.startsWith(kPlainOpen) || !rest.endsWith(kPlainClose) ||
        rest.size() < kPlainOpen.size() + kPlainClose.size())
        return std::nullopt;
    const QStringView data =
        rest.sliced(kPlainOpen.size(), rest.size() - kPlainOpen.size() - kPlainClose.size());
    // An opening bracket means a nested element, a comment or a character-data section, none of
    // which this shortcut can decode.
    if (data.contains(u'<'))
        return std::nullopt;
    std::optional<QString> text = characterData(data);
    if (!text)
        return std::nullopt;
    return text;
}

// How a field's element in an item's stored text reads (see storedForms): the field its key
// names and the type its values are read as. Not known for an element the parser refuses or
// one without a key, which is resolved by label and may make a field.
SaveHookTexts::ReadPiece readFieldElement(QStringView piece, ObjectContext& context)
{
    SaveHookTexts::ReadPiece read;
    // The element is parsed as a document of its own, so it has to be complete, from its opening
    // to its closing tag.
    const XmlParseResult parsed = XmlDocument::parse(piece.toUtf8());
    const XmlNode node = parsed.ok() ? parsed.document->root() : XmlNode();
    if (!node || node.name() != u"userdefinedfield")
        return read;
    const UserDefinedFieldElement element = readUserDefinedFieldElement(node);
    if (element.metaKey.isEmpty())
        return read;
    // From here on the answer is final for every item with this same element. Leaving with kept
    // still false means "drop the value", while leaving with known false sends the caller to the
    // slower reading.
    read.known = true;
    const auto definition = UserDefinedFields::resolveDefinitionElement(
        element, context, UserDefinedFields::ElementSource::Stored);
    // A removed field's values are dropped when read.
    if (!definition || !CBUserDefinedValue(definition->metaKey, &context).field())
        return read;
    read.kept = true;
    read.metaKey = definition->metaKey;
    // A type number written in the element wins if it lies between Text and CheckboxList;
    // otherwise the definition's type is used. The test relies on those two being the lowest and
    // highest type numbers.
    const bool elementTyped = element.fieldType >= UserDefinedFieldType::Text &&
                              element.fieldType <= UserDefinedFieldType::CheckboxList;
    read.type = elementTyped ? element.fieldType : definition->fieldType;
    return read;
}

} // namespace

// Only a reference to the item is kept, so the item must outlive this object.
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
    // readStoredValues appends to the list and later remembers all of it as the content of this
    // text, so it has to start empty.
    m_values.clear();
    if (!text.isEmpty())
        readStoredValues(text);
    // Set for an empty text as well, so an item without values does not fetch its text again on
    // each access. Only invalidate clears the flag.
    m_loaded = true;
    m_item.didReadUserDefinedValues();
}

// Fills the list either from the memo, when it already knows this exact text, or by parsing. After
// parsing, the result is handed to the memo as seeds from which the next item with the same text
// gets its own value objects.
void ItemUserDefinedValues::readStoredValues(const QString& text)
{
    // The seeds belong to the memo and are changed in place below, which is how the pick-list
    // values found by the first copy reach the later ones.
    if (std::vector<UserValueSeed>* seeds = m_memo ? m_memo->valuesOf(text) : nullptr) {
        for (UserValueSeed& seed : *seeds) {
            ValuePtr value = newValue(seed.metaKey);
            value->setStrValue(seed.stored);
            // Reading the text links the item to the pick-list values it names; so does a copy,
            // through the values the first copy found.
            if (seed.namesPickListValues && !seed.pickListValues)
                seed.pickListValues = value->getUserDefinedLookupItems();
            for (CBUserDefinedLookupItem* named :
                 seed.pickListValues.value_or(QList<CBUserDefinedLookupItem*>()))
                named->addItemsObject(&m_item);
            m_values.push_back(std::move(value));
        }
        return;
    }
    XmlParseResult parsed = XmlDocument::parse(text.toUtf8());
    if (parsed.ok()) {
        const XmlNode root =
            parsed.document->documentNode().selectLast(QStringLiteral("userdefinedvalues"));
        // Replacing is on, so when the text holds two values of one field the later one counts.
        if (root)
            readValues(root, true, UserDefinedFields::ElementSource::Stored);
    }
    if (!m_memo)
        return;
    std::vector<UserValueSeed> seeds;
    seeds.reserve(m_values.size());
    for (const ValuePtr& value : m_values) {
        const auto field = value->field();
        // Only these two types refer to pick-list values. The links themselves are left open in
        // the seed and looked up by the first copy made from it.
        const bool names = field && (field->fieldType == UserDefinedFieldType::PickList ||
                                     field->fieldType == UserDefinedFieldType::CheckboxList);
        seeds.push_back({value->fieldMetaKey(), value->strValue(), names, std::nullopt});
    }
    m_memo->keepValues(text, std::move(seeds));
}

// Gives pairs of meta key and stored form without building value objects. No result at all means
// that the text cannot be read this way and the caller has to go through the list; an empty result
// means that the item has no values to offer.
std::optional<SearchedUserValues::Forms> ItemUserDefinedValues::storedForms()
{
    ObjectContext* context = m_item.context();
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    // Once loaded, the list in memory is the current state and may differ from the stored text, so
    // the text is not read. The shared texts exist only through the context.
    if (m_loaded || !shared)
        return std::nullopt;
    const QString text = m_item.storedUserDefinedValuesText();
    SearchedUserValues::Forms forms;
    if (text.isEmpty())
        return forms;
    // Room for the fields items mostly have, in one block.
    forms.reserve(8);
    // The length test belongs to the slice below: the text must be long enough for both outer tags
    // before their lengths, 19 and 20 units, are subtracted.
    if (text.size() > kMostReadInPieces || !text.startsWith(kValuesOpen) ||
        !text.endsWith(kValuesClose) || text.size() < kValuesOpen.size() + kValuesClose.size())
        return std::nullopt;
    // The text is read value element by value element, each as the parser would read it in the
    // whole text: every '<' opens a tag when no comment, character-data section or instruction
    // is in it, and a value element holding no other ends at the first end tag.
    QStringView rest = QStringView(text).sliced(
        kValuesOpen.size(), text.size() - kValuesOpen.size() - kValuesClose.size());
    while (!rest.isEmpty()) {
        // The first end tag is taken as the end of this element. That holds only after the content
        // check below has ruled out nested values and sections that could hide an end tag.
        const qsizetype close = rest.indexOf(kValueClose);
        if (!rest.startsWith(kValueOpen) || close < 0)
            return std::nullopt;
        const QStringView element = rest.first(close + kValueClose.size());
        const QStringView content = rest.sliced(kValueOpen.size(), close - kValueOpen.size());
        rest = rest.sliced(element.size());
        // The pattern has no closing bracket, so it also catches a nested value with attributes
        // and a nested values element.
        if (content.contains(u"<userdefinedvalue") || content.contains(u"<!") ||
            content.contains(u"<?"))
            return std::nullopt;
        const std::optional<std::optional<std::pair<QString, QString>>> read =
            readStoredElement(element, content, *context, *shared);
        if (!read)
            return std::nullopt;
        // The element was understood but yields nothing, for instance because its field is gone,
        // so the loop simply goes on with the next one.
        if (!*read)
            continue;
        // A later value of the same field takes the earlier one's place, as reading the list
        // does.
        const auto same = std::find_if(forms.begin(), forms.end(), [&](const auto& form) {
            return form.first == (*read)->first;
        });
        if (same == forms.end())
            forms.push_back(std::move(**read));
        else
            *same = std::move(**read);
    }
    return forms;
}

// Three answers are possible: no outer result, when the list must be read in full; an outer result
// without a pair, when the element gives no value; or the pair of meta key and stored form. The
// quick way is tried first and falls through to the whole parse when it cannot decide.
std::optional<std::optional<std::pair<QString, QString>>>
ItemUserDefinedValues::readStoredElement(QStringView element, QStringView content,
                                         ObjectContext& context, SaveHookTexts& shared)
{
    using Form = std::pair<QString, QString>;
    // A field's element, then at most one plain value of a type whose stored form the text
    // alone decides: the field's element is read once for the save, the value's text here.
    if (content.startsWith(kFieldOpen)) {
        const qsizetype close = content.indexOf(kFieldClose);
        const QStringView field =
            close < 0 ? QStringView() : content.first(close + kFieldClose.size());
        // What follows the field's element is the candidate value. With a field element followed
        // by a value element holding Red, field covers the first part and plain ends up as Red.
        const auto plain = close < 0 ? std::nullopt : plainValueOf(content.sliced(field.size()));
        if (plain) {
            const SaveHookTexts::ReadPiece& read =
                shared.readPiece(field, [&] { return readFieldElement(field, context); });
            // Without a value element no type gives a value.
            if (read.known && (!read.kept || !*plain))
                return std::optional<Form>();
            // A type whose stored form cannot be told from the text gives nothing here, as does a
            // field element that is not known. Both cases go on to the whole reading below.
            const std::optional<QString> stored =
                read.known ? CBUserDefinedValue::storedFormOfText(read.type, **plain)
                           : std::nullopt;
            if (stored) {
                // An empty stored form is reported like a missing value, so callers get no pair
                // with empty text from this branch.
                if (stored->isEmpty())
                    return std::optional<Form>();
                return std::optional<Form>(Form(read.metaKey, *stored));
            }
        }
    }
    // Any other element (a pick list's choice, a checkbox) is read whole by the parser, once for
    // every item holding it in the save.
    const SaveHookTexts::ReadPiece& read = shared.readPiece(element, [&] {
        // Whole elements and field elements go through the same readPiece, but their texts cannot
        // be equal, since one starts with the value tag and the other with the field tag.
        SaveHookTexts::ReadPiece piece;
        const XmlParseResult parsed = XmlDocument::parse(element.toUtf8());
        const XmlNode node = parsed.ok() ? parsed.document->root() : XmlNode();
        if (!node || node.name() != u"userdefinedvalue")
            return piece;
        CBUserDefinedValue value(QString(), &context);
        bool byName = false;
        // The value must load and also have a field in this context; the flag byName is filled
        // during the load and is therefore checked afterwards.
        const bool kept = value.loadValueFromXMLNode(
                              node, m_item, UserDefinedFields::ElementSource::Stored, &byName) &&
                          value.field();
        // A value found by name (renamed since the text was written, or made for it) is read
        // with each item, as the full reading does.
        if (byName)
            return piece;
        piece.known = true;
        piece.kept = kept;
        piece.metaKey = value.fieldMetaKey();
        piece.stored = value.strValue();
        return piece;
    });
    if (!read.known)
        return std::nullopt;
    if (!read.kept)
        return std::optional<Form>();
    return std::optional<Form>(Form(read.metaKey, read.stored));
}

// Forgets the list without storing it, so unsaved changes are lost and the next access reads the
// text again. Plain pointers got from the getters must not be used afterwards. A store already
// noted as pending stays pending.
void ItemUserDefinedValues::invalidate()
{
    m_values.clear();
    m_loaded = false;
}

// The reference is to the live list, not a copy, so adding, removing or exporting values while
// looping over it breaks the loop.
const ItemUserDefinedValues::Values& ItemUserDefinedValues::getUserDefinedValues()
{
    ensureLoaded();
    return m_values;
}

// Appends in memory only: nothing is stored, and a second value for the same field is not
// detected. Lookups by meta key would then find the earlier one. Null is ignored.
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

// Finds the first value with this key, or null. The list keeps ownership, so the pointer lasts
// only as long as the value stays in it.
CBUserDefinedValue* ItemUserDefinedValues::getUserDefinedValueForMetaKey(const QString& metaKey)
{
    ensureLoaded();
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [&](const ValuePtr& v) { return v->fieldMetaKey() == metaKey; });
    return it == m_values.end() ? nullptr : it->get();
}

bool ItemUserDefinedValues::holdsValueForAnyOf(const QStringList& metaKeys)
{
    // Sections are items with values of their own, so the question is passed down to them first
    // and the search ends at the first hit.
    for (CBItem* section : m_item.userDefinedSections()) {
        if (section->userDefinedValues().holdsValueForAnyOf(metaKeys))
            return true;
    }
    ensureLoaded();
    return std::any_of(m_values.begin(), m_values.end(),
                       [&](const ValuePtr& v) { return metaKeys.contains(v->fieldMetaKey()); });
}

// Makes a value that is not yet in the list. Reading XML passes an empty key and lets the load set
// the real one.
ItemUserDefinedValues::ValuePtr ItemUserDefinedValues::newValue(const QString& metaKey) const
{
    return std::make_shared<CBUserDefinedValue>(metaKey, m_item.context());
}

// The false stands for "without the sections", the same argument that flushStore passes on.
void ItemUserDefinedValues::save()
{
    m_item.setUDFXML(false);
}

// Tells whether a rewrite has to wait. True means that it was noted and the caller must not write
// now; false means that no hold is active and the caller goes ahead.
bool ItemUserDefinedValues::deferStore(bool withSections)
{
    if (m_storeHolds == 0)
        return false;
    m_storePending = true;
    // Once the sections were asked for, the wish sticks: a request with them followed by one
    // without still ends in a rewrite with sections.
    m_storeWithSections = m_storeWithSections || withSections;
    return true;
}

// Clears the note and returns whether sections were wanted. False does not say whether anything
// was pending, only that no sections were asked for.
bool ItemUserDefinedValues::takePendingStore()
{
    m_storePending = false;
    return std::exchange(m_storeWithSections, false);
}

// Carries out a noted rewrite at once, even in the middle of a hold; the hold count is put back
// afterwards, so later changes wait again.
void ItemUserDefinedValues::flushStore()
{
    if (!m_storePending)
        return;
    const bool withSections = m_storeWithSections;
    // Both notes are cleared before the rewrite, so that a request made during it is not wiped out
    // afterwards.
    m_storePending = m_storeWithSections = false;
    // The rewrite itself must not wait again.
    const int holds = std::exchange(m_storeHolds, 0);
    m_item.setUDFXML(withSections);
    m_storeHolds = holds;
}

// Holds can be nested and each needs its own releaseStore. The memo is only borrowed and must live
// until the last release; a later hold with a memo replaces it, one without leaves it in place.
void ItemUserDefinedValues::holdStore(UserTextMemo* memo)
{
    ++m_storeHolds;
    if (memo)
        m_memo = memo;
}

void ItemUserDefinedValues::releaseStore()
{
    // With no hold active a release does nothing, so the count cannot go below zero.
    if (m_storeHolds > 0 && --m_storeHolds == 0) {
        flushStore();
        // Dropped only after the flush, because the final rewrite still takes its written and
        // packed texts from the memo.
        m_memo = nullptr;
    }
}

QString ItemUserDefinedValues::packed(const QString& plain) const
{
    return m_memo ? m_memo->zipped(plain) : zippedString(plain);
}

QString ItemUserDefinedValues::packed(const QString& ahead, const QString& values) const
{
    // Both ways pack the two parts joined in this order. The memo gets them separately, while
    // without one they are concatenated first.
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
    // Nil and the empty string both count as empty. An empty value makes no new entry, but is
    // still set on an existing one, which is how a field is cleared.
    const bool empty = value.isNil() || (value.isString() && value.stringRef().isEmpty());
    CBUserDefinedValue* current = getUserDefinedValueForField(field);
    if (!current) {
        if (empty)
            return nullptr;
        m_values.push_back(newValue(field.metaKey));
        // Fetched back from the list because the list owns the new value. The pointer survives
        // growth of the list, since the entries are shared pointers.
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
        // As with addUserDefinedValue, empty text only clears an entry that is already there.
        if (text.isEmpty())
            return nullptr;
        m_values.push_back(newValue(field.metaKey));
        current = m_values.back().get();
    }
    current->setValueFromString(text, m_item, field.fieldType);
    save();
    return current;
}

// Takes text that is already in stored form and sets it as it is, without the conversion by type
// that the two setters above go through.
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
        // A choice is never empty, so a missing entry is made without the emptiness test of the
        // other setters.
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
        // With no entry there is nothing to remove, so an entry is made only when something is
        // added.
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
    // Tested before the field is looked up, since findOrCreate may make a field and an empty text
    // should not leave one behind.
    if (text.isEmpty() || !m_item.context())
        return nullptr;
    const auto field =
        UserDefinedFields::findOrCreate(*m_item.context(), fieldName, fieldType, tableViewTypes);
    return field ? addUserDefinedValue(Value(text), *field) : nullptr;
}

void ItemUserDefinedValues::removeUserDefinedValuesFromFieldList(const QStringList& metaKeys)
{
    // Each section filters and saves its own list in the same way before this item does.
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().removeUserDefinedValuesFromFieldList(metaKeys);
    ensureLoaded();
    std::erase_if(m_values,
                  [&](const ValuePtr& v) { return metaKeys.contains(v->fieldMetaKey()); });
    save();
}

// Removes an entry from memory only if it has the key and an empty stored form; a filled value of
// the same field stays. Nothing is stored here.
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
    // Does for many keys in one pass what the method above does for one. The keys are looked up
    // only for values that are empty.
    std::erase_if(m_values, [&](const ValuePtr& v) {
        return v->strValue().isEmpty() && metaKeys.contains(v->fieldMetaKey());
    });
}

// --- Pick-list values ----------------------------------------------------------------------------

std::optional<ObjectList> ItemUserDefinedValues::userLookupItemsForMetaKey(const QString& metaKey)
{
    const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
    // No result means that the item has no filled value for the key. A filled value without
    // pick-list values gives an empty list instead, and valueForKey passes on that difference.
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
    // Undoes the links between the item and the pick-list values; the entry itself stays in the
    // list.
    if (const CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey))
        value->unlinkItem(m_item);
    save();
}

void ItemUserDefinedValues::mergeItemsForMetaKey(const QString& metaKey, const QString& mergedIDs,
                                                 const QString& keptIDs)
{
    // Sections come before the early return below, so they are handled even if this item has no
    // value of the field itself.
    for (CBItem* section : m_item.userDefinedSections())
        section->userDefinedValues().mergeItemsForMetaKey(metaKey, mergedIDs, keptIDs);
    CBUserDefinedValue* value = getUserDefinedValueForMetaKey(metaKey);
    if (!value || value->strValue().isEmpty())
        return;
    // Removal comes before adding, so that an ID named in both lists is present at the end.
    value->removeItemsFromCheckListByIDs(mergedIDs, m_item);
    value->addItemsToCheckListByIDs(keptIDs, m_item);
    save();
}

// --- Field changes -------------------------------------------------------------------------------

void ItemUserDefinedValues::changeFieldType(int oldType, int newType, const QString& metaKey)
{
    // Done first, since a section can hold a value of the field when this item does not.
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
    // A throwaway definition, filled with nothing but the new list, so that the membership test of
    // real definitions can be used on it.
    UserDefinedFieldDefinition lists;
    lists.tableViewTypes = tableViewTypes;
    // The value stays when the item's table view type is among those the field now applies to.
    // With the list 1;9 an item of type 1 keeps it, while one of type 2 loses it.
    if (lists.hasTableViewType(m_item.getTableViewType()))
        return;
    std::erase_if(m_values, [&](const ValuePtr& v) { return v->fieldMetaKey() == metaKey; });
}

// --- XML -----------------------------------------------------------------------------------------

QString ItemUserDefinedValues::saveUserDefinedValuesToXML()
{
    ensureLoaded();
    // No values give an empty text rather than an empty pair of tags, matching ensureLoaded and
    // storedForms, which take an empty text as "no values".
    if (m_values.empty())
        return QString("");
    if (!m_memo)
        return writeValues();
    return m_memo->writtenValues(m_values, [this] { return writeValues(); });
}

// Writes the list as it stands. Being const it cannot load, so the caller must have done that.
// With a memo, elements are written once and reused; both ways put them in list order.
QString ItemUserDefinedValues::writeValues() const
{
    const QLatin1StringView open("<userdefinedvalues>");
    const QLatin1StringView close("</userdefinedvalues>");
    if (!m_memo) {
        QString xml = open;
        for (const ValuePtr& value : m_values)
            value->exportXMLToString(xml, false);
        return xml + close;
    }
    // Each value's element follows from its field and stored form alone, and writing it (the
    // field's whole definition, a pick list's names) costs more than the rest. The elements are
    // put together in a block of the text's size: a command rewrites every item's text, and
    // growing each one element by element moved it several times.
    QVarLengthArray<QString, 16> elements;
    // Adds up to the exact final length: the tags take 19 and 20 units, so two elements of 200 and
    // 150 make 389, and the reserved block does not have to grow.
    qsizetype size = open.size() + close.size();
    for (const ValuePtr& value : m_values) {
        elements.push_back(m_memo->writtenValue(*value, [&value] {
            QString element;
            value->exportXMLToString(element, false);
            return element;
        }));
        size += elements.back().size();
    }
    QString xml;
    xml.reserve(size);
    xml.append(open);
    for (const QString& element : elements)
        xml.append(element);
    xml.append(close);
    return xml;
}

// Appends to the given text in order of field index. It also leaves the list itself in that order,
// so a later stored text follows it. Unlike the stored form, the outer tags are written even
// without values.
void ItemUserDefinedValues::exportUDFXMLToString(QString& xml)
{
    ensureLoaded();
    std::vector<std::pair<qint64, ValuePtr>> sorted;
    // The copies share ownership, which keeps the values alive while the list is cleared and
    // refilled.
    for (const ValuePtr& value : m_values)
        sorted.emplace_back(value->getFieldIndex(), value);
    // A stable sort keeps values with equal field index in their earlier order, so repeated
    // exports agree.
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

// Searches the whole document for the last values element, so it may sit inside other markup. If
// the text does not parse or holds no such element, the item is left as it was.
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
    // The existing values must be in memory first, since the incoming ones are merged into them.
    ensureLoaded();
    // Without value elements nothing can change, so the store is skipped too.
    if (valuesElement.children("userdefinedvalue").empty())
        return;
    readValues(valuesElement, m_item.shouldOverrideExistingValues(),
               UserDefinedFields::ElementSource::Foreign);
    save();
}

// Merges elements into the list, keeping one entry per field. When a field already has one, the
// read value wins if replacing is on or the old value is empty; otherwise the old one stays.
void ItemUserDefinedValues::readValues(const XmlNode& valuesElement, bool replaceExisting,
                                       UserDefinedFields::ElementSource source)
{
    for (const XmlNode& element : valuesElement.children("userdefinedvalue")) {
        ValuePtr read = newValue(QString());
        // A value that cannot be loaded, or whose field does not exist, is skipped, and the rest
        // are still read.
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
            // Here the old value stays, so links that loading made for the discarded one are
            // undone. If the old one links A and B and the read one B and C, only C is unlinked; B
            // is still in use.
            for (CBUserDefinedLookupItem* extra : linkedOnlyBy(*read, same->get()))
                extra->removeItemsObject(&m_item);
        }
    }
}

// --- Key-value access ----------------------------------------------------------------------------

bool ItemUserDefinedValues::isUserDefinedKey(QStringView key)
{
    using namespace UserDefinedKeys;
    // Looks only at the text of the key. Whether such a field exists is settled later, in
    // valueForKey.
    return key.contains(u"UDFx") || key.contains(ColumnItemSuffix);
}

// The markers are tried in turn and the rest of the key is the meta key. A nil value means that
// the key belongs here but has nothing to give; no result means that it is not handled here and
// the caller may look elsewhere.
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
        // A known field without an entry gives the empty value of its type rather than nil, so
        // readers get the kind of value they expect.
        return value ? value->getValue() : CBUserDefinedField::emptyValueForType(field->fieldType);
    }
    if (key.contains(SortSuffix)) {
        const QString metaKey = metaKeyOf(key, SortSuffix);
        const auto field = fieldOf(metaKey);
        // An unknown field still yields something to sort by, the item's unique ID as text.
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
        // Gives the single pick-list value, or nil when there is no entry or it names none.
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
    // Only display keys can be written. For other keys false tells the caller that nothing was
    // done here.
    if (!key.contains(DisplaySuffix))
        return false;
    ObjectContext* context = m_item.context();
    const auto field = UserDefinedFields::findByMetaKey(UserDefinedFields::registryOf(context),
                                                        metaKeyOf(key, DisplaySuffix), context);
    // A display key naming no known field is dropped without effect, yet true is returned below,
    // because the key was still one of this class's.
    if (field)
        addUserDefinedValue(value, *field);
    return true;
}

// --- Migration -----------------------------------------------------------------------------------

void ItemUserDefinedValues::migrateOldUserFields(const QMap<QString, QString>& fieldNames)
{
    const QString bothLists = QStringLiteral("1;9");
    // A name absent from the map comes back empty, and the helpers then use the old property's own
    // key as the field name.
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
    // A missing object and an empty name are treated alike: there is nothing to carry over.
    const QString name = old ? old->valueForKey(u"DisplayName").toString() : QString();
    if (name.isEmpty())
        return;
    const CBUserDefinedValue* value =
        addUserDefinedValueForFieldName(name, fieldName.isEmpty() ? key : fieldName,
                                        UserDefinedFieldType::PickList, tableViewTypes);
    // The text became a pick-list value through its name; the remaining details are copied onto
    // that value. The old object cannot be null here, since a name was read from it.
    if (CBUserDefinedLookupItem* item = value ? value->getUserDefinedLookupItem() : nullptr) {
        for (const char* copied :
             {"URL", "LastName", "The", "SortName", "Image", "TemplateImage"}) {
            const QString copiedKey = QString::fromLatin1(copied);
            // The one key that differs: the old object's Name fills LastName. The others are
            // copied under the same key.
            const QString source = copiedKey == u"LastName" ? QStringLiteral("Name") : copiedKey;
            const Value v = old->valueForKey(source);
            // Nil is not copied, so a detail missing from the old object does not erase one the
            // pick-list value already has.
            if (!v.isNil())
                item->setValueForKey(copiedKey, v);
        }
    }
    // Clearing the old property keeps a second run from carrying the value over again, as it then
    // finds no name.
    m_item.setValueForKey(key, Value());
}

void ItemUserDefinedValues::migrateUserText(const QString& key, const QString& fieldName,
                                            const QString& tableViewTypes)
{
    // Items without this property are passed over, so the migration can be run on different kinds
    // of item.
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
