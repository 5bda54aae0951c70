#include "mainwindow/frame/LayoutSizes.h"

#include <cmath>

namespace cv::mainwindow
{

namespace
{

QString entryKey(int layout)
{
    return QString::number(layout);
}

QString togglesKey(int layout)
{
    return QStringLiteral("%1_toggles").arg(layout);
}

std::optional<double> usableFraction(const QVariant& value)
{
    bool ok = false;
    const double fraction = value.toDouble(&ok);
    if (!ok || !std::isfinite(fraction) || fraction <= 0.0 || fraction >= 1.0)
        return std::nullopt;
    return fraction;
}

// A measured fraction is worth storing when it shows an open pane.
bool measured(double fraction)
{
    return std::isfinite(fraction) && fraction > 0.0 && fraction < 1.0;
}

} // namespace

LayoutSizes::LayoutSizes(QVariantMap stored)
    : m_sizes(std::move(stored))
{
}

LayoutSizes::Fractions LayoutSizes::fractions(int layout) const
{
    const QVariantMap entry = m_sizes.value(entryKey(layout)).toMap();
    return {usableFraction(entry.value(QLatin1String(kInnerKey))),
            usableFraction(entry.value(QLatin1String(kOuterKey)))};
}

void LayoutSizes::save(int layout, double inner, double outer)
{
    const QVariantMap old = m_sizes.value(entryKey(layout)).toMap();
    const QString innerKey = QLatin1String(kInnerKey);
    const QString outerKey = QLatin1String(kOuterKey);
    // Stored as single-precision numbers, as the settings always held them.
    const QVariant innerValue = measured(inner) ? QVariant(float(inner)) : old.value(innerKey);
    const QVariant outerValue = measured(outer) ? QVariant(float(outer)) : old.value(outerKey);

    // Each fraction stands on its own: the two-panel layouts never measure an inner one, and
    // their outer divider must still be remembered.
    QVariantMap entry;
    if (innerValue.isValid())
        entry.insert(innerKey, innerValue);
    if (outerValue.isValid())
        entry.insert(outerKey, outerValue);
    m_sizes.insert(entryKey(layout), entry);
    m_sizes.insert(togglesKey(layout), QVariantMap{{innerKey, false}, {outerKey, false}});
}

} // namespace cv::mainwindow
