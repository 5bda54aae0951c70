// While a context holds unsaved edits, inserts and deletions, its fetches (narrowed in SQL, or
// looked up among unsaved inserts by value) and its counts (in SQL where they can) must find
// exactly what evaluating the predicate in memory over the context's objects finds.

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

// The cast to the Reflectable base happens before the Value is built, so the pointer is stored as
// an object reference. A null object stays null through the cast, which is how books without a
// publisher are made.
Value ref(Object* object)
{
    return Value(static_cast<Reflectable*>(object));
}

// Title and hash are taken as Value rather than QString so that a caller can pass an empty Value()
// and get a book whose attribute matches nil. The book stays unsaved until the caller saves the
// context.
Object* addBook(Context& context, const Value& title, const Value& hash, double price,
                Object* publisher)
{
    Object* book = context.insertNewObject(QStringLiteral("Book"));
    book->setValueForKey(u"UniqueID", context.nextUniqueID(*book));
    book->setValueForKey(u"Title", title);
    book->setValueForKey(u"NimboraHash", hash);
    book->setValueForKey(u"Price", price);
    book->setValueForKey(u"Publisher", ref(publisher));
    return book;
}

Object* addPublisher(Context& context, const QString& name)
{
    Object* publisher = context.insertNewObject(QStringLiteral("Publisher"));
    publisher->setValueForKey(u"UniqueID", context.nextUniqueID(*publisher));
    publisher->setValueForKey(u"DisplayName", name);
    return publisher;
}

// Without a predicate this returns every object of the entity the context sees, which the tests
// use as the pool to evaluate predicates over. A failed fetch is recorded as a test failure but
// does not stop the caller.
std::vector<Object*> fetch(Context& context, const char* entity, const Predicate& p = {})
{
    FetchRequest request;
    request.entityName = QString::fromLatin1(entity);
    request.predicate = p;
    FetchResult result = context.fetch(request);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.objects;
}

// Finding several objects fails the test yet still returns the first; finding none returns null.
// Callers that dereference the result at once therefore rely on their predicate matching.
Object* only(Context& context, const char* entity, const QString& predicate)
{
    const std::vector<Object*> found = fetch(context, entity, Predicate::parse(predicate));
    EXPECT_EQ(found.size(), 1u) << predicate.toStdString();
    return found.empty() ? nullptr : found.front();
}

// A multiset ignores the order of the results but keeps repeats, so an object returned twice, say
// once from SQL and once from the unsaved inserts, makes the comparison fail.
std::multiset<qint64> uniqueIds(const std::vector<Object*>& objects)
{
    std::multiset<qint64> ids;
    for (const Object* o : objects)
        ids.insert(o->valueForKey(u"UniqueID").toInt());
    return ids;
}

// Unsaved work of every kind: destinations of a to-one renamed, items edited, deleted, inserted
// (some renamed after inserting, one deleted again).
void editWithoutSaving(Context& context)
{
    // From here the stored row still says 'Éditions Ünter' while the object says 'Renamed', so a
    // predicate through Publisher.DisplayName that trusted SQL alone would find the wrong books.
    only(context, "Publisher", QStringLiteral("DisplayName == 'Éditions Ünter'"))
        ->setValueForKey(u"DisplayName", QStringLiteral("Renamed"));
    Object* other = only(context, "Publisher", QStringLiteral("DisplayName == 'Other'"));
    // The second publisher takes over the first one's old name in lower case. The exact and the
    // [c] comparisons on the publisher's name must now give different books.
    other->setValueForKey(u"DisplayName", QStringLiteral("éditions ünter"));
    only(context, "Book", QStringLiteral("Title == 'Abc'"))
        ->setValueForKey(u"Title", QStringLiteral("ÉMILE"));
    // This removes the one stored book titled 'émile'. After it, an exact match on that title can
    // come only from the unsaved inserts.
    context.deleteObject(*only(context, "Book", QStringLiteral("NimboraHash == '9'")));
    Object* fresh = addPublisher(context, QStringLiteral("Fresh"));
    addBook(context, QStringLiteral("émile"), QStringLiteral("20"), 7, fresh);
    // Inserted as 'New' and renamed afterwards: a lookup among unsaved inserts by value must find
    // the book under its present title, not the one it was first given.
    addBook(context, QStringLiteral("New"), QStringLiteral("21"), 8, other)
        ->setValueForKey(u"Title", QStringLiteral("Émile"));
    // Inserted and deleted within the same unsaved work, with a title that the predicates ask for,
    // so it shows up if a deleted insert is not dropped.
    context.deleteObject(
        *addBook(context, QStringLiteral("émile"), QStringLiteral("22"), 1, nullptr));
    addBook(context, QStringLiteral("Abc"), Value(), 2, nullptr)
        ->setValueForKey(u"Title", QStringLiteral("abc"));
}

} // namespace

