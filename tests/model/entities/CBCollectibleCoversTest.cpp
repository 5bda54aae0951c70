// Cover files of an item: writing with undo, loading from a path, and deleting them only once
// the deletion is saved and nobody else names them.

#include "CoverTestSupport.h"
#include "EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QFileInfo>

using namespace cv::model;
using cv::test::imageBytes;
using cv::test::readBytes;
using cv::test::writeBytes;

namespace
{

// Each test gets its own images folder inside the store's environment and a second folder,
// `elsewhere`, for source files and for files that must be left alone. Tests look at three things
// together: the cover value of the item, the file on disk and what one undo step brings back.
class CoversTest : public ::testing::Test
{
protected:
    // Some tests write files or links into this folder directly, before any cover is saved, so it
    // must exist from the start.
    CoversTest() { QDir().mkpath(fixture.environment.images); }

    // The title matters because cover file names are built from it: the default gives 1_f_saga.jpg
    // for the item with id 1.
    CBComic* newComic(const QString& title = QStringLiteral("Saga"))
    {
        auto* comic = dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), fixture.main()));
        comic->setTitle(title);
        return comic;
    }
    // Turns a cover value, which inside the package is a bare file name, into the path to look at
    // on disk.
    QString image(const QString& name) const
    {
        return QDir(fixture.environment.images).filePath(name);
    }
    // One user action, as the document groups it.
    template <class F>
    void action(F&& f)
    {
        // What is registered between the two calls is taken back by a single undo(). An ASSERT
        // failing inside `f` returns from `f` alone, so the group is still closed.
        fixture.environment.undo.beginGroup();
        f();
        fixture.environment.undo.endGroup();
    }
    bool undo() { return fixture.environment.undo.undoLast(); }

    cv::test::EntityStoreFixture fixture;
    QTemporaryDir elsewhere;
};

TEST_F(CoversTest, NamesFollowTheItem)
{
    CBComic* comic = newComic(QStringLiteral("The Amazing Spider-Man #300 (1988)"));
    comic->setUniqueID(12);
    // The title is lowercased, its spaces become underscores, the '#' goes and the rest is cut
    // short. Here 24 characters are left, ending in the first digit of 300. Front and back differ
    // in the letter after the id.
    EXPECT_EQ(comic->fileNameForFrontCover(), QStringLiteral("12_f_the_amazing_spider-man_3.jpg"));
    EXPECT_EQ(comic->fileNameForBackCover(), QStringLiteral("12_b_the_amazing_spider-man_3.jpg"));
    comic->setTitle(QString());
    // Without a title the name keeps its id and side, with nothing after the last underscore.
    EXPECT_EQ(comic->fileNameForFrontCover(), QStringLiteral("12_f_.jpg"));
}

TEST_F(CoversTest, ANewCoverIsStoredByNameAndUndoRemovesIt)
{
    CBComic* comic = newComic();
    const QByteArray png = imageBytes(20, 30);
    bool saved = false;
    // The second argument picks the side: 1 is the front cover, 2 the back. The result is carried
    // out of the lambda because an ASSERT inside it would not end the test.
    action([&] { saved = comic->saveDroppedCover(png, 1); });
    ASSERT_TRUE(saved);
    const QString name = QStringLiteral("1_f_saga.jpg");
    EXPECT_EQ(comic->FrontCover(), name);
    // The bytes are stored as they came; the .jpg ending belongs to the naming scheme and causes
    // no re-encoding.
    EXPECT_EQ(readBytes(image(name)), png);
    EXPECT_EQ(comic->frontCoverImageLocation(), image(name));
    EXPECT_EQ(comic->frontCoverImage().size(), QSize(20, 30));
    EXPECT_TRUE(comic->getDirty());
    EXPECT_GT(comic->frontCoverVersion(), 0);
    // File and cover value were changed in one group, so one undo has to take back both.
    ASSERT_TRUE(undo());
    EXPECT_FALSE(QFileInfo::exists(image(name)));
    EXPECT_TRUE(comic->FrontCover().isEmpty());
}

