// Editing pick-list relationships as texts: the edit's change recording, one undo step per
// change, and the write-back that finds or creates the value of the edited name.

#include "EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

using namespace cv::model;

namespace
{

// Starts each test with two saved series, Saga and Paper Girls, and a comic linked to Saga. An
// edit runs in a fixed order: begin it, set the text, then process the changes, which turns the
// text into a link to a series. Setting the text alone leaves the link as it was.
class EditTransientsTest : public ::testing::Test
{
protected:
    EditTransientsTest()
    {
        metadata.init();
        saga = CBItem::newObjectWithEntityNameWithDisplayName(QStringLiteral("Series"),
                                                              QStringLiteral("Saga"), main());
        paperGirls = CBItem::newObjectWithEntityNameWithDisplayName(
            QStringLiteral("Series"), QStringLiteral("Paper Girls"), main());
        comic = dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main()));
        comic->setValueForKey(u"Series", Value(static_cast<Reflectable*>(saga)));
        // The series text is a copy made from the link, so it is reloaded after the link is set;
        // the tests expect it to read "Saga".
        comic->reloadTransients();
        EXPECT_TRUE(main().save());
        // Building the records can leave undo steps behind. Clearing them makes undoLast() in a
        // test take back that test's own change.
        fixture.environment.undo.clear();
    }

    Context& main() { return fixture.main(); }
    // Reads the link itself, not the text shown for it, and gives null when no series is linked.
    Object* series() const
    {
        return dynamic_cast<Object*>(comic->valueForKey(u"Series").toObject());
    }
    // Edits the series text and commits it as the edit window does: one undo group.
    void commitSeriesText(const QString& text)
    {
        // Needs an edit begun beforehand, or the change is not recorded and nothing is written
        // back. The group joins the text change and the new link, so a single undo restores both.
        auto& undo = fixture.environment.undo;
        undo.beginGroup();
        comic->setSeriesString(text);
        comic->processTransientChanges(metadata);
        undo.endGroup();
    }

    cv::test::EntityStoreFixture fixture;
    cv::CBComicApplicationDelegate metadata;
    CBItem* saga = nullptr;
    CBItem* paperGirls = nullptr;
    CBComic* comic = nullptr;
};

TEST_F(EditTransientsTest, AnEditStartsAndEndsOnce)
{
    EXPECT_EQ(comic->seriesString(), QStringLiteral("Saga"));
    // Ending an edit that was never begun is refused, as is beginning one twice; the results tell
    // the caller whether the call changed the state.
    EXPECT_FALSE(comic->prepareItemForEndEdit());
    EXPECT_TRUE(comic->prepareItemForBeginEdit());
    EXPECT_FALSE(comic->prepareItemForBeginEdit());
    EXPECT_TRUE(comic->itemPrepared());
    EXPECT_TRUE(comic->prepareItemForEndEdit());
    EXPECT_FALSE(comic->itemPrepared());
    EXPECT_TRUE(comic->keyPathsNeedsObserving().contains(QStringLiteral("seriesString")));
    EXPECT_TRUE(comic->keyPathsNeedsObserving().contains(QStringLiteral("ownerString")));
}

TEST_F(EditTransientsTest, CommittingANameLinksTheExistingSeriesAndUndoRestoresTheOldOne)
{
    comic->prepareItemForBeginEdit();
    commitSeriesText(QStringLiteral("Paper Girls"));
    EXPECT_EQ(series(), paperGirls);
    // The count stays at the two series from the setup, so the name was matched to the existing
    // Paper Girls and no second one was made.
    FetchRequest all;
    all.entityName = QStringLiteral("Series");
    EXPECT_EQ(main().count(all), 2);
    ASSERT_TRUE(fixture.environment.undo.undoLast());
    EXPECT_EQ(series(), saga);
    EXPECT_EQ(comic->seriesString(), QStringLiteral("Saga"));
}

