// User-defined fields in the store: definitions, the values of items and sections, their stored
// and read XML, retyping, pick-list values and their links, and definitions added from a
// background context while the main thread reads the registry.

#include "EntityStoreFixture.h"

#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBBookUserDefinedLookupItem.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/entities/UserValuesBatch.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <thread>

using namespace cv;
using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// Exercises user-defined fields on a real store. Tests define a field with addField, give values
// to comics and stories as text, typed values, XML or through keys, and read them back through
// keys built from the field's meta key, from the value objects or from the written XML. A
// definition exists twice, as a stored object and as an entry in the registry shared through the
// fixture's environment, so retyping and reloading are checked on both. Pick-list values are
// objects of their own, linked to the items that hold them, and used() counts those links.
class UserDefinedValuesTest : public ::testing::Test
{
protected:
    Context& main() { return fixture.main(); }
    UserDefinedFieldRegistry& registry() { return fixture.environment.userFields; }

    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
    }
    CBComicStory* newStory()
    {
        return dynamic_cast<CBComicStory*>(
            CBItem::newObjectWithEntityName(u"ComicStory"_s, main()));
    }
    // Adds the field to the registry and the main context and returns its definition by value, so
    // tests that retype a field go on using only its metaKey. In lists, 1 stands for the items and
    // 9 for the sections. The types used here are 0 text, 1 pick list, 2 whole number, 3 decimal,
    // 4 checkbox, 5 date and 6 checkbox list. Without a metaKey a new one is drawn, so fields of
    // the same name in one test stay separate.
    UserDefinedFieldDefinition addField(const QString& name, int type,
                                        const QString& lists = u"1;9"_s, qint64 index = 0,
                                        QString metaKey = {})
    {
        if (metaKey.isEmpty())
            metaKey = CBUserDefinedField::generateMetaKey(main());
        return UserDefinedFields::addUserDefinedField(registry(), metaKey, name, type, lists, index,
                                                      main())
            ->definition();
    }
    // Looks the value up by name and field together, so "Red" in two fields is two values. Asking
    // again for a name the field already has gives the same object, which lets a test get hold of
    // a value that setting a text has made.
    CBBookUserDefinedLookupItem* pickListValue(const QString& metaKey, const QString& name)
    {
        return dynamic_cast<CBBookUserDefinedLookupItem*>(
            CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
                u"UserDefinedLookupItem"_s,
                {{u"Delegate.DisplayName"_s, Value(name)}, {u"FieldMetaKey"_s, Value(metaKey)}},
                main()));
    }
    // One value element of a field, parsed and read into the item.
    void readValues(CBItem& item, const QString& valuesXml)
    {
        item.userDefinedValues().loadUserDefinedValuesFromXML(valuesXml);
    }
    // Wraps the content in the field's own definition element, as exported. The content goes in as
    // it is, so callers pass ready XML and escape it themselves.
    static QString valueElement(const UserDefinedFieldDefinition& field, const QString& content)
    {
        QString xml = u"<userdefinedvalues><userdefinedvalue>"_s;
        field.exportXMLToString(xml);
        return xml + content + u"</userdefinedvalue></userdefinedvalues>"_s;
    }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(UserDefinedValuesTest, DefinitionsAreNumberedAndKeyedUniquely)
{
    // The first draw repeats a stored key; the next one is taken.
    fixture.environment.randomSequence = QList<std::uint32_t>(20, 0) + QList<std::uint32_t>(10, 24);
    // A key takes ten draws, and a draw of 0 gives the letter a. The second call first meets the
    // other ten zeros, finds that key stored, and goes on to the ten draws of 24, which give y.
    const QString first = CBUserDefinedField::generateMetaKey(main());
    EXPECT_EQ(first, u"UDFxUDFxaaaaaaaaaa"_s);
    auto* a =
        UserDefinedFields::addUserDefinedField(registry(), first, u"A"_s, 1, u"1"_s, 0, main());
    const QString second = CBUserDefinedField::generateMetaKey(main());
    EXPECT_EQ(second, u"UDFxUDFxyyyyyyyyyy"_s);
    auto* b =
        UserDefinedFields::addUserDefinedField(registry(), second, u"B"_s, 6, u"9"_s, 1, main());
    // Numbers start at 1 and follow the order in which the definitions were added.
    EXPECT_EQ(a->uniqueID(), 1);
    EXPECT_EQ(b->uniqueID(), 2);
    EXPECT_EQ(a->FieldTypeString(), u"lookup"_s);

    // Without a prepared sequence the keys can no longer be foretold, so only their form is
    // checked: ten letters from a to y.
    fixture.environment.randomSequence.clear();
    const QRegularExpression form(u"^UDFxUDFx[a-y]{10}$"_s);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(form.match(CBUserDefinedField::generateMetaKey(main())).hasMatch());

    ASSERT_TRUE(main().save());
    fixture.reopen();
    // A registry of its own starts empty, so the count of 2 can come only from the store.
    UserDefinedFieldRegistry reloaded;
    UserDefinedFields::loadUserDefinedFields(reloaded, main());
    ASSERT_EQ(reloaded.count(), 2);
    // The type number comes back from the stored name.
    EXPECT_EQ(reloaded.findUserDefinedFieldByMetaKey(second)->fieldType, 6);
    // A definition only the store has is found there and not registered.
    EXPECT_EQ(UserDefinedFields::findByMetaKey(&registry(), second, &main())->fieldName, u"B"_s);
}