// Each predicate is run three ways in each context: counted, fetched, and evaluated in memory over
// an unfiltered fetch. The last is the reference for the other two. It covers both roles, with and
// without unsaved edits.
TEST(FetchUnsaved, FetchAndCountAgreeWithEvaluationInMemory)
{
    const struct {
        // Arguments fill the %@ places when the text is parsed; predicates with only literals
        // carry an empty list.
        const char16_t* text;
        ValueList arguments;
    } predicates[] = {
        {u"TRUEPREDICATE", {}},
        {u"Title == %@", {QStringLiteral("émile")}},
        {u"Title ==[c] %@", {QStringLiteral("émile")}},
        {u"Title ==[cd] 'EMILE'", {}},
        {u"Title ==[d] 'emile'", {}},
        {u"Title == 'abc' AND Price < 5", {}},
        {u"Title IN[c] {'ÉMILE', 'abc'}", {}},
        {u"NimboraHash == 21", {}},
        {u"NimboraHash == nil", {}},
        {u"UniqueID == 3", {}},
        {u"Price > 2", {}},
        {u"Publisher == nil", {}},
        {u"Publisher.DisplayName == 'Renamed'", {}},
        {u"Publisher.DisplayName ==[c] %@", {QStringLiteral("éditions ünter")}},
        {u"Publisher.DisplayName == 'Éditions Ünter' OR Price == 10", {}},
        {u"NOT (Publisher.DisplayName == %@)", {QStringLiteral("Other")}},
    };
    for (const Context::Role role : {Context::Role::Background, Context::Role::Main}) {
        for (const bool unsaved : {false, true}) {
            SCOPED_TRACE(std::string(role == Context::Role::Main ? "main" : "background") +
                         (unsaved ? ", with unsaved changes" : ", saved"));
            // A new fixture for each combination keeps the unsaved edits of one run out of the
            // next.
            StoreFixture f;
            {
                Context& setup = f.main();
                Object* unter = addPublisher(setup, QStringLiteral("Éditions Ünter"));
                Object* other = addPublisher(setup, QStringLiteral("Other"));
                addBook(setup, QStringLiteral("ÉMILE"), QStringLiteral("10"), 2.5, unter);
                addBook(setup, QStringLiteral("émile"), QStringLiteral("9"), 0, nullptr);
                addBook(setup, QStringLiteral("Abc"), QStringLiteral("1"), 10, unter);
                addBook(setup, Value(), Value(), 3, other);
                ASSERT_TRUE(setup.save());
            }
            // Reopening makes the run start from stored rows, not from the objects the setup just
            // created.
            f.reopen();
            // Declared after the fixture, so the background context is destroyed before the store
            // it was built on.
            std::unique_ptr<Context> background;
            if (role == Context::Role::Background)
                background =
                    std::make_unique<Context>(f.store(), f.mapping(), Context::Role::Background);
            Context& context = background ? *background : f.main();
            if (unsaved)
                editWithoutSaving(context);

            std::vector<Predicate> parsed;
            std::vector<qint64> counts;
            // Counted first: a main context that has loaded nothing yet counts in SQL.
            for (const auto& p : predicates) {
                parsed.push_back(Predicate::parse(QString::fromUtf16(p.text), p.arguments));
                ASSERT_TRUE(parsed.back().isValid());
                FetchRequest request;
                request.entityName = QStringLiteral("Book");
                request.predicate = parsed.back();
                // A count that gives no value becomes -1, which no list size equals, so it fails
                // the comparison below instead of passing as zero.
                counts.push_back(context.count(request).value_or(-1));
            }
            const std::vector<Object*> all = fetch(context, "Book");
            // With the edits in place "Price > 2" must go from three books (2.5, 10, 3) to five
            // (2.5, 10, 3, 7, 8): the inserted book priced exactly 2 stays out, and so does the
            // one deleted again.
            for (size_t i = 0; i < parsed.size(); ++i) {
                const std::string label = QString::fromUtf16(predicates[i].text).toStdString();
                std::vector<Object*> expected;
                for (Object* o : all)
                    if (parsed[i].evaluate(*o))
                        expected.push_back(o);
                const std::vector<Object*> found = fetch(context, "Book", parsed[i]);
                EXPECT_EQ(uniqueIds(found), uniqueIds(expected)) << label;
                // The count is held against the in-memory result, not against the fetch, so a
                // mistake shared by count and fetch still shows.
                EXPECT_EQ(counts[i], qint64(expected.size())) << label;
            }
        }
    }
}

