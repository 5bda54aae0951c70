/*
 * Converts between Value objects and SQLite columns, using a StorageType to pick the stored form.
 * Reading goes through readColumn. Writing goes through toStored, which picks null, integer, real,
 * text or blob and calls the matching method of a small receiver: bindValue's receiver binds at
 * once, while KeptValues::add's receiver records the result for later. KeptValues puts text and
 * blob bytes into one shared buffer and bind() hands them to a statement by position, so values
 * are added first and bound afterwards.
 */
#include "model/store/StoreValues.h"

#include "model/store/SharedTexts.h"
#include "model/store/SqliteStatement.h"

#include <QTimeZone>

namespace cv::model
{

Value readColumn(const SqliteStatement& statement, int column, StorageType storage)
{
    if (storage == StorageType::Text) {
        // A null text is a NULL column: one call to SQLite instead of two per text read.
        QString text = statement.text(column);
        // An empty text that is not null stays a text value; only a null one becomes an empty
        // Value.
        return text.isNull() ? Value() : Value(std::move(text));
    }
    if (statement.isNull(column))
        return Value();
    switch (storage) {
    case StorageType::Text:
        break; // read above
    case StorageType::Integer:
        return Value(statement.int64(column));
    case StorageType::Real:
        return Value(statement.real(column));
    case StorageType::Bool:
        // Any number but 0 reads as true, though toStored writes only 0 or 1.
        return Value(statement.int64(column) != 0);
    case StorageType::Date:
        // The column counts milliseconds since 1970 in UTC, so 1000 reads as one second past
        // midnight on 1 January 1970. A date written from another time zone comes back as the same
        // instant, in UTC.
        return Value(QDateTime::fromMSecsSinceEpoch(statement.int64(column), QTimeZone::utc()));
    case StorageType::Blob:
        return Value::fromOther(QVariant(statement.blob(column)));
    }
    return Value();
}

// Only text goes through `texts`; the other storage types take the plain overload.
Value readColumn(const SqliteStatement& statement, int column, StorageType storage,
                 SharedTexts& texts)
{
    if (storage != StorageType::Text)
        return readColumn(statement, column, storage);
    QString text = texts.text(statement, column);
    return text.isNull() ? Value() : Value(std::move(text));
}

namespace
{

// The one rule of what a value is stored as, told to `out` (null, integer, real, text of the
// value, blob): binding a value at once and keeping it for several statements store alike.
template <class Out>
void toStored(const Value& value, StorageType storage, Out&& out)
{
    // Tested before any conversion, so a nil value is stored as NULL whatever its storage type,
    // not as a converted number or text.
    if (value.isNil())
        return out.null();
    switch (storage) {
    case StorageType::Text:
        return out.text(value);
    case StorageType::Integer:
        return out.integer(value.toInt());
    case StorageType::Real:
        return out.real(value.toDouble());
    case StorageType::Bool:
        return out.integer(value.toBool() ? 1 : 0);
    case StorageType::Date: {
        const QDateTime date = value.toDateTime();
        // An invalid date has no instant to store, so it becomes NULL.
        return date.isValid() ? out.integer(date.toMSecsSinceEpoch()) : out.null();
    }
    case StorageType::Blob: {
        const QByteArray bytes = value.toVariant().toByteArray();
        // A null array becomes NULL, while an empty one that is not null is stored as a blob of no
        // bytes.
        return bytes.isNull() ? out.null() : out.blob(bytes);
    }
    }
    out.null();
}

} // namespace

void bindValue(SqliteStatement& statement, int index, const Value& value, StorageType storage)
{
    struct Binding {
        SqliteStatement& statement;
        int index;
        void null() { statement.bindNull(index); }
        void integer(qint64 v) { statement.bind(index, v); }
        void real(double v) { statement.bind(index, v); }
        void text(const Value& v) { statement.bind(index, v.toString()); }
        void blob(const QByteArray& v) { statement.bind(index, v); }
    };
    toStored(value, storage, Binding{statement, index});
}

void KeptValues::reserve(std::size_t values)
{
    m_values.reserve(values);
}

void KeptValues::clear()
{
    // Both go together, because the kept ranges point into m_bytes. Positions start again at 0.
    m_values.clear();
    m_bytes.clear();
}

void KeptValues::add(qint64 value)
{
    Kept kept;
    kept.kind = Kind::Integer;
    kept.integer = value;
    m_values.push_back(kept);
}

void KeptValues::addNull()
{
    // NULL takes a position like any other value, so those added after it keep their places.
    m_values.push_back(Kept());
}

// Call it right after appending, with the buffer's size from before: 3 bytes appended to a buffer
// of 10 give start 10 and the range {10, 3}. An offset stays right when the buffer grows and its
// memory moves, which a pointer would not.
void KeptValues::addBytes(Kind kind, std::size_t start)
{
    Kept kept;
    kept.kind = kind;
    kept.bytes = {start, m_bytes.size() - start};
    m_values.push_back(kept);
}

void KeptValues::add(const Value& value, StorageType storage)
{
    struct Keeping {
        KeptValues& kept;
        void null() { kept.addNull(); }
        void integer(qint64 v) { kept.add(v); }
        void real(double v)
        {
            Kept real;
            real.kind = Kind::Real;
            real.real = v;
            kept.m_values.push_back(real);
        }
        void text(const Value& v)
        {
            const std::size_t start = kept.m_bytes.size();
            if (v.isString())
                appendStoredText(kept.m_bytes, v.stringRef());
            else
                appendStoredText(kept.m_bytes, v.toString());
            kept.addBytes(Kind::Text, start);
        }
        void blob(const QByteArray& v)
        {
            const std::size_t start = kept.m_bytes.size();
            kept.m_bytes.append(v.constData(), std::size_t(v.size()));
            kept.addBytes(Kind::Blob, start);
        }
    };
    toStored(value, storage, Keeping{*this});
}

void KeptValues::addText(const QString& text, StorageType storage)
{
    // Text kept as text skips the detour through Value; its null test gives the same NULL that
    // toStored gives a nil value.
    if (storage != StorageType::Text) {
        add(Value(text), storage);
    } else if (text.isNull()) {
        addNull();
    } else {
        const std::size_t start = m_bytes.size();
        appendStoredText(m_bytes, text);
        addBytes(Kind::Text, start);
    }
}

// `value` is the position in order of adding since the last clear(), and must be below the number
// of values kept; `index` is the statement's parameter.
void KeptValues::bind(SqliteStatement& statement, int index, std::size_t value) const
{
    const Kept& kept = m_values[value];
    switch (kept.kind) {
    case Kind::Null:
        statement.bindNull(index);
        return;
    case Kind::Integer:
        statement.bind(index, kept.integer);
        return;
    case Kind::Real:
        statement.bind(index, kept.real);
        return;
    case Kind::Text:
        statement.bindKeptText(
            index, QByteArrayView(m_bytes.data() + kept.bytes.offset, qsizetype(kept.bytes.size)));
        return;
    case Kind::Blob:
        statement.bindKeptBlob(
            index, QByteArrayView(m_bytes.data() + kept.bytes.offset, qsizetype(kept.bytes.size)));
        return;
    }
}

} // namespace cv::model