TEST_F(UserDefinedValuesTest, RetypingADefinitionKeepsOrDeletesItsPickListValues)
{
    struct Row {
        int from;
        int to;
        bool kept;
    };
    // Types 1 and 6 both choose from a pick list, so a change between them keeps the values, and
    // leaving them for another type deletes them. In the last row neither type has a pick list,
    // and the value made for the field stays.
    const Row rows[] = {{1, 6, true}, {6, 1, true}, {1, 0, false}, {6, 2, false}, {0, 4, true}};
    for (const Row& row : rows) {
        const auto field = addField(u"F"_s, row.from);
        pickListValue(field.metaKey, u"Red"_s);
        // The change goes through the stored object, found by its key, and has to reach the
        // registry as well.
        CBUserDefinedField* stored = UserDefinedFields::storedDefinition(main(), field.metaKey);
        stored->changeFieldType(row.to);
        FetchRequest request;
        request.entityName = u"UserDefinedLookupItem"_s;
        request.predicate = Predicate::equals(u"FieldMetaKey", Value(field.metaKey));
        // A failed count gives -1, which matches neither expected number and so cannot pass for
        // "deleted".
        EXPECT_EQ(main().count(request).value_or(-1), row.kept ? 1 : 0) << row.from << row.to;
        // The registry sees the new type at once.
        EXPECT_EQ(registry().findUserDefinedFieldByMetaKey(field.metaKey)->fieldType, row.to);
    }
}

TEST_F(UserDefinedValuesTest, StoredValueMatchesTheDocumentedForm)
{
    // The meta key is fixed, because the whole XML is compared below.
    const auto field = addField(u"Signed by"_s, 1, u"1"_s, 3, u"UDFxUDFxkqbmtwhdaa"_s);
    CBBookUserDefinedLookupItem* silver = pickListValue(field.metaKey, u"Signed in silver"_s);
    // Set before the value is added, since the number appears as the id in the written element.
    silver->setUniqueID(17);
    CBComic* comic = newComic();
    // The text is matched by name to the pick-list value made above, so the link goes to silver
    // and no second value appears.
    comic->userDefinedValues().addUserDefinedValueFromString(u"Signed in silver"_s, field);

    // The lists text "1" is written as list type 2.
    EXPECT_EQ(comic->userDefinedValues().saveUserDefinedValuesToXML(),
              u"<userdefinedvalues><userdefinedvalue><userdefinedfield><label>Signed by</label>"
              "<type>lookup</type><metakey>UDFxUDFxkqbmtwhdaa</metakey><index>3</index><listtypes>"
              "<listtype>2</listtype></listtypes></userdefinedfield><value id=\"17\">Signed in "
              "silver</value></userdefinedvalue></userdefinedvalues>"_s);
    EXPECT_TRUE(silver->hasItemsObject(comic));
    EXPECT_EQ(silver->used(), 1);
    // The stored text is the compressed values element and nothing else (the item is clean).
    EXPECT_EQ(unzippedString(comic->userDefinedValuesXML()),
              comic->userDefinedValues().saveUserDefinedValuesToXML());
}

TEST_F(UserDefinedValuesTest, StoredTextKeepsFlagsAndValuesThroughAReload)
{
    const auto note = addField(u"Note"_s, 0);
    const auto box = addField(u"Read"_s, 4);
    CBComic* comic = newComic();
    // An item with no values and no flags has an empty text, not a compressed empty element.
    EXPECT_EQ(comic->userDefinedValuesXML(), u""_s);
    comic->setDirty(true);
    // With only the flag set, the text holds no values element at all.
    EXPECT_EQ(unzippedString(comic->userDefinedValuesXML()), u"<dirty>1</dirty>"_s);
    comic->userDefinedValues().addUserDefinedValueFromString(u"a & b"_s, note);
    comic->userDefinedValues().addUserDefinedValue(Value(true), box);
    comic->setScaledImageSize(1234);
    ASSERT_TRUE(main().save());

    fixture.reopen();
    // Empties the registry and fills it from the store before any value is read, so the keys below
    // resolve through the saved definitions. A key without a known field reads nil, as PseudoKeys
    // shows.
    registry().loadUserDefinedFields({});
    UserDefinedFields::loadUserDefinedFields(registry(), main());
    FetchRequest request;
    request.entityName = u"Comic"_s;
    auto* again = dynamic_cast<CBComic*>(main().fetch(request).objects.at(0));
    EXPECT_TRUE(again->getDirty());
    EXPECT_EQ(again->getScaledImageSize(), 1234);
    EXPECT_EQ(again->valueForKey(note.metaKey + u"xUDFxstring"_s).toString(), u"a & b"_s);
    EXPECT_EQ(again->valueForKey(box.metaKey + u"xUDFxstring"_s), Value(true));
    // Clearing the flag keeps the values.
    again->setDirty(false);
    // Reads the values back from the text that setDirty(false) has just rewritten, so the two
    // values found come from that text.
    again->loadFromUDFXML();
    EXPECT_EQ(again->userDefinedValues().getUserDefinedValues().size(), 2u);
    EXPECT_FALSE(unzippedString(again->userDefinedValuesXML()).contains(u"<dirty>"_s));
}

