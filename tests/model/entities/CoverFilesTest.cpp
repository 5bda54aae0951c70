/*
 * Checks how the text stored for a cover leads to a file on disk, and how such files are written,
 * copied and removed. Real files in a test home folder are used, so links, folders in the way and
 * "~" behave as they do for a user. CoverFiles works from three settings: the image folder, a
 * number that chooses where to save, and an external folder. A write reports what undo needs,
 * including a removal that can be queued in PendingCoverRemovals; nothing is deleted until commit,
 * and discard drops the queue. The last test needs no folders: it scales covers for upload.
 */
#include "model/entities/CoverFiles.h"

#include "CoverTestSupport.h"

#include "foundation/MessageCapture.h"
#include "model/entities/CoverNames.h"
#include "model/entities/CoverUpload.h"
#include "model/entities/PendingCoverRemovals.h"
#include "support/model/FakeModelEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cv::model;
using cv::test::HomeFolder;

namespace
{

// An open package's image folder and an external covers folder, both inside the test home.
class CoverFilesTest : public ::testing::Test
{
protected:
    // Covers2 is a folder that no setting names. It holds the targets of links and of refused
    // deletions, so a file changed there means a check was passed by.
    CoverFilesTest()
    {
        home.mkdir(QStringLiteral("Package/Images"));
        home.mkdir(QStringLiteral("Covers"));
        home.mkdir(QStringLiteral("Covers2"));
    }

    // Without a name this is the folder itself, with no slash at the end, as the settings and the
    // removals hold it.
    QString images(const QString& name = {}) const
    {
        return home.path(QStringLiteral("Package/Images") +
                         (name.isEmpty() ? QString() : u'/' + name));
    }
    // Written with "~", so the tests can tell a stored value, which keeps it, from a path on disk,
    // which does not.
    QString covers() const { return home.tilde(QStringLiteral("Covers")); }

    // Saving to the external folder when `external`; the setting is held either way.
    CoverFiles files(bool external = false) const
    {
        // Saving goes outside with 2 and stays inside with 0.
        return CoverFiles({images(), external ? 2 : 0, covers()});
    }

    // Same size and format but another colour, so comparing bytes shows which of the two covers a
    // file holds.
    const QByteArray oldBytes = cv::test::imageBytes(10, 10, "PNG", Qt::red);
    const QByteArray newBytes = cv::test::imageBytes(10, 10, "PNG", Qt::green);
    HomeFolder home;
};

} // namespace

// The external folder is used when the choice is 2 and a folder is set; both are needed. Its path
// comes back unexpanded, because it becomes part of the stored value.
TEST_F(CoverFilesTest, FolderChoice)
{
    const struct {
        int saveImageIn;
        QString externalFolder;
        ImageFolder expected;
    } cases[] = {
        {2, QStringLiteral("~/Covers"), {QStringLiteral("~/Covers"), false}},
        {2, QString(), {images(), true}}, // no folder set: the internal one, bare names
        {1, QStringLiteral("~/Covers"), {images(), true}},
        {0, QString(), {images(), true}},
    };
    for (const auto& c : cases) {
        const ImageFolder folder =
            CoverFiles({images(), c.saveImageIn, c.externalFolder}).targetFolder();
        EXPECT_EQ(folder.path, c.expected.path) << c.saveImageIn;
        EXPECT_EQ(folder.isInternal, c.expected.isInternal) << c.saveImageIn;
    }
}

TEST_F(CoverFilesTest, SettingsComeFromTheEnvironment)
{
    cv::model::test::FakeModelEnvironment environment;
    environment.images = images();
    // The preference is held as text here, so reading it has to turn "2" into a number.
    environment.defaults.insert(QStringLiteral("kPreferencesSaveImageIn"), QStringLiteral("2"));
    environment.defaults.insert(QStringLiteral("kPreferencesSaveImageFolder"), covers());
    const ImageFolder external = CoverFiles(coverFolderSettings(environment)).targetFolder();
    EXPECT_EQ(external.path, covers());
    EXPECT_FALSE(external.isInternal);

    // Without the choice, saving falls back to the internal folder although the external one is
    // still set.
    environment.defaults.remove(QStringLiteral("kPreferencesSaveImageIn"));
    const ImageFolder internal = CoverFiles(coverFolderSettings(environment)).targetFolder();
    EXPECT_EQ(internal.path, images());
    EXPECT_TRUE(internal.isInternal);
}