// Each case runs the same lookups before and after one kind of change, on a main context that
// stays open, so an index built by the first round must have followed the change by the second.
TEST(FetchUnsaved, MainLookupsByValueFollowMergesAndUndo)
{
    using Change = std::function<void(StoreFixture&, Object & unter, Object & book)>;
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"local rename",
         [](StoreFixture&, Object& unter, Object&) {
             unter.setValueForKey(u"DisplayName", QStringLiteral("B"));
         }},
        {"merged rename",
         [](StoreFixture& f, Object&, Object&) {
             Context background(f.store(), f.mapping(), Context::Role::Background);
             only(background, "Publisher", QStringLiteral("DisplayName == 'Éditions Ünter'"))
                 ->setValueForKey(u"DisplayName", QStringLiteral("B"));
             // A failed assertion here leaves only the lambda; the "after" check still runs.
             ASSERT_TRUE(background.save());
             f.main().mergePendingSaves();
         }},
        {"merged deletion of the publisher",
         [](StoreFixture& f, Object&, Object&) {
             Context background(f.store(), f.mapping(), Context::Role::Background);
             background.deleteObject(
                 *only(background, "Publisher", QStringLiteral("DisplayName == 'Éditions Ünter'")));
             ASSERT_TRUE(background.save());
             f.main().mergePendingSaves();
         }},
        {"merged insert",
         [](StoreFixture& f, Object&, Object&) {
             Context background(f.store(), f.mapping(), Context::Role::Background);
             // The new book answers two lookups, the title without regard to case and the missing
             // publisher, and the publisher below answers a third.
             addBook(background, QStringLiteral("émile"), Value(), 1, nullptr);
             addPublisher(background, QStringLiteral("B"));
             ASSERT_TRUE(background.save());
             f.main().mergePendingSaves();
         }},
        {"undone rename and deletion",
         [](StoreFixture& f, Object& unter, Object& book) {
             // The mark is taken before the first edit, so undoing to it takes back the deletion
             // and both renames together.
             const size_t mark = f.undo().mark();
             unter.setValueForKey(u"DisplayName", QStringLiteral("B"));
             book.setValueForKey(u"Title", QStringLiteral("B"));
             f.main().deleteObject(book);
             f.undo().undoTo(mark);
         }},
    };
    const char16_t* lookups[] = {u"DisplayName == 'B'", u"DisplayName ==[cd] 'editions unter'",
                                 u"Title ==[c] 'ÉMILE'", u"Title == 'B'", u"Publisher == nil"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        Context& main = f.main();
        Object* unter = addPublisher(main, QStringLiteral("Éditions Ünter"));
        Object* book = addBook(main, QStringLiteral("ÉMILE"), QStringLiteral("1"), 1, unter);
        addBook(main, QStringLiteral("émile"), QStringLiteral("2"), 2, unter);
        ASSERT_TRUE(main.save());
        // Every lookup once before the change, so its index exists when the change comes.
        auto check = [&](const char* when) {
            for (const char16_t* text : lookups) {
                const Predicate p = Predicate::parse(QString::fromUtf16(text));
                // The entity follows from the first letter: a text starting with D is asked of
                // Publisher, any other of Book. A lookup added to the list has to fit this.
                const char* entity = text[0] == u'D' ? "Publisher" : "Book";
                std::vector<Object*> expected;
                for (Object* o : fetch(main, entity))
                    if (p.evaluate(*o))
                        expected.push_back(o);
                std::vector<Object*> found = fetch(main, entity, p);
                // Both lists are sorted by address because only membership matters. Comparing
                // pointers demands the very same objects, not merely equal ones.
                std::sort(found.begin(), found.end());
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(found, expected)
                    << when << ": " << QString::fromUtf16(text).toStdString();
            }
        };
        check("before");
        c.change(f, *unter, *book);
        check("after");
    }
}

