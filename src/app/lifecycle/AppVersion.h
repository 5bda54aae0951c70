#pragma once

#include <QString>
#include <QVariantMap>

namespace cv::app
{

// The application's version numbers, read from a dotted version text
// "major.minor.build.revision". A part that does not start with digits reads as 0, a missing one
// too.
class AppVersion
{
public:
    explicit AppVersion(QString versionString);
    // The version of this build.
    static AppVersion current();

    int majorNumber() const { return part(0); }
    int minorNumber() const { return part(1); }
    int buildNumber() const { return part(2); }
    int svnNumber() const { return part(3); }
    // "major.minor.build".
    QString appVersion() const;
    // The version text unchanged.
    QString getVersionString() const { return m_text; }
    // "majorNumber", "minorNumber", "buildNumber", "svnNumber" for the parts that exist.
    QVariantMap getVersionNumbers() const;
    // The release name of this line of versions.
    static QString appVersionName() { return QStringLiteral("LumBrant"); }

    // True when `other` is a lower version than this one. The first three parts are compared in
    // order, the first that differs decides (so 3.0.0 is not older than 2.5.1).
    bool isOldVersion(const QString& other) const;

    // A part as the platform reads an integer: leading digits, else 0.
    static int partValue(const QString& part);

private:
    int part(int index) const;

    QString m_text;
    QStringList m_parts;
};

} // namespace cv::app
