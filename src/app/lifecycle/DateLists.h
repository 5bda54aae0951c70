#pragma once

#include <QDate>
#include <QStringList>

// The fixed lists of the date pop-ups of user-defined fields.
namespace cv::app::DateLists
{

// 103 years, newest first: the year of `today` + 3 down to that year - 99.
QStringList arrayOfYears(const QDate& today);
// "1" to "12".
QStringList arrayOfMonths();
// "1" to "31".
QStringList arrayOfDays();

} // namespace cv::app::DateLists
