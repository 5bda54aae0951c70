/*
 * Decides how a list cell may be edited and stores what was typed. A column's row gives an
 * EditorKind, which gate(), commit(), completions() and colour() all work from, so a new kind has
 * to be considered in each. commit() checks readability first, then writes plain values directly
 * or hands pick-list and person columns to commitCombo() and commitPerson(), which link the item
 * to another object. completions() draws on the same row details, so what it offers matches what
 * can be stored. The object keeps no state of its own besides the context.
 */
#include "mainwindow/editing/EditInListCommit.h"

#include "folders/CBFolder.h"
#include "foundation/CBString.h"
#include "model/core/ClassRegistry.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/ValueTransformers.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace cv::mainwindow
{

using model::Value;

namespace
{

constexpr int kFirstYear = 1900;
constexpr int kYearsAhead = 3;

// The columns whose text maps to a stored number through a transformer.
QString reverseTransformerFor(const QString& info)
{
    if (info == u"CollectionStatus")
        return QStringLiteral("CBNumberCollectionStatusTransformer");
    if (info == u"RPM")
        return QStringLiteral("CBNumberRPMTransformer");
    return {};
}

// Splitting an empty string would give one empty part, so it is answered with an empty list;
// callers rely on isEmpty() to see that a column has no details.
QStringList infoParts(const CBTableColumnMetadata& row)
{
    if (row.editableAdditionalInfo.isEmpty())
        return {};
    return row.editableAdditionalInfo.split(u',');
}

// The item's class name without its two-letter prefix ("CBComic" → "Comic"), the key under
// which a link refers to its item.
QString itemKeyOf(const model::CBItem& item)
{
    return item.classInfo().className().mid(2);
}

} // namespace

EditorKind editorKind(const CBTableColumnMetadata& row)
{
    // The match is exact, including case: "combo" is known but "Combo" is not, and an unknown word
    // gives None.
    static const QHash<QString, EditorKind> kinds{
        {QStringLiteral("Simple"), EditorKind::Simple},
        {QStringLiteral("YearDate"), EditorKind::YearDate},
        {QStringLiteral("Increment"), EditorKind::Increment},
        {QStringLiteral("Decimal"), EditorKind::Decimal},
        {QStringLiteral("Switch"), EditorKind::Switch},
        {QStringLiteral("Date"), EditorKind::Date},
        {QStringLiteral("combo"), EditorKind::Combo},
        {QStringLiteral("comboPerson"), EditorKind::ComboPerson},
        {QStringLiteral("MultipleCombo"), EditorKind::MultipleCombo},
    };
    return kinds.value(row.editableInList, EditorKind::None);
}

EditInListCommit::EditInListCommit(model::ObjectContext& context)
    : m_context(context)
{
}

QStringList EditInListCommit::yearsList(QDate today)
{
    QStringList years;
    // Both ends are included: for a day in 2024 the list runs from 2027 down to 1900, 128 entries.
    for (int year = today.year() + kYearsAhead; year >= kFirstYear; --year)
        years.append(QString::number(year));
    return years;
}

GateAnswer EditInListCommit::gate(bool modeOn, const CBTableColumnMetadata& row,
                                  const QString& columnTitle)
{
    if (!modeOn)
        return GateAnswer::Refuse;
    switch (editorKind(row)) {
    case EditorKind::None:
        // The title column may have no kind in its row, so it is recognised by its heading.
        return columnTitle == u"Title" ? GateAnswer::EditInCell : GateAnswer::Refuse;
    case EditorKind::Date:
        return GateAnswer::OpenDatePopup;
    case EditorKind::MultipleCombo:
        return GateAnswer::OpenCheckboxPopup;
    default:
        return GateAnswer::EditInCell;
    }
}

bool EditInListCommit::mayEndEditing(const CBTableColumnMetadata& row, const QString& text)
{
    return row.editableAdditionalInfo != u"notEmpty" || !CBString::isBlank(text);
}

double EditInListCommit::leadingNumber(const QString& text)
{
    // Anchored at the start, so "12.5 pages" gives 12.5, ".5x" gives 0.5 and "about 3" gives 0.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(0).trimmed().toDouble();
    // An exponent too large for a double, as in "1e999", would be infinite and becomes 0.
    return std::isfinite(value) ? value : 0;
}

qint64 EditInListCommit::leadingInteger(const QString& text)
{
    // Stops at the first character that is no digit: "2019-05" gives 2019. A number beyond 64 bits
    // fails to convert and gives 0.
    static const QRegularExpression integer(QStringLiteral(R"(^\s*[-+]?\d+)"));
    const QRegularExpressionMatch match = integer.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toLongLong() : 0;
}

bool EditInListCommit::isReadable(const CBTableColumnMetadata& row, const QString& typed)
{
    const EditorKind kind = editorKind(row);
    if (kind != EditorKind::Increment && kind != EditorKind::Decimal)
        return true;
    QString text = CBString::stringWithoutNewLine(typed);
    // Done as in commit(), so the check judges the same text that is later read as a number.
    if (kind == EditorKind::Increment)
        text = CBString::removeCurrency(text);
    text = text.trimmed();
    // An empty text passes, and commit() then stores 0 for it because leadingNumber() finds no
    // digits.
    if (text.isEmpty())
        return true;
    // A stepped column without a currency holds whole numbers (issue, pages, quantity, a
    // whole-number field), as the edit window's fields for them do.
    const bool whole = kind == EditorKind::Increment && row.valueTransformer.isEmpty();
    bool ok = false;
    // The user's own number format is tried first, then the plain one with a decimal point; either
    // is enough. "12.5" is thus readable in a decimal column but refused in a whole-number one.
    for (const QLocale& locale : {QLocale(), QLocale::c()}) {
        if (whole) {
            static_cast<void>(locale.toLongLong(text, &ok));
        } else {
            const double number = locale.toDouble(text, &ok);
            // Infinity and not-a-number are refused, as leadingNumber() would turn them into 0
            // over the old value.
            ok = ok && std::isfinite(number);
        }
        if (ok)
            return true;
    }
    return false;
}

bool EditInListCommit::commit(model::CBItem& item, const CBTableColumnMetadata& row,
                              const QString& typed, bool modeOn) const
{
    const EditorKind kind = editorKind(row);
    // These checks precede every change, so a refused text leaves the item and its owner's last
    // edit date alone.
    if (!modeOn || kind == EditorKind::None || !isReadable(row, typed))
        return false;
    const QString text = CBString::stringWithoutNewLine(typed);
    if (auto* owner = dynamic_cast<model::CBCollectible*>(item.mainParent()))
        owner->updateLastEditDate();

    const QString& key = row.columnBindingKeyPath;
    switch (kind) {
    case EditorKind::YearDate: {
        // Only the first four characters count: "2019-05-01" is stored as "2019". An empty text
        // clears the year, while one that yields 0, such as "abcd", keeps the old value.
        const QString year = text.left(4);
        const qint64 number = leadingInteger(year);
        if (year.isEmpty())
            item.setValueForKeyPath(key, Value());
        else if (number != 0)
            item.setValueForKeyPath(key, Value(QString::number(number)));
        break;
    }
    case EditorKind::Simple:
        item.setValueForKeyPath(key, Value(text));
        break;
    case EditorKind::Increment:
        // A currency sign in front would stop leadingNumber() at once and give 0, so it is removed
        // beforehand.
        item.setValueForKeyPath(key, Value(leadingNumber(CBString::removeCurrency(text))));
        break;
    case EditorKind::Decimal:
        item.setValueForKeyPath(key, Value(leadingNumber(text)));
        break;
    case EditorKind::Combo:
        commitCombo(item, row, text);
        break;
    case EditorKind::ComboPerson:
        commitPerson(item, row, text);
        break;
    default:
        break;
    }
    // Has to follow the store; run earlier, it would reload from the old value.
    item.reloadTransients();
    return true;
}

bool EditInListCommit::toggleSwitch(model::CBItem& item, const CBTableColumnMetadata& row,
                                    bool modeOn) const
{
    const QString& key = row.columnBindingKeyPath;
    // Only the first part of the path is looked up, "A" for "A.B", because that is the part the
    // item's own class must know before the path can be followed.
    if (!modeOn || editorKind(row) != EditorKind::Switch || key.isEmpty() ||
        !item.classInfo().binding(key.section(u'.', 0, 0)))
        return false;
    // Any non-zero number counts as on, so 1 and 5 both become 0, and 0 becomes 1.
    const bool on = item.valueForKeyPath(key).toInt() != 0;
    item.setValueForKeyPath(key, Value(on ? 0 : 1));
    return true;
}

void EditInListCommit::commitCombo(model::CBItem& item, const CBTableColumnMetadata& row,
                                   const QString& text) const
{
    const QString& key = row.columnBindingKeyPath;
    // A user-defined column takes the text through its display path, so the relationship handling
    // below does not apply to it.
    if (key.contains(UserDefinedKeys::DisplaySuffix)) {
        item.setValueForKeyPath(key, Value(text));
        return;
    }
    const QStringList parts = infoParts(row);
    if (parts.isEmpty())
        return;
    // With details "A,B" the entity is A and the relationship B; with a single "A", the one name
    // serves as both.
    const QString relationship = parts.constLast();
    // Clearing comes before the transformer lookup, so number columns such as "RPM" are emptied
    // here as well. Only the item's value goes; the pick-list object is left alone.
    if (text.isEmpty()) {
        item.setValueForKey(relationship, Value());
        return;
    }
    const QString transformer = reverseTransformerFor(row.editableAdditionalInfo);
    if (!transformer.isEmpty()) {
        const model::ValueTransformer* t = model::ValueTransformers::named(transformer);
        if (!t || !t->allowsReverseTransformation())
            return;
        const Value number = t->reverse(Value(text), model::TransformerSettings{});
        // A text the transformer does not recognise gives nil, and the stored number is kept.
        if (!number.isNil())
            item.setValueForKey(row.editableAdditionalInfo, number);
        return;
    }
    // The item is pointed at the object with this name instead of changing the name of its present
    // one, which other items may share.
    model::CBItem* value = model::CBItem::objectWithEntityNameAndProperty(
        parts.constFirst(), QStringLiteral("DisplayName"), Value(text), m_context);
    if (value)
        item.setValueForKey(relationship, Value(static_cast<model::Reflectable*>(value)));
}

void EditInListCommit::commitPerson(model::CBItem& item, const CBTableColumnMetadata& row,
                                    const QString& text) const
{
    // The first part names the link entity and also the item's key for it; the second names the
    // person entity and also the link's key for the person. With fewer than two parts no link can
    // be formed.
    const QStringList parts = infoParts(row);
    if (parts.size() < 2)
        return;
    if (text.isEmpty()) {
        item.setValueForKey(parts[0], Value());
        return;
    }
    model::CBItem* person = model::CBItem::objectWithEntityNameAndProperty(
        parts[1], QStringLiteral("DisplayName"), Value(text), m_context);
    if (!person)
        return;
    // The link is identified by both its ends. The item's end is keyed by its class name without
    // the prefix, so a "CBComic" is entered under "Comic".
    model::CBItem* link = model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
        parts[0],
        {{parts[1], Value(static_cast<model::Reflectable*>(person))},
         {itemKeyOf(item), Value(static_cast<model::Reflectable*>(&item))}},
        m_context);
    if (!link)
        return;
    // Done before the item receives the link, so the item does not get one with its transients
    // unloaded.
    link->loadTransients();
    item.setValueForKey(parts[0], Value(static_cast<model::Reflectable*>(link)));
}

