/*
 * Answers the version values from generated constants and reads dictionaries from the property
 * lists compiled in as resources. Both named dictionaries go through one loader, which turns a
 * failure into an empty map.
 */
#include "document/BundleInfo.h"

#include "document/BundleVersion.h"
#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"

#include <QFile>

namespace cv::document::BundleInfo
{

QString bundleVersion()
{
    return QString::fromLatin1(generated::kBundleVersion);
}

int databaseVersion()
{
    return generated::kDatabaseVersion;
}

// CBDocument compares this text with the one a database stores and takes any difference as a
// reason to migrate, so its plain decimal form matters.
QString databaseVersionText()
{
    return QString::number(databaseVersion());
}

QVariantMap infoDictionary()
{
    return {{QString::fromLatin1(kBundleVersionKey), bundleVersion()},
            {QString::fromLatin1(kDatabaseVersionKey), databaseVersionText()}};
}

QVariantMap propertyListResource(const QString& name)
{
    QFile file(QStringLiteral(":/bundle/%1.plist").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        CV_DEBUG(QStringLiteral("No resource %1.plist").arg(name));
        return {};
    }
    const std::optional<QVariant> value = PropertyList::parse(file.readAll());
    // Tested before toMap(), which would turn a wrong type into an empty map without a word.
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        CV_DEBUG(QStringLiteral("Resource %1.plist holds no dictionary").arg(name));
        return {};
    }
    return value->toMap();
}

QVariantMap registeredDefaults()
{
    return propertyListResource(QString::fromLatin1(kDefaultsResource));
}

QVariantMap userSeed()
{
    return propertyListResource(QString::fromLatin1(kUserResource));
}

} // namespace cv::document::BundleInfo