// A bare name belongs to the image folder, and a path stands for itself once "~" is expanded. The
// location is worked out without looking at the disk, so a missing file still has one; empty
// values and the two dot names have none.
TEST_F(CoverFilesTest, StoredValuesResolve)
{
    // This is the one cover file on disk, so the other locations in the table must be reported as
    // Missing.
    ASSERT_TRUE(cv::test::writeBytes(images(QStringLiteral("12_f_x.jpg")), oldBytes));
    const struct {
        QString value;
        QString location; // null: no location
        CoverFileState state;
    } cases[] = {
        {QStringLiteral("12_f_x.jpg"), images(QStringLiteral("12_f_x.jpg")),
         CoverFileState::Present},
        {QStringLiteral("12_b_x.jpg"), images(QStringLiteral("12_b_x.jpg")),
         CoverFileState::Missing},
        {QStringLiteral("~/Covers/12_f_x.jpg"),
         QDir::homePath() + QStringLiteral("/Covers/12_f_x.jpg"), CoverFileState::Missing},
        {QStringLiteral("/abs/12_f_x.jpg"), QStringLiteral("/abs/12_f_x.jpg"),
         CoverFileState::Missing},
        {QStringLiteral(""), QString(), CoverFileState::None},
        {QString(), QString(), CoverFileState::None},
        {QStringLiteral("."), QString(), CoverFileState::None},
        {QStringLiteral(".."), QString(), CoverFileState::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files().location(c.value), c.location) << c.value.toStdString();
        EXPECT_EQ(files().state(c.value), c.state) << c.value.toStdString();
    }
    EXPECT_EQ(files().coverImage(QStringLiteral("12_f_x.jpg")).size(), QSize(10, 10));
    // A missing file gives a null image, which the caller can test for, and no error.
    EXPECT_TRUE(files().coverImage(QStringLiteral("12_b_x.jpg")).isNull());
}

TEST_F(CoverFilesTest, BareNameCoverCannotLeadOutOfTheImageFolder)
{
    // The link's target is a readable image, so the refusal below comes from where the link leads
    // and not from a failed read.
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Covers2/secret.png")), oldBytes));
    ASSERT_TRUE(QFile::link(home.path(QStringLiteral("Covers2/secret.png")),
                            images(QStringLiteral("12_f_x.jpg"))));
    EXPECT_FALSE(files().readCover(QStringLiteral("12_f_x.jpg")).has_value());
}

// Missing folders are created, including their parents, and an existing one is accepted silently.
// A failure logs one line, which differs between a file standing at the path itself and a folder
// that cannot be made.
TEST_F(CoverFilesTest, FolderCheck)
{
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("plain")), "x"));
    const struct {
        QString folder;
        bool ok;
        QString message; // empty: none
    } cases[] = {
        {home.tilde(QStringLiteral("New/Nested")), true, {}},
        {covers(), true, {}},
        {home.path(QStringLiteral("plain")), false,
         QStringLiteral("Image path is not a directory!")},
        {home.path(QStringLiteral("plain/sub")), false,
         QStringLiteral("Failed to create image folder!")},
        {QString(), false, QStringLiteral("Failed to create image folder!")},
    };
    for (const auto& c : cases) {
        // A new capture per case keeps the line of one failure out of the next one's count.
        cv::test::MessageCapture capture;
        EXPECT_EQ(CoverFiles::ensureFolder(c.folder), c.ok) << c.folder.toStdString();
        const QStringList lines = capture.lines();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << c.folder.toStdString();
        } else {
            // Stops here if the count is wrong, since the lines below read the first entry.
            ASSERT_EQ(lines.size(), 1) << c.folder.toStdString();
            // The start and the end of the line are compared and the part between the brackets is
            // left open, so moving code in the source file does not break the test.
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("CoverFiles.cpp [")));
            EXPECT_TRUE(lines[0].endsWith(QStringLiteral("]: ") + c.message))
                << lines[0].toStdString();
        }
    }
    // Looks at the real home path, which proves that "~" was expanded and that no folder of that
    // name was made instead.
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("New/Nested"))).isDir());
}

