/*
 * Exercises editing directly in the list, from the question whether a cell may be edited to the
 * value that ends up on the comic. The gate picks between refusing, typing in the cell and opening
 * a popup. Typed text then goes through commit(), which converts it by the column's kind, while
 * the popups first read their entries or date from the comic and afterwards write the answer back.
 * Column descriptions come from the product's rows or from a user-defined field, and some tests
 * alter a copy to reach a special case. Stored values are read back from the comic itself.
 */
#include "../drop/ComicStoreFixture.h"
#include "mainwindow/editing/EditInListCommit.h"
#include "mainwindow/editing/EditInListPopups.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

using mainwindow::EditColour;
using mainwindow::EditInListCommit;
using mainwindow::EditInListPopups;
using mainwindow::GateAnswer;
using model::Reflectable;
using model::Value;

CBTableColumnMetadata columnRow(const QString& key)
{
    for (const CBTableColumnMetadata& row : comic::tableColumnRows())
        if (row.columnKey == key)
            return row;
    // This marks the test as failed but lets it go on with an empty row, because the fatal gtest
    // assertions cannot be used in a function that returns a value.
    ADD_FAILURE() << "no column " << key.toStdString();
    return {};
}

class EditInListTest : public ComicStore
{
protected:
    // Base classes are constructed before members, so context() can already be used here.
    EditInListCommit edits{context()};
    // Translates a role name from the column description into the number kept in RoleID. The
    // numbers match those the tests pass to credit(), 1 for writers and 2 for artists; other names
    // have no number.
    EditInListPopups popups{context(), [](const QString& role) -> std::optional<int> {
                                if (role == u"dfWriter")
                                    return 1;
                                if (role == u"dfArtist")
                                    return 2;
                                return std::nullopt;
                            }};

    Reflectable* ref(model::Object* object) { return static_cast<Reflectable*>(object); }
    // A credit is an object of its own that joins a person, a comic and a role. It is given the
    // comic and is also added to the comic's Creators, so that both sides know of the link.
    model::Object* credit(model::CBComic* comic, const QString& person, int role, int rank)
    {
        model::CBItem* link = model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
            u"Creator"_s,
            {{u"CreditPerson"_s, Value(ref(value(u"CreditPerson"_s, person)))},
             {u"BaseBookCollectible"_s, Value(static_cast<Reflectable*>(comic))},
             {u"RoleID"_s, Value(qint64(role))}},
            context());
        link->setValueForKey(u"Rank", Value(qint64(rank)));
        comic->perform(u"addCreatorsObject:", {Value(static_cast<Reflectable*>(link))});
        return link;
    }
    // "name:role:rank" of every credit, by rank.
    static QStringList credits(model::CBComic* comic)
    {
        QList<std::pair<qint64, QString>> rows;
        for (const Reflectable* link : comic->valueForKey(u"Creators").toObjects())
            rows.append({link->valueForKey(u"Rank").toInt(),
                         u"%1:%2:%3"_s.arg(nameOf(link->valueForKey(u"CreditPerson")))
                             .arg(link->valueForKey(u"RoleID").toInt())
                             .arg(link->valueForKey(u"Rank").toInt())});
        // Pairs are ordered by rank first and by text second, so the result does not depend on the
        // order of the relation, even when two ranks are equal.
        std::sort(rows.begin(), rows.end());
        QStringList texts;
        for (const auto& row : rows)
            texts.append(row.second);
        return texts;
    }
};