// A command setting one value on many items writes each item's text from the elements of values
// met before (the field's definition, a pick list's names), and compresses the texts of items
// told done together at once: the text of an item whose other values differ from its
// neighbours' must still be its own, as written outside any command. Items whose text does not
// wait (nothing set), or that hold the edit mark alone, come out as they would alone. Each comic's
// shelf is its own, so that the texts told done together are enough for several threads. Told
// done in runs, a run's texts are compressed while the next run is worked out.
TEST_F(UserDefinedValuesTest, ABatchWritesEachItemsOwnTextFromValuesMetBefore)
{
    const auto shelf = addField(u"Shelf"_s, 0);
    const auto box = addField(u"Box"_s, 1);
    const auto read = addField(u"Read"_s, 4);
    // How many comics are told done at once: one by one, in runs, all together.
    for (const int run : {1, 64, 100}) {
        const char* const way = run == 1 ? "one by one, " : run == 100 ? "together, " : "in runs, ";
        std::vector<CBItem*> comics;
        for (int n = 0; n < 100; ++n) {
            CBComic* comic = newComic();
            // Every tenth comic gets no values. The others have a shelf of their own and one of
            // three boxes, so pick-list values repeat across comics while no two texts are the
            // same.
            if (n % 10 != 9) {
                comic->userDefinedValues().addUserDefinedValueFromString(u"Shelf %1"_s.arg(n),
                                                                         shelf);
                comic->userDefinedValues().addUserDefinedValueFromString(u"Box %1"_s.arg(n % 3),
                                                                         box);
            }
            comics.push_back(comic);
        }
        {
            // The batch lives in its own block and is gone before the texts are compared below.
            UserValuesBatch batch(comics);
            std::size_t told = 0; // the comics before are told done
            for (int n = 0; n < int(comics.size()); ++n) {
                auto& comic = dynamic_cast<CBComic&>(*comics[n]);
                // Comics 9, 19, 29 and so on get the edit mark alone. Of the others, those with n
                // % 4 == 3, such as 3 and 7, get nothing inside the batch, and the rest get the
                // checkbox.
                if (n % 10 == 9)
                    comic.setDirty(true);
                else if (n % 4 != 3)
                    comic.userDefinedValues().addUserDefinedValue(Value(true), read);
                if (run == 1)
                    batch.done(comic);
                else if ((n + 1) % run == 0 || n + 1 == int(comics.size())) {
                    // Tells the comics since the last call. With runs of 64 these are comics 0 to
                    // 63 and then the remaining 36, as the last comic closes a run that is not
                    // full.
                    batch.doneTogether(
                        std::span<CBItem* const>(comics).subspan(told, std::size_t(n + 1) - told));
                    told = std::size_t(n + 1);
                }
            }
            // Checked while the batch still exists: telling an item done must be enough to have
            // its text stored, without waiting for the batch to end.
            for (CBItem* comic : comics)
                EXPECT_FALSE(comic->userDefinedValues().storePending());
        }
        for (int n = 0; n < int(comics.size()); ++n) {
            auto& comic = dynamic_cast<CBComic&>(*comics[n]);
            // The stored text, unpacked, against the text worked out for this comic alone.
            const QString written = unzippedString(comic.userDefinedValuesXML());
            const QString expected = comic.userDefinedValuesPlainText();
            EXPECT_EQ(written, expected) << way << "comic " << n;
            // Guards against both texts being wrong in the same way. Comic 5 must hold Shelf 5,
            // Box 2 and a ticked checkbox; comic 3 must hold Shelf 3 and Box 0 and no ticked
            // checkbox.
            if (n % 10 != 9)
                EXPECT_TRUE(written.contains(u"<value>Shelf %1</value>"_s.arg(n)) &&
                            written.contains(u"Box %1"_s.arg(n % 3)) &&
                            written.contains(u"boolvalue=\"1\""_s) == (n % 4 != 3))
                    << "comic " << n << ": " << qPrintable(written);
        }
    }
}

