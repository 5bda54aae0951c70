#pragma once

#include "document/CBKeyValuePair.h"

#include <QList>

#include <span>

namespace cv::document
{

// What the totals read of one item. A value of 0 or less (or none, which reads 0) counts as
// not set.
struct TotalsItem {
    qint64 quantity = 0; // copies of the item; its whole part
    double rating = 0.0;
    double pages = 0.0;
    double purchasePrice = 0.0;
    double currentValue = 0.0;
    double coverPrice = 0.0;
};

// Counts, sums and averages over every item of a database, in double precision: the contents of
// the Database Totals window.
class DatabaseTotals
{
public:
    // A sum and the number of copies it was taken over.
    struct Sum {
        double total = 0.0;
        qint64 quantity = 0;
        // The sum over its copies; 0 over none.
        double average() const;
    };

    // One pass over `items`.
    static DatabaseTotals of(std::span<const TotalsItem> items);

    qint64 copies() const { return m_copies; }
    qint64 distinctItems() const { return m_distinctItems; }
    // The average of the ratings above 0, each item counted once whatever its quantity.
    double averageRating() const;
    const Sum& pages() const { return m_pages; }
    const Sum& purchasePrice() const { return m_purchasePrice; }
    const Sum& currentValue() const { return m_currentValue; }
    const Sum& coverPrice() const { return m_coverPrice; }

    // The eleven rows of the window, in order: "Number of Comics" ... "Average Cover Price".
    // Prices are plain numbers with two decimals.
    QList<CBKeyValuePair> keyValues() const;

private:
    qint64 m_copies = 0;
    qint64 m_distinctItems = 0;
    double m_ratingSum = 0.0;
    qint64 m_rated = 0;
    Sum m_pages;
    Sum m_purchasePrice;
    Sum m_currentValue;
    Sum m_coverPrice;
};

} // namespace cv::document
