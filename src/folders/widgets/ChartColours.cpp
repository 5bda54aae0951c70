#include "folders/widgets/ChartColours.h"

#include <QtGlobal>

#include <algorithm>

namespace cv
{

namespace
{

// A small integer hash (splitmix64's finaliser): neighbouring positions get unrelated colours.
quint64 mixed(quint64 value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

} // namespace

QLinearGradient chartGradient(qsizetype index, QPointF from, QPointF to)
{
    const quint64 bits = mixed(quint64(index));
    // Components 0.00 to 0.99, the dark end a quarter lower.
    const double red = double(bits % 100) / 100;
    const double green = double((bits >> 16) % 100) / 100;
    const double blue = double((bits >> 32) % 100) / 100;
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, QColor::fromRgbF(float(red), float(green), float(blue)));
    gradient.setColorAt(1, QColor::fromRgbF(float(std::max(0.0, red - 0.25)),
                                            float(std::max(0.0, green - 0.25)),
                                            float(std::max(0.0, blue - 0.25))));
    return gradient;
}

} // namespace cv
