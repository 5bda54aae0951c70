#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace cv::model
{

// Interned property and operation names. Names are interned when class descriptions are built
// and key paths compiled, so lookups on the hot path compare small integers, not texts.
using KeyId = std::uint32_t;
inline constexpr KeyId kNoKey = 0;

namespace Keys
{
// The id of a name, made on first use; thread-safe. The empty name is kNoKey.
KeyId intern(QStringView name);
// The id of a name when it was ever interned, else kNoKey (never grows the table).
KeyId find(QStringView name);
QString name(KeyId id);
} // namespace Keys

// Hashes a QString and a QStringView alike: with std::equal_to<> it lets a map keyed by QString
// find a view without making a QString for each lookup.
struct TextHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept { return qHash(text); }
};

} // namespace cv::model
