#pragma once

#include "model/core/ValueFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the edit window's view shows apart from the fields' own values: its title, the hint lines
// of multiple edit and the marker of fields whose items disagree. Pure functions of the edit.
namespace cv::EditViewPresenter
{

// "Add <collectible>" when the first item has no name yet (a new item), "Editing multiple
// items" for several items, else "Editing <collectible>: <name>".
QString windowTitle(const QString& collectibleName, const QStringList& itemNames);

// The three hint lines in multiple edit; none in single edit.
QStringList hintLines(bool editingMultiple);

// How an editable field shows the values of the edited items: the common value as its text, or,
// when the items disagree, no text with "[var]" as the grey placeholder. The marker is never the
// field's text, so a field left alone cannot write it into the items.
struct FieldDisplay {
    QString text;
    QString placeholder;
};
FieldDisplay fieldDisplay(const QList<model::Value>& values);

// The text a read-only field shows: the common value's text, "" when there are no items,
// "[var]" when the items hold different values.
QString fieldText(const QList<model::Value>& values);

// Whether the items hold different values (so the field shows the marker).
bool isMixed(const QList<model::Value>& values);

} // namespace cv::EditViewPresenter
