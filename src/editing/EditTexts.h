#pragma once

#include <QString>
#include <QStringList>

// The texts the edit windows show the user, defined once.
namespace cv::EditTexts
{

inline QString cancelQuestion()
{
    return QStringLiteral("Cancel edit and discard your changes?");
}
inline QString cancelInformative()
{
    return QStringLiteral("Are you sure you want to discard the changes you made?");
}
inline QString no()
{
    return QStringLiteral("No");
}
inline QString ok()
{
    return QStringLiteral("OK");
}
inline QString yes()
{
    return QStringLiteral("Yes");
}

// Shown by a bound field whose edited items hold different values.
inline QString multipleValuesMarker()
{
    return QStringLiteral("[var]");
}

inline QString editingMultipleItems()
{
    return QStringLiteral("Editing multiple items");
}
// "Add Comic" with the collectible name.
inline QString addTitle(const QString& collectibleName)
{
    return QStringLiteral("Add %1").arg(collectibleName);
}
// "Editing Comic: <name of the item>".
inline QString editingTitle(const QString& collectibleName, const QString& itemName)
{
    return QStringLiteral("Editing %1: %2").arg(collectibleName, itemName);
}

// The three lines that explain multiple edit.
inline QStringList multipleEditHints()
{
    return {QStringLiteral("Enter a value to apply it to ALL items."),
            QStringLiteral("Leave fields empty to keep current values."),
            QStringLiteral("Use delete on an empty field to clear values.")};
}

// A number or date field whose text cannot be read: the edit stays open and nothing is saved.
inline QString unreadableTitle()
{
    return QStringLiteral("Invalid Value");
}
inline QString unreadableNumber(const QString& text)
{
    return QStringLiteral("\u201c%1\u201d is not a number.").arg(text);
}
inline QString unreadableInformative(const QString& fieldLabel)
{
    return QStringLiteral("%1 keeps its value. Type a number, or empty the field.").arg(fieldLabel);
}

inline QString unreadableWholeNumber(const QString& text)
{
    return QStringLiteral("\u201c%1\u201d is not a whole number.").arg(text);
}
inline QString unreadableWholeNumberInformative(const QString& fieldLabel)
{
    return QStringLiteral("%1 keeps its value. Type a whole number, or empty the field.")
        .arg(fieldLabel);
}
inline QString unreadableDate(const QString& text)
{
    return QStringLiteral("\u201c%1\u201d is not a date.").arg(text);
}
inline QString unreadableDateInformative(const QString& fieldLabel)
{
    return QStringLiteral("%1 keeps its value. Type a day, month and year that exist, or empty "
                          "the boxes.")
        .arg(fieldLabel);
}

// Multiple edit: date parts that give some of the edited items a day that does not exist once
// each item's own parts fill the boxes left blank. `items` names each such item with that date.
inline QString impossibleDates(const QString& typed, int count)
{
    return count == 1
               ? QStringLiteral("\u201c%1\u201d gives one of the edited items a date that does "
                                "not exist.")
                     .arg(typed)
               : QStringLiteral("\u201c%1\u201d gives %2 of the edited items a date that does "
                                "not exist.")
                     .arg(typed)
                     .arg(count);
}
inline QString impossibleDatesInformative(const QString& fieldLabel, const QStringList& items)
{
    return QStringLiteral("%1\n\n%2 keeps its value in every item. Type parts that give each "
                          "item a date that exists, or edit these items one at a time.")
        .arg(items.join(u'\n'), fieldLabel);
}
// One line of that list: the item's name and the date it would get.
inline QString impossibleDateItem(const QString& itemName, const QString& date)
{
    return QStringLiteral("%1: %2").arg(itemName, date);
}
inline QString moreItems(int count)
{
    return QStringLiteral("and %1 more").arg(count);
}

inline QString titleCannotBeEmpty()
{
    return QStringLiteral("Title can't be empty.");
}

} // namespace cv::EditTexts
