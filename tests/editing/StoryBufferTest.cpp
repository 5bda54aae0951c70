// The story editor's buffer over a real store and a real image folder: values go to the story
// only when pushed, user-defined values merge and clear, cover files are written, replaced and
// put back by undo, and a cover linked from elsewhere is never deleted.

#include "editing/StoryBuffer.h"
#include "editing/EditStoreFixture.h"

#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"

#include <QBuffer>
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
using model::CBComicStory;
using model::Value;

// Edits stories through a buffer that holds its own copy of the values, and compares the buffer,
// the story and the files on disk at each stage. setValue() and the user-defined calls change the
// buffer alone until pushChangesToComicStory(); setFromComicStory() goes the other way and drops
// unpushed edits. loadCoverFromFile() is different: it writes into the image folder at once and
// leaves a step on the undo stack, if the buffer was given one. The last test needs no story, as
// issueFull() is static.
class StoryBufferTest : public testing::Test
{
protected:
    CBComicStory* story(const QString& title)
    {
        auto* s = dynamic_cast<CBComicStory*>(
            model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
        // A null title leaves the key unset, which gives the cover test a story without a title.
        if (!title.isNull())
            s->setValueForKey(u"Title", Value(title));
        store.main().save();
        // Clears whatever the setup put on the stack, so an undo in a test reverses the buffer's
        // work and not the making of the story.
        store.stack.clear();
        return s;
    }

    // Writes a small one-colour PNG into a folder separate from the image folder, so its full path
    // counts as a cover linked from elsewhere. Different colours give files with different
    // content.
    QString imageFile(const QString& name, Qt::GlobalColor colour)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    QString imagesFolder() const { return store.environment.images; }

    test::EditStoreFixture store;
    QTemporaryDir m_files;
};

TEST_F(StoryBufferTest, ValuesReachTheStoryOnlyWhenPushed)
{
    CBComicStory* s = story(u"Old"_s);
    StoryBuffer buffer(*s, &store.stack);
    EXPECT_EQ(buffer.value(u"Title"_s).toString(), u"Old"_s);
    buffer.setValue(u"Title"_s, Value(u"New"_s));
    buffer.setValue(u"IssueNumber"_s, Value(12.0));
    // An unknown key is accepted without an error and does not stop the later push of the valid
    // ones.
    buffer.setValue(u"NotAKey"_s, Value(u"x"_s));
    EXPECT_EQ(s->Title(), u"Old"_s);
    buffer.pushChangesToComicStory();
    EXPECT_EQ(s->Title(), u"New"_s);
    // The number went in as the double 12.0 and reads back as the integer 12.
    EXPECT_EQ(s->valueForKey(u"IssueNumber").toInt(), 12);

    buffer.setValue(u"Title"_s, Value(u"Changed again"_s));
    buffer.setFromComicStory(); // what the panel's Cancel does
    EXPECT_EQ(buffer.value(u"Title"_s).toString(), u"New"_s);
}

TEST_F(StoryBufferTest, UserDefinedValuesMergeAndAClearedOneIsPushedEmpty)
{
    const auto* kept = model::UserDefinedFields::addUserDefinedField(
        store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
        u"Inker"_s, 0, u"1;9"_s, 0, store.main());
    const auto* dropped = model::UserDefinedFields::addUserDefinedField(
        store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
        u"Letterer"_s, 0, u"1;9"_s, 1, store.main());
    const QString inker = kept->definition().metaKey;
    const QString letterer = dropped->definition().metaKey;
    CBComicStory* s = story(u"Story"_s);
    s->userDefinedValues().addUserDefinedValueFromString(u"Ann"_s, kept->definition());
    s->userDefinedValues().addUserDefinedValueFromString(u"Bob"_s, dropped->definition());

    // The undo stack is optional; this buffer is made without one.
    StoryBuffer buffer(*s);
    EXPECT_EQ(buffer.userDefinedValue(inker), u"Ann"_s);
    buffer.addUserDefinedValues({{u"unknown"_s, u""_s}});
    EXPECT_FALSE(buffer.userDefinedValue(u"unknown"_s)) << "an empty text for no value is not kept";
    // Unlike the unknown key above, this field has the value "Ann", so the empty text must be kept
    // or the push would not know to clear it.
    buffer.addUserDefinedValues({{inker, u""_s}});
    EXPECT_EQ(buffer.userDefinedValue(inker), u""_s) << "emptying a field is remembered";
    buffer.removeUserDefinedValuesForField(letterer);
    buffer.pushChangesToComicStory();

    auto* inkerValue = s->userDefinedValues().getUserDefinedValueForMetaKey(inker);
    // An emptied value may end up either absent or present with no text; both count as cleared.
    // The removed one below has to be absent.
    EXPECT_TRUE(!inkerValue || inkerValue->stringValue().isEmpty());
    EXPECT_EQ(s->userDefinedValues().getUserDefinedValueForMetaKey(letterer), nullptr);
}

TEST_F(StoryBufferTest, CoverFilesAreNamedAfterTheStoryAndPutBackByUndo)
{
    CBComicStory* untitled = story(QString());
    const qint64 number = untitled->valueForKey(u"UniqueID").toInt();
    StoryBuffer plain(*untitled, &store.stack);
    ASSERT_TRUE(plain.loadCoverFromFile(imageFile(u"a.png"_s, Qt::red)));
    // The name is the story's UniqueID, then "_sf_", then the title part, which is empty here. It
    // ends in .jpg although the source was a PNG.
    EXPECT_EQ(plain.value(u"FrontCover"_s).toString(), u"%1_sf_.jpg"_s.arg(number));

    CBComicStory* titled = story(u"Part 1: The Dark! And a very long rest"_s);
    StoryBuffer buffer(*titled, &store.stack);
    const QString red = imageFile(u"red.png"_s, Qt::red);
    ASSERT_TRUE(buffer.loadCoverFromFile(red));
    const QString name = buffer.value(u"FrontCover"_s).toString();
    // The title is lowercased, spaces become underscores, and ":" and "!" are dropped. The cut
    // comes after "And a v", the first 25 characters of the title, which leave 23 in the file
    // name.
    EXPECT_TRUE(name.endsWith(u"_sf_part_1_the_dark_and_a_v.jpg"_s)) << name.toStdString();
    const QString file = QDir(imagesFolder()).filePath(name);
    QFile first(file);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Keeps the exact bytes of the first cover, to compare with the file after the undo.
    const QByteArray redBytes = first.readAll();
    first.close();

    // The same name written again: the earlier content comes back on undo.
    ASSERT_TRUE(buffer.loadCoverFromFile(imageFile(u"blue.png"_s, Qt::blue)));
    // The name depends on the story's number and title, not on the source file, so the second load
    // overwrites the first cover.
    EXPECT_EQ(buffer.value(u"FrontCover"_s).toString(), name);
    // Each load is its own undo step. This one reverses the blue cover and brings the red bytes
    // back; the next reverses the red one, before which no file existed.
    store.stack.undo();
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), redBytes);
    again.close();
    store.stack.undo();
    EXPECT_FALSE(QFile::exists(file)) << "the first write is undone by removing the file";
    // A source that cannot be read makes the load return false.
    EXPECT_FALSE(buffer.loadCoverFromFile(m_files.filePath(u"missing.png"_s)));
}

