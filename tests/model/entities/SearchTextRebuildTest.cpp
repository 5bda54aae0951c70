// An item's search text follows every saved change that shows in it, whoever made the change:
// the item's own values, its credits, sections, tags and user-defined values, and the names of
// the pick-list values and persons it uses. The rebuild happens in the save and is no undo step
// of its own; the folded copy the quick search reads is stored beside the text. Building a text
// takes no heap block for each ranked list the item holds, and finding the item a changed record
// shows in takes none but the answer's. A save of user-defined values alone takes the rest of the
// text back from the text the item held; a save of the rest takes the part of user-defined values
// not read yet from their stored text.

#include "EntityStoreFixture.h"

#include "foundation/Scrambler.h"
#include "model/core/TextFold.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/SearchTextReaders.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/SanitizerBuild.h"
#include "support/model/StatementCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

using namespace cv;
using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// The blocks the counting thread takes from the heap while it counts: the text is built for every
// comic a save changed, and work that grows with each of its lists shows here.
struct HeapBlocks {
    std::atomic<std::thread::id> counting{};
    std::atomic<int> taken{0};
};

HeapBlocks& heapBlocks()
{
    static HeapBlocks blocks;
    return blocks;
}

} // namespace

#ifndef CV_SANITIZER_BUILD

// Every form of the plain heap calls, so that blocks taken here are given back here.
namespace
{

void* takeBlock(std::size_t size) noexcept
{
    if (heapBlocks().counting.load(std::memory_order_relaxed) == std::this_thread::get_id())
        ++heapBlocks().taken;
    return std::malloc(size ? size : 1);
}

void* takeBlockOrThrow(std::size_t size)
{
    if (void* block = takeBlock(size))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return takeBlockOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return takeBlockOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return takeBlock(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return takeBlock(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

#endif

namespace
{

// The heap blocks `work` takes on this thread.
int heapBlocksOf(const std::function<void()>& work)
{
    HeapBlocks& blocks = heapBlocks();
    blocks.taken = 0;
    blocks.counting = std::this_thread::get_id();
    work();
    blocks.counting = std::thread::id();
    return blocks.taken;
}

class SearchTextRebuildTest : public ::testing::Test
{
protected:
    SearchTextRebuildTest()
    {
        comic = dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
        comic->setTitle(u"Harbour Lights"_s);
        series = named(u"Series"_s, u"Night Ferry"_s);
        comic->setValueForKey(u"Series", Value(static_cast<Reflectable*>(series)));
        writer = named(u"CreditPerson"_s, u"Ada Quill"_s);
        comic->addCredit(writer, 1);
        story = CBComicStory::createTPBStoryFromComic(*comic, main());
        comic->addToMany(*comic->propertyNamed(u"Stories"), story);
        story->setValueForKey(u"Title", Value(u"First Crossing"_s));
        EXPECT_TRUE(main().save());
        comicId = comic->uniqueID();
    }

    Context& main() { return fixture.main(); }
    // A new user-defined field of the comics' list, stored at the next save.
    UserDefinedFieldDefinition addField(const QString& name, int type)
    {
        return UserDefinedFields::addUserDefinedField(fixture.environment.userFields,
                                                      CBUserDefinedField::generateMetaKey(main()),
                                                      name, type, u"1"_s, 0, main())
            ->definition();
    }
    CBItem* named(const QString& entity, const QString& name)
    {
        return CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, Value(name),
                                                       main());
    }
    // The text and its folded copy as the store holds them.
    std::pair<QString, QString> stored()
    {
        SqliteStatement read(
            fixture.store().mainConnection(),
            u"SELECT SearchText, SearchTextFolded FROM comic WHERE UniqueID = ?"_s);
        read.bind(1, comicId);
        if (!read.step())
            return {};
        return {read.text(0), read.text(1)};
    }

    cv::test::EntityStoreFixture fixture;
    CBComic* comic = nullptr;
    CBItem* series = nullptr;
    CBItem* writer = nullptr;
    CBComicStory* story = nullptr;
    qint64 comicId = 0;
};

TEST_F(SearchTextRebuildTest, ANewItemIsSavedWithItsTextAndTheFoldedCopy)
{
    const auto [text, folded] = stored();
    for (const QString& part :
         {u"Harbour Lights"_s, u"Night Ferry"_s, u"Ada Quill"_s, u"First Crossing"_s})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(folded, TextFold(true, true).fold(text));
    EXPECT_FALSE(comic->isSearchTextStale());
}

// A new item builds its text when saved, whatever changed after a text was built for it: here a
// credit that names another person once the item's text was made.
TEST_F(SearchTextRebuildTest, ANewItemBuildsItsTextWhenSavedAfterEveryEarlierChange)
{
    auto* added = dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
    Object* credit = added->addCredit(writer, 1);
    added->updateSearchField();
    ASSERT_FALSE(added->isSearchTextStale());
    credit->setValueForKey(
        u"CreditPerson", Value(static_cast<Reflectable*>(named(u"CreditPerson"_s, u"Cy Vale"_s))));
    ASSERT_TRUE(main().save());
    EXPECT_TRUE(added->SearchText().contains(u"Cy Vale"_s)) << added->SearchText().toStdString();
    EXPECT_FALSE(added->SearchText().contains(u"Ada Quill"_s));
}

// Each change, saved, shows in the stored text, and what it replaced is gone.
TEST_F(SearchTextRebuildTest, EveryChangeThatShowsInTheTextRebuildsItWhenSaved)
{
    const UserDefinedFieldDefinition shelfField = addField(u"Shelf"_s, UserDefinedFieldType::Text);
    ASSERT_TRUE(main().save());

    const struct {
        const char* what;
        std::function<void()> change;
        QString shows;
        QString gone;
    } cases[] = {
        {"the item's own title", [&] { comic->setTitle(u"Quiet Harbour"_s); }, u"Quiet Harbour"_s,
         u"Harbour Lights"_s},
        {"a new credit",
         [&] { comic->addCredit(named(u"CreditPerson"_s, u"Bea Oyelaran"_s), 2); },
         u"Bea Oyelaran"_s,
         {}},
        {"a creator renamed in the pick list",
         [&] { writer->setValueForKey(u"DisplayName", Value(u"Ada Quillon-Marsh"_s)); },
         u"Ada Quillon-Marsh"_s, u"Ada Quill\n"_s},
        {"a series renamed in the pick list",
         [&] { series->setValueForKey(u"DisplayName", Value(u"Dawn Ferry"_s)); }, u"Dawn Ferry"_s,
         u"Night Ferry"_s},
        {"a section's title", [&] { story->setValueForKey(u"Title", Value(u"Second Crossing"_s)); },
         u"Second Crossing"_s, u"First Crossing"_s},
        {"a genre",
         [&] {
             comic->addToMany(*comic->propertyNamed(u"Genres"), named(u"Genre"_s, u"Zydeco"_s));
         },
         u"Zydeco"_s,
         {}},
        {"a tag",
         [&] { comic->addToMany(*comic->propertyNamed(u"Tags"), named(u"Tag"_s, u"Gifted"_s)); },
         u"Gifted"_s,
         {}},
        {"a user-defined value",
         [&] {
             comic->userDefinedValues().addUserDefinedValue(Value(u"Shelf Nine"_s), shelfField);
         },
         u"Shelf Nine"_s,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(main().save());
        const auto [text, folded] = stored();
        EXPECT_TRUE(text.contains(c.shows)) << text.toStdString();
        if (!c.gone.isEmpty()) {
            EXPECT_FALSE((text + u'\n').contains(c.gone)) << text.toStdString();
        }
        EXPECT_EQ(folded, TextFold(true, true).fold(text));
        EXPECT_EQ(comic->SearchText(), text);
    }
    // The texts are read back from the store as saved.
    fixture.reopen();
    FetchRequest request;
    request.entityName = u"Comic"_s;
    const std::vector<Object*> comics = fixture.main().fetch(request).objects;
    ASSERT_EQ(comics.size(), 1u);
    EXPECT_TRUE(dynamic_cast<CBComic*>(comics.front())->SearchText().contains(u"Shelf Nine"_s));
}

// The rebuild follows from the change being saved: undo takes back the change itself, and the
// next save rebuilds the text from what undo restored.
TEST_F(SearchTextRebuildTest, TheRebuildIsNoUndoStepOfItsOwn)
{
    fixture.environment.undo.clear();
    fixture.environment.undo.beginGroup();
    comic->setTitle(u"Quiet Harbour"_s);
    fixture.environment.undo.endGroup();
    const size_t steps = fixture.environment.undo.stepCount();
    ASSERT_TRUE(main().save());
    EXPECT_EQ(fixture.environment.undo.stepCount(), steps);
    EXPECT_TRUE(stored().first.contains(u"Quiet Harbour"_s));

    ASSERT_TRUE(fixture.environment.undo.undoLast());
    EXPECT_EQ(comic->Title(), u"Harbour Lights"_s);
    ASSERT_TRUE(main().save());
    EXPECT_TRUE(stored().first.contains(u"Harbour Lights"_s));
    EXPECT_FALSE(stored().first.contains(u"Quiet Harbour"_s));
}

// Stamping the edit date, a price, a rating, a date or a check box shows in no text: the save
// that stores it leaves the text as built, while a change of the running number, the subtitle,
// the notes or the publisher (which the text holds) rebuilds it.
TEST_F(SearchTextRebuildTest, OnlyChangesThatShowInTheTextLeaveItToRebuild)
{
    const struct {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    } cases[] = {
        {"the edit date stamped", [&] { comic->updateLastEditDate(); }, false},
        {"the edit date stamped at a given time",
         [&] { comic->updateLastEditDateTo(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)); },
         false},
        {"the running number", [&] { comic->setValueForKey(u"Index", Value(qint64(4711))); }, true},
        // What Edit Multiple sets on every comic at once: a value the text does not show builds
        // no text, one it shows does.
        {"the cover price", [&] { comic->setValueForKey(u"CoverPrice", Value(2.75)); }, false},
        {"the number of pages",
         [&] { comic->setValueForKey(u"NumberOfPages", Value(qint64(48))); }, false},
        {"the rating", [&] { comic->setValueForKey(u"MyRating", Value(qint64(7))); }, false},
        {"the rare box", [&] { comic->setValueForKey(u"Rare", Value(true)); }, false},
        {"the publication date",
         [&] {
             comic->setValueForKey(u"PublicationYear", Value(u"1987"_s));
             comic->setValueForKey(u"PublicationMonth", Value(u"5"_s));
         },
         false},
        {"the subtitle", [&] { comic->setValueForKey(u"SubTitle", Value(u"Low Tide"_s)); }, true},
        {"the notes", [&] { comic->setValueForKey(u"Notes", Value(u"Signed copy"_s)); }, true},
        {"the publisher",
         [&] {
             comic->setValueForKey(u"Publisher", Value(static_cast<Reflectable*>(
                                                           named(u"Publisher"_s, u"Tidewater"_s))));
         },
         true},
    };
    // Already marked for the next sync, as every item edited since is: the mark is kept with the
    // item's user-defined values, and a change of those rebuilds the text.
    comic->setDirty(true);
    ASSERT_TRUE(main().save());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(comic->isSearchTextStale());
        c.change();
        EXPECT_EQ(comic->isSearchTextStale(), c.rebuilds);
        ASSERT_TRUE(main().save());
        EXPECT_FALSE(comic->isSearchTextStale());
        EXPECT_EQ(stored().first, comic->buildSearchText());
    }
    for (const QString& shown : {u"4711"_s, u"Low Tide"_s, u"Signed copy"_s, u"Tidewater"_s})
        EXPECT_TRUE(stored().first.contains(shown)) << shown.toStdString();
}

// A change that does not show in any text (a pick-list value's sort name) leaves the items that
// use the value alone.
TEST_F(SearchTextRebuildTest, AChangeThatShowsNowhereRebuildsNothing)
{
    series->setValueForKey(u"SortName", Value(u"ferry, night"_s));
    ASSERT_TRUE(main().save());
    EXPECT_FALSE(comic->isUpdated());
    EXPECT_FALSE(main().hasChanges());
}

// Building the text of a comic with many sections, each with its own credits and characters,
// takes hardly more from the heap than that of a comic with one: the lists are put in rank order
// without a copy of each.
TEST_F(SearchTextRebuildTest, BuildingTheTextTakesNoHeapBlockForEachRankedList)
{
    const auto withSections = [&](int count) {
        auto* built = dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
        built->setTitle(u"Sections %1"_s.arg(count));
        for (int i = 0; i < count; ++i) {
            CBComicStory* section = CBComicStory::createTPBStoryFromComic(*built, main());
            built->addToMany(*built->propertyNamed(u"Stories"), section);
            section->setValueForKey(u"Rank", Value(qint64(count - i)));
            section->setValueForKey(u"Title", Value(u"Section %1"_s.arg(i)));
            for (int person = 0; person < 3; ++person) {
                const QString name = u"%1 %2"_s.arg(i).arg(person);
                section->addCredit(named(u"CreditPerson"_s, u"Writer "_s + name), 1);
                section->addCharacter(named(u"CharacterPerson"_s, u"Hero "_s + name));
            }
        }
        return built;
    };
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#endif
    CBComic* one = withSections(1);
    CBComic* many = withSections(8);
    ASSERT_TRUE(main().save());
    ASSERT_TRUE(many->generateSearchField().contains(u"Hero 7 2"_s));
    const int forOne = heapBlocksOf([&] { one->generateSearchField(); });
    const int forMany = heapBlocksOf([&] { many->generateSearchField(); });
    ASSERT_EQ(heapBlocksOf([] {
                  int* volatile block = new int(1);
                  delete block;
              }),
              1)
        << "the count sees the heap";
    // The parts of the longer text may outgrow their first buffer once or twice.
    EXPECT_LE(forMany, forOne + 2) << "one section: " << forOne << ", eight: " << forMany;
}

// Each record a save changed asks which items' texts show it: a credit, a section's credit and
// a section each name their one comic, and the answer takes no heap block but its own list,
// however many records an import or an edit of every comic changes.
TEST_F(SearchTextRebuildTest, ARecordsReadersTakeNoHeapBlockButTheirList)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#endif
    Object* sectionCredit = story->addCredit(named(u"CreditPerson"_s, u"Bo Lark"_s), 1);
    ASSERT_TRUE(main().save());
    const std::vector<Object*> credits = comic->Creators().items();
    ASSERT_EQ(credits.size(), 1u);
    const struct {
        const char* record;
        const Object* object;
    } records[] = {{"credit", credits.front()},
                   {"section's credit", sectionCredit},
                   {"section", story}};
    for (const auto& [what, record] : records) {
        std::vector<CBCollectible*> readers;
        const int blocks = heapBlocksOf([&] { readers = SearchTextReaders::of(*record); });
        EXPECT_EQ(readers, std::vector<CBCollectible*>{comic}) << what;
        EXPECT_LE(blocks, 1) << what;
    }
}

} // namespace

namespace
{

// A save that changed only user-defined values takes the rest of the text back from the text the
// item held, reading none of the records it shows, whether the held text was read from the store
// or built by an earlier save. Where the held text cannot be shown to be made of the values it
// is taken back from (the rest changed in the same save, a value's text equal to the rest, a
// text the store was given behind the item's back), the text is built whole. Either way the
// stored text is the one a full build gives.
TEST_F(SearchTextRebuildTest, UserValuesAloneReuseTheRestOfTheHeldText)
{
    const UserDefinedFieldDefinition shelfField = addField(u"Shelf"_s, UserDefinedFieldType::Text);
    const UserDefinedFieldDefinition boxField = addField(u"Box"_s, UserDefinedFieldType::PickList);
    ASSERT_TRUE(main().save());
    const auto setShelf = [&](CBComic& item, const QString& text) {
        item.userDefinedValues().addUserDefinedValue(Value(text), shelfField);
    };

    const struct {
        const char* what;
        std::function<void(CBComic&)> before; // saved before the change, when given
        std::function<void(CBComic&)> change;
        bool reuses;
    } cases[] = {
        {"a value of an item read from the store", {},
         [&](CBComic& item) { setShelf(item, u"Shelf Nine"_s); }, true},
        {"a value after a save that built the text",
         [&](CBComic& item) { setShelf(item, u"Shelf Nine"_s); },
         [&](CBComic& item) { setShelf(item, u"Shelf Ten"_s); }, true},
        {"a value and the title in one save", {},
         [&](CBComic& item) {
             item.setTitle(u"Quiet Harbour"_s);
             setShelf(item, u"Shelf Nine"_s);
         },
         false},
        {"a value whose text was the rest of the text",
         [&](CBComic& item) { setShelf(item, item.generateSearchField()); },
         [&](CBComic& item) { setShelf(item, u"Shelf Ten"_s); }, false},
        {"a value after the store was given another text",
         [&](CBComic& item) {
             setShelf(item, u"Shelf Nine"_s);
             ASSERT_TRUE(main().save());
             SqliteStatement(fixture.store().mainConnection(),
                             u"UPDATE comic SET SearchText = 'Stray\nShelf Nine'"_s)
                 .step();
             ASSERT_TRUE(main().refresh(item));
         },
         [&](CBComic& item) { setShelf(item, u"Shelf Ten"_s); }, false},
        {"a value after the pick-list value of another was deleted",
         [&](CBComic& item) {
             item.userDefinedValues().addUserDefinedValueFromString(u"Box A"_s, boxField);
             setShelf(item, u"Shelf Nine"_s);
         },
         [&](CBComic& item) {
             const auto* box = item.userDefinedValues().getUserDefinedValueForField(boxField);
             ASSERT_TRUE(box && box->getUserDefinedLookupItem());
             main().deleteObject(*box->getUserDefinedLookupItem());
             ASSERT_TRUE(main().save());
             setShelf(item, u"Shelf Ten"_s);
         },
         true},
        // Its name then ends the held text as the value after it does.
        {"a pick-list value renamed as the value after it",
         [&](CBComic& item) {
             item.userDefinedValues().removeUserDefinedValuesFromFieldList({shelfField.metaKey});
             item.userDefinedValues().addUserDefinedValueFromString(u"Box A"_s, boxField);
             setShelf(item, u"Shelf Nine"_s);
         },
         [&](CBComic& item) {
             const auto* box = item.userDefinedValues().getUserDefinedValueForField(boxField);
             ASSERT_TRUE(box && box->getUserDefinedLookupItem());
             box->getUserDefinedLookupItem()->setValueForKey(u"DisplayName",
                                                             Value(u"Shelf Nine"_s));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture.reopen();
        FetchRequest request;
        request.entityName = u"Comic"_s;
        const std::vector<Object*> comics = main().fetch(request).objects;
        ASSERT_EQ(comics.size(), 1u);
        auto& item = dynamic_cast<CBComic&>(*comics.front());
        if (c.before) {
            c.before(item);
            ASSERT_TRUE(main().save());
        }
        c.change(item);
        const cv::test::StatementCounter sectionReads(
            fixture.store().mainConnection().handle(),
            [](const QByteArray& sql) { return sql.contains("FROM \"story\""); });
        ASSERT_TRUE(main().save());
        if (c.reuses) {
            EXPECT_EQ(sectionReads.count(), 0);
        }
        EXPECT_EQ(stored().first, item.buildSearchText());
        EXPECT_EQ(item.SearchText(), stored().first);
    }
}

// The value element of the field labelled `label` in a stored values text.
QString elementOf(const QString& text, const QString& label)
{
    const qsizetype at = text.indexOf(u"<label>%1</label>"_s.arg(label));
    const qsizetype start = text.lastIndexOf(u"<userdefinedvalue>"_s, at);
    const qsizetype end = text.indexOf(u"</userdefinedvalue>"_s, at);
    if (at < 0 || start < 0 || end < 0)
        return QString();
    return text.mid(start, end + 19 - start);
}

// A save that rebuilds the rest of the text of an item whose user-defined values were not read
// takes their part from the stored values text, piece by piece, without making the item's list
// of values (and links); a text in a shape only the parser reads whole, or one it refuses, is
// read whole. Either way the stored text is the one a full build gives. The cases edit the text
// the program wrote, as an older version or another writer may have left it.
TEST_F(SearchTextRebuildTest, ARebuildOfTheRestReadsUnreadUserValuesFromTheirStoredText)
{
    const struct {
        const char* name;
        int type;
        QString typed;
    } fields[] = {
        {"Shelf", UserDefinedFieldType::Text, u"Shelf <1> & \"Q?\" \u00e9\U0001F4DA"_s},
        {"Box", UserDefinedFieldType::PickList, u"Box A"_s},
        {"Copies", UserDefinedFieldType::WholeNumber, u"1234"_s},
        {"Grade", UserDefinedFieldType::DecimalNumber, u"7.25"_s},
        {"Signed", UserDefinedFieldType::Checkbox, u"1"_s},
        {"Graded On", UserDefinedFieldType::Date, u"5-6-2001"_s},
        {"Variants", UserDefinedFieldType::CheckboxList, u"Gold;Foil"_s},
    };
    for (const auto& field : fields) {
        const UserDefinedFieldDefinition definition =
            addField(QString::fromUtf8(field.name), field.type);
        comic->userDefinedValues().addUserDefinedValueFromString(field.typed, definition);
    }
    ASSERT_TRUE(main().save());
    const QString written = comic->storedUserDefinedValuesText();
    const QString shelf = elementOf(written, u"Shelf"_s);
    ASSERT_FALSE(shelf.isEmpty()) << written.toStdString();
    const auto replaced = [&](const QString& from, const QString& to) {
        return QString(written).replace(from, to);
    };
    const auto shelfAs = [&](const QString& from, const QString& to) {
        return replaced(shelf, QString(shelf).replace(from, to));
    };

    // A value element the plain reading does not take (no field key, a line end the parser
    // turns) is parsed alone, once for every item holding it; one naming a pick-list value by
    // a name it no longer has, or in markup only the whole text can be read in, is read whole.
    const struct {
        const char* what;
        QString text;
        bool inPieces;
    } cases[] = {
        {"as the program writes it", written, true},
        {"a value of a field removed since", shelfAs(u"<metakey>"_s, u"<metakey>Gone"_s), true},
        {"a value as the field's earlier type wrote it",
         replaced(elementOf(written, u"Copies"_s),
                  QString(elementOf(written, u"Copies"_s))
                      .replace(u"<type>%1</type>"_s.arg(UserDefinedFieldTypes::internalTypeString(
                                   UserDefinedFieldType::WholeNumber)),
                               u"<type>%1</type>"_s.arg(UserDefinedFieldTypes::internalTypeString(
                                   UserDefinedFieldType::Text)))),
         true},
        {"a later value of the same field",
         replaced(u"</userdefinedvalues>"_s,
                  QString(shelf).replace(u"Shelf &lt;1&gt;"_s, u"Shelf Two"_s) +
                      u"</userdefinedvalues>"_s),
         true},
        {"a date in the locale's words", replaced(u"5-6-2001"_s, u"2001"_s), true},
        {"a field element without its key",
         shelfAs(shelf.mid(shelf.indexOf(u"<metakey>"_s),
                           shelf.indexOf(u"</metakey>"_s) + 10 - shelf.indexOf(u"<metakey>"_s)),
                 QString()),
         true},
        {"a pick-list choice renamed since", replaced(u">Box A</value>"_s, u">Box Z</value>"_s),
         false},
        {"line breaks between the values",
         replaced(u"</userdefinedvalue><userdefinedvalue>"_s,
                  u"</userdefinedvalue>\n  <userdefinedvalue>"_s),
         false},
        {"a value in a character-data section",
         shelfAs(u"Shelf &lt;1&gt;"_s, u"<![CDATA[Shelf <1>]]>"_s), false},
        {"a line end the parser turns", shelfAs(u"Shelf "_s, u"Shelf\r\n"_s), true},
        {"an entity no document declares", shelfAs(u"&amp;"_s, u"&bull;"_s), false},
        {"a text the parser refuses", written.chopped(3), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture.reopen();
        FetchRequest request;
        request.entityName = u"Comic"_s;
        auto* item = dynamic_cast<CBComic*>(main().fetch(request).objects.front());
        ASSERT_NE(item, nullptr);
        item->setValueForKey(u"userDefinedValuesXML", Value(zippedString(c.text)));
        ASSERT_TRUE(main().save());
        fixture.reopen();
        item = dynamic_cast<CBComic*>(main().fetch(request).objects.front());
        ASSERT_NE(item, nullptr);
        item->setTitle(u"Quiet Harbour %1"_s.arg(++n));
        ASSERT_TRUE(main().save());
        EXPECT_EQ(item->userDefinedValues().isLoaded(), !c.inPieces);
        EXPECT_EQ(stored().first, item->buildSearchText());
        EXPECT_EQ(item->SearchText(), stored().first);
    }
}

} // namespace