// The meta key followed by xUDFxstring reads and sets a value, and followed by xUDFxsortString
// reads its sort text. The prefixes UDFItemsxUDFx and UDFItemxUDFx give the chosen pick-list
// values as a list and as one object.
TEST_F(UserDefinedValuesTest, PseudoKeys)
{
    const auto box = addField(u"Read"_s, 4);
    const auto count = addField(u"Count"_s, 2);
    const auto mood = addField(u"Mood"_s, 1);
    CBComic* comic = newComic();
    const QString gone = u"UDFxUDFxgggggggggg"_s;
    EXPECT_TRUE(comic->valueForKey(gone + u"xUDFxstring"_s).isNil());
    // Without a field to sort by, the item's own number is given as text.
    EXPECT_EQ(comic->valueForKey(gone + u"xUDFxsortString"_s),
              Value(QString::number(comic->uniqueID())));
    // A checkbox without a value reads 0, while a number field without one reads nil.
    EXPECT_EQ(comic->valueForKey(box.metaKey + u"xUDFxstring"_s), Value(0));
    EXPECT_TRUE(comic->valueForKey(count.metaKey + u"xUDFxstring"_s).isNil());
    // This key gives the item itself.
    EXPECT_EQ(comic->valueForKey(u"any_columnKey"_s).toObject(), comic);
    EXPECT_TRUE(comic->valueForKey(u"noSuchKey"_s).isNil());

    // An empty text for a field without a value creates nothing.
    comic->setValueForKey(count.metaKey + u"xUDFxstring"_s, Value(u""_s));
    EXPECT_TRUE(comic->userDefinedValues().getUserDefinedValues().empty());
    // Set as an int and read back as a qint64, so the comparison names the wider type.
    comic->setValueForKey(count.metaKey + u"xUDFxstring"_s, Value(-3));
    EXPECT_EQ(comic->valueForKey(count.metaKey + u"xUDFxstring"_s), Value(qint64(-3)));
    // Setting a name on a pick-list field chooses the value of that name, which the object keys
    // below then return.
    comic->setValueForKey(mood.metaKey + u"xUDFxstring"_s, Value(u"Calm"_s));
    const ObjectList chosen = comic->valueForKey(u"UDFItemsxUDFx"_s + mood.metaKey).toObjects();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0]->valueForKey(u"DisplayName"), Value(u"Calm"_s));
    EXPECT_EQ(comic->valueForKey(u"UDFItemxUDFx"_s + mood.metaKey).toObject(), chosen[0]);

    // A checkbox never set still writes its element.
    CBUserDefinedValue unset(box.metaKey, &main());
    QString xml;
    unset.exportXMLToString(xml, false);
    EXPECT_TRUE(xml.endsWith(u"<value boolvalue=\"0\">No</value></userdefinedvalue>"_s));
}

TEST_F(UserDefinedValuesTest, PickListElementsAreTakenByIdOnlyWhenTheNameAgrees)
{
    const auto field = addField(u"Signed by"_s, 1, u"1"_s, 3);
    CBBookUserDefinedLookupItem* gold = pickListValue(field.metaKey, u"Gold"_s);
    const QString goldId = QString::number(gold->uniqueID());
    struct Row {
        QString content;
        const char* expectedName;
    };
    // The number of a value is meaningful only in the database that wrote it, so it counts only
    // when the name beside it agrees or is empty.
    const Row rows[] = {
        {u"<value id=\"%1\">Gold</value>"_s.arg(goldId), "Gold"},
        {u"<value id=\"%1\"></value>"_s.arg(goldId), "Gold"},
        // Another database's number for another name: the name wins.
        {u"<value id=\"%1\">Silver</value>"_s.arg(goldId), "Silver"},
        {u"<value id=\"999\">Bronze</value>"_s, "Bronze"},
    };
    for (const Row& row : rows) {
        CBComic* comic = newComic();
        readValues(*comic, valueElement(field, row.content));
        const ObjectList chosen =
            comic->valueForKey(u"UDFItemsxUDFx"_s + field.metaKey).toObjects();
        ASSERT_EQ(chosen.size(), 1) << row.expectedName;
        auto* value = dynamic_cast<CBBookUserDefinedLookupItem*>(chosen[0]);
        EXPECT_EQ(value->valueForKey(u"DisplayName").toString(),
                  QString::fromLatin1(row.expectedName));
        // The item is linked whichever way the value was found.
        EXPECT_TRUE(value->hasItemsObject(comic)) << row.expectedName;
    }
    // Only the first two rows chose Gold. The Silver row carried Gold's number and must not be
    // counted.
    EXPECT_EQ(gold->used(), 2);

    // Checkbox lists follow the same rule for each choice.
    const auto list = addField(u"Colours"_s, 6);
    CBBookUserDefinedLookupItem* red = pickListValue(list.metaKey, u"Red"_s);
    CBComic* comic = newComic();
    // Both elements carry Red's number. The first is taken by it, the second falls back to its
    // name and gives Blue, and the one without a number is left out.
    readValues(*comic, valueElement(list, u"<values><value id=\"%1\">Red</value><value id=\"%1\">"
                                          "Blue</value><value>no id</value></values>"_s.arg(
                                              red->uniqueID())));
    EXPECT_EQ(comic->valueForKey(list.metaKey + u"xUDFxstring"_s).toString(), u"Blue;Red"_s);
    EXPECT_TRUE(red->hasItemsObject(comic));
}

