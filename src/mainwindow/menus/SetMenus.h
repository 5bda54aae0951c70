#pragma once

#include "folders/CBTableColumnSet.h"
#include "mainwindow/menus/MenuEntry.h"

#include <QList>
#include <QString>

namespace cv::mainwindow
{

// The column-set pull-down: one item per stored set in the order given (the stored
// dictionary's), the current one ticked, then a separator and "Choose Columns...".
MenuSpec columnSetEntries(const QList<CBTableColumnSet>& sets, const QString& currentUuid);

// The sort-set pull-down: the sets sorted by name (plain comparison, so capitals come before
// small letters), the current one ticked, then a separator and "Choose Sort Fields...".
MenuSpec sortSetEntries(QList<CBTableColumnSet> sets, const QString& currentUuid);

// A set pull-down's title: the name of the current set among `sets`, or `fallback` when none of
// them is current or the current one has no name.
QString setButtonTitle(const QList<CBTableColumnSet>& sets, const QString& currentUuid,
                       const QString& fallback);

} // namespace cv::mainwindow
