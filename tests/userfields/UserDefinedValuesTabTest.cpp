// The user-defined tab's loading and saving over a real store: one comic, several at once, the
// story editor's buffer and the checkbox lists' proxies.

#include "userfields/CBUserDefinedTabController.h"
#include "userfields/UDFDecimalText.h"

#include "editing/EditStoreFixture.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"

#include <gtest/gtest.h>

namespace cv::userfields
{
namespace
{

using namespace Qt::StringLiterals;
using namespace UserDefinedFieldType;

// The story editor's buffer as a plain map.
class MapWrapper : public UDFValueWrapper
{
public:
    // A missing key gives nullopt, while a key held with an empty text gives that empty text, so
    // "never set" and "set to nothing" stay apart.
    std::optional<QString> getUserDefinedValueForMetaKey(const QString& metaKey) const override
    {
        return values.contains(metaKey) ? std::optional<QString>(values.value(metaKey))
                                        : std::nullopt;
    }
    void addUserDefinedValue(const QMap<QString, QString>& more) override
    {
        // An empty text is written only over a text that is already there. QMap::value gives an
        // empty string for a missing key, so {pages: ""} leaves a map without pages as it is,
        // while over "12" it stores "".
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            if (!it.value().isEmpty() || !values.value(it.key()).isEmpty())
                values.insert(it.key(), it.value());
        }
    }
    void removeUserDefinedValuesForField(const QString& metaKey) override
    {
        // Takes the key out instead of blanking it, so contains() is false afterwards; a missing
        // key is no error.
        values.remove(metaKey);
    }
    model::Object* comicStory() const override { return nullptr; }
    // Public so that a test can fill the buffer before a load and read it back after a save.
    QMap<QString, QString> values;
};

// A test defines its fields with field(), loads a tab over comics with tab(), changes the groups
// that group() finds, writes them with commit() and reads the comics back with text() or stored().
// Googletest builds a new fixture for each test, so no fields or values carry over.
class UserDefinedValuesTabTest : public testing::Test
{
protected:
    // Returns the generated meta key, which the other helpers use to find both groups and values.
    // The lists text holds list numbers parted by semicolons: "1;9" puts a field on the list tab()
    // shows by default and on the one the story buffer test uses.
    QString field(const QString& name, int type, const QString& lists = u"1"_s)
    {
        // The count is taken before the field is added, so fields get the indexes 0, 1, 2 in the
        // order they are defined.
        const int index = int(store.environment.userFields.count());
        auto* f = model::UserDefinedFields::addUserDefinedField(
            store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
            name, type, lists, index, store.main());
        return f->MetaKey();
    }

    // Null when the comic holds nothing under the key. text() and stored() turn that into a null
    // QString, which equals an empty one, so a check against QString() passes for a missing value
    // and for an emptied one.
    model::CBUserDefinedValue* value(model::CBComic* comic, const QString& metaKey)
    {
        return comic->userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
    }
    QString text(model::CBComic* comic, const QString& metaKey)
    {
        const model::CBUserDefinedValue* v = value(comic, metaKey);
        return v ? v->stringValue() : QString();
    }
    // Reads strValue where text() reads stringValue; the tests use it where the exact stored form
    // matters, such as "19.99" for a decimal or "1" for a ticked box.
    QString stored(model::CBComic* comic, const QString& metaKey)
    {
        const model::CBUserDefinedValue* v = value(comic, metaKey);
        return v ? v->strValue() : QString();
    }

    // A tab over the comics, loaded as the edit window loads it.
    std::unique_ptr<CBUserDefinedTabController> tab(const QList<model::CBComic*>& comics,
                                                    int listType = 1)
    {
        auto t = std::make_unique<CBUserDefinedTabController>(store.main(), listType);
        // The groups come from the field definitions alone, before any item is set, so a field has
        // to be defined before tab() is called for group() to find it.
        t->showUserDefinedFields();
        model::ObjectList items;
        for (model::CBComic* c : comics)
            items.append(c);
        t->setSelectedCollectibles(items);
        t->prepareItemForBeginEdit();
        t->loadUserDefinedFieldsFromItem();
        return t;
    }
    // Hands out a reference into the controller's own groups, so setting text, check or clear
    // through it changes what the next save reads. An unknown key throws, which fails the test at
    // once.
    UDFGroupState& group(CBUserDefinedTabController& t, const QString& metaKey)
    {
        for (UDFGroupState& g : t.groups()) {
            if (g.field.metaKey == metaKey)
                return g;
        }
        throw std::runtime_error("no group");
    }
    void commit(CBUserDefinedTabController& t)
    {
        // Values go from the groups to the comics first, and only then is the edit closed that
        // tab() began.
        t.saveUserDefinedFieldsToItem();
        t.prepareItemForEndEdit();
    }

