/*
 * Finds image files that no record refers to and moves the checked ones to the Trash. The tests
 * fill a folder with files, point cover fields or a link at some of them, save, and compare the
 * scan with what should be left over. One test uses the internal folder, where results are
 * relative names, the other an external folder, where they are full paths.
 */
#include "ExchangeFixture.h"

#include "document/UserDefaults.h"
#include "exchange/OrphanImages.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// Creates the parent folder first, which "sub/17.jpg" depends on.
void writeFile(const QString& path, qint64 bytes = 10)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(test::writeBytes(path, QByteArray(bytes, 'x')));
}

// Sorted, so the tests do not depend on the order in which a scan returns its items.
QStringList listedPaths(const std::vector<CBOrphanImageItem>& items)
{
    QStringList paths;
    for (const CBOrphanImageItem& item : items)
        paths << item.path;
    paths.sort();
    return paths;
}

TEST(OrphanImagesTest, TheInternalFolderListsOnlyWhatNoRecordNames)
{
    ExchangeFixture f;
    OrphanImages orphans(f.context(), f.registry);
    const QString folder = orphans.directoryPath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(orphans.isExternal());
    // Files 12, 14, 15 and 16 will be referenced by bare name, full path, "./" path and file URL.
    // COVER.JPG, cover.jpeg, scan.tif and sub/17.jpg are not referenced by any record, yet the
    // scan must leave them out too.
    for (const char* name : {"12_f_title.jpg", "13_f_title.jpg", "14_f_full.jpg", "15_dot.png",
                             "16_link.gif", "COVER.JPG", "cover.jpeg", "scan.tif", "sub/17.jpg"})
        writeFile(folder + u'/' + QLatin1String(name));
    writeFile(folder + u"/big.bmp"_s, 1'500'000);
    model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"A"_s);
    comic->setValueForKey(u"FrontCover", u"12_f_title.jpg"_s);
    comic->setValueForKey(u"BackCover", folder + u"/14_f_full.jpg"_s);
    model::CBItem* other = test::DocumentHarness::addComic(f.context(), u"B"_s);
    // The same file through "./": compared as canonical paths.
    other->setValueForKey(u"FrontCover", folder + u"/./15_dot.png"_s);
    model::CBItem* link = model::CBItem::newObjectWithEntityName(u"LocalLink"_s, f.context());
    ASSERT_NE(link, nullptr);
    link->setValueForKey(u"URL", u"file://"_s + folder + u"/16_link.gif"_s);
    ASSERT_TRUE(f.context().save());

    std::vector<CBOrphanImageItem> items = orphans.scan();
    EXPECT_EQ(listedPaths(items), (QStringList{u"13_f_title.jpg"_s, u"big.bmp"_s}));
    const auto big = std::find_if(items.begin(), items.end(),
                                  [](const auto& item) { return item.path == u"big.bmp"; });
    ASSERT_NE(big, items.end());
    // Megabytes are decimal: 1500000 bytes divided by 1000000 gives 1.50.
    EXPECT_EQ(megabytes(big->size), u"1.50 MB"_s);
    EXPECT_EQ(OrphanImages::countLabel(items), u"0 of 2 images"_s);

    // Only files that really went to the Trash leave the list.
    for (CBOrphanImageItem& item : items)
        item.isChecked = true;
    // Deleting the file behind the list's back makes its move to the Trash fail. The iterator is
    // used here for the last time, since removeImages changes the vector.
    QFile::remove(big->fullPath);
    const QStringList failed = orphans.removeImages(items);
    EXPECT_EQ(failed, QStringList{u"big.bmp"_s});
    EXPECT_EQ(listedPaths(items), QStringList{u"big.bmp"_s});
    EXPECT_FALSE(QFile::exists(folder + u"/13_f_title.jpg"_s));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash/files"_s;
    // Matched by prefix, because the Trash may rename a file to avoid a clash.
    EXPECT_FALSE(QDir(trash).entryList({u"13_f_title*"_s}).isEmpty()) << trash.toStdString();
}

TEST(OrphanImagesTest, AnExternalFolderListsFullPathsAndIgnoresBareNames)
{
    ExchangeFixture f;
    const QString external = test::freshFolder(u"external"_s);
    f.harness.defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    f.harness.defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    OrphanImages orphans(f.context(), f.registry);
    EXPECT_TRUE(orphans.isExternal());
    EXPECT_EQ(orphans.directoryPath(), external);
    writeFile(external + u"/used.jpg"_s);
    writeFile(external + u"/bare.jpg"_s);
    model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"A"_s);
    comic->setValueForKey(u"FrontCover", external + u"/used.jpg"_s);
    // A bare name refers to the internal folder, not to this one.
    comic->setValueForKey(u"BackCover", u"bare.jpg"_s);
    // Although bare.jpg exists here and a record has that name, it is still listed, with its full
    // path.
    EXPECT_EQ(listedPaths(orphans.scan()), QStringList{external + u"/bare.jpg"_s});
}

} // namespace
} // namespace cv::exchange