TEST_F(StoryBufferTest, ACoverLinkedFromElsewhereIsNeverDeleted)
{
    CBComicStory* s = story(u"Linked"_s);
    const QString linked = imageFile(u"linked.png"_s, Qt::green);
    s->setValueForKey(u"FrontCover", Value(linked));
    StoryBuffer buffer(*s, &store.stack);
    ASSERT_TRUE(buffer.loadCoverFromFile(imageFile(u"new.png"_s, Qt::blue)));
    // The old cover was a full path outside the image folder, so replacing it changes the story's
    // value but leaves that file in place.
    EXPECT_TRUE(QFile::exists(linked));

    // A cover inside the image folder by its bare name is replaced and put back by undo.
    CBComicStory* other = story(u"Other"_s);
    // QFile::copy() does not create folders, so the image folder has to exist first.
    QDir().mkpath(imagesFolder());
    QFile::copy(linked, QDir(imagesFolder()).filePath(u"old.jpg"_s));
    other->setValueForKey(u"FrontCover", Value(u"old.jpg"_s));
    StoryBuffer replaced(*other, &store.stack);
    ASSERT_TRUE(replaced.loadCoverFromFile(imageFile(u"newer.png"_s, Qt::yellow)));
    // The new cover is named after the story, not "old.jpg", so the old file is removed rather
    // than overwritten, and undo has to restore it.
    EXPECT_FALSE(QFile::exists(QDir(imagesFolder()).filePath(u"old.jpg"_s)));
    store.stack.undo();
    EXPECT_TRUE(QFile::exists(QDir(imagesFolder()).filePath(u"old.jpg"_s)));
}

TEST(StoryIssueTest, FormatsJoinNumberAndExtension)
{
    // The last argument picks the separator: 3 gives a hyphen, 4 a slash, 2 a space and 0 nothing.
    EXPECT_EQ(StoryBuffer::issueFull(Value(12), u"A"_s, 3).toString(), u"12-A"_s);
    EXPECT_EQ(StoryBuffer::issueFull(Value(12), u"A"_s, 4).toString(), u"12/A"_s);
    EXPECT_EQ(StoryBuffer::issueFull(Value(12), u"A"_s, 2).toString(), u"12 A"_s);
    EXPECT_EQ(StoryBuffer::issueFull(Value(12), u"A"_s, 0).toString(), u"12A"_s);
    // A separator appears only between two parts, so a lone extension or a lone number stands
    // without one.
    EXPECT_EQ(StoryBuffer::issueFull(Value(), u"A"_s, 3).toString(), u"A"_s);
    EXPECT_EQ(StoryBuffer::issueFull(Value(7), u""_s, 3).toString(), u"7"_s);
    // With neither part the result is nil, not an empty text.
    EXPECT_TRUE(StoryBuffer::issueFull(Value(), u""_s, 3).isNil());
}

} // namespace
} // namespace cv