// Reads a second value into fields that already have one, first without and then with the override
// flag, on a text field and on a pick list, where the links have to follow the value.
TEST_F(UserDefinedValuesTest, ReadingAFieldTwiceKeepsOneValue)
{
    const auto note = addField(u"Note"_s, 0);
    const auto mood = addField(u"Mood"_s, 1);
    CBComic* comic = newComic();
    comic->userDefinedValues().addUserDefinedValueFromString(u"old"_s, note);
    comic->userDefinedValues().addUserDefinedValueFromString(u"Calm"_s, mood);
    // Asks for the value that setting "Calm" chose, so its link count can be checked at the end.
    CBUserDefinedLookupItem* calm = pickListValue(mood.metaKey, u"Calm"_s);

    // Without overriding, values the item has stay.
    readValues(*comic, valueElement(note, u"<value>new</value>"_s));
    readValues(*comic, valueElement(mood, u"<value id=\"0\">Angry</value>"_s));
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValues().size(), 2u);
    EXPECT_EQ(comic->valueForKey(note.metaKey + u"xUDFxstring"_s).toString(), u"old"_s);
    // The lookup may itself create Angry, so this shows only that no item was linked to it.
    EXPECT_EQ(pickListValue(mood.metaKey, u"Angry"_s)->used(), 0);

    // Overriding replaces them, links included.
    comic->setShouldOverrideExistingValues(true);
    readValues(*comic, valueElement(note, u"<value>new</value>"_s));
    readValues(*comic, valueElement(mood, u"<value id=\"0\">Angry</value>"_s));
    // Still two values: the old ones are replaced and not joined by new ones.
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValues().size(), 2u);
    EXPECT_EQ(comic->valueForKey(note.metaKey + u"xUDFxstring"_s).toString(), u"new"_s);
    EXPECT_EQ(comic->valueForKey(mood.metaKey + u"xUDFxstring"_s).toString(), u"Angry"_s);
    // Replacing Calm with Angry has to release the link to Calm as well.
    EXPECT_EQ(calm->used(), 0);
}

TEST_F(UserDefinedValuesTest, ValuesByType)
{
    struct Row {
        int type;
        QString text;
        const char* stored;
        const char* shown;
    };
    // stored is the raw text of the value and shown is what a user reads. Whole numbers stop at
    // the first character that is not a digit, so "12abc" gives 12. Dates are stored as
    // day-month-year, where a 0 marks a part that is not known: 0-3-2010 shows as March 2010 and
    // 0-0-2010 as 2010. "Mar 2010" has no day and is not read as a date, which leaves all parts
    // zero.
    const Row rows[] = {
        {3, u"-2.5"_s, "-2.5", "-2.5"}, // any finite decimal is kept
        {3, u"0"_s, "0", "0"},
        {3, u"12.3456"_s, "12.3456", "12.3456"}, // every decimal typed is kept
        {3, u"abc"_s, "", ""},
        {2, u"12abc"_s, "12", "12"},
        {4, u"yes"_s, "1", "1"},
        {5, u"12 Mar 2010"_s, "12-3-2010", "March 12, 2010"},
        {5, u"Mar 2010"_s, "0-0-0000", "00-00-0000"},
        {5, u"0-3-2010"_s, "0-3-2010", "March 2010"},
        {5, u"0-0-2010"_s, "0-0-2010", "2010"},
    };
    CBComic* comic = newComic();
    for (const Row& row : rows) {
        const auto field = addField(u"F"_s, row.type);
        // A new value for each row, so nothing is carried over from the row before.
        CBUserDefinedValue value(field.metaKey, &main());
        value.setValueFromString(row.text, *comic, row.type);
        EXPECT_EQ(value.strValue(), QString::fromLatin1(row.stored)) << row.text.toStdString();
        EXPECT_EQ(value.stringValue(), QString::fromLatin1(row.shown)) << row.text.toStdString();
    }
    const auto date = addField(u"D"_s, 5);
    CBUserDefinedValue day(date.metaKey, &main());
    day.setStrValue(u"5-3-2010"_s);
    // Year first, then month and day, and the parts are not padded with zeros.
    EXPECT_EQ(day.getDateSortString(), u"2010-3-5"_s);
}