TEST_F(EditInListTest, TheGateFollowsTheModeAndTheColumnsKind)
{
    struct Case {
        const char* name;
        bool modeOn;
        QString column;
        QString title;
        GateAnswer answer;
    };
    // With the mode off even an editable column is refused: the price appears once with each
    // setting. The title is a separate argument and can differ from the key, as with Genres and
    // "Genre".
    const Case cases[] = {
        {"mode off", false, u"Title"_s, u"Title"_s, GateAnswer::Refuse},
        {"mode off, price", false, u"CoverPrice"_s, u"Cover Price"_s, GateAnswer::Refuse},
        {"price", true, u"CoverPrice"_s, u"Cover Price"_s, GateAnswer::EditInCell},
        {"no kind", true, u"ID"_s, u"ID"_s, GateAnswer::Refuse},
        {"date", true, u"PublicationDate"_s, u"Publication Date"_s, GateAnswer::OpenDatePopup},
        {"genres", true, u"Genres"_s, u"Genre"_s, GateAnswer::OpenCheckboxPopup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditInListCommit::gate(c.modeOn, columnRow(c.column), c.title), c.answer);
    }
    // A column without a kind titled "Title" is still edited in the cell.
    CBTableColumnMetadata bare;
    EXPECT_EQ(EditInListCommit::gate(true, bare, u"Title"_s), GateAnswer::EditInCell);

    CBTableColumnMetadata notEmpty;
    notEmpty.editableAdditionalInfo = u"notEmpty"_s;
    // Blanks alone count as empty, so editing cannot end on three spaces, while " x " has a
    // character left.
    EXPECT_FALSE(EditInListCommit::mayEndEditing(notEmpty, u"   "_s));
    EXPECT_TRUE(EditInListCommit::mayEndEditing(notEmpty, u" x "_s));
}

