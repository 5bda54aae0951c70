/*
 * Splits a dotted version text once, then reads its parts as numbers on demand for display and
 * comparison.
 */
#include "app/lifecycle/AppVersion.h"

#include "document/BundleInfo.h"

namespace cv::app
{

AppVersion::AppVersion(QString versionString)
    : m_text(std::move(versionString))
    , m_parts(m_text.split(QLatin1Char('.')))
{
    // Splitting an empty text gives one empty part; without this the number map would hold a major
    // number of 0.
    if (m_text.isEmpty())
        m_parts.clear();
}

AppVersion AppVersion::current()
{
    return AppVersion(document::BundleInfo::bundleVersion());
}

int AppVersion::partValue(const QString& part)
{
    const QString trimmed = part.trimmed();
    qsizetype digits = 0;
    // Nine digits at most, so the value always fits an int; "12b3" reads as 12.
    while (digits < trimmed.size() && digits < 9 && trimmed.at(digits).isDigit())
        ++digits;
    return digits == 0 ? 0 : trimmed.left(digits).toInt();
}

int AppVersion::part(int index) const
{
    return index < m_parts.size() ? partValue(m_parts.at(index)) : 0;
}

QString AppVersion::appVersion() const
{
    return QStringLiteral("%1.%2.%3").arg(majorNumber()).arg(minorNumber()).arg(buildNumber());
}

QVariantMap AppVersion::getVersionNumbers() const
{
    static const char* const keys[] = {"majorNumber", "minorNumber", "buildNumber", "svnNumber"};
    QVariantMap numbers;
    for (int i = 0; i < 4 && i < m_parts.size(); ++i)
        numbers.insert(QLatin1String(keys[i]), part(i));
    return numbers;
}

bool AppVersion::isOldVersion(const QString& other) const
{
    const QStringList parts = other.split(QLatin1Char('.'));
    // Parts missing from the other text are not compared: against 3.1.0, "3.0.9" is older (0 < 1),
    // but "3" is not.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        const int given = partValue(parts.at(i));
        if (given != part(i))
            return given < part(i);
    }
    return false;
}

} // namespace cv::app
