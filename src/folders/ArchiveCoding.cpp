/*
 * Converts archived objects to and from the XML property lists kept in the preferences. Writing
 * starts with objectOfClass(), and toStoredData() turns the finished root into bytes. Reading goes
 * the other way: rootOfStoredData() parses the bytes, ObjectReader::open() checks one dictionary's
 * class, and the typed getters fetch its fields through field(). A value that fails a check gives
 * nothing and a debug line, while a missing key gives nothing silently.
 */
#include "folders/ArchiveCoding.h"

#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"

namespace cv::ArchiveCoding
{

QVariantMap objectOfClass(QLatin1StringView className)
{
    return {{QString(kClassKey), QString(className)}};
}

std::optional<QByteArray> toStoredData(const QVariant& root)
{
    auto data = PropertyList::toXml(root);
    if (!data) {
        CV_DEBUG(QStringLiteral("Cannot archive a set: it holds a value a property list cannot "
                                "carry"));
        return std::nullopt;
    }
    // A set stored in a form the reader refuses would vanish at the next read; keep the old one.
    if (!PropertyList::parse(*data)) {
        CV_DEBUG(QStringLiteral("Cannot archive a set: its archive would not read back"));
        return std::nullopt;
    }
    return data;
}

std::optional<QVariant> rootOfStoredData(const QVariant& stored, const QString& what)
{
    // The type is compared exactly because QVariant would also convert a text to bytes, and the
    // text would then be parsed as if it were an archive.
    if (stored.typeId() != QMetaType::QByteArray) {
        CV_DEBUG(QStringLiteral("Stored %1 dropped: not archived data").arg(what));
        return std::nullopt;
    }
    auto root = PropertyList::parse(stored.toByteArray());
    if (!root)
        CV_DEBUG(QStringLiteral("Stored %1 dropped: not a property list").arg(what));
    return root;
}

std::optional<ObjectReader> ObjectReader::open(const QVariant& value, QLatin1StringView className)
{
    if (value.typeId() != QMetaType::QVariantMap) {
        CV_DEBUG(QStringLiteral("Archived %1 dropped: not a dictionary").arg(className));
        return std::nullopt;
    }
    QVariantMap values = value.toMap();
    const auto storedClass = values.constFind(QString(kClassKey));
    // A missing class name passes; one that is present has to be a text equal to className.
    if (storedClass != values.constEnd() &&
        (storedClass->typeId() != QMetaType::QString || storedClass->toString() != className)) {
        CV_DEBUG(QStringLiteral("Archived %1 dropped: its class is \"%2\"")
                     .arg(className, storedClass->toString()));
        return std::nullopt;
    }
    // The move comes last because storedClass points into values.
    return ObjectReader(std::move(values), className);
}

ObjectReader::ObjectReader(QVariantMap values, QLatin1StringView className)
    : m_values(std::move(values))
    , m_className(className)
{
}

// The shared path of the getters: accepts can be a lambda or a plain function taking the QVariant,
// and it runs only on a key that exists. The value comes back unconverted, so each getter converts
// it after the check.
template <class Accepts>
std::optional<QVariant> ObjectReader::field(QLatin1StringView key, const char* kindName,
                                            Accepts accepts) const
{
    const auto found = m_values.constFind(QString(key));
    if (found == m_values.constEnd())
        return std::nullopt;
    if (!accepts(*found)) {
        CV_DEBUG(QStringLiteral("Archived %1: \"%2\" dropped, it is not %3")
                     .arg(m_className, key, QLatin1StringView(kindName)));
        return std::nullopt;
    }
    return *found;
}

std::optional<QString> ObjectReader::string(QLatin1StringView key) const
{
    // QVariant would turn a number into text on request; the exact type test makes a stored 12
    // read as absent instead of "12".
    const auto value =
        field(key, "a text", [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<double> ObjectReader::real(QLatin1StringView key) const
{
    // An integer is widened, so a stored 3 reads as 3.0; beyond 2^53 a double can no longer hold
    // each integer exactly.
    const auto value = field(key, "a number", [](const QVariant& v) {
        return v.typeId() == QMetaType::Double || PropertyList::isInteger(v);
    });
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

std::optional<qint64> ObjectReader::integer(QLatin1StringView key) const
{
    // A value that isInteger() refuses reads as absent instead of being rounded.
    const auto value = field(key, "an integer", PropertyList::isInteger);
    return value ? std::optional(value->toLongLong()) : std::nullopt;
}

std::optional<bool> ObjectReader::boolean(QLatin1StringView key) const
{
    // Only a true boolean counts: a stored number 1 is dropped, not read as true.
    const auto value =
        field(key, "a boolean", [](const QVariant& v) { return v.typeId() == QMetaType::Bool; });
    return value ? std::optional(value->toBool()) : std::nullopt;
}

std::optional<QVariantList> ObjectReader::array(QLatin1StringView key) const
{
    // Only the list itself is checked; the kinds of its elements are left to the caller.
    const auto value = field(
        key, "an array", [](const QVariant& v) { return v.typeId() == QMetaType::QVariantList; });
    return value ? std::optional(value->toList()) : std::nullopt;
}

} // namespace cv::ArchiveCoding
