// Drops on the link tables, stored file links and the pick-list buttons.

#include "editing/ComicLists.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using ComicLists::LinkTable;

// The caller owns the result; the tests put it into a unique_ptr at once.
QMimeData* urls(const QList<QUrl>& list)
{
    auto* data = new QMimeData;
    data->setUrls(list);
    return data;
}

TEST(ComicListsTest, DropsOnTheLinkTables)
{
    std::unique_ptr<QMimeData> page(urls({QUrl(u"https://example.org/issue?id=1"_s)}));
    // The same kind of drop is judged by the table it lands on. A web address is accepted by the
    // online table with type 4, a single local file by the local table with type 1, and each is
    // refused by the other.
    const auto web = ComicLists::linkDrop(LinkTable::Online, *page);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->typeId, 4);
    EXPECT_EQ(web->url, u"https://example.org/issue?id=1"_s);
    EXPECT_FALSE(ComicLists::linkDrop(LinkTable::Local, *page));

    std::unique_ptr<QMimeData> one(urls({QUrl::fromLocalFile(u"/comics/scan one.pdf"_s)}));
    const auto file = ComicLists::linkDrop(LinkTable::Local, *one);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->typeId, 1);
    EXPECT_EQ(file->url, u"/comics/scan one.pdf"_s);
    EXPECT_FALSE(ComicLists::linkDrop(LinkTable::Online, *one)) << "a file is no web link";

    std::unique_ptr<QMimeData> two(
        urls({QUrl::fromLocalFile(u"/a.pdf"_s), QUrl::fromLocalFile(u"/b.pdf"_s)}));
    EXPECT_FALSE(ComicLists::linkDrop(LinkTable::Local, *two)) << "two files are refused";
    std::unique_ptr<QMimeData> local(urls({QUrl(u"http://localhost/x"_s)}));
    // An http address alone is not enough: one that points to localhost is refused as a web link.
    EXPECT_FALSE(ComicLists::linkDrop(LinkTable::Online, *local));
    QMimeData text;
    text.setText(u"plain"_s);
    EXPECT_FALSE(ComicLists::linkDrop(LinkTable::Online, text));
    EXPECT_FALSE(ComicLists::linkDrop(LinkTable::Other, *page));
}

TEST(ComicListsTest, AStoredFileLinkNamesItsFile)
{
    // A plus sign is part of the file name and must not turn into a space, in a plain path or in a
    // file address.
    EXPECT_EQ(ComicLists::localLinkPath(u"/comics/a+b.pdf"_s), u"/comics/a+b.pdf"_s);
    EXPECT_EQ(ComicLists::localLinkPath(u"file:///comics/a+b%20c.pdf"_s), u"/comics/a+b c.pdf"_s);
    // Percent codes are decoded in plain paths too: %C3%A9 is the UTF-8 form of é.
    EXPECT_EQ(ComicLists::localLinkPath(u"/comics/caf%C3%A9.pdf"_s), u"/comics/café.pdf"_s);
}

TEST(ComicListsTest, PickListButtons)
{
    const auto series = ComicLists::pickListButton(19);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->listName, u"Series"_s);
    EXPECT_EQ(series->fieldKey, u"seriesString"_s);
    EXPECT_EQ(ComicLists::pickListButton(1)->listName, u"Age"_s);
    EXPECT_EQ(ComicLists::pickListButton(23)->listName, u"Tags"_s);
    // Button 6 exists but has no field key, so callers must allow for an empty one.
    EXPECT_TRUE(ComicLists::pickListButton(6)->fieldKey.isEmpty());
    // Valid numbers run from 1 to 23; the values just outside give no button at all.
    EXPECT_FALSE(ComicLists::pickListButton(0));
    EXPECT_FALSE(ComicLists::pickListButton(24));
}

} // namespace
} // namespace cv
