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

} // namespace cv::model
