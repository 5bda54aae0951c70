#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The saved sets are archived as property-list dictionaries of our own shape: one dictionary per
// object, its class name under "$class", its fields under the archive keys, nested objects as
// nested dictionaries. What is stored in the preferences is the XML property list of the root,
// so a set keeps its meaning as bytes, as the stored dictionaries always held.
namespace cv::ArchiveCoding
{

inline constexpr QLatin1StringView kClassKey{"$class"};

// A dictionary holding only the class name; the encoders add their fields to it.
QVariantMap objectOfClass(QLatin1StringView className);

// The stored form of an archive whose root is `root`; nothing, with a debug line, when the root
// holds a value a property list cannot carry or the written form would not read back.
std::optional<QByteArray> toStoredData(const QVariant& root);

// The root of a stored archive; nothing, with a debug line naming `what`, when the stored value is
// not data or the data is not a property list.
std::optional<QVariant> rootOfStoredData(const QVariant& stored, const QString& what);

// Reads the fields of one archived object. A field stored with the wrong kind of value is
// reported with a debug line and reads as absent, so the caller's default applies.
class ObjectReader
{
public:
    // Nothing, with a debug line, when `value` is not a dictionary or names another class. A
    // dictionary without a class name is taken as the expected class.
    static std::optional<ObjectReader> open(const QVariant& value, QLatin1StringView className);

    std::optional<QString> string(QLatin1StringView key) const;
    // Reals and integers alike.
    std::optional<double> real(QLatin1StringView key) const;
    std::optional<qint64> integer(QLatin1StringView key) const;
    std::optional<bool> boolean(QLatin1StringView key) const;
    std::optional<QVariantList> array(QLatin1StringView key) const;

    QLatin1StringView className() const { return m_className; }

private:
    ObjectReader(QVariantMap values, QLatin1StringView className);
    // The value under `key` when present; reports and drops it when its kind is not accepted.
    template <class Accepts>
    std::optional<QVariant> field(QLatin1StringView key, const char* kindName,
                                  Accepts accepts) const;

    QVariantMap m_values;
    QLatin1StringView m_className;
};

} // namespace cv::ArchiveCoding
