#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists as Qt values: dictionary ↔ QVariantMap, array ↔ QVariantList, string ↔ QString,
// integer ↔ qint64, real ↔ double, boolean ↔ bool, date ↔ QDateTime (UTC, whole seconds),
// data ↔ QByteArray. Reading accepts the XML and the binary forms; writing produces the standard
// XML form, so that write → read → write gives identical bytes.
namespace cv::PropertyList
{

enum class ReadError {
    None,
    Missing,          // no file at the path
    Unreadable,       // not a regular file, too large, or no permission
    NotAPropertyList, // the content does not parse, or holds a kind of value we do not read
};

// The value of the property list file at `path`; nothing (and the reason in `error`) when the
// file is missing or holds no property list.
std::optional<QVariant> read(const QString& path, ReadError* error = nullptr);

// The value of a property list in XML or binary form; nothing when `data` is not one.
std::optional<QVariant> parse(const QByteArray& data);

// The standard XML form of `value`; nothing when it holds a value a property list cannot carry
// (an empty QVariant, a date outside the format's range, a type not listed above).
std::optional<QByteArray> toXml(const QVariant& value);

// Writes the XML form atomically: the old file stays intact unless the new one is complete.
// False when the value cannot be written or the file cannot be saved.
bool write(const QString& path, const QVariant& value);

} // namespace cv::PropertyList