TEST_F(EditInListTest, TypedTextIsConvertedByKind)
{
    auto* comic = addComic(u"Before"_s);
    comic->setValueForKey(u"PublicationYear", Value(u"1980"_s));
    struct Case {
        const char* name;
        QString column;
        QString key;
        QString typed;
        Value stored;
        bool refused = false; // nothing stored: the value stays
    };
    // The cases run in order on one comic and build on each other. The price becomes 12.99,
    // survives the refused "12,99", turns into 4.5 and survives "abc". Moving or removing a case
    // can therefore change what later ones must expect.
    const Case cases[] = {
        {"price keeps its cents", u"CoverPrice"_s, u"CoverPrice"_s, u"12.99"_s, Value(12.99)},
        {"decimal comma refused as the edit window refuses it", u"CoverPrice"_s, u"CoverPrice"_s,
         u"12,99"_s, Value(12.99), true},
        {"currency sign dropped", u"CoverPrice"_s, u"CoverPrice"_s, u"$4.50"_s, Value(4.5)},
        {"text refused, the price kept", u"CoverPrice"_s, u"CoverPrice"_s, u"abc"_s, Value(4.5),
         true},
        {"issue number stored", u"IssueNo"_s, u"IssueNumber"_s, u"7"_s, Value(7)},
        {"fraction refused", u"IssueNo"_s, u"IssueNumber"_s, u"7.5"_s, Value(7), true},
        {"text refused, the issue kept", u"IssueNo"_s, u"IssueNumber"_s, u"abc"_s, Value(7), true},
        {"year cut to four", u"PublicationYear"_s, u"PublicationYear"_s, u"19945"_s,
         Value(u"1994"_s)},
        {"year 0 ignored", u"PublicationYear"_s, u"PublicationYear"_s, u"0"_s, Value(u"1994"_s)},
        {"empty year cleared", u"PublicationYear"_s, u"PublicationYear"_s, QString(), Value()},
        {"line feeds removed", u"Title"_s, u"Title"_s, u"Two\nlines"_s, Value(u"Twolines"_s)},
        {"status text stores its number", u"CollectionStatus"_s, u"CollectionStatus"_s, u"Wanted"_s,
         Value(1)},
        {"unknown status text ignored", u"CollectionStatus"_s, u"CollectionStatus"_s, u"Lost"_s,
         Value(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused and ignored are different: refused text makes commit() return false, whereas an
        // ignored one, such as year 0, returns true and still leaves the old value.
        EXPECT_EQ(edits.commit(*comic, columnRow(c.column), c.typed), !c.refused);
        const Value stored = comic->valueForKey(c.key);
        // An expected nil is also met by empty text. Numbers are compared as doubles, so it does
        // not matter whether 7 is held as an integer or a fraction, and the rest is compared as
        // text.
        if (c.stored.isNil())
            EXPECT_TRUE(stored.isNil() || stored.toString().isEmpty());
        else if (c.stored.isNumber())
            EXPECT_DOUBLE_EQ(stored.toDouble(), c.stored.toDouble());
        else
            EXPECT_EQ(stored.toString(), c.stored.toString());
    }

    // Outside the mode nothing is stored.
    EXPECT_FALSE(edits.commit(*comic, columnRow(u"Title"_s), u"Ignored"_s, false));
    EXPECT_EQ(comic->valueForKey(u"Title").toString(), u"Twolines"_s);
}

TEST_F(EditInListTest, CheckBoxCellsToggleOnlyInTheMode)
{
    auto* comic = addComic(u"Read"_s);
    const CBTableColumnMetadata readIt = columnRow(u"ReadIt"_s);
    EXPECT_FALSE(edits.toggleSwitch(*comic, readIt, false));
    // The refused toggle must leave the 0 alone, so the two toggles in the mode go from 0 to 1 and
    // back to 0.
    EXPECT_EQ(comic->valueForKey(u"ReadIt").toInt(), 0);
    EXPECT_TRUE(edits.toggleSwitch(*comic, readIt, true));
    EXPECT_EQ(comic->valueForKey(u"ReadIt").toInt(), 1);
    EXPECT_TRUE(edits.toggleSwitch(*comic, readIt, true));
    EXPECT_EQ(comic->valueForKey(u"ReadIt").toInt(), 0);
    // Title is no check box column, so it is refused even with the mode on.
    EXPECT_FALSE(edits.toggleSwitch(*comic, columnRow(u"Title"_s), true));
}

TEST_F(EditInListTest, ANewPublisherIsLinkedToTheEditedItemOnly)
{
    auto* first = addComic(u"First"_s);
    auto* second = addComic(u"Second"_s);
    // Both comics link to the same publisher object. Renaming that object instead of linking
    // another would change the first comic too, which the checks after the commit would catch.
    model::Object* marvel = value(u"Publisher"_s, u"Marvel"_s);
    first->setValueForKey(u"Publisher", Value(ref(marvel)));
    second->setValueForKey(u"Publisher", Value(ref(marvel)));
    const CBTableColumnMetadata publisher = columnRow(u"Publisher"_s);

    EXPECT_TRUE(edits.commit(*second, publisher, u"Image"_s));
    EXPECT_EQ(nameOf(second->valueForKey(u"Publisher")), u"Image"_s);
    EXPECT_EQ(nameOf(first->valueForKey(u"Publisher")), u"Marvel"_s);
    EXPECT_EQ(marvel->valueForKey(u"DisplayName").toString(), u"Marvel"_s);

    // Typing an existing name links that value; clearing unlinks.
    EXPECT_TRUE(edits.commit(*second, publisher, u"Marvel"_s));
    // Compares the objects and not their names, so a second publisher also called Marvel would
    // fail.
    EXPECT_EQ(second->valueForKey(u"Publisher").toObject(), ref(marvel));
    // Empty text removes the link of this comic only; the other comic keeps its publisher.
    EXPECT_TRUE(edits.commit(*second, publisher, QString()));
    EXPECT_TRUE(second->valueForKey(u"Publisher").isNil());
    EXPECT_EQ(nameOf(first->valueForKey(u"Publisher")), u"Marvel"_s);
}

TEST_F(EditInListTest, CompletionsStartWithTheTypedText)
{
    value(u"Publisher"_s, u"Marvel"_s);
    value(u"Publisher"_s, u"Aardvark"_s);
    const CBTableColumnMetadata publisher = columnRow(u"Publisher"_s);
    // A new database comes with a few publishers; every one follows the typed text, in order.
    const QStringList all = edits.completions(publisher, QString());
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all.constFirst(), u"Aardvark"_s);
    QStringList sorted = all;
    sorted.sort();
    EXPECT_EQ(all, sorted);
    // The typed text leads the list but does not filter it: "Zz" matches no publisher and all of
    // them still follow.
    EXPECT_EQ(edits.completions(publisher, u"Zz"_s), QStringList{u"Zz"_s} + all);
    // A name that is already in the list moves to the front and is not shown twice.
    QStringList marvelFirst = all;
    marvelFirst.removeAll(u"Marvel"_s);
    marvelFirst.prepend(u"Marvel"_s);
    EXPECT_EQ(edits.completions(publisher, u"Marvel"_s), marvelFirst);
    // With the last argument false there are no completions, not even the typed text. A column
    // without a list of values, such as the price, gives none either.
    EXPECT_TRUE(edits.completions(publisher, u"Zz"_s, false).isEmpty());
    EXPECT_TRUE(edits.completions(columnRow(u"CoverPrice"_s), u"1"_s).isEmpty());
    // These follow the order of the stored numbers, not the alphabet: Wanted is at index 1, the
    // number that the conversion test finds stored for it.
    EXPECT_EQ(edits.completions(columnRow(u"CollectionStatus"_s), QString()),
              (QStringList{u"Not In Collection"_s, u"Wanted"_s, u"In Collection"_s, u"For Sale"_s,
                           u"On Order"_s}));

    // The list runs downwards from three years after the given date to 1900, so 2026 gives 2029 to
    // 1900, which is 130 entries. Passing a fixed date keeps the test independent of the clock.
    const QStringList years = EditInListCommit::yearsList(QDate(2026, 12, 12));
    EXPECT_EQ(years.constFirst(), u"2029"_s);
    EXPECT_EQ(years.constLast(), u"1900"_s);
    EXPECT_EQ(years.size(), 130);
    EXPECT_EQ(edits.completions(columnRow(u"PublicationYear"_s), u"19"_s).constFirst(), u"19"_s);
}

TEST_F(EditInListTest, ColoursShowWhatCanBeEdited)
{
    auto* comic = addComic(u"Coloured"_s);
    const auto root = tree({u"Series"_s});
    const CBTableColumnMetadata publisher = columnRow(u"Publisher"_s);
    EXPECT_EQ(edits.colour(false, publisher, comic), EditColour::Normal);
    EXPECT_EQ(edits.colour(true, publisher, comic), EditColour::Normal);
    EXPECT_EQ(edits.colour(true, columnRow(u"Title"_s), comic), EditColour::Normal);
    // A copy in which just the additional info differs, so the gray colour can only come from
    // that.
    CBTableColumnMetadata unrelated = publisher;
    unrelated.editableAdditionalInfo = u"Loaner"_s;
    EXPECT_EQ(edits.colour(true, unrelated, comic), EditColour::Gray);
    // A folder row has its own colour even for a column that is normal on a comic; the root of the
    // tree serves as such a row.
    EXPECT_EQ(edits.colour(true, publisher, root.get()), EditColour::LightGrayBand);
}

TEST_F(EditInListTest, CheckboxPopupPlacesItselfNearTheRightEdge)
{
    const QRect window(100, 50, 1000, 700);
    const QSize size(220, 300);
    // The window's right edge is at 100 + 1000 = 1100. Opening 60 left of x = 1000 would make the
    // popup reach from 940 to 1160, so it is placed at 1100 - 244 = 856 instead. Its bottom is 218
    // below the given point, so the top is at 618 - 300 = 318.
    const QPoint nearEdge = EditInListPopups::checkboxPopupPosition({1000, 400}, window, size);
    EXPECT_EQ(nearEdge.x(), 1100 - 244);
    EXPECT_EQ(nearEdge.y() + size.height(), 400 + 218);
    // Here 500 - 60 = 440 leaves enough room, as the popup ends at 660. The date popup uses the
    // same horizontal offset but takes no window, and its bottom is 184 below the point.
    EXPECT_EQ(EditInListPopups::checkboxPopupPosition({500, 400}, window, size).x(), 440);
    EXPECT_EQ(EditInListPopups::datePopupPosition({500, 400}, size), QPoint(440, 400 + 184 - 300));
}

TEST_F(EditInListTest, GenresPopupListsEveryGenreAndStoresTheCheckedOnes)
{
    auto* comic = addComic(u"Genres"_s);
    for (const QString& name : {u"Horror"_s, u"Crime"_s})
        comic->perform(u"addGenresObject:", {Value(ref(value(u"Genre"_s, name)))});
    value(u"Genre"_s, u"Western"_s);
    const CBTableColumnMetadata genres = columnRow(u"Genres"_s);

    const auto entries = popups.checkboxEntries(*comic, genres);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->value(u"Crime"_s));
    EXPECT_TRUE(entries->value(u"Horror"_s));
    EXPECT_TRUE(entries->contains(u"Western"_s));
    // keys(true) gives the checked names, and QMap keeps its keys sorted, so Crime comes first
    // although Horror was added first.
    EXPECT_EQ(entries->keys(true), (QStringList{u"Crime"_s, u"Horror"_s}));

    // Horror is missing from this map and is removed as well. The map therefore describes the
    // whole wanted selection, not just the changes to it.
    popups.applyCheckboxes(*comic, genres, {{u"Crime"_s, false}, {u"Western"_s, true}});
    EXPECT_EQ(namesOf(comic->valueForKey(u"Genres")), QStringList{u"Western"_s});
    popups.applyCheckboxes(*comic, genres, {{u"Western"_s, false}});
    EXPECT_TRUE(comic->valueForKey(u"Genres").toObjects().isEmpty());

    // With only an entity name as additional info the column cannot be resolved to a list, and no
    // entries come back at all, which differs from an empty list.
    CBTableColumnMetadata broken = genres;
    broken.editableAdditionalInfo = u"Genre"_s;
    EXPECT_FALSE(popups.checkboxEntries(*comic, broken));
}