QStringList EditInListCommit::displayNames(const QString& entity, const QString& fieldMetaKey) const
{
    // An entity the registry does not know gives no names instead of a fetch that cannot be
    // answered.
    if (!m_context.classes().byEntityName(entity))
        return {};
    model::FetchRequest request;
    request.entityName = entity;
    // Limits the names to those of one user-defined field; without it, the values of other fields
    // of the same entity would be offered too.
    if (!fieldMetaKey.isEmpty())
        request.predicate = model::Predicate::parse(u"FieldMetaKey = %@", {Value(fieldMetaKey)});
    request.sortDescriptors = {model::SortDescriptor(QStringLiteral("DisplayName"), true)};
    QStringList names;
    for (const model::Object* object : m_context.fetch(request).objects)
        names.append(object->valueForKey(u"DisplayName").toString());
    return names;
}

QStringList EditInListCommit::completions(const CBTableColumnMetadata& row, const QString& typed,
                                          bool modeOn) const
{
    if (!modeOn)
        return {};
    const QStringList parts = infoParts(row);
    QStringList list;
    switch (editorKind(row)) {
    case EditorKind::YearDate:
        list = yearsList();
        break;
    case EditorKind::Combo: {
        const QString transformer = reverseTransformerFor(row.editableAdditionalInfo);
        if (const model::ValueTransformer* t =
                transformer.isEmpty() ? nullptr : model::ValueTransformers::named(transformer)) {
            // The transformer does not tell how many numbers it knows, so counting goes on from 0
            // until a text is empty or repeats. Texts "A", "B", "B" give A and B. The repeat test
            // also ends the loop for a transformer that answers unknown numbers with a fixed text.
            for (qint64 n = 0;; ++n) {
                const QString text =
                    t->transform(Value(n), model::TransformerSettings{}).toString();
                if (text.isEmpty() || list.contains(text))
                    break;
                list.append(text);
            }
        } else if (!parts.isEmpty()) {
            // For a user-defined column the column key doubles as the meta key that narrows the
            // fetch.
            const bool userDefined = row.columnKey.contains(UserDefinedKeys::Marker);
            list = displayNames(parts[0], userDefined ? row.columnKey : QString());
        }
        break;
    }
    case EditorKind::ComboPerson:
        if (parts.size() >= 2)
            list = displayNames(parts[1], {});
        break;
    default:
        return {};
    }
    // Removing before prepending avoids a double entry: typing "B" over A, B, C gives B, A, C. The
    // list is not narrowed to matching names.
    if (!typed.isEmpty()) {
        list.removeAll(typed);
        list.prepend(typed);
    }
    return list;
}

