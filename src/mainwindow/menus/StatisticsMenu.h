#pragma once

#include "mainwindow/menus/MenuEntry.h"

#include <QString>
#include <QStringList>

namespace cv
{
class CBApplicationDelegate;
class UserDefinedFieldSource;
} // namespace cv

namespace cv::mainwindow
{

// The statistics pull-down: one submenu per folder category, each holding the fields of that
// category that can be charted. Every item's tag is its index in `keys`, which holds the folder
// metadata key each item stands for.
struct StatisticsMenu {
    MenuSpec categories;
    QStringList keys;
};

// Built from the registry's folder records. A field shows under its current label, so a field
// the user renamed shows the new name; a user-defined list field shows its field name from
// `userFields` (may be null). Keys without a folder record, or whose category is not listed,
// are left out.
StatisticsMenu statisticsMenu(const CBApplicationDelegate& registry,
                              const UserDefinedFieldSource* userFields);

// The folder key a click on a statistics item charts: the key at the item's tag, or the item's
// title when the tag is outside the list (the menu was rebuilt since) or the key is empty.
QString statisticsKeyForClick(const QStringList& keys, int tag, const QString& title);

} // namespace cv::mainwindow
