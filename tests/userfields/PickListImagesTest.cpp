// The pictures of pick-list values: names set from files, and the series backdrop well.

#include "PickListFixture.h"

#include "document/UserDefaults.h"
#include "userfields/PickListBackdrop.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using PickListImages = PickListFixture;

// Saves a plain 40 by 30 picture of one colour as a JPEG in the folder and returns its path. A
// failed save is recorded as a test failure, but the path comes back all the same. The colour
// matters where stored bytes are compared: red and blue pictures encode differently.
QString writeJpeg(const QString& folder, const QString& name, QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

TEST(PickListBackdropName, IsNumberLetterDAndTheCutName)
{
    struct Case {
        qint64 id;
        QString name;
        QString file;
    };
    // The first name shows lower case, a kept hyphen, and the colon and space together turned into
    // one underscore. The second is cut after 25 characters, so "the_quite_long_name_of_a_" ends
    // on the underscore of the space before "Series". An empty name still leaves the number and
    // "_d_".
    const std::vector<Case> cases = {
        {12, u"Night Watch: Year-One!"_s, u"12_d_night_watch_year-one_.jpg"_s},
        {3, u"The Quite Long Name Of A Series Indeed"_s, u"3_d_the_quite_long_name_of_a_.jpg"_s},
        {4, QString(), u"4_d_.jpg"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userfields::PickListBackdrop::fileName(c.id, c.name), c.file);
}

TEST_F(PickListImages, AJpegDroppedOnTheBackdropWellIsStoredOnceUntilCleared)
{
    model::CBItem* series = value(u"Series"_s, u"Night Watch: Year-One!"_s);
    // The id is fixed because the stored file's name begins with it: 12 and the cut name give the
    // path checked below.
    series->setUniqueID(12);
    ASSERT_TRUE(context().save());
    const QString drops = freshFolder(u"drops"_s);
    auto& controller = openManager(u"Series"_s);
    selectNamed({u"Night Watch: Year-One!"_s});
    EXPECT_EQ(controller.backdropMessage(), u"No image"_s);
    controller.editLookupItemClicked();
    ASSERT_EQ(controller.openPanel(), u"comicSeriesPanel"_s);

    const QString first = writeJpeg(drops, u"first.jpg"_s, Qt::red);
    controller.didDroppedFile(first, 5);
    const QString stored =
        QDir(document->package().imagesPath()).filePath(u"12_d_night_watch_year-one_.jpg"_s);
    ASSERT_TRUE(QFile::exists(stored));
    EXPECT_EQ(series->valueForKey(u"Backdrop").toString(), u"12_d_night_watch_year-one_.jpg"_s);
    EXPECT_FALSE(controller.backdropImage().isNull());
    EXPECT_EQ(controller.backdropMessage(), QString());
    EXPECT_EQ(controller.backdropBottomLabel(), stored);
    const QByteArray firstBytes = fileBytes(stored);
    // The dropped picture encoded at quality 50.
    EXPECT_EQ(firstBytes, userfields::PickListBackdrop::jpegData(QImage(first)));

    // A second picture waits for Clear.
    controller.didDroppedFile(writeJpeg(drops, u"second.jpg"_s, Qt::blue), 5);
    // The well already holds the red picture, so the blue one is ignored and the file keeps its
    // bytes. After Clear the third drop goes to the same path, and differing bytes show that it
    // was written.
    EXPECT_EQ(fileBytes(stored), firstBytes);
    controller.clearComicSeriesBackdrop();
    EXPECT_EQ(controller.backdropMessage(), u"No image"_s);
    EXPECT_TRUE(series->valueForKey(u"Backdrop").toString().isEmpty());
    controller.didDroppedFile(writeJpeg(drops, u"third.jpg"_s, Qt::blue), 5);
    EXPECT_NE(fileBytes(stored), firstBytes);
    controller.panelOKButtonClicked();
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(PickListImages, WhatIsNoPictureOrTooLargeWritesNothing)
{
    value(u"Series"_s, u"Solo"_s)->setUniqueID(7);
    ASSERT_TRUE(context().save());
    const QString drops = freshFolder(u"drops"_s);
    const QString text = QDir(drops).filePath(u"notes.jpg"_s);
    ASSERT_TRUE(writeBytes(text, "not a picture"));
    // A sparse file just over the cap.
    const QString huge = QDir(drops).filePath(u"huge.jpg"_s);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing sets the length to one byte over the cap without writing picture data. The
        // inner block then closes the file before the controller looks at it.
        ASSERT_TRUE(file.resize(userfields::LookupItemListController::kMaxDroppedImageBytes + 1));
    }
    auto& controller = openManager(u"Series"_s);
    selectNamed({u"Solo"_s});
    controller.editLookupItemClicked();
    // The three paths differ in kind: text in a file with a picture's ending, a file above the
    // size cap, and a folder. After each the message must still be "No image", and no file for id
    // 7 may appear.
    for (const QString& path : {text, huge, drops}) {
        controller.didDroppedFile(path, 5);
        EXPECT_EQ(controller.backdropMessage(), u"No image"_s) << path.toStdString();
    }
    EXPECT_TRUE(entriesStartingWith(document->package().imagesPath(), u"7_d_"_s).isEmpty());
    controller.panelCancelButtonClicked();
}

TEST_F(PickListImages, LinkingDroppedFilesStoresNoBackdrop)
{
    value(u"Series"_s, u"Solo"_s)->setUniqueID(8);
    ASSERT_TRUE(context().save());
    // With this preference at 2, even a valid JPEG dropped on the same well writes no file with
    // the prefix "8_d_".
    harness.defaults.setValue(u"kPreferencesDroppingCoverImage"_s, 2);
    auto& controller = openManager(u"Series"_s);
    selectNamed({u"Solo"_s});
    controller.editLookupItemClicked();
    controller.didDroppedFile(writeJpeg(freshFolder(u"drops"_s), u"a.jpg"_s, Qt::red), 5);
    EXPECT_TRUE(entriesStartingWith(document->package().imagesPath(), u"8_d_"_s).isEmpty());
    controller.panelCancelButtonClicked();
}

TEST_F(PickListImages, ImageNamesGoToEverySelectedValue)
{
    model::CBItem* a = value(u"Genre"_s, u"A"_s);
    model::CBItem* b = value(u"Genre"_s, u"B"_s);
    a->setValueForKey(u"Image", model::Value(u"old.png"_s));
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    selectNamed({u"A"_s, u"B"_s});
    // The number picks the field: 2 sets TemplateImage and 1 sets Image. Looking at b shows that
    // the name reached the second selected value too.
    controller.performDragDropOperation(u"/pictures/x.png"_s, 2);
    EXPECT_EQ(b->valueForKey(u"TemplateImage").toString(), u"/pictures/x.png"_s);
    // An empty optional means that browsing chose no file: the first value keeps "old.png" instead
    // of losing its name.
    controller.browseDidEnd(std::nullopt, 1);
    EXPECT_EQ(a->valueForKey(u"Image").toString(), u"old.png"_s);
    controller.browseDidEnd(u"/pictures/y.jpg"_s, 1);
    EXPECT_EQ(b->valueForKey(u"Image").toString(), u"/pictures/y.jpg"_s);
    controller.clearField(1);
    EXPECT_EQ(a->valueForKey(u"Image").toString(), QString());
    controller.performDragDropOperation(u"/pictures/z.jpg"_s, 3);
    EXPECT_EQ(a->valueForKey(u"Image").toString(), QString());
}

} // namespace
} // namespace cv::test
