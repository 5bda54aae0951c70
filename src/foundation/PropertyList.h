#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists as Qt values: dictionary ↔ QVariantMap, array ↔ QVariantList, string ↔ QString,
// integer ↔ qint64 (from 2^63 up: quint64), real ↔ double, boolean ↔ bool, date ↔ QDateTime
// (UTC; written in whole seconds, read to the millisecond), data ↔ QByteArray. Reading accepts the
// XML and the binary forms; writing produces the standard XML form, so that write → read → write
// gives identical bytes.
//
// A value read is the value stored, or the read fails: a date or integer the format carries but a
// Qt value cannot, or a binary file expanding to more values than the largest XML file we read
// could hold, refuses the file rather than coming back as another value.
//
// Writing refuses a text or key holding a character XML 1.0 cannot carry in any form: U+0000,
// the C0 controls other than tab, line feed and carriage return, U+FFFE, U+FFFF and lone
// surrogates. Written raw, such a character makes every conforming XML reader refuse the whole
// file, and with it every other preference; an escape of our own would come back as a different
// text in any other reader, and so would dropping or replacing the character. A refused write
// keeps the old file, and the caller learns of it while the user is still there to change the
// text.
namespace cv::PropertyList
{

enum class ReadError {
    None,
    Missing,          // no file at the path
    Unreadable,       // not a regular file, too large, or no permission
    NotAPropertyList, // the content does not parse, holds a kind of value we do not read or
                      // cannot read exactly, or nests or expands past our limits
};

// The value of the property list file at `path`; nothing (and the reason in `error`) when the
// file is missing or holds no property list.
std::optional<QVariant> read(const QString& path, ReadError* error = nullptr);

// The value of a property list in XML or binary form; nothing when `data` is not one.
std::optional<QVariant> parse(const QByteArray& data);

// The standard XML form of `value`; nothing when it holds a value a property list cannot carry
// (an empty QVariant, a date outside the years 1000 to 9999, a text XML cannot carry, a type not
// listed above).
std::optional<QByteArray> toXml(const QVariant& value);

// Writes the XML form atomically: the old file stays intact unless the new one is complete.
// False when the value cannot be written or the file cannot be saved.
bool write(const QString& path, const QVariant& value);

// Whether a value read from a property list is a whole number (of any integer type).
bool isInteger(const QVariant& value);

} // namespace cv::PropertyList
