#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Key.h"
#include "model/core/Object.h"
#include "model/core/PredicateNode.h"
#include "model/core/TextFold.h"

#include <QStringList>

#include <algorithm>
#include <bitset>

namespace cv::model::detail
{
namespace
{

using Node = Predicate::Node;

// A key path the store can read from the row: an attribute of the entity, a to-one foreign key,
// or an attribute of a to-one's destination (reached through a sub-select). Folded one-to-one
// records ("ItemDelegate.UniqueID") are skipped, since their fields live on the owner's row.
struct Column {
    QString sql;                         // column expression on the entity's row
    const PropertyInfo* toOne = nullptr; // set when the path ends in the destination's attribute
    QString destinationTable;
    QString destinationColumn;
    bool isRelationship = false; // the path names a to-one itself (nil tests only)
    StorageType storage = StorageType::Text;
};

std::optional<Column> resolveColumn(const KeyPath& path, const ClassInfo& entity,
                                    const ClassRegistry& classes, const QString& alias)
{
    const QStringList keys = path.toString().split(u'.');
    const ClassInfo* current = &entity;
    const PropertyInfo* hop = nullptr;
    Column column;
    for (const QString& key : keys) {
        const KeyBinding* b = current->binding(Keys::find(key));
        if (!b || b->kind == KeyBinding::Kind::Getter)
            return std::nullopt;
        if (b->kind == KeyBinding::Kind::Self)
            continue;
        const PropertyInfo* p = b->property;
        if (p->kind == PropertyKind::Attribute) {
            column.storage = p->storage;
            if (hop) {
                column.toOne = hop;
                column.destinationTable = current->tableName();
                column.destinationColumn = p->column;
                column.sql = alias + u'.' + hop->foreignKey;
            } else {
                column.sql = alias + u'.' + p->column;
            }
            if (&key != &keys.back())
                return std::nullopt;
            return column;
        }
        if (p->kind != PropertyKind::ToOne || hop || p->foreignKey.isEmpty())
            return std::nullopt; // to-many, derived, or a second hop: evaluated in memory
        if (&key == &keys.back()) {
            column.sql = alias + u'.' + p->foreignKey;
            column.isRelationship = true;
            return column;
        }
        hop = p;
        current = classes.byEntityName(p->destinationEntity);
        if (!current || current->tableName().isEmpty())
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Value> bindable(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Bool:
        return Value(v.toBool() ? 1 : 0);
    case Value::Type::Int:
    case Value::Type::Double:
    case Value::Type::String:
    case Value::Type::DateTime:
        return v;
    case Value::Type::Object: {
        auto* o = dynamic_cast<Object*>(v.toObject());
        if (!o || o->objectID().isTemporary() || o->objectID().isNull())
            return std::nullopt;
        return Value(o->objectID().row);
    }
    default:
        return std::nullopt;
    }
}

// The ASCII units that some other unit case-folds to (KELVIN SIGN to k, LONG S to s): NOCASE
// never matches those pairs, the in-memory [c] does.
const std::bitset<0x80>& asciiFoldTargets()
{
    static const std::bitset<0x80> targets = [] {
        std::bitset<0x80> found;
        const TextFold fold(true, false);
        std::u16string folded;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const char16_t unit = static_cast<char16_t>(c);
            fold.fold(QStringView(&unit, 1), folded);
            if (folded.size() == 1 && folded.front() < 0x80)
                found.set(folded.front());
        }
        return found;
    }();
    return targets;
}

// NOCASE agrees with the in-memory [c] on an ASCII text none of whose letters is the fold of a
// non-ASCII unit, and that holds no U+0000: NOCASE stops comparing at the first one.
bool nocaseAgrees(const QString& text)
{
    const std::bitset<0x80>& targets = asciiFoldTargets();
    for (QChar c : text) {
        char16_t unit = c.unicode();
        if (unit >= 0x80 || unit == 0)
            return false;
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit + 32);
        if (targets.test(unit))
            return false;
    }
    return true;
}

// SQLite orders texts by code point (UTF-8 bytes), the evaluation by UTF-16 unit; the two differ
// only where one side has a unit from U+D800 up (a surrogate against U+E000..U+FFFF). Against a
// constant below that range, the first differing unit decides alike in both.
bool ordersAlike(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0xD800; });
}

// Whether SQLite compares the constant with the column exactly as the in-memory evaluation
// does. A text column against a number (or a number column against a text) would be compared
// after SQLite's affinity conversion, and NOCASE folds ASCII letters only; either could keep
// rows out that the evaluation accepts, and a prefilter may only keep out rows it rejects.
bool comparesAlike(const Node& n, const Column& column, const Value& constant)
{
    switch (column.storage) {
    case StorageType::Text:
        if (!constant.isString())
            return false;
        if (n.caseInsensitive)
            return nocaseAgrees(constant.stringRef());
        return true;
    case StorageType::Integer:
    case StorageType::Real:
    case StorageType::Bool:
        return constant.isNumber();
    case StorageType::Date:
        return constant.type() == Value::Type::DateTime;
    case StorageType::Blob:
        return false;
    }
    return false;
}