TEST_F(CoversTest, TheExternalFolderSettingStoresFullPaths)
{
    cv::test::HomeFolder home;
    fixture.environment.defaults.insert(QStringLiteral("kPreferencesSaveImageIn"), 2);
    fixture.environment.defaults.insert(QStringLiteral("kPreferencesSaveImageFolder"),
                                        home.tilde(QStringLiteral("Covers")));
    CBComic* comic = newComic();
    ASSERT_TRUE(comic->saveDroppedCover(imageBytes(8, 8), 1));
    // The item keeps the tilde form, and frontCoverImageLocation() expands it to the full path
    // when the file is needed.
    EXPECT_EQ(comic->FrontCover(), home.tilde(QStringLiteral("Covers/1_f_saga.jpg")));
    EXPECT_EQ(comic->frontCoverImageLocation(), home.path(QStringLiteral("Covers/1_f_saga.jpg")));
    EXPECT_TRUE(comic->canDeleteCurrentCoverAtPath(comic->FrontCover()));

    // With the setting 2 but no folder, covers stay inside the package.
    fixture.environment.defaults.insert(QStringLiteral("kPreferencesSaveImageFolder"), QString());
    ASSERT_TRUE(comic->saveDroppedCover(imageBytes(8, 8), 2));
    EXPECT_EQ(comic->BackCover(), QStringLiteral("1_b_saga.jpg"));
}

TEST_F(CoversTest, AnOverwrittenCoverComesBackWithUndo)
{
    CBComic* comic = newComic();
    // The colours differ so that the two files do; with equal bytes the checks below could not
    // tell which one is on disk.
    const QByteArray first = imageBytes(10, 10, "PNG", Qt::red);
    const QByteArray second = imageBytes(10, 10, "PNG", Qt::green);
    // Two separate groups, so the undo below takes back the second cover and leaves the first.
    // Title and id don't change in between, so both saves write to the same file name.
    action([&] { comic->saveDroppedCover(first, 2); });
    action([&] { comic->saveDroppedCover(second, 2); });
    const QString path = image(comic->BackCover());
    EXPECT_EQ(readBytes(path), second);
    ASSERT_TRUE(undo());
    EXPECT_EQ(readBytes(path), first);
}

TEST_F(CoversTest, OnlyReadableImageFilesUnderTheCapAreLoaded)
{
    CBComic* comic = newComic();
    const QString png = elsewhere.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(writeBytes(png, imageBytes(8, 8)));
    const QString text = elsewhere.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeBytes(text, "not an image"));
    const QString huge = elsewhere.filePath(QStringLiteral("huge.png"));
    {
        // The inner block closes the file before the cover is loaded from it.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(51 * 1024 * 1024)); // sparse: no real disk use
    }
    // The link sits in the images folder under an image name but leads to a text file, so neither
    // place nor ending may be enough to accept it.
    const QString link = image(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(text, link));
    // Reading /dev/zero never reaches an end, so it has to be refused without trying to read it
    // whole. The others are a folder, a text file, the oversized file, the link, a missing file
    // and a null path.
    const QString refused[] = {QStringLiteral("/dev/zero"),
                               elsewhere.path(),
                               text,
                               huge,
                               link,
                               elsewhere.filePath(QStringLiteral("missing.png")),
                               QString()};
    for (const QString& path : refused) {
        EXPECT_FALSE(comic->loadCoverFromFile(path, 1)) << path.toStdString();
        // A refused file must leave the cover value as it was, here empty.
        EXPECT_TRUE(comic->FrontCover().isEmpty()) << path.toStdString();
    }
    EXPECT_TRUE(comic->loadCoverFromFile(png, 1));
    EXPECT_EQ(readBytes(image(comic->FrontCover())), readBytes(png));
    EXPECT_EQ(comic->loadImageFromFile(text, QStringLiteral("p")), QString(""));
    // The return value is the full path of the file written; a file that can't be used gives an
    // empty text, as in the check above.
    const QString written = comic->loadImageFromFile(png, QStringLiteral("../x"));
    EXPECT_EQ(QFileInfo(written).absolutePath(), QDir(fixture.environment.images).absolutePath())
        << "the caller's suffix cannot leave the folder";
    EXPECT_EQ(readBytes(written), readBytes(png));
}

TEST_F(CoversTest, CoversGoOnlyOnceTheDeletionIsSavedAndNobodyNamesThem)
{
    CBComic* comic = newComic();
    ASSERT_TRUE(comic->saveDroppedCover(imageBytes(8, 8), 1));
    const QString path = image(comic->FrontCover());
    CBComic* sharing = newComic(QStringLiteral("Other"));
    // Set through the key, so the second comic names the very same file and no copy is made.
    sharing->setValueForKey(u"FrontCover", Value(comic->FrontCover()));
    ASSERT_TRUE(fixture.main().save());

    fixture.main().deleteObject(*comic);
    EXPECT_TRUE(QFileInfo::exists(path)) << "nothing goes before the save";
    ASSERT_TRUE(fixture.main().save());
    EXPECT_TRUE(QFileInfo::exists(path)) << "another item still names the file";

    // After the rollback this comic exists again and still names the file, so the file has to stay
    // even though a deletion was started.
    fixture.main().deleteObject(*sharing);
    fixture.main().rollback();
    EXPECT_TRUE(QFileInfo::exists(path));

    FetchRequest request;
    request.entityName = QStringLiteral("Comic");
    const FetchResult left = fixture.main().fetch(request);
    // One comic left means that the first deletion was saved and the second was taken back.
    ASSERT_EQ(left.objects.size(), 1u);
    // Read now, because the file is gone once the next save goes through.
    const QByteArray bytes = readBytes(path);
    fixture.main().deleteObject(*left.objects.front());
    ASSERT_TRUE(fixture.main().save());
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(undo());
    EXPECT_EQ(readBytes(path), bytes) << "undo puts the removed file back";
}

