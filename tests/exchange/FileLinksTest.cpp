/*
 * Checks the repair of stored file paths: finding those that lead nowhere, scoring files as
 * replacements, and writing the new path back to the item. A link carries its current folder and
 * file name. Scoring or a manual base fills in the new folder, and updatePath then stores that
 * folder joined with the name. The scoring tests work on bare links, while the scan tests read the
 * paths from a real document.
 */
#include "ExchangeFixture.h"

#include "exchange/CBFileLink.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

CBFileLink linkFor(const QString& folder, const QString& name)
{
    CBFileLink link;
    link.currentFolder = folder;
    link.currentFileName = name;
    return link;
}

TEST(FileLinksTest, MatchScoresCountTheSharedFolderLevels)
{
    // The scores fit two points for the same file name, whatever its case, and one for each folder
    // shared when counting back from the file. So /x/b/a.jpg scores 2 against /y/c, 3 against /y/b
    // and 4 against /x/b. Another file name scores 0 even in the same folder.
    const struct {
        const char* candidate;
        const char* folder;
        int score;
    } cases[] = {
        {"/Volumes/Disk/Pics/a.jpg", "/Pics", 3},
        {"/x/b/a.jpg", "/y/c", 2},
        {"/x/b/a.jpg", "/y/b", 3},
        {"/x/b/A.JPG", "/x/b", 4},
        {"/x/b/other.jpg", "/x/b", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            linkFor(QString::fromUtf8(c.folder), u"a.jpg"_s).match(QString::fromUtf8(c.candidate)),
            c.score)
            << c.candidate;
}

TEST(FileLinksTest, TiesGoToTheFirstLinkAndOnlyHigherScoresReplace)
{
    std::vector<CBFileLink> links{linkFor(u"/old/one"_s, u"a.jpg"_s),
                                  linkFor(u"/old/two"_s, u"a.jpg"_s)};
    // The candidate scores 2 for both links, since only the name agrees. One candidate goes to one
    // link, and in a tie that is the first.
    offerCandidate(links, u"/new/x/a.jpg"_s);
    EXPECT_EQ(links[0].theNewFolder, u"/new/x"_s);
    EXPECT_TRUE(links[1].theNewFolder.isEmpty());
    offerCandidate(links, u"/new/y/a.jpg"_s); // the same score: no change for the first
    EXPECT_EQ(links[0].theNewFolder, u"/new/x"_s);
    EXPECT_EQ(links[1].theNewFolder, u"/new/y"_s);
    // The shared folder "one" raises the score to 3, which beats the 2 the first link holds, so
    // its folder is replaced.
    offerCandidate(links, u"/new/one/a.jpg"_s);
    EXPECT_EQ(links[0].theNewFolder, u"/new/one"_s);
}

TEST(FileLinksTest, TheManualBaseIsCompareByTextAndReplacedWithCase)
{
    std::vector<CBFileLink> links{linkFor(u"/Users/ann/pics"_s, u"a.jpg"_s),
                                  linkFor(u"/Users/anna/pics"_s, u"b.jpg"_s),
                                  linkFor(u"/USERS/ann/x"_s, u"c.jpg"_s)};
    // The common base is the longest shared text, not the longest shared folder, which would be
    // /Users.
    EXPECT_EQ(manualCurrentBaseFolder({links[0], links[1]}), u"/Users/ann"_s);
    applyManualBase(links, u"/Users/ann"_s, u"/Disk"_s);
    EXPECT_EQ(links[0].theNewFolder, u"/Disk/pics"_s);
    // The replacement also works on text: /Users/anna/pics begins with /Users/ann, so the rest,
    // "a/pics", is put straight after /Disk.
    EXPECT_EQ(links[1].theNewFolder, u"/Diska/pics"_s);
    // The base differs in case here, so nothing is replaced and the link gets its own current
    // folder as the new one.
    EXPECT_EQ(links[2].theNewFolder, u"/USERS/ann/x"_s);
}

TEST(FileLinksTest, AMissingBareNameIsListedUnderTheImagesFolderAndUpdatedToAFullPath)
{
    ExchangeFixture f;
    const QString existing = test::freshFolder(u"present"_s);
    model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"Lost"_s);
    comic->setValueForKey(u"FrontCover", u"x.jpg"_s);
    comic->setValueForKey(u"BackCover", existing); // a folder that exists: not listed
    FileLinkScan scan(f.context(), f.registry);
    std::vector<CBFileLink> links = scan.invalidLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].currentFileName, u"x.jpg"_s);
    EXPECT_EQ(links[0].currentFolder, scan.internalFolder());
    EXPECT_EQ(links[0].itemTitle, u"Lost"_s);
    EXPECT_EQ(links[0].typeString, u"Front Cover"_s);
    links[0].theNewFolder = u"/new/place"_s;
    EXPECT_TRUE(links[0].updatePath());
    EXPECT_EQ(comic->valueForKey(u"FrontCover").toString(), u"/new/place/x.jpg"_s);
}