TEST(FetchUnsaved, CountCoversSubentitiesAndLimits)
{
    StoreFixture f;
    // One publisher, two genres and one tag make four values under PickValue. None is inserted as
    // PickValue itself, so counting without subentities must give 0.
    for (const char* entity : {"Publisher", "Genre", "Genre", "Tag"}) {
        Object* value = f.main().insertNewObject(QString::fromLatin1(entity));
        value->setValueForKey(u"DisplayName", QStringLiteral("x"));
    }
    ASSERT_TRUE(f.main().save());
    f.reopen();
    const struct {
        const char* entity;
        bool subentities;
        int limit;
        qint64 expected;
    } cases[] = {
        {"PickValue", true, 0, 4}, {"PickValue", false, 0, 0}, {"Genre", true, 0, 2},
        {"Genre", true, 1, 1},     {"Tag", true, 5, 1},
    };
    for (const Context::Role role : {Context::Role::Background, Context::Role::Main}) {
        std::unique_ptr<Context> background;
        if (role == Context::Role::Background)
            background = std::make_unique<Context>(f.store(), f.mapping(), role);
        Context& context = background ? *background : f.main();
        for (const auto& c : cases) {
            FetchRequest request;
            request.entityName = QString::fromLatin1(c.entity);
            request.predicate = Predicate::parse(u"DisplayName == 'x'");
            request.includeSubentities = c.subentities;
            // A limit of 0 means no limit: both genres are counted, while a limit of 1 caps them
            // at 1 and a limit of 5 leaves the single tag at 1.
            request.limit = c.limit;
            EXPECT_EQ(context.count(request), c.expected) << c.entity << " limit " << c.limit;
        }
    }
}

// A long import links a new book to each of many stored publishers: they are all updated, their
// rows unchanged. A lookup by name then looks at the rows SQL finds and at the publishers whose
// own row changed (one renamed), not at every publisher the batch touched.
TEST(FetchUnsaved, LookupInBackgroundSkipsObjectsOnlyTheirListsChanged)
{
    std::vector<std::uint64_t> visits;
    // Both sizes must exceed 7, since P3 and P7 are looked up by name below.
    for (const int publishers : {20, 400}) {
        SCOPED_TRACE(publishers);
        StoreFixture f;
        for (int i = 0; i < publishers; ++i)
            addPublisher(f.main(), QStringLiteral("P%1").arg(i));
        ASSERT_TRUE(f.main().save());
        Context context(f.store(), f.mapping(), Context::Role::Background);
        for (int i = 0; i < publishers; ++i) {
            Object* publisher =
                only(context, "Publisher", QStringLiteral("DisplayName == 'P%1'").arg(i));
            ASSERT_NE(publisher, nullptr);
            addBook(context, QStringLiteral("B%1").arg(i), Value(), 1, publisher);
        }
        only(context, "Publisher", QStringLiteral("DisplayName == 'P3'"))
            ->setValueForKey(u"DisplayName", QStringLiteral("Renamed"));

        // Only the difference from here on is kept, leaving out the lookups of the loop above,
        // whose number grows with the publishers.
        const std::uint64_t before = context.candidatesVisited();
        EXPECT_NE(only(context, "Publisher", QStringLiteral("DisplayName == 'P7'")), nullptr);
        // The stored row still says P3, so this one can be found only by looking at the changed
        // object.
        EXPECT_NE(only(context, "Publisher", QStringLiteral("DisplayName == 'Renamed'")), nullptr);
        // The opposite case: SQL still finds the row by its old name, and the object's present
        // name must rule it out.
        EXPECT_TRUE(
            fetch(context, "Publisher", Predicate::parse(QStringLiteral("DisplayName == 'P3'")))
                .empty());
        visits.push_back(context.candidatesVisited() - before);
    }
    // Three lookups that each went through all publishers would visit at least 60 objects in the
    // small run and 1,200 in the large one; equal numbers show that the cost does not depend on
    // how many the batch touched.
    EXPECT_EQ(visits.front(), visits.back());
}