    test::EditStoreFixture store;
};

TEST_F(UserDefinedValuesTabTest, SingleEditNumbersTextsAndCheckboxes)
{
    const QString price = field(u"Price"_s, DecimalNumber);
    const QString copies = field(u"Copies"_s, WholeNumber);
    const QString note = field(u"Note"_s, Text);
    const QString signedBox = field(u"Signed"_s, Checkbox);
    model::CBComic* comic = store.comic(u"One"_s);
    // The definition is looked up by the key field() has just returned, so there is one to
    // dereference. The price goes in as a double and the copies as a whole number.
    comic->userDefinedValues().addUserDefinedValue(
        model::Value(19.99), *store.environment.userFields.findUserDefinedFieldByMetaKey(price));
    comic->userDefinedValues().addUserDefinedValue(
        model::Value(3), *store.environment.userFields.findUserDefinedFieldByMetaKey(copies));

    auto t = tab({comic});
    EXPECT_EQ(group(*t, price).text, u"19.99"_s);
    EXPECT_EQ(group(*t, copies).text, u"3"_s);
    // With a single comic, a checkbox without a value loads as 0, unticked; the mixed state -1
    // belongs to several items.
    EXPECT_EQ(group(*t, signedBox).check, 0);
    // Emptied decimals keep the value, an emptied whole number empties it.
    group(*t, price).text.clear();
    group(*t, copies).text.clear();
    // The outer spaces are trimmed on saving and the inner one stays, giving "first print".
    group(*t, note).text = u"  first print  "_s;
    group(*t, signedBox).check = 1;
    commit(*t);
    EXPECT_EQ(stored(comic, price), u"19.99"_s);
    EXPECT_EQ(text(comic, copies), QString());
    EXPECT_EQ(text(comic, note), u"first print"_s);
    EXPECT_EQ(stored(comic, signedBox), u"1"_s);

    // A blank text empties it again.
    auto again = tab({comic});
    // A new tab over the same comic proves the round trip: the stored "1" comes back as a tick.
    EXPECT_EQ(group(*again, signedBox).check, 1);
    group(*again, note).text = u"   "_s;
    commit(*again);
    EXPECT_EQ(text(comic, note), QString());
}

TEST_F(UserDefinedValuesTabTest, ADecimalCommaIsASeparatorOnlyBeforeOneOrTwoDigits)
{
    // One row of the table: what is typed into the price box and the text that should be stored
    // for it.
    struct Case {
        const char* typed;
        const char* stored;
    };
    const QString price = field(u"Price"_s, DecimalNumber);
    model::CBComic* comic = store.comic(u"One"_s);
    // One comma before one or two last digits is a decimal point, so "12,99" gives 12.99; before
    // three digits it groups thousands, so "1,234" gives 1234. With a point or a second comma
    // present, the commas are dropped. The cases share one comic, so "abc" is typed over 0.25 and
    // empties it, unlike a cleared box, which keeps the value.
    for (const Case c : {Case{"1,5", "1.5"}, Case{"1,234", "1234"}, Case{"12,99", "12.99"},
                         Case{"1,234,567", "1234567"}, Case{"1,234.5", "1234.5"}, Case{"7", "7"},
                         Case{"0.25", "0.25"}, Case{"abc", ""}}) {
        auto t = tab({comic});
        group(*t, price).text = QString::fromUtf8(c.typed);
        commit(*t);
        // The typed text is added to the message because a failed EXPECT does not stop the loop,
        // and the failing case would otherwise be unnamed.
        EXPECT_EQ(stored(comic, price), QString::fromUtf8(c.stored)) << c.typed;
    }
    // Two decimals are kept by rounding down: 1.456 becomes 145.6 hundredths, then 145, so 1.45.
    // Below zero that moves away from zero: -145.1 hundredths become -146. A whole value loses its
    // decimals.
    EXPECT_EQ(UDFDecimalText::format(1.456), u"1.45"_s);
    EXPECT_EQ(UDFDecimalText::format(-1.451), u"-1.46"_s); // floor, as the formatter rounds
    EXPECT_EQ(UDFDecimalText::format(3.0), u"3"_s);
}

TEST_F(UserDefinedValuesTabTest, DatesOfOneItem)
{
    const QString date = field(u"Bought"_s, Date);
    model::CBComic* comic = store.comic(u"One"_s);
    auto t = tab({comic});
    // In a date's group, text is the year box, with month and day beside it. Here only the year is
    // filled in.
    group(*t, date).text = u"1999"_s;
    commit(*t);
    QString d, m, y;
    ASSERT_NE(value(comic, date), nullptr);
    value(comic, date)->getDateStringParts(d, m, y);
    EXPECT_EQ(y, u"1999"_s);
    // The absent month and day are compared as numbers, so the test does not pin which text stands
    // for an absent part.
    EXPECT_EQ(model::Value(m).toInt(), 0);
    EXPECT_EQ(model::Value(d).toInt(), 0);

    auto shown = tab({comic});
    EXPECT_EQ(group(*shown, date).text, u"1999"_s);
    // A part that is not set shows as an empty box, not as "0".
    EXPECT_EQ(group(*shown, date).month, QString());
    // Three boxes empty or "0": the value goes.
    group(*shown, date).text = u"0"_s;
    // Month and day are still empty from the load, so together with the "0" year no part is left
    // and the date is removed.
    commit(*shown);
    EXPECT_EQ(text(comic, date), QString());
}

TEST_F(UserDefinedValuesTabTest, MultipleEditLeavesWhatIsNotTypedAndClearsWhatIsDeleted)
{
    const QString date = field(u"Bought"_s, Date);
    const QString note = field(u"Note"_s, Text);
    const QString price = field(u"Price"_s, DecimalNumber);
    const QString flag = field(u"Signed"_s, Checkbox);
    model::CBComic* a = store.comic(u"A"_s);
    model::CBComic* b = store.comic(u"B"_s);
    model::CBComic* c = store.comic(u"C"_s);
    const auto def = [&](const QString& k) {
        return *store.environment.userFields.findUserDefinedFieldByMetaKey(k);
    };
    // Date strings run day, month, year. Comic c gets no date, no note and no flag, so each field
    // meets at least one item without a value.
    a->userDefinedValues().addUserDefinedValueFromString(u"5-3-2001"_s, def(date));
    b->userDefinedValues().addUserDefinedValueFromString(u"17-11-1988"_s, def(date));
    for (model::CBComic* x : {a, b})
        x->userDefinedValues().addUserDefinedValue(model::Value(u"kept"_s), def(note));
    a->userDefinedValues().addUserDefinedValue(model::Value(1), def(flag));

    auto t = tab({a, b, c});
    // Only a is ticked, so the three comics differ and the box loads as mixed, a state it also
    // lets the user go back to.
    EXPECT_EQ(group(*t, flag).check, -1);
    EXPECT_TRUE(group(*t, flag).allowsMixed);
    EXPECT_EQ(group(*t, note).text, QString());
    group(*t, date).month = u"7"_s;
    group(*t, price).text = u"19.99"_s;
    commit(*t);
    // Gives the date as day, month and year in one list, so a single comparison shows both the
    // part that changed and the parts that stayed.
    const auto parts = [&](model::CBComic* x) {
        QString d, m, y;
        if (auto* v = value(x, date))
            v->getDateStringParts(d, m, y);
        return QStringList{QString::number(model::Value(d).toInt()),
                           QString::number(model::Value(m).toInt()),
                           QString::number(model::Value(y).toInt())};
    };
    // Only the month was typed, and each comic keeps its own day and year around it: 5-3-2001
    // becomes 5-7-2001 and 17-11-1988 becomes 17-7-1988. Comic c had no date and gets one with
    // just the month.
    EXPECT_EQ(parts(a), (QStringList{u"5"_s, u"7"_s, u"2001"_s}));
    EXPECT_EQ(parts(b), (QStringList{u"17"_s, u"7"_s, u"1988"_s}));
    EXPECT_EQ(parts(c), (QStringList{u"0"_s, u"7"_s, u"0"_s}));
    for (model::CBComic* x : {a, b, c})
        EXPECT_EQ(stored(x, price), u"19.99"_s); // a double, as in one item's edit
    // The note box was empty on saving, yet the note stays: with several items an empty box means
    // untouched, and only the clear flag deletes.
    EXPECT_EQ(text(a, note), u"kept"_s);
    EXPECT_EQ(stored(a, flag), u"1"_s); // left mixed: unchanged
    EXPECT_EQ(stored(b, flag), QString());

    // This time the note is marked as deleted, which is what sets it apart from the empty,
    // untouched box above.
    auto cleared = tab({a, b});
    group(*cleared, note).clear = true;
    commit(*cleared);
    EXPECT_EQ(text(a, note), QString());
    EXPECT_EQ(text(b, note), QString());
}

TEST_F(UserDefinedValuesTabTest, ClearingAComicsFieldLeavesItsStoriesValues)
{
    // Both fields are on the comic and the story list, so a comic and its story can hold values
    // under the same meta key.
    const QString both = field(u"Inker"_s, Text, u"1;9"_s);
    const QString date = field(u"Drawn"_s, Date, u"1;9"_s);
    const auto def = [&](const QString& k) {
        return *store.environment.userFields.findUserDefinedFieldByMetaKey(k);
    };
    model::CBComic* a = store.comic(u"A"_s);
    model::CBComic* b = store.comic(u"B"_s);
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
    // Ties the story to comic a, whose fields are cleared below.
    story->setValueForKey(u"Comic", model::Value(a));
    // The comic and the story get the same two values. The casts give the braced list one element
    // type, as it cannot be deduced from two different pointers.
    for (model::CBItem* item :
         {static_cast<model::CBItem*>(a), static_cast<model::CBItem*>(story)}) {
        item->userDefinedValues().addUserDefinedValue(model::Value(u"Ink"_s), def(both));
        item->userDefinedValues().addUserDefinedValueFromString(u"1-2-2003"_s, def(date));
    }
    // Clearing is tried on two paths: here by the clear flag over several comics, of which b has
    // no value at all, and next by emptying the three date boxes of one comic.
    auto several = tab({a, b});
    group(*several, both).clear = true;
    commit(*several);
    auto one = tab({a});
    group(*one, date).text.clear();
    group(*one, date).month.clear();
    group(*one, date).day.clear();
    commit(*one);
    EXPECT_EQ(text(a, both), QString());
    EXPECT_EQ(text(a, date), QString());
    // The comic's two values are gone by now; the story's text must be intact and its date still
    // present.
    const auto* kept = story->userDefinedValues().getUserDefinedValueForMetaKey(both);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->stringValue(), u"Ink"_s);
    EXPECT_NE(story->userDefinedValues().getUserDefinedValueForMetaKey(date), nullptr);
}

