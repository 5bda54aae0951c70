#pragma once

#include <QString>
#include <QVariantMap>

// What the application carries with it: its version, the data-model version it writes into every
// database, and the property lists compiled in as resources. The values are the same for the
// whole run.
namespace cv::document::BundleInfo
{

// Names of the information keys, as other code and stored files know them.
inline constexpr char kBundleVersionKey[] = "CFBundleVersion";
inline constexpr char kDatabaseVersionKey[] = "CFBundleDatabaseVersion";

// Names of the property-list resources.
inline constexpr char kDefaultsResource[] = "Defaults";
inline constexpr char kUserResource[] = "User";

// The dotted application version ("CFBundleVersion").
QString bundleVersion();
// The data-model version ("CFBundleDatabaseVersion"), at least 8.
int databaseVersion();
// The same as the text databases store under "kPreferencesDatabaseVersion".
QString databaseVersionText();
// The information keys above as one dictionary.
QVariantMap infoDictionary();

// The dictionary of the resource `name` of type "plist"; empty when there is no such resource or
// it holds no dictionary (a debug line says which).
QVariantMap propertyListResource(const QString& name);

// The registered user defaults ("Defaults").
QVariantMap registeredDefaults();
// The seed of a new database's preferences ("User").
QVariantMap userSeed();

} // namespace cv::document::BundleInfo
