#pragma once

#include <QByteArrayView>

// What libplist 2.2's XML parser cannot be trusted with, checked in linear passes over the text
// before it parses: nesting deeper than a limit (it recurses once per level and would exhaust the
// stack), a zero byte (XML has no such character; libplist reads one into a text or stops there),
// and integers and dates it would read as another value (it clamps integers past 64 bits, wraps
// them below -2^63, reads a leading zero as octal, ignores letters after the digits, and drops a
// date's fraction of a second).
//
// Markup inside comments counts too, which can only refuse a file, never let a bad one through.
namespace cv::PropertyList
{

bool xmlPassesChecks(QByteArrayView data, int nestingLimit);

} // namespace cv::PropertyList