TEST_F(UserDefinedValuesTest, RetypingConvertsEveryStoredValue)
{
    struct Row {
        int from;
        QString text;
        int to;
        const char* shown; // after the definition took the new type
    };
    // A text that is no number becomes 0 as a whole number but stays empty as a decimal. Turning a
    // text into a checkbox list splits it at the semicolons, and turning a list into plain text
    // keeps one choice.
    const Row rows[] = {
        {6, u"Red;Blue"_s, 0, "Red"}, // the first choice in identity order
        {1, u"Red"_s, 0, "Red"},
        {0, u"12abc"_s, 2, "12"},
        {0, u"abc"_s, 2, "0"},
        {0, u"abc"_s, 3, ""},
        {0, u"Red;Blue"_s, 6, "Blue;Red"},
        {0, u"Red"_s, 1, "Red"},
        {5, u"5-3-2010"_s, 0, "5-3-2010"},
        {0, u"12 Mar 2010"_s, 5, "March 12, 2010"},
        {0, u"yes"_s, 4, "1"},
        {1, u"Red"_s, 6, "Red"},
    };
    for (const Row& row : rows) {
        const auto field = addField(u"F"_s, row.from);
        CBComic* comic = newComic();
        CBComicStory* story = newStory();
        // The story does not belong to the comic here, so each is converted by its own call.
        for (CBItem* item : {static_cast<CBItem*>(comic), static_cast<CBItem*>(story)}) {
            item->userDefinedValues().addUserDefinedValueFromString(row.text, field);
            item->userDefinedValues().changeFieldType(row.from, row.to, field.metaKey);
        }
        // The definition changes only after the values of both items are converted, and the
        // reading below goes by the new type.
        UserDefinedFields::storedDefinition(main(), field.metaKey)->changeFieldType(row.to);
        for (CBItem* item : {static_cast<CBItem*>(comic), static_cast<CBItem*>(story)}) {
            EXPECT_EQ(item->valueForKey(field.metaKey + u"xUDFxstring"_s).toString(),
                      QString::fromLatin1(row.shown))
                << row.from << "->" << row.to << " " << row.text.toStdString();
        }
        // Leaving a pick list for plain text must also drop the links. Whether the lookup finds
        // the old Red or makes a new one, nothing may hold it.
        if (row.from == 1 && row.to == 0) {
            EXPECT_EQ(pickListValue(field.metaKey, u"Red"_s)->used(), 0);
        }
    }
}

TEST_F(UserDefinedValuesTest, SectionsAndItemsShareValues)
{
    const auto field = addField(u"Colours"_s, 6, u"1;9"_s);
    CBComic* first = newComic();
    CBComic* second = newComic();
    CBComicStory* story = newStory();
    for (CBItem* item :
         {static_cast<CBItem*>(first), static_cast<CBItem*>(second), static_cast<CBItem*>(story)})
        item->userDefinedValues().addUserDefinedValueFromString(u"Red"_s, field);
    CBBookUserDefinedLookupItem* red = pickListValue(field.metaKey, u"Red"_s);
    // Two comics and one story hold the value; the next checks see them together and then split by
    // kind.
    EXPECT_EQ(red->used(), 3);
    EXPECT_EQ(red->collectibles().size(), 3);
    EXPECT_EQ(red->BaseBookCollectibles().size(), 2);
    EXPECT_EQ(red->Stories().size(), 1);

    // Merging moves the holders split by kind.
    CBBookUserDefinedLookupItem* crimson = pickListValue(field.metaKey, u"Crimson"_s);
    // Only the links are added here. The text an item shows changes with mergeItemsForMetaKey,
    // which replaces one number by the other in that item's value.
    crimson->addCollectibles(red->collectibles());
    EXPECT_EQ(crimson->BaseBookCollectibles().size(), 2);
    EXPECT_EQ(crimson->Stories().size(), 1);
    story->userDefinedValues().mergeItemsForMetaKey(field.metaKey, QString::number(red->uniqueID()),
                                                    QString::number(crimson->uniqueID()));
    EXPECT_EQ(story->valueForKey(field.metaKey + u"xUDFxstring"_s).toString(), u"Crimson"_s);

    // Moving the field to the sections only drops the items' values, not the sections'.
    first->userDefinedValues().changeTableViewType(u"9"_s, field.metaKey);
    story->userDefinedValues().changeTableViewType(u"9"_s, field.metaKey);
    EXPECT_EQ(first->userDefinedValues().getUserDefinedValueForMetaKey(field.metaKey), nullptr);
    EXPECT_NE(story->userDefinedValues().getUserDefinedValueForMetaKey(field.metaKey), nullptr);

    // A loan or nothing is never linked.
    const auto before = red->used();
    red->addItemsObject(nullptr);
    red->addItemsObject(red);
    EXPECT_EQ(red->used(), before);
}

