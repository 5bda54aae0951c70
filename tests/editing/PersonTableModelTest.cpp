// The credit table over real credit records: columns in key order plus "Remove", a required
// cell keeps its value, drags renumber from 0 and stay inside their own table, removing renumbers.

#include "editing/PersonTableModel.h"
#include "editing/EditStoreFixture.h"

#include "model/entities/CBComic.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;

// Puts three credits of one comic, ranked 0 to 2, into a table model and checks editing, dragging
// and removing through the model's own calls. The constructor saves the records and hands them to
// the table as rows; names() then reads back what the table displays, and ranks() what the records
// hold, both in row order. Comparing the two after a change shows that the visible order and the
// stored ranks still agree.
class PersonTableModelTest : public testing::Test
{
protected:
    PersonTableModelTest()
    {
        comic = store.comic(u"Amazing Fantasy"_s);
        qint64 rank = 0;
        for (const QString& name : {u"Stan Lee"_s, u"Jack Kirby"_s, u"Steve Ditko"_s}) {
            model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
                u"CreditPerson"_s, u"DisplayName"_s, model::Value(name), store.main());
            model::Object* credit = comic->addCredit(person, 1);
            credit->setValueForKey(u"Rank", model::Value(rank++));
        }
        store.main().save();
        QList<model::Reflectable*> rows;
        for (model::Object* credit : comic->Creators())
            rows.append(credit);
        table.setRows(rows);
    }

    QStringList names() const
    {
        QStringList result;
        // Column 3 is the display name in the credit key order.
        for (int row = 0; row < table.rowCount(); ++row)
            result.append(table.index(row, 3).data().toString());
        return result;
    }
    QList<qint64> ranks() const
    {
        QList<qint64> result;
        // Ranks are left in row order and not sorted, so {0, 1, 2} proves that the numbering
        // follows the rows.
        for (const model::Reflectable* row : table.rows())
            result.append(row->valueForKey(u"Rank").toInt());
        return result;
    }

    // Declared before the table, so it is destroyed after it and the table's row pointers do not
    // outlast their records.
    test::EditStoreFixture store;
    model::CBComic* comic = nullptr;
    PersonTableModel table{PersonColumns::creditColumnKeys(), u"editableCreatorTable"_s, u"db1"_s};
};

TEST_F(PersonTableModelTest, ColumnsInKeyOrderPlusRemoveAndRequiredCellsKeepTheirValue)
{
    ASSERT_EQ(table.columnCount(), 9);
    EXPECT_EQ(table.headerData(2, Qt::Horizontal).toString(), u"Role"_s);
    EXPECT_EQ(table.headerData(3, Qt::Horizontal).toString(), u"Display Name"_s);
    EXPECT_EQ(table.columnAt(8).key, u"Remove"_s);
    EXPECT_EQ(names(), (QStringList{u"Stan Lee"_s, u"Jack Kirby"_s, u"Steve Ditko"_s}));
    EXPECT_FALSE(table.flags(table.index(0, 6)) & Qt::ItemIsEditable) << "the sort name";
    EXPECT_TRUE(table.flags(table.index(0, 4)) & Qt::ItemIsEditable);

    // A refused write shows in both the false result and the unchanged text below.
    EXPECT_FALSE(table.setData(table.index(0, 3), u""_s)) << "a display name is required";
    EXPECT_EQ(table.index(0, 3).data().toString(), u"Stan Lee"_s);
    EXPECT_TRUE(table.setData(table.index(0, 4), u"Stanley"_s));
    EXPECT_EQ(table.index(0, 4).data().toString(), u"Stanley"_s);
}

TEST_F(PersonTableModelTest, DragsRenumberFromZeroAndForeignDragsAreRefused)
{
    // The drag carries row 2, "Steve Ditko". Dropped at row 0 it pushes the other two down, and
    // the ranks are rewritten to match.
    std::unique_ptr<QMimeData> drag(table.mimeData({table.index(2, 3)}));
    ASSERT_TRUE(table.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    table.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {});
    EXPECT_EQ(names(), (QStringList{u"Steve Ditko"_s, u"Stan Lee"_s, u"Jack Kirby"_s}));
    EXPECT_EQ(ranks(), (QList<qint64>{0, 1, 2}));

    // Two refusals are told apart here: the first table differs in its table name, the second in
    // its database name alone.
    PersonTableModel characters(PersonColumns::characterColumnKeys(), u"editableCharacterTable"_s,
                                u"db1"_s);
    PersonTableModel otherDatabase(PersonColumns::creditColumnKeys(), u"editableCreatorTable"_s,
                                   u"db2"_s);
    EXPECT_FALSE(characters.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(otherDatabase.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, {}));
    // This data has the table's own drag type but unreadable content, so the type check alone
    // would let it through. The drop has to fail and leave the ranks as they were.
    QMimeData garbage;
    garbage.setData(table.dragType(), "not rows");
    EXPECT_FALSE(table.dropMimeData(&garbage, Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(ranks(), (QList<qint64>{0, 1, 2}));
}

TEST_F(PersonTableModelTest, RemovingTheSecondOfThreeRenumbers)
{
    int removed = 0;
    // Taking out row 1 leaves ranks 0 and 2, which must close up to 0 and 1. The callback runs
    // once, for the removed record.
    table.removeRecord(1, [&](model::Reflectable&) { ++removed; });
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(names(), (QStringList{u"Stan Lee"_s, u"Steve Ditko"_s}));
    EXPECT_EQ(ranks(), (QList<qint64>{0, 1}));
    // A row past the end is ignored, even with no callback given.
    table.removeRecord(7, {});
    EXPECT_EQ(table.rowCount(), 2);
}

} // namespace
} // namespace cv