// A stored path is offered for repair exactly when no file or folder is there; a link counts by
// what it leads to.
TEST(FileLinksTest, APathIsMissingWhenNothingIsThereLinksFollowed)
{
    ExchangeFixture f;
    const QString folder = test::freshFolder(u"links"_s);
    ASSERT_TRUE(test::writeBytes(folder + u"/real.jpg"_s, "jpeg"));
    ASSERT_TRUE(QFile::link(folder + u"/real.jpg"_s, folder + u"/good-link.jpg"_s));
    // The target gone.jpg is never made, so the link itself exists but leads nowhere.
    ASSERT_TRUE(QFile::link(folder + u"/gone.jpg"_s, folder + u"/dangling.jpg"_s));
    const struct {
        const char* name;
        bool missing;
    } cases[] = {
        {"real.jpg", false},
        {"good-link.jpg", false},
        {"dangling.jpg", true},
        {"absent.jpg", true},
    };
    for (const auto& c : cases) {
        CBFileLink link = linkFor(folder, QString::fromLatin1(c.name));
        EXPECT_EQ(FileLinkScan::isMissing(link), c.missing) << c.name;
        model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"T"_s);
        comic->setValueForKey(u"FrontCover", link.currentPath());
    }
    QStringList listed;
    for (const CBFileLink& link : FileLinkScan(f.context(), f.registry).invalidLinks())
        listed << link.currentFileName;
    // The order of the scan is not at issue here, so the names are sorted before they are
    // compared.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{u"absent.jpg"_s, u"dangling.jpg"_s}));
}

// Read a few records at a time, as the windows read them between turns of their event loop, the
// stored paths come out complete and in the order of a reading in one go: the items' fields row
// by row, then the pick-list values' images, then the local links.
TEST(FileLinksTest, ReadingInSlicesKeepsEveryPathInItsOrder)
{
    ExchangeFixture f;
    model::CBItem* a = test::DocumentHarness::addComic(f.context(), u"A"_s);
    a->setValueForKey(u"FrontCover", u"a_front.jpg"_s);
    a->setValueForKey(u"BackCover", u"a_back.jpg"_s);
    model::CBItem* b = test::DocumentHarness::addComic(f.context(), u"B"_s);
    b->setValueForKey(u"FrontCover", u"/covers/b_front.jpg"_s);
    test::DocumentHarness::addComic(f.context(), u"C"_s);
    model::CBItem* publisher = model::CBItem::newObjectWithEntityName(u"Publisher"_s, f.context());
    ASSERT_NE(publisher, nullptr);
    publisher->setValueForKey(u"DisplayName", u"Pub"_s);
    publisher->setValueForKey(u"Image", u"pub.png"_s);
    model::CBItem* link = model::CBItem::newObjectWithEntityName(u"LocalLink"_s, f.context());
    ASSERT_NE(link, nullptr);
    link->setValueForKey(u"URL", u"file:///docs/read.pdf"_s);
    // The front covers of A and B both come before the back cover of A. Comic C has no images and
    // adds no name.
    const QStringList expected{u"a_front.jpg"_s, u"b_front.jpg"_s, u"a_back.jpg"_s, u"pub.png"_s,
                               u"read.pdf"_s};

    const FileLinkScan scan(f.context(), f.registry);
    for (const std::size_t slice :
         {std::size_t(1), std::size_t(2), std::size_t(5), ReferenceReading::kRecordsPerTurn}) {
        ReferenceReading reading(scan, false);
        const std::size_t records = reading.recordCount();
        // With more than five records, the slices of 1, 2 and 5 each need more than one turn.
        ASSERT_GT(records, std::size_t(5));
        // The count starts at one because the call that reaches the end answers false and so never
        // enters the loop.
        std::size_t turns = 1;
        std::size_t before = 0;
        while (reading.readNext(slice)) {
            // Every turn moves on by the slice, never past the end.
            EXPECT_EQ(reading.recordsRead(), before + slice) << slice;
            before = reading.recordsRead();
            ++turns;
        }
        EXPECT_EQ(reading.recordsRead(), records) << slice;
        // This is the record count divided by the slice, rounded up: seven records in slices of
        // two take four turns. When the division is exact, no empty turn may follow.
        EXPECT_EQ(turns, (records + slice - 1) / slice) << slice;
        QStringList names;
        for (const CBFileLink& read : reading.takeReferences())
            names << read.currentFileName;
        EXPECT_EQ(names, expected) << slice;
    }
}

} // namespace
} // namespace cv::exchange
