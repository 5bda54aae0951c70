/*
 * Implements a value that holds one kind of data at a time, with its conversions, comparisons and
 * hashing. Construction settles the kind, turning null texts, invalid dates and null pointers into
 * nil; the conversions then switch on that kind and fall back to zero, false, null or empty where
 * it has no counterpart. Texts go through the three FromText readers, which take a leading prefix
 * and ignore the rest. Equality, numeric comparison and hashing depend on each other: values that
 * compare equal must also hash alike, so a change to one has to be checked against the other two.
 */
#include "model/core/Value.h"

#include "model/core/Reflectable.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace cv::model
{
namespace
{

// Returns text.size() when only white space is left, so callers must check the bound before
// reading a character.
qsizetype skipSpace(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// Accepts ASCII only, unlike QChar::isDigit, so that subtracting u'0' in intFromText gives 0 to 9;
// digits of other scripts end the number.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

qint64 intFromText(QStringView text)
{
    qsizetype i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Accumulate negatively so that the minimum value is reachable; saturate on overflow.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. The division truncates
        // toward zero: with value at -922337203685477580, digit 8 gives a bound of
        // -922337203685477580 and passes, reaching the minimum exactly, while digit 9 gives
        // -922337203685477579 and saturates.
        if (value < (min + digit) / 10)
            return negative ? min : std::numeric_limits<qint64>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so negating it would overflow;
    // "9223372036854775808" therefore gives the maximum.
    return value == min ? std::numeric_limits<qint64>::max() : -value;
}

double doubleFromText(QStringView text)
{
    const qsizetype start = skipSpace(text, 0);
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
    }
    // Without a digit there is no number: "abc" and "-" stop at digitsStart, and a lone "." stops
    // one past it. "5" also stops one past it, but on a digit, so it goes on.
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == u'.'))
        return 0.0;
    // An exponent counts only when digits follow it ("2e" reads as 2).
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            ++j;
        if (j < text.size() && isAsciiDigit(text[j])) {
            while (j < text.size() && isAsciiDigit(text[j]))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? value : 0.0;
}

bool boolFromText(QStringView text)
{
    qsizetype i = skipSpace(text, 0);
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // Skipping zeros lets the first other character decide: "-0012" stops at 1 and is true, while
    // "0.5" stops at the point and is false.
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

Value::Value(const QString& s)
{
    if (!s.isNull())
        m_data = s;
}

Value::Value(QString&& s)
{
    if (!s.isNull())
        m_data = std::move(s);
}

// An invalid date becomes nil, so a failed parse wrapped in a value reads as not set.
Value::Value(const QDateTime& d)
{
    if (d.isValid())
        m_data = d;
}

// A null pointer becomes nil, so a value of type Object holds a non-null pointer.
Value::Value(Reflectable* object)
{
    if (object)
        m_data = object;
}

Value Value::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Value(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QDate:
        return Value(QDateTime(v.toDate(), QTime(0, 0), QTimeZone::utc()));
    case QMetaType::QStringList: {
        ValueList values;
        for (const QString& s : v.toStringList())
            values.append(Value(s));
        return Value(values);
    }
    case QMetaType::QVariantList: {
        ValueList values;
        // Members convert recursively, so nested lists stay nested, and an invalid member becomes
        // nil but keeps its place.
        for (const QVariant& member : v.toList())
            values.append(fromVariant(member));
        return Value(values);
    }
    default:
        return fromOther(v);
    }
}

bool Value::isNumber() const
{
    const Type t = type();
    return t == Type::Bool || t == Type::Int || t == Type::Double;
}

qint64 Value::toInt() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::Int:
        return std::get<qint64>(m_data);
    case Type::Double: {
        const double d = std::get<double>(m_data);
        // NaN must be caught first: it fails both range tests below and would reach the cast,
        // which is undefined for it.
        if (std::isnan(d))
            return 0;
        // The limits lie slightly inside the qint64 range (about 9.223e18), which keeps the cast
        // below in range; doubles between the limit and the true end saturate too.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(d);
    }
    case Type::String:
        return intFromText(std::get<QString>(m_data));
    case Type::Other:
        return std::get<QVariant>(m_data).toLongLong();
    default:
        return 0;
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data) ? 1.0 : 0.0;
    case Type::Int:
        // Integers beyond 2^53 may round here, which is why mixed comparisons read the integer
        // side with toInt.
        return static_cast<double>(std::get<qint64>(m_data));
    case Type::Double:
        return std::get<double>(m_data);
    case Type::String:
        return doubleFromText(std::get<QString>(m_data));
    case Type::Other:
        return std::get<QVariant>(m_data).toDouble();
    default:
        return 0.0;
    }
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data);
    case Type::Int:
        return std::get<qint64>(m_data) != 0;
    case Type::Double:
        return std::get<double>(m_data) != 0.0;
    case Type::String:
        return boolFromText(std::get<QString>(m_data));
    case Type::Other:
        return std::get<QVariant>(m_data).toBool();
    default:
        return false;
    }
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data) ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Int:
        return QString::number(std::get<qint64>(m_data));
    case Type::Double:
        // Gives the fewest digits that still read back as the same double, so 0.1 stays "0.1".
        return QString::number(std::get<double>(m_data), 'g', QLocale::FloatingPointShortest);
    case Type::String:
        return std::get<QString>(m_data);
    case Type::DateTime:
        return std::get<QDateTime>(m_data).toString(Qt::ISODate);
    case Type::Other:
        return std::get<QVariant>(m_data).toString();
    default:
        return {};
    }
}

QDateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::DateTime:
        return std::get<QDateTime>(m_data);
    case Type::String:
        // Text that does not parse gives an invalid date-time, the same result as for kinds that
        // hold no date.
        return QDateTime::fromString(std::get<QString>(m_data), Qt::ISODate);
    default:
        return {};
    }
}

Reflectable* Value::toObject() const
{
    return type() == Type::Object ? std::get<Reflectable*>(m_data) : nullptr;
}

ObjectList Value::toObjects() const
{
    switch (type()) {
    case Type::Object:
        return {std::get<Reflectable*>(m_data)};
    case Type::Objects:
        return std::get<ObjectList>(m_data);
    case Type::Values: {
        ObjectList objects;
        // Members that are not objects are skipped, so the result can be shorter than count().
        for (const Value& v : std::get<ValueList>(m_data))
            if (Reflectable* o = v.toObject())
                objects.append(o);
        return objects;
    }
    default:
        return {};
    }
}

ValueList Value::toValueList() const
{
    switch (type()) {
    case Type::Nil:
        return {};
    case Type::Objects: {
        ValueList values;
        values.reserve(std::get<ObjectList>(m_data).size());
        for (Reflectable* o : std::get<ObjectList>(m_data))
            values.append(Value(o));
        return values;
    }
    case Type::Values:
        return std::get<ValueList>(m_data);
    default:
        return {*this};
    }
}

QVariant Value::toVariant() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_data);
    case Type::Int:
        return std::get<qint64>(m_data);
    case Type::Double:
        return std::get<double>(m_data);
    case Type::String:
        return std::get<QString>(m_data);
    case Type::DateTime:
        return std::get<QDateTime>(m_data);
    case Type::Other:
        return std::get<QVariant>(m_data);
    case Type::Values: {
        QVariantList list;
        for (const Value& v : std::get<ValueList>(m_data))
            list.append(v.toVariant());
        return list;
    }
    // Nil, objects and object lists give an invalid variant; as a member of a list, such an entry
    // still keeps its position.
    default:
        return {};
    }
}

qsizetype Value::count() const
{
    switch (type()) {
    case Type::Nil:
        return 0;
    case Type::Objects:
        return std::get<ObjectList>(m_data).size();
    case Type::Values:
        return std::get<ValueList>(m_data).size();
    default:
        return 1;
    }
}

int compareNumbers(double a, double b)
{
    // Subtracting the flags puts NaN first: NaN against 1 gives 0 - 1 = -1, 1 against NaN gives 1,
    // and two NaNs give 0.
    if (std::isnan(a) || std::isnan(b))
        return int(std::isnan(b)) - int(std::isnan(a));
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareNumbers(qint64 a, double b)
{
    if (std::isnan(b))
        return 1;
    // Every double at or beyond ±2^63 lies outside the integers' range; inside it, the integral
    // part converts exactly and the fraction decides a tie.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (b >= twoTo63)
        return -1;
    // Strictly less, because -2^63 is itself a valid qint64 and can be cast; infinities are
    // settled by these two tests.
    if (b < -twoTo63)
        return 1;
    const double whole = std::trunc(b);
    const auto wholeInt = static_cast<qint64>(whole);
    if (a != wholeInt)
        return a < wholeInt ? -1 : 1;
    // With equal whole parts the sign of the fraction decides: 2 against 2.5 leaves 0.5 and gives
    // -1, -2 against -2.5 leaves -0.5 and gives 1.
    const double fraction = b - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b)
{
    const bool aDouble = a.type() == Value::Type::Double;
    const bool bDouble = b.type() == Value::Type::Double;
    if (aDouble && bDouble)
        return compareNumbers(a.toDouble(), b.toDouble());
    // The mixed overload takes the integer first, so the operands are swapped and the sign turned
    // back; NaN still orders first.
    if (aDouble)
        return -compareNumbers(b.toInt(), a.toDouble());
    if (bDouble)
        return compareNumbers(a.toInt(), b.toDouble());
    const qint64 x = a.toInt();
    const qint64 y = b.toInt();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool operator==(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        // Two doubles bypass compareNumbers, which would call two NaNs equal.
        if (a.type() == Value::Type::Double && b.type() == Value::Type::Double)
            return a.toDouble() == b.toDouble(); // NaN equals nothing, itself included
        return compareNumbers(a, b) == 0;        // exact: 2^53 + 1 is not the double 2^53
    }
    // The variants compare their kinds first, so different kinds are unequal here; lists compare
    // member by member through this same operator.
    return a.m_data == b.m_data;
}

size_t qHash(const Value& v, size_t seed)
{
    switch (v.type()) {
    case Value::Type::Nil:
        return seed;
    case Value::Type::Bool:
    case Value::Type::Int:
    case Value::Type::Double:
        // Equal numbers of different kinds (2 and 2.0) must hash alike.
        return ::qHash(v.toDouble(), seed);
    case Value::Type::String:
        return ::qHash(v.stringRef(), seed);
    case Value::Type::DateTime:
        return ::qHash(v.toDateTime(), seed);
    case Value::Type::Object:
        return ::qHash(static_cast<const void*>(v.toObject()), seed);
    case Value::Type::Objects:
        // Hashes the addresses of the objects in order, matching equality, which compares pointers
        // and not what the objects contain.
        return qHashRange(v.objectsRef().begin(), v.objectsRef().end(), seed);
    case Value::Type::Values:
        // Each member is hashed by this function again, so a list holding 2 and one holding 2.0
        // hash alike, as their equality requires.
        return qHashRange(v.valuesRef().begin(), v.valuesRef().end(), seed);
    case Value::Type::Other:
        // Variants without a text form all share one hash and are told apart by equality alone.
        return ::qHash(v.toString(), seed);
    }
    return seed;
}

} // namespace cv::model
