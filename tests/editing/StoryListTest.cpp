// The story list and story panel rules over a real store: removing renumbers and selects the
// successor, Add then Cancel leaves nothing, Cancel of the panel writes nothing, and a trade
// paperback takes exactly the issues its add run reports.

#include "editing/EditStoreFixture.h"
#include "editing/StoryListEditor.h"

#include "model/entities/CBComicStory.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::CBComicStory;
using model::Value;

// Drives StoryListEditor over a store and an undo stack, and checks both the rows the editor
// buffers and the story objects behind them. The tests build a comic with the helper below, open
// an editor on it, act, and read titles and ranks back. What matters throughout is buffer against
// story: value() on a row gives the buffered side, story() the stored one. New ranks reach the
// story at once, while a value set on a row can still be cancelled without a trace. The comic has
// to be set up before its editor is built.
class StoryListTest : public testing::Test
{
protected:
    // A comic with stories titled `titles`, ranked 1, 2, 3 ...
    CBComic* comicWithStories(const QStringList& titles)
    {
        CBComic* comic = store.comic(u"Collected"_s);
        qint64 rank = 1;
        // With no titles the loop does not run and the comic is saved without stories, which the
        // test for Next after Add starts from.
        for (const QString& title : titles) {
            auto* story = dynamic_cast<CBComicStory*>(
                model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
            story->setValueForKey(u"Title", Value(title));
            story->setValueForKey(u"Rank", Value(rank++));
            story->setValueForKey(u"Comic", Value(comic));
        }
        store.main().save();
        // The setup is saved and then taken off the undo stack, so that undo() in a test reaches
        // the test's own edits and not the creation of the stories.
        store.stack.clear();
        return comic;
    }

    static QStringList titles(const StoryListEditor& list)
    {
        QStringList result;
        for (int i = 0; i < list.count(); ++i)
            result.append(list.at(i)->value(u"Title"_s).toString());
        return result;
    }
    // Ranks come in row order, so a list renumbered without gaps reads 1, 2, 3 whatever order its
    // titles are in.
    static QList<qint64> ranks(const StoryListEditor& list)
    {
        QList<qint64> result;
        for (int i = 0; i < list.count(); ++i)
            result.append(list.at(i)->value(u"Rank"_s).toInt());
        return result;
    }

    // googletest builds a new fixture object for each test, so this member is built anew as well.
    test::EditStoreFixture store;
};

TEST_F(StoryListTest, RemovingRenumbersAndSelectsTheSuccessor)
{
    CBComic* comic = comicWithStories({u"A"_s, u"B"_s, u"C"_s});
    StoryListEditor list(*comic, store.main(), &store.stack);
    ASSERT_EQ(titles(list), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // Index 1 is B. Once it is gone the rows are A and C, and index 1 now means C; after the
    // second removal index 1 no longer exists and the selection falls back to 0.
    list.select(1);
    list.removeSelected();
    EXPECT_EQ(titles(list), (QStringList{u"A"_s, u"C"_s}));
    EXPECT_EQ(ranks(list), (QList<qint64>{1, 2}));
    EXPECT_EQ(list.selectedIndex(), 1) << "C moved into B's place";
    list.removeSelected();
    EXPECT_EQ(list.selectedIndex(), 0) << "the new last one";
    // The comic's own relation is compared after the push, so the stored side is covered too:
    // three stories less two leaves one.
    list.pushAll();
    EXPECT_EQ(comic->Stories().size(), 1u);
}

TEST_F(StoryListTest, MovingAndDraggingRenumberFromOne)
{
    CBComic* comic = comicWithStories({u"A"_s, u"B"_s, u"C"_s});
    StoryListEditor list(*comic, store.main(), &store.stack);
    list.select(0);
    // The argument is true for up and false for down; a move that is not possible returns false.
    EXPECT_FALSE(list.moveSelected(true)) << "the first story cannot move up";
    EXPECT_TRUE(list.moveSelected(false));
    EXPECT_EQ(titles(list), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    EXPECT_EQ(list.selectedIndex(), 1);
    // Read through story() and not through the row: the new rank is on the story without pushAll
    // or a commit.
    EXPECT_EQ(list.at(0)->story().valueForKey(u"Rank").toInt(), 1) << "written at once";
    EXPECT_EQ(list.at(1)->story().valueForKey(u"Rank").toInt(), 2);

    list.dropRows({2}, 0); // the third above the first
    EXPECT_EQ(titles(list), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    EXPECT_EQ(ranks(list), (QList<qint64>{1, 2, 3}));
    // The selection sticks to the story, not to the index: A was at 1 in B, A, C and is at 2 in C,
    // B, A.
    EXPECT_EQ(list.selected()->value(u"Title"_s).toString(), u"A"_s) << "the selection follows";
}

TEST_F(StoryListTest, AddThenCancelLeavesNoStory)
{
    CBComic* comic = comicWithStories({u"A"_s});
    StoryListEditor list(*comic, store.main(), &store.stack);
    ASSERT_NE(list.addStory(), nullptr);
    EXPECT_TRUE(list.isAddingStory());
    EXPECT_EQ(list.count(), 2);
    // The new story goes to the end with the next free rank, 2 after a single story, and is
    // selected.
    EXPECT_EQ(list.selected()->value(u"Rank"_s).toInt(), 2);
    list.cancelPanel();
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.isAddingStory());
    EXPECT_EQ(comic->Stories().size(), 1u);
    // Counting in the store after a save also finds a story that has left the list and the comic
    // but still exists. A failed count gives -1, which cannot pass for 1.
    store.main().save();
    model::FetchRequest request;
    request.entityName = u"ComicStory"_s;
    EXPECT_EQ(store.main().count(request).value_or(-1), 1);
}

TEST_F(StoryListTest, NextAfterAddOpensAFurtherNewStory)
{
    CBComic* comic = comicWithStories({});
    StoryListEditor list(*comic, store.main(), &store.stack);
    list.addStory();
    // While a story is being added, this call does two things: it writes the given values to that
    // story and then adds another one behind it.
    list.editNextStory({{u"Title"_s, Value(u"First"_s)}});
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_EQ(list.selected()->value(u"Rank"_s).toInt(), 2);
    EXPECT_EQ(list.at(0)->story().Title(), u"First"_s);
    list.commitPanel({{u"Title"_s, Value(u"Second"_s)}});
    EXPECT_FALSE(list.isAddingStory());
    EXPECT_EQ(list.at(1)->story().Title(), u"Second"_s);
}

TEST_F(StoryListTest, PanelCancelWritesNothingAndAnEmptyTitleKeepsTheOldOne)
{
    CBComic* comic = comicWithStories({u"A"_s, u"B"_s});
    StoryListEditor list(*comic, store.main(), &store.stack);
    list.select(0);
    CBComicStory& story = list.selected()->story();
    list.cancelPanel();
    EXPECT_EQ(story.Title(), u"A"_s);
    EXPECT_TRUE(story.valueForKey(u"seriesString").toString().isEmpty());

    // Values typed into the panel and then cancelled leave the buffer as the story is.
    list.selected()->setValue(u"Title"_s, Value(u"Typed"_s));
    list.cancelPanel();
    EXPECT_EQ(list.selected()->value(u"Title"_s).toString(), u"A"_s);
    // Had the cancelled text only been hidden and still sat in the buffer, this push would write
    // it to the story.
    list.pushAll();
    EXPECT_EQ(story.Title(), u"A"_s);

    // A title of two spaces counts as empty and leaves A in place, but it does not stop the rest
    // of the commit: the subtitle is written.
    list.commitPanel({{u"Title"_s, Value(u"  "_s)}, {u"SubTitle"_s, Value(u"Sub"_s)}});
    EXPECT_EQ(story.Title(), u"A"_s);
    EXPECT_EQ(story.valueForKey(u"SubTitle").toString(), u"Sub"_s);
}

TEST_F(StoryListTest, AWindowCancelTakesBackAStoryConfirmedInThePanel)
{
    CBComic* comic = comicWithStories({u"A"_s});
    // The macro stands for the edit window's own undo step. The commit inside it becomes part of
    // that step, so a single undo takes the rename back.
    store.stack.beginMacro(u"Edit"_s);
    {
        StoryListEditor list(*comic, store.main(), &store.stack);
        list.commitPanel({{u"Title"_s, Value(u"Renamed"_s)}});
    }
    store.stack.endMacro();
    store.stack.undo();
    EXPECT_EQ(comic->rankedStories().front()->Title(), u"A"_s);
}

TEST_F(StoryListTest, ATradePaperbackTakesExactlyTheReportedIssues)
{
    CBComic* paperback = comicWithStories({u"A"_s, u"B"_s, u"C"_s});
    CBComic* issue4 = store.comic(u"Issue 4"_s);
    CBComic* issue5 = store.comic(u"Issue 5"_s);
    // This comic is in the store but not in the list passed below, so it would be lost if the
    // issues to delete were picked in some wider way than from that list.
    CBComic* meanwhile = store.comic(u"Imported meanwhile"_s);
    StoryListEditor list(*paperback, store.main(), &store.stack);

    // The paperback is in its own list and is passed over, so three entries count as 2. Its three
    // stories become five, the new ones titled after the issues, which are then deleted.
    EXPECT_EQ(list.addTradePaperbackIssues({issue4, issue5, paperback}), 2);
    EXPECT_EQ(ranks(list), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.at(3)->value(u"Title"_s).toString(), u"Issue 4"_s);
    EXPECT_EQ(list.at(4)->value(u"Title"_s).toString(), u"Issue 5"_s);
    EXPECT_TRUE(issue4->isDeleted());
    EXPECT_TRUE(issue5->isDeleted());
    EXPECT_FALSE(meanwhile->isDeleted()) << "an item the add run did not report survives";
    EXPECT_FALSE(paperback->isDeleted());
}

} // namespace
} // namespace cv
