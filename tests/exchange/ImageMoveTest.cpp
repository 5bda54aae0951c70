/*
 * Checks that cover images move between the database's internal folder and an external one chosen
 * in the preferences, and that the records follow them. Each test writes files on disk, names them
 * in a comic's cover fields, then changes the preferences and runs the move. A move has three
 * stages that must stay in order: gather the links, move each file, then save and remove the
 * sources.
 */
#include "ExchangeFixture.h"

#include "document/UserDefaults.h"
#include "exchange/ImageMove.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// Returns how many links moved. The save runs even when that count is 0, and must succeed then
// too.
int moveAll(ImageMove& move)
{
    int moved = 0;
    for (CBFileLink& link : move.gather())
        moved += move.moveFileTo(link, move.destination()) ? 1 : 0;
    QString error;
    EXPECT_TRUE(move.saveAndRemoveSources(true, &error)) << error.toStdString();
    return moved;
}

TEST(ImageMoveTest, ImagesMoveOutAndBackIn)
{
    ExchangeFixture f;
    const QString external = test::freshFolder(u"external"_s);
    ImageMove move(f.context(), f.registry);
    const QString internal = move.destination();
    QDir().mkpath(internal);
    ASSERT_TRUE(test::writeBytes(internal + u"/1_f.jpg"_s, "front"));
    model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"A"_s);
    comic->setValueForKey(u"FrontCover", u"1_f.jpg"_s);
    ASSERT_TRUE(f.context().save());

    // Setting 2 without a folder: nothing moves.
    f.harness.defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    // The ImageMove was built before the preference changed, so destination() has to follow the
    // current setting.
    EXPECT_TRUE(move.destination().isEmpty());
    EXPECT_EQ(moveAll(move), 0);

    f.harness.defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    EXPECT_EQ(moveAll(move), 1);
    // An image in the external folder is recorded by its full path, one in the internal folder by
    // its bare name.
    EXPECT_EQ(comic->valueForKey(u"FrontCover").toString(), external + u"/1_f.jpg"_s);
    EXPECT_FALSE(QFile::exists(internal + u"/1_f.jpg"_s));
    EXPECT_EQ(ImageMove::summary(1), u"1 image moved successfully."_s);

    f.harness.defaults.setValue(u"kPreferencesSaveImageIn"_s, 0);
    EXPECT_EQ(moveAll(move), 1);
    EXPECT_EQ(comic->valueForKey(u"FrontCover").toString(), u"1_f.jpg"_s);
    EXPECT_EQ(test::fileBytes(internal + u"/1_f.jpg"_s), QByteArray("front"));
    EXPECT_EQ(ImageMove::summary(2), u"2 images moved successfully."_s);
}

TEST(ImageMoveTest, AnExistingTargetIsReusedOnlyWhenIdentical)
{
    ExchangeFixture f;
    const QString external = test::freshFolder(u"external"_s);
    ImageMove move(f.context(), f.registry);
    const QString internal = move.destination();
    QDir().mkpath(internal);
    ASSERT_TRUE(test::writeBytes(internal + u"/same.jpg"_s, "same"));
    ASSERT_TRUE(test::writeBytes(internal + u"/clash.jpg"_s, "mine"));
    ASSERT_TRUE(test::writeBytes(external + u"/same.jpg"_s, "same"));
    ASSERT_TRUE(test::writeBytes(external + u"/clash.jpg"_s, "theirs"));
    model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"A"_s);
    comic->setValueForKey(u"FrontCover", u"same.jpg"_s);
    comic->setValueForKey(u"BackCover", u"clash.jpg"_s);
    ASSERT_TRUE(f.context().save());
    f.harness.defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    f.harness.defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    // Both links count as moved: same.jpg adopts the identical file already there, while clash.jpg
    // differs from its namesake and becomes clash-1.jpg.
    EXPECT_EQ(moveAll(move), 2);
    EXPECT_EQ(comic->valueForKey(u"FrontCover").toString(), external + u"/same.jpg"_s);
    EXPECT_EQ(comic->valueForKey(u"BackCover").toString(), external + u"/clash-1.jpg"_s);
    EXPECT_EQ(test::fileBytes(external + u"/clash.jpg"_s), QByteArray("theirs"));
    EXPECT_EQ(test::fileBytes(external + u"/clash-1.jpg"_s), QByteArray("mine"));
}

} // namespace
} // namespace cv::exchange