TEST_F(UserDefinedValuesTabTest, CheckboxListValuesAreAddedAndRemovedAcrossItems)
{
    const QString moods = field(u"Moods"_s, CheckboxList);
    const auto def = *store.environment.userFields.findUserDefinedFieldByMetaKey(moods);
    model::CBComic* a = store.comic(u"A"_s);
    model::CBComic* b = store.comic(u"B"_s);
    // A checkbox list keeps its ticked names as one text parted by semicolons. The two comics name
    // Dark and Funny between them, and the shared Funny makes one proxy, so two are expected.
    a->userDefinedValues().addUserDefinedValue(model::Value(u"Dark;Funny"_s), def);
    b->userDefinedValues().addUserDefinedValue(model::Value(u"Funny"_s), def);

    auto t = tab({a, b});
    UDFGroupState& g = group(*t, moods);
    ASSERT_EQ(g.itemProxy.size(), 2u);
    // Several items: every value starts mixed, and one left mixed changes nothing.
    int funny = -1;
    for (size_t i = 0; i < g.itemProxy.size(); ++i) {
        EXPECT_EQ(g.itemProxy[i]->isChecked(), -1);
        // The proxy is found by its name, so the test does not depend on the order of the list.
        if (g.itemProxy[i]->DisplayName() == u"Funny")
            funny = int(i);
    }
    // Unticking Funny removes it from both comics, while Dark is left at -1 and stays where it
    // was.
    t->setProxyChecked(g.tag, funny, 0);
    g.addText = u"Sad"_s;
    // The name is taken from addText, which is emptied afterwards. The reference g is used again
    // after this call, so adding a name must not rebuild the groups.
    t->addCheckboxListItem(g.tag);
    EXPECT_EQ(g.addText, QString());
    commit(*t);
    // Comic a goes from Dark;Funny to Dark;Sad, and b from Funny to Sad: the new name reaches
    // every selected comic, the unticked one leaves both.
    EXPECT_EQ(text(a, moods), u"Dark;Sad"_s);
    EXPECT_EQ(text(b, moods), u"Sad"_s);
}