TEST_F(CoverFilesTest, WritesAreAtomicAndTellHowToUndoThem)
{
    // With these arguments the name is 12_f_x.jpg: the capital X comes out in lower case.
    const QString name = CoverNames::generateImageFileName(12, 1, QStringLiteral("X"));

    // A new internal cover: a bare name, nothing replaced, undone by removing the file.
    const auto created = files().writeCover(newBytes, files().targetFolder(), name);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->storedValue, QStringLiteral("12_f_x.jpg"));
    EXPECT_EQ(created->path, images(name));
    EXPECT_FALSE(created->previousBytes);
    // The removal carries the stored value, the full path and the folder it was planned for, which
    // commit later uses to refuse paths outside that folder.
    EXPECT_EQ(created->removal, (CoverRemoval{name, images(name), images()}));
    EXPECT_EQ(cv::test::readBytes(images(name)), newBytes);

    // Writing over it hands back the old content, which undo writes back.
    const auto replaced = files().writeCover(oldBytes, files().targetFolder(), name);
    // Both the write and the old content are checked, because an empty result in either would make
    // the next lines invalid.
    ASSERT_TRUE(replaced && replaced->previousBytes);
    EXPECT_EQ(*replaced->previousBytes, newBytes);
    EXPECT_TRUE(CoverFiles::writeFile(replaced->path, *replaced->previousBytes));
    EXPECT_EQ(cv::test::readBytes(images(name)), newBytes);

    // An external cover is stored as the folder setting holds it, "~" and all.
    ASSERT_TRUE(CoverFiles::ensureFolder(covers()));
    const auto external = files(true).writeCover(newBytes, files(true).targetFolder(), name);
    ASSERT_TRUE(external);
    // What is stored keeps "~", while the path for disk work is expanded. The removal's folder is
    // expanded too, so that it can be compared with the path.
    EXPECT_EQ(external->storedValue, covers() + QStringLiteral("/12_f_x.jpg"));
    EXPECT_EQ(external->path, home.path(QStringLiteral("Covers/12_f_x.jpg")));
    EXPECT_EQ(external->removal.folder, home.path(QStringLiteral("Covers")));
}

// A write is refused for empty data, for a name that is empty or leads elsewhere, and for a folder
// standing where the file should go. In none of these cases may a file be left behind.
TEST_F(CoverFilesTest, RefusedWritesChangeNothing)
{
    // Has the name of the last case, so that write meets a folder at its target.
    home.mkdir(QStringLiteral("Package/Images/1_f_.jpg"));
    const struct {
        QByteArray data;
        QString name;
        QString message;
    } cases[] = {
        {QByteArray(), QStringLiteral("1_f_x.jpg"), QStringLiteral("Image data is nil!!!")},
        {newBytes, QStringLiteral("../1_f_x.jpg"), {}},
        {newBytes, QStringLiteral(".."), {}},
        {newBytes, QStringLiteral("."), {}},
        {newBytes, QStringLiteral(""), {}},
        {newBytes, QStringLiteral("1_f_.jpg"), {}}, // a folder is in the way
    };
    for (const auto& c : cases) {
        cv::test::MessageCapture capture;
        EXPECT_FALSE(files().writeCover(c.data, files().targetFolder(), c.name))
            << c.name.toStdString();
        if (!c.message.isEmpty()) {
            ASSERT_EQ(capture.lines().size(), 1);
            EXPECT_TRUE(capture.lines()[0].endsWith(c.message));
        }
    }
    // The folder made above is still the one entry, so no partly written or temporary file remains
    // either.
    EXPECT_EQ(QDir(images()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("1_f_.jpg")});
    // One level up, where "../1_f_x.jpg" would have landed if the name had been joined to the
    // folder unchecked.
    EXPECT_EQ(QDir(home.path(QStringLiteral("Package"))).entryList(QDir::Files), QStringList());
}

// The decision rests on the path alone, as no cover file exists in this test. The folder may be
// written with "~" or in full. Covers2 begins with the same letters as Covers, so comparing text
// without the separator would wrongly allow it, and ".." must be resolved before comparing.
TEST_F(CoverFilesTest, OnlyFilesInsideTheImageFoldersMayBeDeleted)
{
    const struct {
        QString value;
        QString externalFolder;
        bool deletable;
    } cases[] = {
        {QStringLiteral("12_f_x.jpg"), covers(), true},
        {QStringLiteral("."), covers(), false},
        {QStringLiteral(".."), covers(), false},
        {QString(), covers(), false},
        {covers() + QStringLiteral("/12_f_x.jpg"), covers(), true},
        {home.path(QStringLiteral("Covers/12_f_x.jpg")), covers(), true},
        {home.tilde(QStringLiteral("Covers2/12_f_x.jpg")), covers(), false},
        {covers() + QStringLiteral("/../12_f_x.jpg"), covers(), false},
        {covers() + QStringLiteral("/.."), covers(), false},
        {covers() + QStringLiteral("/12_f_x.jpg"), QString(), false},
        {QStringLiteral("/etc/passwd"), covers(), false},
    };
    for (const auto& c : cases) {
        const CoverFiles coverFiles({images(), 2, c.externalFolder});
        EXPECT_EQ(coverFiles.canDeleteCurrentCoverAtPath(c.value), c.deletable)
            << c.value.toStdString();
        // A removal must be on offer exactly when deletion is allowed, or a caller that skips the
        // first question could queue a forbidden path.
        EXPECT_EQ(coverFiles.removalFor(c.value).has_value(), c.deletable) << c.value.toStdString();
    }
}

