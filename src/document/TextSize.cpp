#include "document/TextSize.h"

#include <algorithm>
#include <cmath>

namespace cv::document::TextSize
{

namespace
{

QString familyOf(const std::optional<TextFont>& current, const QString& systemFamily)
{
    return current && !current->family.isEmpty() ? current->family : systemFamily;
}

} // namespace

TextFont larger(const std::optional<TextFont>& current, const QString& systemFamily)
{
    const double size =
        current ? std::min(current->pointSize + kStep, kLargest) : kLargerWithoutFont;
    return {familyOf(current, systemFamily), size};
}

TextFont smaller(const std::optional<TextFont>& current, const QString& systemFamily)
{
    const double size =
        current ? std::max(current->pointSize - kStep, kSmallest) : kSmallerWithoutFont;
    return {familyOf(current, systemFamily), size};
}

TextFont defaultFont(const TextFont& startFont)
{
    return {startFont.family, startFont.pointSize > 0.0 ? startFont.pointSize : kDefaultSize};
}

int detailViewFontSize(const TextFont& font)
{
    // The commands keep sizes between 4 and 31; a font set elsewhere with an odd size (or none)
    // must still not overflow the conversion.
    if (!(font.pointSize > 0.0))
        return 0;
    return int(std::trunc(std::min(font.pointSize, 1000.0)));
}

} // namespace cv::document::TextSize
