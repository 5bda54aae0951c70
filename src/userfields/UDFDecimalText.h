#pragma once

#include <QString>

#include <optional>

namespace cv::userfields
{

// The decimal numbers of user-defined fields as the tab shows and reads them.
namespace UDFDecimalText
{

// At most two decimals, cut towards negative infinity, "." as the separator, no grouping and no
// trailing zeros: 19.99 shows "19.99", 1.456 "1.45", 3 "3".
QString format(double number);

// The text typed into a decimals field made ready for reading: a single comma followed by one or
// two digits, with no dot, is the decimal separator ("1,5" is 1.5); any other comma groups
// thousands and is dropped ("1,234" is 1234).
QString normalize(const QString& text);

// The number of a typed text; nothing for a text that is no number.
std::optional<double> parse(const QString& text);

} // namespace UDFDecimalText

} // namespace cv::userfields
