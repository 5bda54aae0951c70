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
        return Value(statement.int64(column) != 0);
    case StorageType::Date:
        return Value(QDateTime::fromMSecsSinceEpoch(statement.int64(column), QTimeZone::utc()));
    case StorageType::Blob:
        return Value::fromOther(QVariant(statement.blob(column)));
    }
    return Value();
}

Value readColumn(const SqliteStatement& statement, int column, StorageType storage,
                 SharedTexts& texts)
{
    if (storage != StorageType::Text)
        return readColumn(statement, column, storage);
    QString text = texts.text(statement, column);
    return text.isNull() ? Value() : Value(std::move(text));
}

void bindValue(SqliteStatement& statement, int index, const Value& value, StorageType storage)
{
    if (value.isNil()) {
        statement.bindNull(index);
        return;
    }
    switch (storage) {
    case StorageType::Text:
        statement.bind(index, value.toString());
        return;
    case StorageType::Integer:
        statement.bind(index, value.toInt());
        return;
    case StorageType::Real:
        statement.bind(index, value.toDouble());
        return;
    case StorageType::Bool:
        statement.bind(index, qint64(value.toBool() ? 1 : 0));
        return;
    case StorageType::Date: {
        const QDateTime date = value.toDateTime();
        if (date.isValid())
            statement.bind(index, date.toMSecsSinceEpoch());
        else
            statement.bindNull(index);
        return;
    }
    case StorageType::Blob:
        statement.bind(index, value.toVariant().toByteArray());
        return;
    }
}

void KeptValues::reserve(std::size_t values)
{
    m_values.reserve(values);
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
    m_values.push_back(Kept());
}

void KeptValues::addBytes(Kind kind, std::size_t start)
{
    Kept kept;
    kept.kind = kind;
    kept.bytes = {start, m_bytes.size() - start};
    m_values.push_back(kept);
}

void KeptValues::add(const Value& value, StorageType storage)
{
    if (value.isNil()) {
        addNull();
        return;
    }
    switch (storage) {
    case StorageType::Text: {
        const std::size_t start = m_bytes.size();
        if (value.isString())
            appendStoredText(m_bytes, value.stringRef());
        else
            appendStoredText(m_bytes, value.toString());
        addBytes(Kind::Text, start);
        return;
    }
    case StorageType::Integer:
        add(value.toInt());
        return;
    case StorageType::Real: {
        Kept kept;
        kept.kind = Kind::Real;
        kept.real = value.toDouble();
        m_values.push_back(kept);
        return;
    }
    case StorageType::Bool:
        add(qint64(value.toBool() ? 1 : 0));
        return;
    case StorageType::Date: {
        const QDateTime date = value.toDateTime();
        if (date.isValid())
            add(date.toMSecsSinceEpoch());
        else
            addNull();
        return;
    }
    case StorageType::Blob: {
        const QByteArray bytes = value.toVariant().toByteArray();
        if (bytes.isNull()) {
            addNull();
            return;
        }
        const std::size_t start = m_bytes.size();
        m_bytes.append(bytes.constData(), std::size_t(bytes.size()));
        addBytes(Kind::Blob, start);
        return;
    }
    }
    addNull();
}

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
