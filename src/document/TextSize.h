#pragma once

#include <QString>

#include <optional>

// The Larger, Smaller and Default text commands: the new default font of lists and details.
namespace cv::document::TextSize
{

inline constexpr double kStep = 3.0;
inline constexpr double kLargest = 31.0;
inline constexpr double kSmallest = 4.0;
// The size of the default font when the desktop's own size is unknown.
inline constexpr double kDefaultSize = 13.0;
// The sizes chosen when no default font is set yet.
inline constexpr double kLargerWithoutFont = 16.0;
inline constexpr double kSmallerWithoutFont = 10.0;

// A font by family and point size.
struct TextFont {
    QString family;
    double pointSize = 0.0;
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

// Three points larger, at most 31; 16 points without a font. A new font takes the family of the
// current one, or `systemFamily` (the desktop's UI family) when there is none.
TextFont larger(const std::optional<TextFont>& current, const QString& systemFamily);
// Three points smaller, at least 4; 10 points without a font.
TextFont smaller(const std::optional<TextFont>& current, const QString& systemFamily);
// The font the program starts with (the desktop's UI font, `startFont`), whatever the current
// font: the text goes back to the size the user saw first. A start font without a size gives 13
// points.
TextFont defaultFont(const TextFont& startFont);

// The whole-point size the details view takes: the fraction dropped.
int detailViewFontSize(const TextFont& font);

} // namespace cv::document::TextSize
