/*
 * Checks the way of a dropped cover image from the drag data to the comic's FrontCover value. The
 * first test decides which drags count as one image file. The fixture tests then run a drop with
 * no stored choice, with copying, with linking and with an unusable image folder, counting saves
 * and refreshes through the callbacks they hand over. The last test opens the popover that asks
 * the question and reads the answer from its signal.
 */
#include "mainwindow/drop/CoverDrop.h"
#include "ComicStoreFixture.h"
#include "document/UserDefaults.h"
#include "mainwindow/widgets/drop/CoverDropPopover.h"
#include "model/entities/CBComic.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

using mainwindow::CoverDrop;

// The caller owns the returned object, which has no parent; the tests wrap it in a unique_ptr.
QMimeData* filesData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

TEST(CoverDropFiles, OneJpegOrPngFileOnly)
{
    struct Case {
        const char* name;
        QStringList paths;
        bool accepted;
    };
    // The test creates none of these files, so the verdict has to come from the paths. The suffix
    // counts in either case, and a file merely named "jpg" has no suffix.
    const Case cases[] = {
        {"upper-case png", {u"/tmp/X.PNG"_s}, true},
        {"jpeg", {u"/tmp/cover.jpeg"_s}, true},
        {"two files", {u"/tmp/a.jpg"_s, u"/tmp/b.jpg"_s}, false},
        {"gif", {u"/tmp/a.gif"_s}, false},
        {"no suffix", {u"/tmp/jpg"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(filesData(c.paths));
        EXPECT_EQ(CoverDrop::droppedImageFile(data.get()).has_value(), c.accepted);
    }
    // Plain text that looks like an accepted path is still no file, because it carries no URL.
    QMimeData text;
    text.setText(u"/tmp/X.PNG"_s);
    EXPECT_FALSE(CoverDrop::droppedImageFile(&text));
}

class CoverDropTest : public ComicStore
{
protected:
    CoverDropTest()
    {
        // The width of 40 is what the copy test later looks for in the stored cover.
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        imagePath = files.filePath(u"X.PNG"_s);
        image.save(imagePath, "PNG");
        comic = addComic(u"Dropped"_s);
        comic->autoSetUniqueID();
        saveDocument(nullptr);
        // The save during setup must not count in the tests' totals.
        saves = 0;
    }
    CoverDrop drop()
    {
        return CoverDrop(defaults(),
                         {[this] { return saveDocument(nullptr); }, [this] { ++refreshes; }});
    }
    QString frontCover() const { return comic->valueForKey(u"FrontCover").toString(); }

    QTemporaryDir files;
    QString imagePath;
    model::CBComic* comic = nullptr;
    int refreshes = 0;
};

TEST_F(CoverDropTest, WithoutAStoredChoiceTheFileWaitsAndCopyingRemembersTheChoice)
{
    CoverDrop covers = drop();
    // False here means that nothing is stored yet, not that the file was turned down: it waits for
    // choose().
    EXPECT_FALSE(covers.dropFile(comic, imagePath));
    EXPECT_TRUE(covers.hasWaitingFile());
    EXPECT_TRUE(frontCover().isEmpty());

    EXPECT_TRUE(covers.choose(comic, CoverDrop::Action::Copy, true));
    // The last argument of choose() asks for the choice to be remembered, and copying is stored as
    // 1.
    EXPECT_EQ(defaults().value(u"kPreferencesDroppingCoverImage"_s).toInt(), 1);
    EXPECT_FALSE(covers.hasWaitingFile());
    EXPECT_FALSE(frontCover().isEmpty());
    // A copy has its own location, so the stored value must differ from the source path that
    // linking would keep.
    EXPECT_NE(frontCover(), imagePath);
    EXPECT_TRUE(QImage(comic->frontCoverImageLocation()).width() == 40);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(refreshes, 1);

    // The next drop copies without asking.
    EXPECT_TRUE(covers.dropFile(comic, imagePath));
}

TEST_F(CoverDropTest, LinkingStoresThePathAndMarksTheItemChanged)
{
    // With 2, the linking choice, already stored, the drop finishes at once without a waiting
    // file.
    defaults().setValue(u"kPreferencesDroppingCoverImage"_s, 2);
    // Cleared beforehand, because setup may leave the comic dirty and the check below would then
    // prove nothing.
    comic->setDirty(false);
    CoverDrop covers = drop();
    EXPECT_TRUE(covers.dropFile(comic, imagePath));
    EXPECT_EQ(frontCover(), imagePath);
    EXPECT_TRUE(comic->getDirty());
    EXPECT_EQ(saves, 1);
}

TEST_F(CoverDropTest, AnImageFolderThatIsAFileWritesNothing)
{
    const QString notAFolder = files.filePath(u"images"_s);
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain");
    file.close();
    // These settings send images to a path already taken by a plain file, so no folder can be used
    // there and the drop has to fail.
    defaults().setValue(u"kPreferencesSaveImageIn"_s, 2);
    defaults().setValue(u"kPreferencesSaveImageFolder"_s, notAFolder);

    CoverDrop covers = drop();
    EXPECT_FALSE(covers.dropImage(comic, QImage(imagePath)));
    EXPECT_TRUE(frontCover().isEmpty());
    EXPECT_EQ(saves, 0);
    // Read again to show that the failed drop neither replaced nor emptied the file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("plain"));
}

TEST(CoverDropPopover, OpensBelowTheCentreAndAnswersTheChoice)
{
    QWidget anchor;
    anchor.setGeometry(100, 100, 400, 300);
    anchor.show();
    // The anchor is the parent and deletes the popover, so the test must not.
    auto* popover = new mainwindow::CoverDropPopover(&anchor);
    QSignalSpy chosen(popover, &mainwindow::CoverDropPopover::chosen);
    popover->openBelowCentreOf(anchor);
    const QPoint centre = anchor.mapToGlobal(anchor.rect().center());
    EXPECT_EQ(popover->pos().y(), centre.y() + 8);
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));

    // The box has to be ticked before the click, since the click sends both answers in one signal:
    // action 1 for copying, then the tick.
    popover->dontAskAgain()->setChecked(true);
    popover->copyButton()->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(chosen.at(0).at(1).toBool());
}

} // namespace
} // namespace cv::test
