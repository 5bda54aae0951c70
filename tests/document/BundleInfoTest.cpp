/*
 * Checks the version values, default settings and user seed that come with the build, all as plain
 * values and maps with no database opened. The version functions must agree with each other and
 * with the info dictionary. The defaults must hold the right types, and the seed must hold nothing
 * that belongs to one database. A resource that cannot be found has to give an empty map.
 */
#include "document/BundleInfo.h"
#include "document/PreferenceKeys.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace cv::document;
using namespace Qt::StringLiterals;

TEST(BundleInfo, VersionsComeFromTheBuild)
{
    // Anchored at both ends: "3.1.0" matches, "3.1" and "3.1.0b" do not.
    EXPECT_TRUE(
        QRegularExpression(u"^\\d+\\.\\d+\\.\\d+$"_s).match(BundleInfo::bundleVersion()).hasMatch())
        << BundleInfo::bundleVersion().toStdString();
    // Older user fields are converted for databases below 8; the running version never is.
    EXPECT_GE(BundleInfo::databaseVersion(), 8);
    EXPECT_EQ(BundleInfo::databaseVersionText(), QString::number(BundleInfo::databaseVersion()));

    const QVariantMap info = BundleInfo::infoDictionary();
    EXPECT_EQ(info.value(u"CFBundleVersion"_s).toString(), BundleInfo::bundleVersion());
    EXPECT_EQ(info.value(u"CFBundleDatabaseVersion"_s).toString(),
              BundleInfo::databaseVersionText());
}

TEST(BundleInfo, RegisteredDefaultsCoverTheSettingsTheDocumentReads)
{
    const QVariantMap defaults = BundleInfo::registeredDefaults();
    struct Row {
        const char* key;
        QMetaType::Type type;
    };
    const Row rows[] = {
        {DefaultsKeys::kAutomaticallyBackup, QMetaType::Bool},
        {DefaultsKeys::kBackupDays, QMetaType::LongLong},
        {DefaultsKeys::kHideAlphabetBar, QMetaType::LongLong},
        {DefaultsKeys::kIssueNumberFormat, QMetaType::LongLong},
        {DefaultsKeys::kSaveImageIn, QMetaType::LongLong},
        {DefaultsKeys::kSaveImageFolder, QMetaType::QString},
        {DefaultsKeys::kTitleSort, QMetaType::QVariantList},
        {DefaultsKeys::kRunCount, QMetaType::LongLong},
        {DefaultsKeys::kSkarpScannerOnStart, QMetaType::LongLong},
        {DocumentKeys::kAutoIncrementIndexNumber, QMetaType::Bool},
        {DocumentKeys::kIndexNumber, QMetaType::LongLong},
    };
    for (const Row& row : rows) {
        // A key that is absent yields an invalid QVariant, whose type matches no row, so this one
        // comparison catches both a missing default and one of the wrong type.
        const QVariant value = defaults.value(QString::fromLatin1(row.key));
        EXPECT_EQ(value.typeId(), row.type) << row.key;
    }
    // A missing or zero age would prune every backup at each open.
    EXPECT_GT(defaults.value(QString::fromLatin1(DefaultsKeys::kBackupDays)).toLongLong(), 0);
}

TEST(BundleInfo, UserSeedCarriesNoIdentityOfItsOwn)
{
    const QVariantMap seed = BundleInfo::userSeed();
    // Stops here on an empty map, since the "does not contain" checks below would all pass on it.
    ASSERT_FALSE(seed.isEmpty());
    // Copied into every new database: an identity or version here would be shared by all of them.
    for (const char* key :
         {DocumentKeys::kDatabaseGUID, DocumentKeys::kDatabaseVersion,
          DocumentKeys::kApplicationVersion, DocumentKeys::kJustRestored,
          DocumentKeys::kOldBackupsMoved, DocumentKeys::kCheckForOldSearchStrings})
        EXPECT_FALSE(seed.contains(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(seed.value(QString::fromLatin1(DocumentKeys::kAutoIncrementIndexNumber)).toBool());
    // A missing key would read as 0, so -1 also proves that the seed holds the entry.
    EXPECT_EQ(seed.value(QString::fromLatin1(DocumentKeys::kLastUpdateCount)).toLongLong(), -1);
}

TEST(BundleInfo, UnknownResourceIsEmpty)
{
    EXPECT_TRUE(BundleInfo::propertyListResource(u"Example"_s).isEmpty());
    // A name that steps out of its folder gets the same empty answer as an unknown one.
    EXPECT_TRUE(BundleInfo::propertyListResource(u"../Defaults"_s).isEmpty());
}
