// Typed links: type names and numbers, the file kind of local links, duplication.

#include "EntityStoreFixture.h"

#include "model/entities/CBLinkBaseBookCollectible.h"
#include "model/entities/RankedLists.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

TEST(CBLinkTypes, NumbersAndNamesMapBothWays)
{
    const struct {
        qint64 id;
        const char* name;
    } table[] = {{0, "Other"},       {1, "Image"},   {2, "Movie"},      {3, "Trailer URL"},
                 {4, "URL"},         {5, "eBook"},   {6, "Audio Book"}, {7, "Playlist"},
                 {8, "Other Image"}, {9, "Trailer"}, {10, "Other"},     {-1, "Other"}};
    for (const auto& row : table) {
        EXPECT_EQ(CBLink::typeIDString(row.id), QString::fromLatin1(row.name)) << row.id;
        if (row.id >= 0 && row.id <= 9) {
            EXPECT_EQ(CBLink::TypeIDFromString(QString::fromLatin1(row.name)), row.id);
        }
    }
    EXPECT_EQ(CBLink::TypeIDFromString(u"url"_s), 0) << "names compare exactly";
    EXPECT_EQ(CBLink::TypeIDFromString(u"Trailer "_s), 0);
}

TEST(CBLinkTypes, LocalLinksDescribeTheirFileKind)
{
    cv::test::EntityStoreFixture fixture;
    auto* link = dynamic_cast<CBLinkBaseBookCollectible*>(
        CBItem::newObjectWithEntityName(u"LocalLink"_s, fixture.main()));
    EXPECT_EQ(link->Type(), QString(u""_s)) << "no URL";
    EXPECT_TRUE(link->Icon().isEmpty());

    const QString path = QDir(fixture.folder()).filePath(u"notes.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain words\n");
    file.close();
    link->setURL(path);
    EXPECT_FALSE(link->Type().isEmpty());
    EXPECT_NE(link->Type(), u"File not exists"_s);
    EXPECT_FALSE(link->Icon().isEmpty());
    link->setURL(QUrl::fromLocalFile(path).toString());
    EXPECT_NE(link->Type(), u"File not exists"_s) << "a file URL names the same file";
    QFile::remove(path);
    EXPECT_EQ(link->Type(), u"File not exists"_s);

    link->setDescription(u"Notes"_s);
    EXPECT_EQ(link->description(),
              u"CBLinkBaseBookCollectible (%1) Notes"_s.arg(QUrl::fromLocalFile(path).toString()));
}

TEST(CBLinkTypes, ADuplicateNamesTheSourcesItemUntilMoved)
{
    cv::test::EntityStoreFixture fixture;
    CBItem* comic = CBItem::newObjectWithEntityName(u"Comic"_s, fixture.main());
    CBItem* link = CBItem::newObjectWithEntityName(u"OnlineLink"_s, fixture.main());
    link->setValueForKey(u"URL", u"https://example.org"_s);
    link->setValueForKey(u"TypeID", 4);
    RankedLists::append(*comic, u"OnlineLinks", *link);
    CBItem* copy = CBItem::duplicate(*link, fixture.main());
    EXPECT_EQ(copy->collectible(), comic);
    EXPECT_EQ(copy->valueForKey(u"URL").toString(), u"https://example.org"_s);
    EXPECT_EQ(copy->valueForKey(u"Rank").toInt(), 1);
    EXPECT_EQ(copy->entityName(), u"OnlineLink"_s);
}

} // namespace
