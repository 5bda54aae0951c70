/*
 * Turns the edited items' names and values into display strings and holds no state; both field
 * functions rely on isMixed and show the first value when the items agree.
 */
#include "editing/EditViewPresenter.h"

#include "editing/EditTexts.h"
#include "model/core/Value.h"

namespace cv::EditViewPresenter
{

QString windowTitle(const QString& collectibleName, const QStringList& itemNames)
{
    // Tested before the count, so several items whose first has no name still get the "Add" title.
    if (itemNames.isEmpty() || itemNames.first().isEmpty())
        return EditTexts::addTitle(collectibleName);
    if (itemNames.size() > 1)
        return EditTexts::editingMultipleItems();
    return EditTexts::editingTitle(collectibleName, itemNames.first());
}

QStringList hintLines(bool editingMultiple)
{
    return editingMultiple ? EditTexts::multipleEditHints() : QStringList{};
}

bool isMixed(const QList<model::Value>& values)
{
    // An empty list skips the loop, so first() is never called on one.
    for (const model::Value& value : values) {
        if (!(value == values.first()))
            return true;
    }
    return false;
}

FieldDisplay fieldDisplay(const QList<model::Value>& values)
{
    if (isMixed(values))
        return {QString(""), EditTexts::multipleValuesMarker()};
    return {values.isEmpty() ? QString("") : values.first().toString(), QString()};
}

QString fieldText(const QList<model::Value>& values)
{
    if (values.isEmpty())
        return QString();
    if (isMixed(values))
        return EditTexts::multipleValuesMarker();
    return values.first().toString();
}

} // namespace cv::EditViewPresenter