TEST_F(UserDefinedValuesTest, ItemChangesReachItsSections)
{
    const auto count = addField(u"Count"_s, 0, u"1;9"_s);
    CBComic* comic = newComic();
    CBComicStory* story = newStory();
    // The story has to be among the comic's Stories before the calls below, as they are made on
    // the comic alone and reach the story through this relation.
    comic->addToMany(*comic->propertyNamed(u"Stories"), story);
    for (CBItem* item : {static_cast<CBItem*>(comic), static_cast<CBItem*>(story)})
        item->userDefinedValues().addUserDefinedValueFromString(u"7 issues"_s, count);

    // Converts "7 issues" to the whole number 7 in the comic and, through it, in the story.
    comic->userDefinedValues().changeFieldType(UserDefinedFieldType::Text, 2, count.metaKey);
    EXPECT_EQ(story->userDefinedValues().getUserDefinedValueForMetaKey(count.metaKey)->strValue(),
              u"7"_s);
    // The list "1" leaves the field on the items alone, so this time the story loses its value and
    // the comic keeps it.
    comic->userDefinedValues().changeTableViewType(u"1"_s, count.metaKey);
    EXPECT_EQ(story->userDefinedValues().getUserDefinedValueForMetaKey(count.metaKey), nullptr);
    EXPECT_NE(comic->userDefinedValues().getUserDefinedValueForMetaKey(count.metaKey), nullptr);
    comic->userDefinedValues().removeUserDefinedValuesFromFieldList({count.metaKey});
    EXPECT_TRUE(comic->userDefinedValues().getUserDefinedValues().empty());
}

// Reads two values, one for a field that exists under another key and one for a field that does
// not exist, and then two inputs that cannot be used.
TEST_F(UserDefinedValuesTest, ReadingFindsOrCreatesDefinitionsByLabelTypeAndLists)
{
    const auto existing = addField(u"Signed by"_s, 1, u"1;9"_s, 3);
    CBComic* comic = newComic();
    // Another database's meta key, same label, type and a list the field has.
    readValues(*comic,
               u"<userdefinedvalues><userdefinedvalue><userdefinedfield><label>Signed by</label>"
               "<type>lookup</type><metakey>UDFxUDFxqqqqqqqqqq</metakey><index>8</index>"
               "<listtypes><listtype>2</listtype></listtypes></userdefinedfield><value id=\"1\">"
               "Ann</value></userdefinedvalue><userdefinedvalue><userdefinedfield><label>Grade"
               "</label><type>float</type></userdefinedfield><value>-1.5</value>"
               "</userdefinedvalue></userdefinedvalues>"_s);
    // The existing field and Grade: "Signed by" was matched to its field although the key differs,
    // so it added none.
    EXPECT_EQ(registry().count(), 2);
    EXPECT_EQ(comic->valueForKey(existing.metaKey + u"xUDFxstring"_s).toString(), u"Ann"_s);
    const auto grade = registry().findUserDefinedFieldByFieldName(u"Grade"_s);
    // An ASSERT, because the lines below read through the result.
    ASSERT_TRUE(grade);
    // A definition element without list types makes a field on the items, which writes back.
    EXPECT_EQ(grade->tableViewTypes, u"1"_s);
    EXPECT_EQ(grade->fieldIndex, 1);
    EXPECT_EQ(comic->valueForKey(grade->metaKey + u"xUDFxstring"_s), Value(-1.5));
    QString xml;
    comic->userDefinedValues().exportUDFXMLToString(xml);
    EXPECT_TRUE(
        xml.contains(u"<listtype>2</listtype></listtypes></userdefinedfield><value>-1.5"_s));
    // Unreadable input is ignored.
    readValues(*comic, u"<userdefinedvalues><userdefinedvalue>"_s);
    // Well formed, but the value does not say which field it belongs to, so it is dropped like the
    // broken text before it.
    readValues(*comic, u"<userdefinedvalues><userdefinedvalue><value>x</value>"
                       "</userdefinedvalue></userdefinedvalues>"_s);
    // Still Signed by and Grade: neither of the two inputs added or removed a value.
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValues().size(), 2u);
}

// Text from outside (an import) names its field by the key when the key's field has its label:
// a value exported before the field was retyped lands in the field, converted to its type now.
// The same key under another label is another database's field, found by label as before.
TEST_F(UserDefinedValuesTest, ImportedValuesFindTheirFieldByKeyWhenTheLabelAgrees)
{
    struct Row {
        QString label;
        QString type;
        QString value;
        bool sameField;
        QString shown;
    };
    // The value is either bare text, which is wrapped below, or a whole element. In the second row
    // a pick-list element lands in the whole-number field: its id is left aside and its text 12
    // becomes the number.
    const Row rows[] = {
        {u"Count"_s, u"string"_s, u"14"_s, true, u"14"_s},
        {u"Count"_s, u"lookup"_s, u"<value id=\"99\">12</value>"_s, true, u"12"_s},
        {u"Copies"_s, u"integer"_s, u"<value>3</value>"_s, false, u"3"_s},
    };
    for (const Row& row : rows) {
        const auto count = addField(u"Count"_s, 2, u"1"_s);
        // Counted after Count was added, so the check below sees only what reading the XML adds:
        // nothing when key and label agree, one field for Copies.
        const qsizetype fields = registry().count();
        CBComic* comic = newComic();
        const QString content =
            row.value.startsWith(u'<') ? row.value : u"<value>%1</value>"_s.arg(row.value);
        readValues(*comic, u"<userdefinedvalues><userdefinedvalue><userdefinedfield><label>"_s +
                               row.label + u"</label><type>"_s + row.type + u"</type><metakey>"_s +
                               count.metaKey +
                               u"</metakey><listtypes><listtype>2</listtype></listtypes>"
                               "</userdefinedfield>"_s +
                               content + u"</userdefinedvalue></userdefinedvalues>"_s);
        EXPECT_EQ(registry().count(), fields + (row.sameField ? 0 : 1)) << row.label.toStdString();
        const auto field = registry().findUserDefinedFieldByFieldName(row.label);
        ASSERT_TRUE(field);
        EXPECT_EQ(comic->valueForKey(field->metaKey + u"xUDFxstring"_s).toString(), row.shown)
            << row.type.toStdString();
        // Each row adds its own Count, and fields are found by name, so those of this row leave
        // the registry before the next one starts.
        registry().removeUserDefinedField(count.metaKey);
        if (!row.sameField)
            registry().removeUserDefinedField(field->metaKey);
    }
}

