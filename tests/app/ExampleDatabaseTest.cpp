/*
 * Checks when the example package is unpacked, when the step is skipped and what a rejected
 * archive leaves on disk. Each test gets its own temporary folder from the fixture, writes a small
 * zip there if it needs one, and compares both the returned outcome and the files found
 * afterwards.
 */
#include "app/lifecycle/ExampleDatabase.h"

#include "foundation/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

class ExampleDatabaseTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    QString archiveOf(const QList<ZipEntry>& entries)
    {
        const QString archive = path(QStringLiteral("Example.zip"));
        EXPECT_TRUE(writeZipArchive(archive, entries).ok());
        return archive;
    }

    QTemporaryDir dir;
    // Members are initialized in declaration order, so this must stay below dir, whose path it
    // uses.
    const QString target = dir.filePath(QStringLiteral("support/Example.vdxp"));

    // Creates the parent folder but not the target, so each test starts with the package missing.
    void SetUp() override { QDir(dir.path()).mkpath(QStringLiteral("support")); }
};

TEST_F(ExampleDatabaseTest, TheArchivedPackageIsUnpackedOnlyWhenMissing)
{
    const QString archive = archiveOf({
        {QStringLiteral("Example.vdxp/Comic_data"), "store", {}},
        {QStringLiteral("Example.vdxp/Images/"), {}, {}},
    });
    EXPECT_EQ(ExampleDatabase::installIfMissing(target, archive),
              ExampleDatabase::Outcome::Installed);
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/Comic_data")));
    EXPECT_TRUE(QDir(target + QStringLiteral("/Images")).exists());

    // With the data file gone but the package folder still there, a second unpacking would show by
    // bringing the file back.
    QFile::remove(target + QStringLiteral("/Comic_data"));
    EXPECT_EQ(ExampleDatabase::installIfMissing(target, archive),
              ExampleDatabase::Outcome::AlreadyThere);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/Comic_data")));
}

TEST_F(ExampleDatabaseTest, ABuildWithoutTheArchiveStartsWithoutTheExample)
{
    EXPECT_EQ(ExampleDatabase::installIfMissing(target, QString()),
              ExampleDatabase::Outcome::NoArchive);
    // A path that names no existing archive gets the same outcome as an empty one, not Failed.
    EXPECT_EQ(ExampleDatabase::installIfMissing(target, QStringLiteral(":/bundle/Example.zip")),
              ExampleDatabase::Outcome::NoArchive);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ExampleDatabaseTest, AnArchiveWithAnythingBesideThePackageLeavesNothingBehind)
{
    const QString stray = archiveOf({
        {QStringLiteral("Example.vdxp/Comic_data"), "store", {}},
        {QStringLiteral("Other/readme.txt"), "x", {}},
    });
    EXPECT_EQ(ExampleDatabase::installIfMissing(target, stray), ExampleDatabase::Outcome::Failed);
    EXPECT_FALSE(QFile::exists(target));
    // Hidden entries are listed too, so a leftover with a dot name would also fail the check.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("support")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace
} // namespace cv::app