TEST_F(EditInListTest, CreditPopupKeepsRanksOfRemainingPeopleAndOtherRoles)
{
    auto* comic = addComic(u"Credits"_s);
    credit(comic, u"Ann"_s, 1, 0);
    credit(comic, u"Bob"_s, 1, 1);
    credit(comic, u"Cid"_s, 2, 2);
    value(u"CreditPerson"_s, u"Dan"_s);
    const CBTableColumnMetadata writers = columnRow(u"Writer"_s);

    const auto entries = popups.checkboxEntries(*comic, writers);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->keys(true), (QStringList{u"Ann"_s, u"Bob"_s}));
    // The popup offers every person here, including Cid, who is credited in another role only, and
    // Dan, who has no credit yet. Both are unchecked because the marks concern writers.
    EXPECT_TRUE(entries->contains(u"Cid"_s) && entries->contains(u"Dan"_s));

    popups.applyCheckboxes(
        *comic, writers,
        {{u"Ann"_s, false}, {u"Bob"_s, true}, {u"Cid"_s, false}, {u"Dan"_s, true}});
    // Ann's credit goes and the ranks close up: Bob moves from 1 to 0 and Cid from 2 to 1, and Dan
    // is added at the end with 2. Cid was unchecked but stays, since that says nothing about the
    // artist role.
    EXPECT_EQ(credits(comic), (QStringList{u"Bob:1:0"_s, u"Cid:2:1"_s, u"Dan:1:2"_s}));
    EXPECT_TRUE(saveDocument(nullptr));
}

