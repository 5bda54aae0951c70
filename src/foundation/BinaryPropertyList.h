#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <optional>

// The binary property list form, read without libplist. Its 2.2 parser copies an object once per
// reference to it, so a few hundred bytes of arrays that hold the next one twice expand to
// billions of values; it reaches array items by walking a list, so large arrays read in quadratic
// time; it hands dates out as 32-bit seconds with the sign of a fraction lost and integers from
// 2^63 up as negative numbers; and it aborts on a dictionary key holding a zero character.
//
// This reader measures the file before it builds anything: how deep containers nest, whether a
// container reaches itself, and how many values the file expands to when every reference counts
// on its own. Values come out as PropertyList.h describes them; dates to the millisecond (the
// precision of QDateTime), integers from 2^63 up as quint64.
namespace cv::PropertyList
{

struct BinaryLimits {
    int nesting = 0;    // open arrays and dictionaries at once
    quint64 values = 0; // values once every shared reference is expanded
    // Bytes of texts and data once every shared reference is expanded: what a reader of the
    // value may end up holding.
    quint64 bytes = 64 * 1024 * 1024;
};

// The value of a file starting with "bplist00"; nothing when the file is malformed, exceeds a
// limit, or holds a kind of value we do not read.
std::optional<QVariant> parseBinary(QByteArrayView data, const BinaryLimits& limits);

} // namespace cv::PropertyList