EditColour EditInListCommit::colour(bool modeOn, const CBTableColumnMetadata& row,
                                    const model::Reflectable* rowObject) const
{
    if (!modeOn)
        return EditColour::Normal;
    // Tested before the column details, so a folder row gets its band in every column. A null row
    // object fails this cast and the next, and ends as Normal.
    if (dynamic_cast<const CBFolder*>(rowObject))
        return EditColour::LightGrayBand;
    const QStringList parts = infoParts(row);
    if (parts.isEmpty() || !dynamic_cast<const model::CBCollectible*>(rowObject))
        return EditColour::Normal;
    const bool hasKind = editorKind(row) != EditorKind::None;
    const QString e0 = parts[0];
    if (m_context.classes().byEntityName(e0)) {
        const QString e1 = parts.size() > 1 ? parts[1] : QString();
        const model::ClassInfo& info = rowObject->classInfo();
        // Relationships may be named in the plural, so for "Genre" the class is asked for "Genre",
        // "Genres" and "Genrees", then for the second part. A row whose class has none of them
        // cannot take the value and turns gray.
        const bool related = info.property(e0) || info.property(QString(e0 + QLatin1Char('s'))) ||
                             info.property(QString(e0 + QStringLiteral("es"))) ||
                             (!e1.isEmpty() && info.property(e1));
        return related && hasKind ? EditColour::Normal : EditColour::Gray;
    }
    const QString& path = row.columnBindingKeyPath;
    // When the details name no entity, the cell is judged by whether the row's class knows the
    // first part of the column's path.
    const bool answers = rowObject->classInfo().binding(path.section(u'.', 0, 0)) != nullptr;
    return hasKind && answers ? EditColour::Normal : EditColour::Gray;
}

} // namespace cv::mainwindow