// Removal waits for the save, keeps what someone still names, and removes only regular files
// inside the folder the removal was planned for.
TEST_F(CoverFilesTest, PendingRemovalsAreSafe)
{
    for (const char* name : {"gone.jpg", "shared.jpg", "cancelled.jpg", "swapped.jpg"})
        ASSERT_TRUE(cv::test::writeBytes(images(QString::fromLatin1(name)), oldBytes));
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Covers2/target.jpg")), oldBytes));
    // The inner folder would vanish as well if the removal were recursive, which the check at the
    // end would show.
    home.mkdir(QStringLiteral("Package/Images/folder.jpg/inner"));
    ASSERT_TRUE(QFile::link(home.path(QStringLiteral("Covers2/target.jpg")),
                            images(QStringLiteral("link.jpg"))));

    PendingCoverRemovals pending;
    // One name comes twice, as when a cover is dropped, restored and dropped again; it must be
    // removed and reported once.
    for (const char* name : {"gone.jpg", "shared.jpg", "cancelled.jpg", "swapped.jpg", "folder.jpg",
                             "link.jpg", "gone.jpg"}) {
        // A link and a folder still get a removal here, because their names are fine. What kind of
        // file it is gets checked at commit.
        const auto removal = files().removalFor(QString::fromLatin1(name));
        ASSERT_TRUE(removal) << name;
        pending.schedule(*removal);
    }
    // Handmade removals that no stored value can produce are refused all the same.
    pending.schedule({QStringLiteral(".."), images(QStringLiteral("..")), images()});
    // The path lies outside the folder given with it, so commit has to compare the two and not
    // trust the pair.
    pending.schedule(
        {QStringLiteral("x"), home.path(QStringLiteral("Covers2/target.jpg")), images()});

    // Cancelling goes by the full path, not by the stored value.
    pending.cancel(images(QStringLiteral("cancelled.jpg")));
    // Replaces the file with a link after its removal was queued. A check made when queueing would
    // miss this, so commit must look at the file again.
    ASSERT_TRUE(QFile::remove(images(QStringLiteral("swapped.jpg"))));
    ASSERT_TRUE(QFile::link(home.path(QStringLiteral("Covers2/target.jpg")),
                            images(QStringLiteral("swapped.jpg"))));
    // Nothing goes before the save.
    EXPECT_TRUE(QFile::exists(images(QStringLiteral("gone.jpg"))));

    // The callback tells whether a cover is still in use; true keeps the file.
    const QStringList removed = pending.commit(
        [](const CoverRemoval& r) { return r.storedValue == QStringLiteral("shared.jpg"); });
    // Of everything queued, one file was regular, unused and inside its folder.
    EXPECT_EQ(removed, QStringList{images(QStringLiteral("gone.jpg"))});
    // Refused and kept entries leave the queue as well, so a later save does not try them again.
    EXPECT_TRUE(pending.isEmpty());

    // For a link, exists() looks at the target, so this fails if either the link or the file it
    // points to is gone.
    for (const char* kept :
         {"shared.jpg", "cancelled.jpg", "swapped.jpg", "link.jpg", "folder.jpg/inner"})
        EXPECT_TRUE(QFileInfo::exists(images(QString::fromLatin1(kept)))) << kept;
    EXPECT_TRUE(QFileInfo::exists(home.path(QStringLiteral("Covers2/target.jpg"))));
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("Package"))).isDir());
}

TEST_F(CoverFilesTest, FailedSaveRemovesNothing)
{
    ASSERT_TRUE(cv::test::writeBytes(images(QStringLiteral("a.jpg")), oldBytes));
    PendingCoverRemovals pending;
    pending.schedule(*files().removalFor(QStringLiteral("a.jpg")));
    EXPECT_TRUE(pending.contains(images(QStringLiteral("a.jpg"))));
    // Stands for a save that failed: the plan is dropped, so the next commit has nothing left to
    // act on and the old cover stays.
    pending.discard();
    EXPECT_TRUE(pending.commit({}).isEmpty());
    EXPECT_TRUE(QFile::exists(images(QStringLiteral("a.jpg"))));
}