TEST_F(EditInListTest, DatePopupOpensOnTheStoredPartsAndStoresOrClearsThem)
{
    auto* comic = addComic(u"Dated"_s);
    const CBTableColumnMetadata date = columnRow(u"PublicationDate"_s);
    const QDate today(2026, 12, 12);
    // With no part of the date stored the popup opens on the day passed in.
    EXPECT_EQ(popups.initialDate(*comic, date, today), today);
    comic->setValueForKey(u"PublicationYear", Value(u"1994"_s));
    // Missing parts default to the first, so a year alone opens on 1 January.
    EXPECT_EQ(popups.initialDate(*comic, date, today), QDate(1994, 1, 1));

    popups.applyDate(*comic, date, QDate(2001, 2, 3));
    // The parts are stored separately and as text without leading zeros, "3" and not "03".
    EXPECT_EQ(comic->valueForKey(u"PublicationDay").toString(), u"3"_s);
    EXPECT_EQ(comic->valueForKey(u"PublicationMonth").toString(), u"2"_s);
    EXPECT_EQ(comic->valueForKey(u"PublicationYear").toString(), u"2001"_s);
    // No date means that all three parts are cleared, not just the day.
    popups.applyDate(*comic, date, std::nullopt);
    for (const char16_t* key : {u"PublicationDay", u"PublicationMonth", u"PublicationYear"})
        EXPECT_TRUE(comic->valueForKey(key).toString().isEmpty());
}

