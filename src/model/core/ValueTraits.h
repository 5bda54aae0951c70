#pragma once

#include "model/core/DeferredText.h"
#include "model/core/InternedText.h"
#include "model/core/SparseText.h"
#include "model/core/Value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <type_traits>

namespace cv::model
{

// How a member type of a class converts to and from Value, and when two of its values count as
// the same (so that the change funnel reports only real changes). Declared, with its default
// argument, in ValueFwd.h.
template <class M, class Enable>
struct ValueTraits;

template <>
struct ValueTraits<Value> {
    static Value toValue(const Value& v) { return v; }
    static Value fromValue(const Value& v) { return v; }
    static bool same(const Value& a, const Value& b) { return a == b && a.type() == b.type(); }
};

template <>
struct ValueTraits<QString> {
    static Value toValue(const QString& s) { return Value(s); }
    static QString fromValue(const Value& v) { return v.toString(); }
    // QString's == treats null and empty as equal; the model keeps them apart.
    static bool same(const QString& a, const QString& b)
    {
        return a.isNull() == b.isNull() && a == b;
    }
};

// Read and compared as the text it holds.
template <>
struct ValueTraits<SparseText> {
    static Value toValue(const SparseText& s) { return Value(s.text()); }
    static QString fromValue(const Value& v) { return v.toString(); }
    static bool same(const SparseText& a, const QString& b)
    {
        return ValueTraits<QString>::same(a.text(), b);
    }
};

// Read and compared as the text it holds.
template <>
struct ValueTraits<InternedText> {
    static Value toValue(const InternedText& s) { return Value(s.text()); }
    static QString fromValue(const Value& v) { return v.toString(); }
    static bool same(const InternedText& a, const QString& b)
    {
        return ValueTraits<QString>::same(a.text(), b);
    }
    static bool same(const InternedText& a, const InternedText& b)
    {
        return a.sharesBlockWith(b) || ValueTraits<QString>::same(a.text(), b.text());
    }
};

// Read and compared as the text it holds (decoded by the first read).
template <>
struct ValueTraits<DeferredText> {
    static Value toValue(const DeferredText& s) { return Value(s.text()); }
    static QString fromValue(const Value& v) { return v.toString(); }
    static bool same(const DeferredText& a, const QString& b)
    {
        return ValueTraits<QString>::same(a.text(), b);
    }
    static bool same(const DeferredText& a, const DeferredText& b)
    {
        return ValueTraits<QString>::same(a.text(), b.text());
    }
};

template <>
struct ValueTraits<bool> {
    static Value toValue(bool b) { return Value(b); }
    static bool fromValue(const Value& v) { return v.toBool(); }
    static bool same(bool a, bool b) { return a == b; }
};

template <class I>
struct ValueTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static Value toValue(I i) { return Value(static_cast<qint64>(i)); }
    static I fromValue(const Value& v) { return static_cast<I>(v.toInt()); }
    static bool same(I a, I b) { return a == b; }
};

template <>
struct ValueTraits<double> {
    static Value toValue(double d) { return Value(d); }
    static double fromValue(const Value& v) { return v.toDouble(); }
    static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <>
struct ValueTraits<QDateTime> {
    static Value toValue(const QDateTime& d) { return Value(d); }
    static QDateTime fromValue(const Value& v) { return v.toDateTime(); }
    static bool same(const QDateTime& a, const QDateTime& b)
    {
        return a.isValid() == b.isValid() && (!a.isValid() || a == b);
    }
};

// A calendar day travels as midnight UTC, the way the store keeps dates; a date-time read back
// gives its own calendar day.
template <>
struct ValueTraits<QDate> {
    static Value toValue(const QDate& d)
    {
        return d.isValid() ? Value(QDateTime(d, QTime(0, 0), QTimeZone::utc())) : Value();
    }
    static QDate fromValue(const Value& v) { return v.toDateTime().date(); }
    static bool same(const QDate& a, const QDate& b) { return a == b; }
};

// Enumerations travel as their underlying integer.
template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Value toValue(E e) { return Value(static_cast<qint64>(e)); }
    static E fromValue(const Value& v)
    {
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(v.toInt()));
    }
    static bool same(E a, E b) { return a == b; }
};

template <>
struct ValueTraits<QByteArray> {
    static Value toValue(const QByteArray& b)
    {
        return b.isNull() ? Value() : Value::fromOther(QVariant(b));
    }
    static QByteArray fromValue(const Value& v) { return v.toVariant().toByteArray(); }
    static bool same(const QByteArray& a, const QByteArray& b)
    {
        return a.isNull() == b.isNull() && a == b;
    }
};

// Optional scalars model attributes that may be nil (a number never set).
template <class S>
struct ValueTraits<std::optional<S>> {
    static Value toValue(const std::optional<S>& o)
    {
        return o ? ValueTraits<S>::toValue(*o) : Value();
    }
    static std::optional<S> fromValue(const Value& v)
    {
        if (v.isNil())
            return std::nullopt;
        return ValueTraits<S>::fromValue(v);
    }
    static bool same(const std::optional<S>& a, const std::optional<S>& b)
    {
        return a.has_value() == b.has_value() && (!a || ValueTraits<S>::same(*a, *b));
    }
};

class Reflectable;

// References to reflectable classes (to-one members, operation arguments).
template <class P>
struct ValueTraits<P*, std::enable_if_t<std::is_base_of_v<Reflectable, P>>> {
    static Value toValue(P* p) { return Value(static_cast<Reflectable*>(p)); }
    static P* fromValue(const Value& v) { return dynamic_cast<P*>(v.toObject()); }
    static bool same(const P* a, const P* b) { return a == b; }
};

} // namespace cv::model