TEST_F(UserDefinedValuesTest, DatesReadFromXmlMustBeWholeNumbers)
{
    const auto date = addField(u"Bought"_s, 5);
    struct Row {
        const char* content;
        const char* stored;
    };
    // A null stored means that the item gets no value at all. The first two forms hold a full
    // date. The third has text after the year and the fourth has only two parts.
    const Row rows[] = {{"<value>5-3-2010</value>", "5-3-2010"},
                        {"<value>12 Mar 2010</value>", "12-3-2010"},
                        {"<value>5-3-2010&lt;b&gt;</value>", nullptr},
                        {"<value>1-2</value>", nullptr}};
    for (const Row& row : rows) {
        CBComic* comic = newComic();
        readValues(*comic, valueElement(date, QString::fromLatin1(row.content)));
        const CBUserDefinedValue* value =
            comic->userDefinedValues().getUserDefinedValueForMetaKey(date.metaKey);
        // A missing value and a null stored text both become a null QString here, so they compare
        // equal.
        EXPECT_EQ(value ? value->strValue() : QString(), QString::fromLatin1(row.stored))
            << row.content;
    }
}

// Moves a text from the old key into a field that the migration makes under the given name, on
// items and sections, and leaves the old key empty.
TEST_F(UserDefinedValuesTest, MigratesOldUserTexts)
{
    CBComic* comic = newComic();
    comic->setValueForKey(u"UserText1", Value(u"kept note"_s));
    comic->userDefinedValues().migrateOldUserFields({{u"144"_s, u"Notes 1"_s}});
    const auto field = registry().findUserDefinedFieldByFieldName(u"Notes 1"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->tableViewTypes, u"1;9"_s);
    EXPECT_EQ(comic->valueForKey(field->metaKey + u"xUDFxstring"_s).toString(), u"kept note"_s);
    EXPECT_TRUE(comic->valueForKey(u"UserText1").toString().isEmpty());
}

// Adds definitions from a second thread while this one reads the same registry without pause, so a
// missing lock would show as a crash, a wrong key or a wrong count.
TEST_F(UserDefinedValuesTest, BackgroundContextAddsDefinitionsWhileMainReads)
{
    constexpr int kFields = 40;
    std::atomic<bool> done{false};
    std::thread importer([&] {
        // Made and used inside the thread. It shares the store and the environment with the main
        // context, and through the environment the registry.
        Context background(fixture.store(), fixture.mapping(), Context::Role::Background);
        background.setEnvironment(&fixture.environment);
        // i % 7 runs through the types 0 to 6.
        for (int i = 0; i < kFields; ++i)
            UserDefinedFields::findOrCreate(background, u"Imported %1"_s.arg(i), i % 7, u"1"_s);
        background.save();
        // Set only after save(), so when the main loop ends the definitions are already in the
        // store.
        done = true;
    });
    while (!done) {
        // Holds the list it was handed for the whole loop, so the walk does not follow fields
        // being added meanwhile.
        const auto snapshot = registry().userDefinedFields();
        for (const auto& d : *snapshot)
            EXPECT_TRUE(d.metaKey.startsWith(u"UDFxUDFx"_s));
        // Called only to read the registry at the same time; its result is not used.
        registry().getUDFFieldsForTableViewType(1);
    }
    // Reached on every path, as the loop above uses only EXPECT, which does not return. Leaving
    // the test with the thread not joined would end the program.
    importer.join();
    EXPECT_EQ(registry().count(), kFields);
    // The main context loads what the import saved.
    UserDefinedFields::loadUserDefinedFields(registry(), main());
    // Loading definitions that the registry already has must not add them a second time, so the
    // count stays at 40.
    EXPECT_EQ(registry().count(), kFields);
}

} // namespace
