#pragma once

#include "model/core/ValueFwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace cv::model
{

// The one exchange type of key-value access, tables, predicates and undo. It keeps the
// conventions the data model relies on: nil is not the same as an empty text, numbers read from
// text the way the platform reads them ("1234abc" is 1234, "abc" is 0), and equality is by value
// (an integer 2 equals the real 2.0; a text never equals a number).
class Value
{
public:
    enum class Type : std::uint8_t {
        Nil,
        Bool,
        Int,
        Double,
        String,
        DateTime,
        Object,
        Objects,
        Values,
        Other
    };

    Value() = default;
    Value(std::nullptr_t) {}
    // Only a real bool is a boolean: a pointer (a narrow string literal above all) would
    // otherwise convert to one silently.
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    Value(B b)
        : m_data(b)
    {
    }
    Value(int i)
        : m_data(static_cast<qint64>(i))
    {
    }
    Value(unsigned int i)
        : m_data(static_cast<qint64>(i))
    {
    }
    Value(long i)
        : m_data(static_cast<qint64>(i))
    {
    }
    Value(long long i)
        : m_data(static_cast<qint64>(i))
    {
    }
    Value(double d)
        : m_data(d)
    {
    }
    // A null QString is nil; an empty one is an empty text.
    Value(const QString& s);
    Value(QString&& s);
    Value(const char16_t* s)
        : Value(QString::fromUtf16(s))
    {
    }
    // Narrow literals and texts are UTF-8.
    Value(const char* s)
        : Value(s ? QString::fromUtf8(s) : QString())
    {
    }
    Value(QLatin1StringView s)
        : Value(QString(s))
    {
    }
    Value(const QDateTime& d);
    Value(Reflectable* object);
    Value(const ObjectList& objects)
        : m_data(objects)
    {
    }
    Value(const ValueList& values)
        : m_data(values)
    {
    }
    // Scalars as above, dates as date-times at midnight UTC, string lists and variant lists as
    // lists of values (so that IN tests their members); anything else (byte arrays,
    // dictionaries) is carried opaquely.
    static Value fromVariant(const QVariant& v);
    // Boxes scalars the way the data model stores them (ints, doubles, bools, texts, dates);
    // everything else is carried as an opaque variant.
    static Value fromOther(const QVariant& v) { return Value(OtherTag{}, v); }

    Type type() const { return static_cast<Type>(m_data.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isNumber() const; // bool, int or double
    bool isString() const { return type() == Type::String; }
    bool isObject() const { return type() == Type::Object; }
    bool isCollection() const { return type() == Type::Objects || type() == Type::Values; }

    // Conversions in the platform's manner. Texts are read like NSString's intValue, doubleValue
    // and boolValue; nil gives 0, false, a null text.
    qint64 toInt() const;
    double toDouble() const;
    bool toBool() const;
    // Numbers as their usual description ("12", "3.5"); booleans as "1" / "0"; nil a null text.
    QString toString() const;
    QDateTime toDateTime() const;
    Reflectable* toObject() const;
    // The object members of a collection value; a single object gives a list of one.
    ObjectList toObjects() const;
    // Every member of a collection as values; a scalar gives a list of one, nil an empty list.
    ValueList toValueList() const;
    QVariant toVariant() const;
    // Element count of a collection; 0 for nil; 1 for anything else.
    qsizetype count() const;

    // Direct access without conversion; valid only for the matching type.
    const QString& stringRef() const { return std::get<QString>(m_data); }
    const ObjectList& objectsRef() const { return std::get<ObjectList>(m_data); }
    const ValueList& valuesRef() const { return std::get<ValueList>(m_data); }

    friend bool operator==(const Value& a, const Value& b);

private:
    struct OtherTag {
    };
    Value(OtherTag, const QVariant& v)
        : m_data(v)
    {
    }

    std::variant<std::monostate, bool, qint64, double, QString, QDateTime, Reflectable*, ObjectList,
                 ValueList, QVariant>
        m_data;
};

size_t qHash(const Value& v, size_t seed = 0);

// Exact three-way comparisons of numbers: an integer against a double is compared without
// rounding either (2^53 + 1 > 2^53 as a double), so mixed integers and doubles form a strict
// weak ordering. NaN orders before every number and equal to itself.
int compareNumbers(qint64 a, double b);
int compareNumbers(double a, double b);
// Both values must be numbers (bool, int or double).
int compareNumbers(const Value& a, const Value& b);

// Reads a leading integer the way the platform does for text: leading white space, an optional
// sign, then digits up to the first non-digit. "1234abc" → 1234, "abc" → 0, overflow saturates.
qint64 intFromText(QStringView text);
// The same for a decimal number ("3.5kg" → 3.5, ".5" → 0.5, "abc" → 0).
double doubleFromText(QStringView text);
// True for text starting (after white space, a sign and zeros) with Y, y, T, t or a digit 1-9.
bool boolFromText(QStringView text);

} // namespace cv::model
