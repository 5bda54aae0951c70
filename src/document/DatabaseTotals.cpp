#include "document/DatabaseTotals.h"

#include <cmath>

namespace cv::document
{

namespace
{

// Adds `value` for `quantity` copies when it is set.
void addCopies(DatabaseTotals::Sum& sum, double value, qint64 quantity)
{
    if (!(value > 0.0))
        return;
    sum.quantity += quantity;
    sum.total += double(quantity) * value;
}

// printf formats in the C locale, so the decimal point never follows the user's locale.
QString formatted(const char* format, double value)
{
    return QString::asprintf(format, value);
}

QString count(qint64 value)
{
    return QString::number(value);
}

} // namespace

double DatabaseTotals::Sum::average() const
{
    return quantity == 0 ? 0.0 : total / double(quantity);
}

DatabaseTotals DatabaseTotals::of(std::span<const TotalsItem> items)
{
    DatabaseTotals totals;
    for (const TotalsItem& item : items) {
        totals.m_copies += item.quantity;
        ++totals.m_distinctItems;
        if (item.rating > 0.0) {
            totals.m_ratingSum += item.rating;
            ++totals.m_rated;
        }
        addCopies(totals.m_pages, item.pages, item.quantity);
        addCopies(totals.m_purchasePrice, item.purchasePrice, item.quantity);
        addCopies(totals.m_currentValue, item.currentValue, item.quantity);
        addCopies(totals.m_coverPrice, item.coverPrice, item.quantity);
    }
    return totals;
}

double DatabaseTotals::averageRating() const
{
    return m_rated == 0 ? 0.0 : m_ratingSum / double(m_rated);
}

QList<CBKeyValuePair> DatabaseTotals::keyValues() const
{
    // The page total drops its fraction; "%.0f" of the truncated value does so for any magnitude
    // without an integer conversion that could overflow.
    const double pageTotal = std::trunc(m_pages.total);
    return {
        {QStringLiteral("Number of Comics"), count(m_copies)},
        {QStringLiteral("Number of Unique Comics"), count(m_distinctItems)},
        {QStringLiteral("Average Rating"), formatted("%.2f Stars", averageRating())},
        {QStringLiteral("Total Number Of Pages"),
         formatted("%.0f", pageTotal == 0.0 ? 0.0 : pageTotal)},
        {QStringLiteral("Average Number Of Pages"), formatted("%.1f", m_pages.average())},
        {QStringLiteral("Total Purchase Price"), formatted("%.2f", m_purchasePrice.total)},
        {QStringLiteral("Average Purchase Price"), formatted("%.2f", m_purchasePrice.average())},
        {QStringLiteral("Total Current Price"), formatted("%.2f", m_currentValue.total)},
        {QStringLiteral("Average Current Price"), formatted("%.2f", m_currentValue.average())},
        {QStringLiteral("Total Cover Price"), formatted("%.2f", m_coverPrice.total)},
        {QStringLiteral("Average Cover Price"), formatted("%.2f", m_coverPrice.average())},
    };
}

} // namespace cv::document
