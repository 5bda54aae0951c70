/*
 * Checks how selected rows are reduced to the facts that menu rules read, and that commands run by
 * action name act on the selection. A snapshot built from a list or from a callback walk must give
 * the same answers. The walk runs late and stops early, so the second test counts the rows it
 * reads. The last test runs the command object against fake windows.
 */
#include "CommandFixture.h"
#include "CommandWindowFakes.h"

#include "document/DocumentCommands.h"
#include "document/SelectionRows.h"
#include "model/entities/CBLoan.h"
#include "support/ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

// Having a number does not by itself make an item linked: "-999" reads as unlinked, "123" as
// linked. A section and a null pointer both give a row that is no item.
TEST(SelectionRows, ItemsReadTheirLinkLoanAndStatus)
{
    CommandFixture db;
    model::CBComic* linked = db.addComic(QStringLiteral("Linked"), QStringLiteral("123"));
    model::CBComic* never = db.addComic(QStringLiteral("Never"), QStringLiteral("-999"));
    model::CBComic* lent = db.addComic(QStringLiteral("Lent"));
    model::Object* loan = db.context().insertNewObject(u"Loan");
    lent->setValueForKey(u"LastLoan", model::Value(static_cast<model::Reflectable*>(loan)));
    model::Object* section = db.addSection(linked, QStringLiteral("5"), 1);

    const document::SelectedRow row = document::selectedRowOf(linked);
    EXPECT_TRUE(row.isItem);
    EXPECT_TRUE(row.isLinked);
    EXPECT_FALSE(document::selectedRowOf(never).isLinked);
    EXPECT_TRUE(document::selectedRowOf(lent).hasCurrentLoan);
    EXPECT_FALSE(document::selectedRowOf(section).isItem);
    EXPECT_FALSE(document::selectedRowOf(nullptr).isItem);

    // The order matters: lent comes first for firstHasLoan, linked last for lastIsLinked. Link and
    // unlink are both enabled because the selection mixes unlinked comics with a linked one.
    const document::SelectionSnapshot snapshot =
        document::selectionSnapshotOf({lent, never, linked});
    EXPECT_EQ(snapshot.count, 3);
    EXPECT_TRUE(snapshot.firstHasLoan);
    EXPECT_TRUE(snapshot.lastIsLinked);
    EXPECT_TRUE(document::isLinkItemEnabled(snapshot));
    EXPECT_TRUE(document::isUnlinkItemEnabled(snapshot));
}

TEST(SelectionRows, ASnapshotReadsTheEndsAndOnlyAsManyRowsAsItsAnswersNeed)
{
    CommandFixture db;
    // 1000 linked comics in the collection, and around them the rows a case puts first.
    std::vector<model::Object*> collected;
    for (int i = 0; i < 1000; ++i) {
        model::CBComic* comic = db.addComic(QStringLiteral("C%1").arg(i), QStringLiteral("77"));
        comic->setValueForKey(u"CollectionStatus", qint64(2));
        collected.push_back(comic);
    }
    model::CBComic* wanted = db.addComic(QStringLiteral("Wanted"));
    wanted->setValueForKey(u"CollectionStatus", qint64(1));

    struct Case {
        const char* what;
        std::vector<model::Object*> rows;
        // With the wanted comic first, row one settles link and toCollection and row two settles
        // unlink and toWish, so 2 rows are enough. With it last, link and toCollection stay open
        // until row 1001. When all are alike nothing ever settles those two, so all 1000 are read.
        qsizetype visited; // rows the walk reads
        bool link, unlink, toWish, toCollection;
    };
    std::vector<model::Object*> wantedFirst{wanted};
    wantedFirst.insert(wantedFirst.end(), collected.begin(), collected.end());
    std::vector<model::Object*> wantedLast = collected;
    wantedLast.push_back(wanted);
    const Case cases[] = {
        {"every answer known after two rows", wantedFirst, 2, true, true, true, true},
        {"some answers need every row", wantedLast, 1001, true, true, true, true},
        {"all alike", collected, 1000, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qsizetype visited = 0;
        // The walk holds c and visited by reference and runs after this call returns, so both must
        // outlive the snapshot.
        const document::SelectionSnapshot snapshot = document::selectionSnapshotOf(
            qsizetype(c.rows.size()), c.rows.front(), c.rows.back(),
            [&](const std::function<bool(const model::Object*)>& visit) {
                for (const model::Object* row : c.rows) {
                    // Counted before the visit, so the row that makes it return false and ends the
                    // walk is included.
                    ++visited;
                    if (!visit(row))
                        return;
                }
            });
        // The menus without rules on the rows between read only the ends.
        EXPECT_EQ(visited, 0);
        // The first question about the rows between starts the walk, so it has to follow the check
        // for zero and precede the check of the count.
        EXPECT_EQ(snapshot.someLinkable(), c.link);
        EXPECT_EQ(visited, c.visited);
        // The same answers as the snapshot of every row, with no further reading.
        const document::SelectionSnapshot full = document::selectionSnapshotOf(c.rows);
        EXPECT_EQ(snapshot.count, full.count);
        EXPECT_EQ(snapshot.lastIsItem, full.lastIsItem);
        EXPECT_EQ(snapshot.lastIsLinked, full.lastIsLinked);
        EXPECT_EQ(snapshot.firstHasLoan, full.firstHasLoan);
        EXPECT_EQ(document::isLinkItemEnabled(snapshot), c.link);
        EXPECT_EQ(document::isUnlinkItemEnabled(snapshot), c.unlink);
        // Compared with zero only, since an early stop leaves no total: with the wanted comic
        // first, the walk has met just one of the 1000 comics with status 2.
        EXPECT_EQ(snapshot.wishMovableItems > 0, c.toWish);
        EXPECT_EQ(snapshot.collectionMovableItems > 0, c.toCollection);
        EXPECT_EQ(document::isLinkItemEnabled(full), c.link);
        EXPECT_EQ(full.collectionMovableItems > 0, c.toCollection);
        EXPECT_EQ(visited, c.visited);
    }
}

TEST(DocumentCommands, RunsItemCommandsByActionName)
{
    CommandFixture db;
    ScriptedAlerts alerts;
    FakeEditSheet sheet;
    FakeOnlineWindows online;
    FakeLoanEditor loans;
    document::DocumentCommands commands(db, db, alerts, {sheet, online, loans});
    model::CBComic* comic = db.addComic(QStringLiteral("A"), QStringLiteral("9"));
    db.select({comic});

    EXPECT_TRUE(commands.run(QStringLiteral("tableMenuEditItem")));
    EXPECT_EQ(sheet.opened, 1);
    commands.editing().didEndEditSheet(1);
    EXPECT_TRUE(commands.run(QStringLiteral("unlinkItems")));
    EXPECT_EQ(comic->TAVID(), QStringLiteral("0"));
    EXPECT_TRUE(commands.run(QStringLiteral("tableMenuRemoveItems")));
    EXPECT_TRUE(db.allItems().empty());
    // A name outside this command set makes run return false instead of raising an error.
    EXPECT_FALSE(commands.run(QStringLiteral("showPreferences")));
    EXPECT_TRUE(document::DocumentCommands::actionNames().contains(QStringLiteral("loanItem")));
}

} // namespace
} // namespace cv::test
