#pragma once

#include "model/core/ValueFwd.h"

#include <QDate>
#include <QLatin1StringView>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

// The value transformers: small stateless functions that turn stored numbers, booleans and dates
// into what lists, folders and cells show, and a few display texts back into numbers. Column,
// folder and XML parsing rows name them by class name ("CBNumberBoolTransformer"); the registry
// below finds them by that name. Icon transformers answer an icon name, never a picture: the
// widgets map names to icons, so this code stays free of any GUI type.
namespace cv::model
{

// The user-defaults key whose integer value 2 shows minutes as "1:05" instead of "65 mins".
inline constexpr char kTimeFormatHoursMinsKey[] = "kPreferencesTimeFormatHoursMins";

// Icon names the icon transformers answer.
namespace TransformerIcons
{
inline constexpr QLatin1StringView kReadIt{"NSQuickLookTemplate"};
inline constexpr QLatin1StringView kStatusPrefix{"icon_status_"}; // + 0..4 + ".png"
inline constexpr QLatin1StringView kChangesAdd{"icon_changes_add.png"};
inline constexpr QLatin1StringView kChangesUpdate{"icon_changes_update.png"};
inline constexpr QLatin1StringView kChangesDelete{"icon_changes_delete.png"};
} // namespace TransformerIcons

// What the caller knows of the user's settings; the transformers read nothing global.
struct TransformerSettings {
    QLocale locale;
    // Integer value of kTimeFormatHoursMinsKey.
    int timeFormatHoursMins = 0;
};

// What a transformer's result is: a value to show (or to store, for reverse transformations) or
// the name of an icon to draw.
enum class TransformerOutput : std::uint8_t { Value, IconName };

using TransformFunction = Value (*)(const Value& value, const TransformerSettings& settings);

struct ValueTransformer {
    QLatin1StringView name;
    TransformerOutput output = TransformerOutput::Value;
    TransformFunction transform = nullptr;
    // Display text back to the stored value; null for transformers that only go one way.
    TransformFunction reverse = nullptr;

    bool allowsReverseTransformation() const { return reverse != nullptr; }
};

namespace ValueTransformers
{

// All eighteen transformers.
std::span<const ValueTransformer> all();

// The transformer of a class name as the tables spell it ("CBRatingStringTranformer" included);
// null for an unknown or empty name. Callers resolve a column's transformer once, not per cell.
const ValueTransformer* named(QStringView className);

// The value through the named transformer; the value itself when the name is empty or unknown,
// so a column naming a transformer this build lacks still shows its raw value.
Value transformedValue(QStringView className, const Value& value,
                       const TransformerSettings& settings);

// Which parts of a date a short date text shows; a stored date has all three.
struct DateParts {
    bool day = true;
    bool month = true;
    bool year = true;
};

// The short date text: the long date style for a full date, else the month name and calendar
// year, the day and month name, the year alone, or the empty text. Years are calendar years:
// 30 December 2024 belongs to 2024 even though its week belongs to 2025.
QString shortDateText(const QDate& date, DateParts parts, const QLocale& locale);

// The stored form of a user-defined decimal value: up to three decimals, "." as the decimal
// separator and no grouping ("1234567.25"); null for 0, negative numbers and nil.
QString numberToInternalString(const Value& number);
// The stored form read back; nil for an empty text or one that is not a number.
Value internalStringToNumber(const QString& text);

} // namespace ValueTransformers

} // namespace cv::model
