// The edit window's image wells over a real store and image folder: what multiple edit keeps and
// clears, linking and copying dropped files, the drop question, temporary pictures removed after
// save and on Cancel, and how the cover search is set up per well.

#include "editing/CoverWells.h"
#include "editing/EditStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

class CoverWellsTest : public testing::Test
{
protected:
    // Only these three wells exist in the object. Each call makes a new one over the same image
    // folder, and its temporary pictures go into a folder that is separate from the user's files.
    CoverWells wells() const
    {
        return CoverWells(store.environment.images,
                          {CoverWells::Front, CoverWells::Back, CoverWells::Backdrop},
                          m_temporaryRoot.path());
    }
    QString picture(const QString& name)
    {
        // A real image file is needed because the wells read the picture itself. PNG is always
        // written, whatever suffix the name has.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    static QList<model::CBCollectible*> items(std::initializer_list<CBComic*> comics)
    {
        return {comics.begin(), comics.end()};
    }

    test::EditStoreFixture store;
    QTemporaryDir m_files;
    // Where fresh pictures lie, apart from the files the user links to.
    QTemporaryDir m_temporaryRoot;
};

TEST_F(CoverWellsTest, MultipleEditKeepsUntouchedWellsAndClearRemovesEveryFrontCover)
{
    CBComic* a = store.comic(u"A"_s);
    CBComic* b = store.comic(u"B"_s);
    a->setValueForKey(u"FrontCover", Value(u"/covers/a.jpg"_s));
    b->setValueForKey(u"FrontCover", Value(u"/covers/b.jpg"_s));
    a->setValueForKey(u"BackCover", Value(u"/covers/back.jpg"_s));
    CoverWells w = wells();
    // The two front covers differ, so the well cannot show one path and says "Multiple". Saving in
    // that state must write nothing, or one comic would get the other's cover.
    w.load(items({a, b}));
    EXPECT_EQ(w.caption(CoverWells::Front), u"Multiple"_s);
    EXPECT_EQ(w.message(CoverWells::Front), u"Multiple"_s);
    w.save(items({a, b}), 0);
    EXPECT_EQ(a->FrontCover(), u"/covers/a.jpg"_s);
    EXPECT_EQ(b->FrontCover(), u"/covers/b.jpg"_s);

    // Clearing is a change of its own, distinct from an untouched well, and on save it applies to
    // each loaded comic. The back cover of the first comic stays because that well was not
    // touched.
    w.clearCover(CoverWells::Front);
    EXPECT_EQ(w.caption(CoverWells::Front), u"Clear"_s);
    w.save(items({a, b}), 0);
    EXPECT_TRUE(a->FrontCover().isEmpty());
    EXPECT_TRUE(b->FrontCover().isEmpty());
    EXPECT_EQ(a->BackCover(), u"/covers/back.jpg"_s);
}

TEST_F(CoverWellsTest, DropSettingsLinkCopyOrAsk)
{
    CBComic* comic = store.comic(u"Dropped"_s);
    CoverWells w = wells();
    w.load(items({comic}));
    EXPECT_EQ(w.message(CoverWells::Front), u"No image"_s);

    // 2: the item links to the file.
    const QString file = picture(u"front.png"_s);
    // With setting 2 the file's own path is kept and stored as it is; no temporary file is needed.
    EXPECT_EQ(w.dropFile(CoverWells::Front, file, 2), CoverWells::DropAction::Link);
    EXPECT_EQ(w.caption(CoverWells::Front), file);
    EXPECT_EQ(w.message(CoverWells::Front), u""_s);
    w.save(items({comic}), 0);
    EXPECT_EQ(comic->FrontCover(), file);

    // 1: a temporary JPEG, copied into the image folder on save, then removed.
    EXPECT_EQ(w.dropFile(CoverWells::Back, file, 1), CoverWells::DropAction::Copy);
    ASSERT_EQ(w.temporaryFiles().size(), 1);
    const QString temporary = w.temporaryFiles().first();
    EXPECT_TRUE(temporary.endsWith(u".jpg"_s));
    EXPECT_EQ(QImage(temporary).format() != QImage::Format_Invalid, true);
    EXPECT_EQ(w.caption(CoverWells::Back), u""_s) << "a temporary picture shows no path";
    w.save(items({comic}), 0);
    const QString stored = comic->BackCover();
    // A copied picture is stored as a bare file name, and the next check finds it by joining that
    // name to the image folder.
    EXPECT_FALSE(stored.contains(u'/')) << stored.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(store.environment.images).filePath(stored)));
    // Saving leaves the temporary picture for this call to remove. The stored copy is a separate
    // file.
    w.discardTemporaryFiles();
    EXPECT_FALSE(QFile::exists(temporary));

    // Anything else: ask; "don't ask again" hands back the choice to store.
    EXPECT_EQ(w.dropFile(CoverWells::Backdrop, file, 0), CoverWells::DropAction::Ask);
    EXPECT_TRUE(w.hasPendingDrop());
    EXPECT_EQ(w.path(CoverWells::Backdrop), std::nullopt) << "the well keeps its image meanwhile";
    // The result 2 is the same number that dropFile() takes for linking, so it can be stored and
    // passed in at the next drop. Answering uses up the waiting drop, which is why the second
    // answer returns nothing.
    EXPECT_EQ(w.answerPendingDrop(CoverWells::kLinkButton, true), 2);
    EXPECT_EQ(w.path(CoverWells::Backdrop), file);
    EXPECT_FALSE(w.answerPendingDrop(CoverWells::kCopyButton, true)) << "nothing is waiting";
}