TEST_F(CoversTest, ACoverASectionOfAnotherComicNamesStays)
{
    // The section belongs to a different comic than the one deleted, so its claim on the file
    // outlives that comic. The second row is the counter-check: with no one naming the file, it
    // goes.
    const struct {
        bool sectionNamesIt;
        bool kept;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        CBComic* comic = newComic();
        ASSERT_TRUE(comic->saveDroppedCover(imageBytes(8, 8), 1));
        const QString path = image(comic->FrontCover());
        CBComic* other = newComic(QStringLiteral("Other"));
        auto* section = dynamic_cast<CBComicStory*>(
            CBItem::newObjectWithEntityName(QStringLiteral("ComicStory"), fixture.main()));
        section->setValueForKey(u"Comic", other);
        if (c.sectionNamesIt)
            section->setValueForKey(u"FrontCover", Value(comic->FrontCover()));
        ASSERT_TRUE(fixture.main().save());

        fixture.main().deleteObject(*comic);
        ASSERT_TRUE(fixture.main().save());
        EXPECT_EQ(QFileInfo::exists(path), c.kept) << "section names it: " << c.sectionNamesIt;
        // Clears away the file kept in the first round; in the second it is already gone and the
        // call does nothing.
        QFile::remove(path);
    }
}

// Several comics deleted in one save: a file goes once none of the comics left names it, whether
// the others naming it went in the same save or not, and undo puts back each file that went.
TEST_F(CoversTest, ManyDeletedInOneSaveKeepWhatTheRestNameAndUndoBringsTheFilesBack)
{
    // Each row is one file, the keys that name it and whether the comic holding the key gets
    // deleted. One key on a comic that stays is enough to keep the file, as PreviewArt does in the
    // third row.
    const struct {
        const char* file;
        std::vector<std::pair<const char16_t*, bool>> namedBy; // key, comic deleted
        bool kept;
    } cases[] = {
        {"own.jpg", {{u"FrontCover", true}}, false},
        {"own-two-keys.jpg", {{u"BackCover", true}, {u"Backdrop", true}}, false},
        {"shared-with-kept.jpg", {{u"FrontCover", true}, {u"PreviewArt", false}}, true},
        {"shared-by-deleted.jpg", {{u"FrontCover", true}, {u"BackCover", true}}, false},
        {"named-by-kept-only.jpg", {{u"FrontCover", false}}, true},
    };
    std::vector<CBComic*> deleted;
    std::map<QString, QByteArray> bytes;
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        // Every file gets its own width, 4, 5, 6 and so on, so the check after the undo would
        // notice contents restored under the wrong name.
        bytes[name] = imageBytes(4 + n++, 4);
        ASSERT_TRUE(writeBytes(image(name), bytes[name]));
        CBComic* both[2] = {nullptr, nullptr}; // one comic deleted, one kept per case
        for (const auto& [key, isDeleted] : c.namedBy) {
            // A reference to the array slot, so a comic created for one key is found again for the
            // next key of the same row.
            CBComic*& comic = both[isDeleted ? 0 : 1];
            if (!comic) {
                comic = newComic(
                    name + (isDeleted ? QStringLiteral(" deleted") : QStringLiteral(" kept")));
                if (isDeleted)
                    deleted.push_back(comic);
            }
            // Two keys of one deleted comic, or a second deleted comic for the same file.
            if (isDeleted && !comic->valueForKey(QStringView(key)).isNil())
                deleted.push_back(comic = newComic(name + QStringLiteral(" deleted too")));
            comic->setValueForKey(QStringView(key), Value(name));
        }
    }
    // Saved outside the action, so that the group undone later holds the deletions and not the
    // creation of the comics.
    ASSERT_TRUE(fixture.main().save());

    // All deletions come before the one save, so comics sharing a file disappear together and none
    // of them may keep it alive for another.
    action([&] {
        for (CBComic* comic : deleted)
            fixture.main().deleteObject(*comic);
        ASSERT_TRUE(fixture.main().save());
    });
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(image(QString::fromLatin1(c.file))), c.kept) << c.file;

    ASSERT_TRUE(undo());
    // Runs over the kept files as well, whose contents must not have changed.
    for (const auto& c : cases)
        EXPECT_EQ(readBytes(image(QString::fromLatin1(c.file))), bytes[QString::fromLatin1(c.file)])
            << c.file;
}