TEST_F(EditTransientsTest, CommittingANewNameCreatesANumberedSeries)
{
    comic->prepareItemForBeginEdit();
    commitSeriesText(QStringLiteral("Monstress"));
    auto* made = dynamic_cast<CBItem*>(series());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->valueForKey(u"DisplayName").toString(), QStringLiteral("Monstress"));
    // The setup's series took numbers 1 and 2, so the new one gets the next.
    EXPECT_EQ(made->uniqueID(), 3);
    // Saving comes between the change and its undo, so this also checks that a save does not
    // discard the undo step.
    ASSERT_TRUE(main().save());
    ASSERT_TRUE(fixture.environment.undo.undoLast());
    EXPECT_EQ(series(), saga);
}

TEST_F(EditTransientsTest, ThreeChangesRecordTheKeyOnceAndThreeUndoSteps)
{
    comic->prepareItemForBeginEdit();
    // Counted after the edit has begun, so only the three text changes are measured. They are not
    // grouped, so each is a step of its own, while the changed key is listed once.
    const size_t before = fixture.environment.undo.stepCount();
    comic->setSeriesString(QStringLiteral("A"));
    comic->setSeriesString(QStringLiteral("B"));
    comic->setSeriesString(QStringLiteral("C"));
    EXPECT_EQ(comic->transientChanged(), QStringList{QStringLiteral("seriesString")});
    EXPECT_EQ(fixture.environment.undo.stepCount() - before, 3u);
    comic->prepareItemForEndEdit();
    EXPECT_TRUE(comic->transientChanged().isEmpty());
}

TEST_F(EditTransientsTest, ChangesOutsideAnEditAreNotRecorded)
{
    comic->setSeriesString(QStringLiteral("Monstress"));
    EXPECT_TRUE(comic->transientChanged().isEmpty());
    // Without a recorded key there is nothing to process, so the comic keeps Saga although its
    // text says Monstress.
    comic->processTransientChanges(metadata);
    EXPECT_EQ(series(), saga);
}

TEST_F(EditTransientsTest, TheSameNameChangesNothingAndNilClears)
{
    comic->prepareItemForBeginEdit();
    // Going through X leaves the key recorded even though the text ends at its first value.
    // Processing then has to compare the name with the linked series and find nothing to do.
    comic->setSeriesString(QStringLiteral("X"));
    comic->setSeriesString(QStringLiteral("Saga"));
    // Taken after the two text changes, which add steps of their own, so any difference would come
    // from processing.
    const size_t before = fixture.environment.undo.stepCount();
    comic->processTransientChanges(metadata);
    EXPECT_EQ(series(), saga);
    EXPECT_EQ(fixture.environment.undo.stepCount(), before) << "nothing was set";

    comic->setSeriesString(QString());
    comic->processTransientChanges(metadata);
    EXPECT_EQ(series(), nullptr);
    FetchRequest all;
    all.entityName = QStringLiteral("Series");
    // Two also means that X, typed only in passing, never became a series.
    EXPECT_EQ(main().count(all), 2) << "a nil text creates no value";
}

TEST_F(EditTransientsTest, TheOutlineRowFollowsTheFirstColumn)
{
    comic->setTitle(QStringLiteral("Saga #1"));
    comic->setCollectionStatus(2);
    // The row holds an empty text, the text of the requested column, the collection status and the
    // comic itself, in that order. Only the second value depends on the column's key.
    std::vector<Value> row = comic->mainContent(metadata, QStringLiteral("Title"));
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], Value(QString("")));
    EXPECT_EQ(row[1], Value(QStringLiteral("Saga #1")));
    EXPECT_EQ(row[2].toInt(), 2);
    EXPECT_EQ(row[3].toObject(), static_cast<Reflectable*>(comic));
    // With no column given, the second value is an empty text. A number such as the index 17 is
    // handed over as the text "17".
    EXPECT_EQ(comic->mainContent(metadata, QString())[1], Value(QString("")));
    comic->setValueForKey(u"Index", Value(qint64(17)));
    EXPECT_EQ(comic->mainContent(metadata, QStringLiteral("Index"))[1],
              Value(QStringLiteral("17")));
}

} // namespace
