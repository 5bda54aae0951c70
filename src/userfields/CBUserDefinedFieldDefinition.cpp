/*
 * Derives display texts and list-type answers from a field's working copy. The list types are a
 * ";"-joined text that is split afresh on each call, with empty parts ignored.
 */
#include "userfields/CBUserDefinedFieldDefinition.h"

#include <QDate>
#include <QLocale>

namespace cv::userfields
{

QString CBUserDefinedFieldDefinition::fieldTypeString() const
{
    return UserDefinedFieldTypes::fullTypeString(fieldType);
}

QString CBUserDefinedFieldDefinition::defaultStringValue() const
{
    if (fieldType == UserDefinedFieldType::Date) {
        // Only a real date in this exact form is shown: "31-02-2024" gives an empty text.
        const QDate date = QDate::fromString(defaultValue, QStringLiteral("dd-MM-yyyy"));
        return date.isValid() ? QLocale().toString(date, QLocale::LongFormat) : QString();
    }
    if (fieldType == UserDefinedFieldType::Checkbox)
        return defaultValue == u"1" ? QStringLiteral("yes") : QStringLiteral("no");
    return defaultValue;
}

bool CBUserDefinedFieldDefinition::hasTableViewTypeChanges() const
{
    // A new field has no stored lists to differ from.
    if (!field)
        return false;
    const QStringList own = tableViewTypes.split(u';', Qt::SkipEmptyParts);
    const QStringList stored = field->tableViewTypes.split(u';', Qt::SkipEmptyParts);
    if (own.size() != stored.size())
        return true;
    // Sizes are equal here, so a one-way search is enough for lists without repeats. Order does
    // not count: "1;2" equals "2;1".
    for (const QString& type : own) {
        if (!stored.contains(type))
            return true;
    }
    return false;
}

bool CBUserDefinedFieldDefinition::hasTableViewType(int tableViewType) const
{
    for (const QString& type : tableViewTypes.split(u';', Qt::SkipEmptyParts)) {
        if (type.trimmed().toInt() == tableViewType)
            return true;
    }
    return false;
}

int CBUserDefinedFieldDefinition::listTypeCount() const
{
    return int(tableViewTypes.split(u';', Qt::SkipEmptyParts).size());
}

} // namespace cv::userfields