TEST_F(CoversTest, ADeletedItemNeverRemovesFoldersOrForeignFiles)
{
    const QString outside = elsewhere.filePath(QStringLiteral("keep.jpg"));
    ASSERT_TRUE(writeBytes(outside, imageBytes(4, 4)));
    QDir(fixture.environment.images).mkpath(QStringLiteral("sub"));
    // Taken relative to the images folder, these values mean its parent, the folder itself and a
    // subfolder; the last is an absolute path to a file outside. Each is saved as a front cover
    // and its comic deleted, which would remove the target if the value were followed blindly.
    const QString values[] = {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("sub"),
                              outside};
    for (const QString& value : values) {
        CBComic* comic = newComic();
        comic->setValueForKey(u"FrontCover", Value(value));
        ASSERT_TRUE(fixture.main().save());
        fixture.main().deleteObject(*comic);
        ASSERT_TRUE(fixture.main().save());
    }
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo(image(QStringLiteral("sub"))).isDir());
    EXPECT_TRUE(QFileInfo(fixture.environment.images).isDir());
}

TEST_F(CoversTest, ADuplicateGetsItsOwnCopy)
{
    CBComic* comic = newComic();
    ASSERT_TRUE(comic->saveDroppedCover(imageBytes(8, 8), 1));
    auto* copy = dynamic_cast<CBComic*>(CBItem::duplicate(*comic, fixture.main()));
    ASSERT_NE(copy, nullptr);
    // The name comes from the original's file with "-copy" added. With a file of its own, the
    // duplicate does not depend on the original's.
    EXPECT_EQ(copy->FrontCover(), QStringLiteral("1_f_saga-copy.jpg"));
    EXPECT_EQ(readBytes(image(copy->FrontCover())), readBytes(image(comic->FrontCover())));
}

TEST_F(CoversTest, AnImportTakesTheRecordsImagesFromItsOwnFolder)
{
    cv::CBComicApplicationDelegate metadata;
    metadata.init();
    const QString record = elsewhere.filePath(QStringLiteral("import"));
    QDir().mkpath(record);
    ASSERT_TRUE(writeBytes(record + QStringLiteral("/12.jpg"), imageBytes(6, 6)));
    const QString secret = elsewhere.filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(writeBytes(secret, imageBytes(6, 6)));
    CBComic* comic = newComic();
    // Folder and query are stripped, leaving 12.jpg, which is then looked for in the record's
    // folder.
    comic->parseFrontCover(QStringLiteral("C:\\Covers\\12.jpg?size=large"));
    comic->parseBackCover(secret); // a file outside the record's folder is not taken
    comic->resolveImageFilePaths(record, metadata);
    // The image taken over is stored under the item's own cover name, not as 12.jpg.
    EXPECT_EQ(comic->FrontCover(), QStringLiteral("1_f_saga.jpg"));
    EXPECT_TRUE(comic->BackCover().isEmpty());
}

TEST_F(CoversTest, ADownloadedCoverIsStoredAndItsTemporaryFileRemoved)
{
    CBComic* comic = newComic();
    const QString download = elsewhere.filePath(QStringLiteral("download.tmp"));
    ASSERT_TRUE(writeBytes(download, imageBytes(6, 6)));
    EXPECT_TRUE(comic->saveDownloadedCover(download, 1));
    EXPECT_TRUE(comic->didUpdateCover());
    EXPECT_FALSE(QFileInfo::exists(download));
    // The first call removed the file, so the path is written again, this time with a page that is
    // no image. It is refused and the back cover stays empty, but the temporary file is removed
    // all the same.
    ASSERT_TRUE(writeBytes(download, "<html>error page</html>"));
    EXPECT_FALSE(comic->saveDownloadedCover(download, 2));
    EXPECT_TRUE(comic->BackCover().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(download));
}

TEST_F(CoversTest, DownloadChecksClearAMissingFile)
{
    CBComic* comic = newComic();
    EXPECT_TRUE(comic->shouldDownloadBackCover());
    comic->setValueForKey(u"BackCover", Value(QStringLiteral("gone.jpg")));
    // The question changes the item: finding no file behind the name, it clears the value before
    // answering that a download is needed.
    EXPECT_TRUE(comic->shouldDownloadBackCover());
    EXPECT_TRUE(comic->BackCover().isEmpty());
    ASSERT_TRUE(comic->saveDroppedCover(imageBytes(8, 8), 2));
    // With a real file behind the name, no download is asked for.
    EXPECT_FALSE(comic->shouldDownloadBackCover());
}

} // namespace