TEST_F(CoverWellsTest, TemporaryPicturesGoWhenTheEditIsCancelled)
{
    QString temporary;
    {
        // The inner block stands for the life of the edit. Leaving it without a save destroys the
        // wells, and their destructor has to delete the temporary picture.
        CoverWells w = wells();
        ASSERT_TRUE(w.processImageData(CoverWells::Front, QImage(picture(u"x.png"_s))));
        temporary = w.temporaryFiles().first();
        EXPECT_TRUE(QFile::exists(temporary));
        // A null image and a well number that does not exist are both refused with false.
        EXPECT_FALSE(w.processImageData(CoverWells::Front, QImage()));
        EXPECT_FALSE(w.processImageData(9, QImage(picture(u"y.png"_s)))) << "no such well";
    }
    EXPECT_FALSE(QFile::exists(temporary));
}

TEST_F(CoverWellsTest, ABareNameIsShownFromTheImageFolder)
{
    CBComic* comic = store.comic(u"Stored"_s);
    // QFile::copy does not create missing folders, so the image folder has to exist first.
    QDir().mkpath(store.environment.images);
    QFile::copy(picture(u"p.png"_s), QDir(store.environment.images).filePath(u"1_f_stored.jpg"_s));
    comic->setValueForKey(u"FrontCover", Value(u"1_f_stored.jpg"_s));
    CoverWells w = wells();
    w.load(items({comic}));
    // The comic holds only the file name, and the well completes it with the image folder to find
    // the picture.
    EXPECT_EQ(w.location(CoverWells::Front),
              QDir(store.environment.images).filePath(u"1_f_stored.jpg"_s));
    EXPECT_FALSE(w.image(CoverWells::Front).isNull());
    EXPECT_EQ(w.message(CoverWells::Back), u"No image"_s);
    // A path whose file is missing gets a different message from an empty field, so the user can
    // tell a broken link from no cover. The second load is needed for the wells to take in the
    // changed value.
    comic->setValueForKey(u"BackCover", Value(u"/nowhere/back.jpg"_s));
    w.load(items({comic}));
    EXPECT_EQ(w.message(CoverWells::Back), u"Image does not exist"_s);
}

TEST(CoverSearchTest, BackdropsAskForBackdropsAndNeverNotify)
{
    const auto backdrop = CoverWells::searchSetup(CoverWells::Backdrop);
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->imageType, u"backdrop"_s);
    EXPECT_FALSE(backdrop->notifyServer);
    EXPECT_TRUE(backdrop->additionalKeywords);
    EXPECT_TRUE(CoverWells::searchSetup(CoverWells::Front)->notifyServer);
    EXPECT_EQ(CoverWells::searchSetup(CoverWells::PreviewArt)->imageType, u"previewart"_s);
    // A number without a search setup gives an empty result, so callers must test it before use.
    EXPECT_FALSE(CoverWells::searchSetup(8));
}

} // namespace
} // namespace cv
