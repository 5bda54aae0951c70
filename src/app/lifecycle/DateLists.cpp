/*
 * Builds the number lists as text by counting from one bound to the other, both included.
 */
#include "app/lifecycle/DateLists.h"

namespace cv::app::DateLists
{

namespace
{

QStringList numbers(int from, int to, int step)
{
    QStringList list;
    // The sign of step picks the end test, so falling lists end too; step must not be 0.
    for (int n = from; step > 0 ? n <= to : n >= to; n += step)
        list.append(QString::number(n));
    return list;
}

} // namespace

QStringList arrayOfYears(const QDate& today)
{
    const int year = today.year();
    return numbers(year + 3, year - 99, -1);
}

QStringList arrayOfMonths()
{
    return numbers(1, 12, 1);
}

QStringList arrayOfDays()
{
    return numbers(1, 31, 1);
}

} // namespace cv::app::DateLists