// A new cover undone before the save: its removal is queued; redo writes it again and takes it
// off the queue, so the save keeps it.
TEST_F(CoverFilesTest, UndoAndRedoOfANewCoverAcrossTheSave)
{
    PendingCoverRemovals pending;
    const auto write =
        files().writeCover(newBytes, files().targetFolder(), QStringLiteral("1_f_a.jpg"));
    // No previous content means the cover is new, so undoing it removes the file instead of
    // writing old bytes back.
    ASSERT_TRUE(write && !write->previousBytes);

    pending.schedule(write->removal);                          // undo
    ASSERT_TRUE(CoverFiles::writeFile(write->path, newBytes)); // redo
    // Without this the removal queued by the undo would delete the cover that redo has just
    // written again.
    pending.cancel(write->path);
    EXPECT_TRUE(pending.commit({}).isEmpty());
    EXPECT_EQ(cv::test::readBytes(write->path), newBytes);

    pending.schedule(write->removal); // undo again, then save
    // Once the removal is queued again and not cancelled, commit carries it out and reports the
    // path. The same removal can be queued more than once over the life of a write.
    EXPECT_EQ(pending.commit({}), QStringList{write->path});
    EXPECT_FALSE(QFile::exists(write->path));
}

// The copy's name gets "-copy" before the extension. A null result means that nothing was copied,
// and the caller can tell it from a new name.
TEST_F(CoverFilesTest, DuplicatesCopyBareNamesOnly)
{
    ASSERT_TRUE(cv::test::writeBytes(images(QStringLiteral("12_f_x.jpg")), oldBytes));
    EXPECT_EQ(files().duplicateCover(QStringLiteral("12_f_x.jpg")),
              QStringLiteral("12_f_x-copy.jpg"));
    EXPECT_EQ(cv::test::readBytes(images(QStringLiteral("12_f_x-copy.jpg"))), oldBytes);

    // A second duplicate shares the first one's copy, which is not overwritten.
    ASSERT_TRUE(cv::test::writeBytes(images(QStringLiteral("12_f_x.jpg")), newBytes));
    EXPECT_EQ(files().duplicateCover(QStringLiteral("12_f_x.jpg")),
              QStringLiteral("12_f_x-copy.jpg"));
    EXPECT_EQ(cv::test::readBytes(images(QStringLiteral("12_f_x-copy.jpg"))), oldBytes);

    EXPECT_TRUE(files().duplicateCover(covers() + QStringLiteral("/12_f_x.jpg")).isNull());
    EXPECT_TRUE(files().duplicateCover(QStringLiteral("missing.jpg")).isNull());
    EXPECT_TRUE(files().duplicateCover(QStringLiteral("..")).isNull());
    // A source that is not there must not leave an empty copy behind.
    EXPECT_FALSE(QFile::exists(images(QStringLiteral("missing-copy.jpg"))));
}

// A cover with a side over 750 is scaled in proportion until its longer side is 750. Others are
// sent as they are.
TEST(CoverUpload, LargeCoversAreScaledToFit750)
{
    // 1500 by 1000 is halved to 750 by 500. For 1001 by 999 the short side becomes 999 * 750 /
    // 1001, about 748.5, which is rounded up to 749; cutting it off would give 748. 750 by 750 is
    // exactly at the limit and stays unscaled.
    const struct {
        QSize size;
        QSize uploaded; // empty: the file's own bytes
    } cases[] = {
        {{1500, 1000}, {750, 500}}, {{1000, 1500}, {500, 750}}, {{751, 10}, {750, 10}},
        {{1001, 999}, {750, 749}},  {{750, 750}, {}},           {{200, 100}, {}},
    };
    for (const auto& c : cases) {
        const auto file = decodeImageData(cv::test::imageBytes(c.size.width(), c.size.height()));
        ASSERT_TRUE(file);
        const CoverUpload upload = coverForUpload(*file);
        if (c.uploaded.isEmpty()) {
            // An image that fits is not encoded again, which would cost quality, so its bytes must
            // be identical.
            EXPECT_EQ(upload.bytes, file->bytes);
            EXPECT_FALSE(upload.scaledSize);
            continue;
        }
        QImage sent;
        // Scaled covers are sent as JPEG, so they are decoded as that format to measure them.
        ASSERT_TRUE(sent.loadFromData(upload.bytes, "JPEG")) << c.size.width();
        EXPECT_EQ(sent.size(), c.uploaded);
        // Despite the name this is the length of the scaled data in bytes, not its width or
        // height; it stays unset when nothing was scaled.
        EXPECT_EQ(upload.scaledSize, upload.bytes.size());
    }
}
