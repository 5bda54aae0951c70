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

    const document::SelectionSnapshot snapshot =
        document::selectionSnapshotOf({lent, never, linked});
    EXPECT_EQ(snapshot.count, 3);
    EXPECT_TRUE(snapshot.firstHasLoan);
    EXPECT_TRUE(snapshot.lastIsLinked);
    EXPECT_TRUE(document::isLinkItemEnabled(snapshot));
    EXPECT_TRUE(document::isUnlinkItemEnabled(snapshot));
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
    EXPECT_FALSE(commands.run(QStringLiteral("showPreferences")));
    EXPECT_TRUE(document::DocumentCommands::actionNames().contains(QStringLiteral("loanItem")));
}

} // namespace
} // namespace cv::test