bool comparison(const Node& n, const ClassInfo& entity, const ClassRegistry& classes,
                const QString& alias, Predicate::Sql& out)
{
    if (n.modifier != Modifier::Direct || n.lhs.isConstant() || !n.rhs.isConstant() ||
        n.diacriticInsensitive)
        return false;
    const std::optional<Column> column = resolveColumn(n.lhs.keyPath(), entity, classes, alias);
    if (!column)
        return false;
    const Value& constant = n.rhs.constantValue();
    QString test;
    ValueList bindings;
    // The test on the column that holds the compared value (the entity's own row, or the
    // destination's row inside the sub-select).
    const QString target = column->toOne ? column->destinationColumn : column->sql;
    const QString collate = n.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString();
    switch (n.op) {
    case Op::Eq:
    case Op::Ne: {
        const bool equal = n.op == Op::Eq;
        if (constant.isNil()) {
            if (column->toOne)
                return false; // "Series.Name == nil" also holds without a series
            test = target + (equal ? QLatin1String(" IS NULL") : QLatin1String(" IS NOT NULL"));
            break;
        }
        if (column->isRelationship ? !constant.isObject() : !comparesAlike(n, *column, constant))
            return false;
        const std::optional<Value> b = bindable(constant);
        if (!b)
            return false;
        // IS / IS NOT keep nil rows apart the way the in-memory comparison does: nil != "0".
        test = target + collate + (equal ? QLatin1String(" IS ?") : QLatin1String(" IS NOT ?"));
        if (column->toOne && !equal)
            return false; // a missing destination also satisfies != ; keep it in memory
        bindings.append(*b);
        break;
    }
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        const std::optional<Value> b = bindable(constant);
        if (!b || column->isRelationship || (constant.isString() && n.caseInsensitive) ||
            !comparesAlike(n, *column, constant) ||
            (constant.isString() && !ordersAlike(constant.stringRef())))
            return false;
        static const char* const ops[] = {" < ?", " <= ?", " > ?", " >= ?"};
        test = target + QLatin1String(ops[static_cast<int>(n.op) - static_cast<int>(Op::Lt)]);
        bindings.append(*b);
        break;
    }
    case Op::In: {
        if (!constant.isCollection() || column->isRelationship)
            return false;
        QStringList marks;
        for (const Value& member : constant.toValueList()) {
            const std::optional<Value> b = bindable(member);
            if (!b || !comparesAlike(n, *column, member))
                return false;
            bindings.append(*b);
            marks.append(QStringLiteral("?"));
        }
        test = marks.isEmpty()
                   ? QStringLiteral("0")
                   : target + collate + QLatin1String(" IN (") + marks.join(u',') + u')';
        break;
    }
    default:
        return false;
    }
    if (column->toOne) {
        test = QStringLiteral("%1 IN (SELECT id FROM %2 WHERE %3)")
                   .arg(column->sql, column->destinationTable, test);
        out.destinationTables.append(column->destinationTable);
    }
    out.where = test;
    out.bindings += bindings;
    return true;
}

} // namespace

bool translate(const Node& n, const ClassInfo& entity, const ClassRegistry& classes,
               const QString& alias, Predicate::Sql& out)
{
    switch (n.kind) {
    case Node::Kind::True:
        out.where = QStringLiteral("1");
        return true;
    case Node::Kind::False:
        out.where = QStringLiteral("0");
        return true;
    case Node::Kind::Not: {
        Predicate::Sql inner;
        if (!translate(*n.children.front(), entity, classes, alias, inner))
            return false;
        // NOT over a NULL test result would be NULL; coalesce so NOT keeps its two values.
        out.where = QStringLiteral("NOT coalesce((%1), 0)").arg(inner.where);
        out.bindings += inner.bindings;
        out.destinationTables += inner.destinationTables;
        return true;
    }
    case Node::Kind::And:
    case Node::Kind::Or: {
        QStringList parts;
        ValueList bindings;
        for (const auto& c : n.children) {
            Predicate::Sql part;
            if (!translate(*c, entity, classes, alias, part))
                return false;
            parts.append(u'(' + part.where + u')');
            bindings += part.bindings;
            out.destinationTables += part.destinationTables;
        }
        out.where =
            parts.join(n.kind == Node::Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR "));
        out.bindings += bindings;
        return true;
    }
    case Node::Kind::Comparison:
        return comparison(n, entity, classes, alias, out);
    case Node::Kind::Test:
        return false;
    }
    return false;
}

} // namespace cv::model::detail
