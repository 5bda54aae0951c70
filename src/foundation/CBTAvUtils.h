#pragma once

#include <QString>

namespace cv
{

// Readers of the texts that come with the online database's items: prices and image addresses.
class CBTAvUtils
{
public:
    CBTAvUtils() = delete;

    // The number in a price text, skipping currency signs, letters and spaces before and inside
    // it; a decimal comma works like a point ("EUR 3,99" → 3.99, "1 000,50" → 1000.5). Reading
    // stops at the first character that does not fit ("1.234.56" → 1.234). 0 when no digit is
    // found.
    static double parseCurrency(const QString& text);

    // The path or address without a query after its last extension ("cover.jpg?size=large" →
    // "cover.jpg"); texts whose last "?" is not after their last "." are returned unchanged.
    static QString processTavImagePath(const QString& path);
};

} // namespace cv