TEST_F(EditInListTest, UserDefinedListAndDatePopupsStoreTheFieldsValue)
{
    // Each call creates its own meta key, so the two fields keep their definitions and values
    // apart.
    auto addField = [&](const QString& name, int type) {
        return model::UserDefinedFields::addUserDefinedField(
                   environment.userFields, model::CBUserDefinedField::generateMetaKey(context()),
                   name, type, u"1"_s, 0, context())
            ->definition();
    };
    const UserDefinedFieldDefinition moods =
        addField(u"Moods"_s, UserDefinedFieldType::CheckboxList);
    const UserDefinedFieldDefinition read = addField(u"Read on"_s, UserDefinedFieldType::Date);
    for (const QString& name : {u"Calm"_s, u"Bright"_s})
        model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
            u"UserDefinedLookupItem"_s,
            {{u"Delegate.DisplayName"_s, Value(name)}, {u"FieldMetaKey"_s, Value(moods.metaKey)}},
            context());
    auto* comic = addComic(u"Moody"_s);
    comic->userDefinedValues().addUserDefinedValue(Value(u"Calm"_s), moods);
    auto text = [&](const QString& metaKey) {
        const auto* value = comic->userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
        return value ? value->stringValue() : QString();
    };

    // The column description comes from the field's definition, because columnRow() searches the
    // product's rows only.
    const CBTableColumnMetadata list = moods.columnMetaData();
    const auto entries = popups.checkboxEntries(*comic, list);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (QMap<QString, bool>{{u"Bright"_s, false}, {u"Calm"_s, true}}));
    popups.applyCheckboxes(*comic, list, {{u"Bright"_s, true}, {u"Calm"_s, false}});
    EXPECT_EQ(text(moods.metaKey), u"Bright"_s);
    // An empty map leaves nothing checked and so clears the value, in line with the genre popup,
    // where a missing name counts as unchecked.
    popups.applyCheckboxes(*comic, list, {});
    EXPECT_TRUE(text(moods.metaKey).isEmpty());

    const CBTableColumnMetadata date = read.columnMetaData();
    const QDate today(2026, 12, 12);
    EXPECT_EQ(popups.initialDate(*comic, date, today), today);
    popups.applyDate(*comic, date, QDate(2001, 2, 3));
    // Reading the date back through the popup checks the round trip without tying the test to the
    // text form in which it is stored.
    EXPECT_EQ(popups.initialDate(*comic, date, today), QDate(2001, 2, 3));
    popups.applyDate(*comic, date, std::nullopt);
    // Clearing the date removes the value object itself, so the lookup gives null and not an empty
    // text.
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValueForMetaKey(read.metaKey), nullptr);
}

} // namespace
} // namespace cv::test