TEST_F(UserDefinedValuesTabTest, ANameAddedTwiceMakesOneValue)
{
    const QString moods = field(u"Moods"_s, CheckboxList);
    model::CBComic* a = store.comic(u"A"_s);
    auto t = tab({a});
    UDFGroupState& g = group(*t, moods);
    // The second round adds a name the list already has, which must find the existing entry and
    // not make another.
    for (int i = 0; i < 2; ++i) {
        g.addText = u"Grim"_s;
        t->addCheckboxListItem(g.tag);
    }
    g.addText = u"   "_s;
    t->addCheckboxListItem(g.tag); // nothing, but the field is emptied
    EXPECT_EQ(g.addText, QString());
    ASSERT_EQ(g.itemProxy.size(), 1u);
    // With one comic, a name that has just been added is ticked, so saving stores it without a
    // further click.
    EXPECT_EQ(g.itemProxy[0]->isChecked(), 1);
    commit(*t);
    EXPECT_EQ(text(a, moods), u"Grim"_s);
    // The lookup items are counted in the store, since the comic's text alone would not show a
    // spare second one.
    const auto values = store.main().fetch({u"UserDefinedLookupItem"_s}).objects;
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(UserDefinedValuesTabTest, TheStoryBufferTakesTexts)
{
    const QString date = field(u"Drawn"_s, Date, u"9"_s);
    const QString price = field(u"Fee"_s, DecimalNumber, u"9"_s);
    const QString pages = field(u"Pages"_s, WholeNumber, u"9"_s);
    const QString flag = field(u"Reprint"_s, Checkbox, u"9"_s);
    // This field is on list 1 only, so the tab for list 9 must leave it out: five fields are
    // defined and four groups expected.
    field(u"Comic only"_s, Text, u"1"_s);
    MapWrapper wrapper;
    wrapper.values.insert(price, u"2.5"_s);
    wrapper.values.insert(date, u"3-0-2010"_s);
    // Declared after the wrapper, so the controller goes first and never outlives the buffer it is
    // given a pointer to.
    CBUserDefinedTabController t(store.main(), 9);
    t.showUserDefinedFields();
    ASSERT_EQ(t.groups().size(), 4u);
    t.setCurrentWrapper(&wrapper);
    t.loadUserDefinedFieldsFromWrapper();
    EXPECT_EQ(group(t, price).text, u"2.5"_s);
    EXPECT_EQ(group(t, date).day, u"3"_s);
    // The stored month is "0", which loads as an empty box.
    EXPECT_EQ(group(t, date).month, QString());
    EXPECT_EQ(group(t, date).text, u"2010"_s);

    group(t, date).day = u"5"_s;
    group(t, date).text = u"1999"_s;
    group(t, price).text = u"1,5"_s;
    group(t, pages).text = QString();
    group(t, flag).check = 1;
    t.saveUserDefinedFieldsToWrapper();
    // The empty month box leaves nothing between the dashes: day 5, no month, year 1999. The "0"
    // that was loaded is not written back.
    EXPECT_EQ(wrapper.values.value(date), u"5--1999"_s);
    EXPECT_EQ(wrapper.values.value(price), u"1.5"_s);
    EXPECT_FALSE(wrapper.values.contains(pages)); // an empty text over nothing stays nothing
    EXPECT_EQ(wrapper.values.value(flag), u"1"_s);

    // Emptied decimals write nothing; an emptied date leaves the buffer.
    t.loadUserDefinedFieldsFromWrapper();
    group(t, price).text.clear();
    // The month box is already empty after loading "5--1999", so emptying the day and the year
    // leaves no part and the key is removed.
    group(t, date).day.clear();
    group(t, date).text.clear();
    t.saveUserDefinedFieldsToWrapper();
    EXPECT_EQ(wrapper.values.value(price), u"1.5"_s);
    EXPECT_FALSE(wrapper.values.contains(date));
}

} // namespace
} // namespace cv::userfields
