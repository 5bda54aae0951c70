// What a context answers while it holds unsaved changes: deleted objects stay deleted, merged
// links keep both sides of a relationship in agreement, ordered lists follow their order key.

#include "StoreFixture.h"

#include "model/core/ClassInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string_view>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

Value ref(Object* object)
{
    return Value(static_cast<Reflectable*>(object));
}

// T must be the class the context creates for the entity, since the cast result is used unchecked.
// Entities whose own class does not matter to a test, such as Publisher, are made as plain Object.
template <class T>
T* make(Context& context, const char* entity, const char* nameKey, const QString& name)
{
    auto* object = dynamic_cast<T*>(context.insertNewObject(QString::fromLatin1(entity)));
    if (object->propertyNamed(u"UniqueID"))
        object->setValueForKey(u"UniqueID", context.nextUniqueID(*object));
    object->setValueForKey(QString::fromLatin1(nameKey), name);
    return object;
}

// The rank is set before the book, so the story already has its order key when it joins the book's
// ordered list.
Story* makeStory(Context& context, Book& book, const QString& title, int rank)
{
    auto* story = make<Story>(context, "Story", "Title", title);
    story->setValueForKey(u"Rank", rank);
    story->setValueForKey(u"Book", ref(&book));
    return story;
}

// An empty predicate selects the whole entity. The request has no sort descriptor, so callers that
// compare several results sort them or look them up by name.
std::vector<Object*> fetch(Context& context, const char* entity, const QString& predicate = {})
{
    FetchRequest request;
    request.entityName = QString::fromLatin1(entity);
    if (!predicate.isEmpty())
        request.predicate = Predicate::parse(predicate);
    FetchResult result = context.fetch(request);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.objects;
}

// Keeps the order in which the relationship returns its members, which is what the tests of
// ordered lists compare. For unordered lists such as tags the caller has to sort the result.
QString titles(const Object& owner, const char* key, const char* titleKey = "Title")
{
    QStringList list;
    for (Reflectable* r : owner.valueForKey(QString::fromLatin1(key)).toObjects())
        list << r->valueForKey(QString::fromLatin1(titleKey)).toString();
    return list.join(QLatin1Char(','));
}

} // namespace

// --- Deleted objects stay deleted until the deletion is saved or undone --------------------

TEST(ContextIdentity, BackgroundFetchAfterUnsavedDeleteFindsNothing)
{
    StoreFixture f;
    make<Book>(f.main(), "Book", "Title", QStringLiteral("Gone"));
    ASSERT_TRUE(f.main().save());

    Context background(f.store(), f.mapping(), Context::Role::Background);
    const std::vector<Object*> found = fetch(background, "Book", QStringLiteral("Title == 'Gone'"));
    ASSERT_EQ(found.size(), 1u);
    const ObjectId id = found.front()->objectID();
    background.deleteObject(*found.front());

    // The row is still in the store, because the deletion is not saved yet. Both the plain fetch
    // and the one whose predicate matches the stored row must leave it out.
    for (const QString& predicate : {QString(), QStringLiteral("Title == 'Gone'")})
        EXPECT_TRUE(fetch(background, "Book", predicate).empty()) << predicate.toStdString();
    // The lookup by id and the count must agree with the fetches, although the count could find
    // the row in the table.
    EXPECT_EQ(background.objectWithID(id), nullptr);
    FetchRequest books;
    books.entityName = QStringLiteral("Book");
    EXPECT_EQ(background.count(books), 0);
    ASSERT_TRUE(background.save());
    // The main context still held the book from its own save. After the background save its next
    // fetch no longer returns it, without an explicit merge here.
    EXPECT_TRUE(fetch(f.main(), "Book").empty());
}

// A background fetch makes its objects from the rows it selects; a row the context holds
// already must come back as the same object, with its unsaved edits, whatever the query read.
TEST(ContextIdentity, BackgroundFetchKeepsHeldObjectsAndTheirUnsavedEdits)
{
    StoreFixture f;
    {
        Context& main = f.main();
        Object* p1 = make<Object>(main, "Publisher", "DisplayName", QStringLiteral("P1"));
        Object* p2 = make<Object>(main, "Publisher", "DisplayName", QStringLiteral("P2"));
        make<Object>(main, "Format", "DisplayName", QStringLiteral("F1"));
        const std::pair<const char*, Object*> books[] = {{"A", p1}, {"B", p2}, {"C", p1}};
        // The price grows by 2 for each book, so A is stored with 1, B with 3 and C with 5, on
        // either side of the limit 2 used by the predicates below.
        double price = 1;
        for (const auto& [title, publisher] : books) {
            Book* book = make<Book>(main, "Book", "Title", QString::fromLatin1(title));
            book->setValueForKey(u"Price", price);
            book->setValueForKey(u"Publisher", ref(publisher));
            price += 2;
        }
        ASSERT_TRUE(main.save());
    }
    Context background(f.store(), f.mapping(), Context::Role::Background);
    // From here the context and the store differ: A is renamed and costs 9 instead of 1, P2 has a
    // new name, and C is deleted. None of this is saved, so the queries below still select from
    // the old rows.
    Object* a = fetch(background, "Book", QStringLiteral("Title == 'A'")).at(0);
    a->setValueForKey(u"Title", QStringLiteral("A edited"));
    a->setValueForKey(u"Price", 9.0);
    Object* p2 = fetch(background, "Publisher", QStringLiteral("DisplayName == 'P2'")).at(0);
    p2->setValueForKey(u"DisplayName", QStringLiteral("P2 edited"));
    background.deleteObject(*fetch(background, "Book", QStringLiteral("Title == 'C'")).at(0));

    // Each result follows the edited state. For "Price > 2" the stored rows that match are B (3)
    // and C (5), but C is deleted and A now costs 9, which leaves A and B. For the publisher "P2
    // edited" no stored name matches at all, yet B is found through the renamed object in memory.
    const struct {
        const char* entity;
        QString predicate;
        const char* expected; // the titles or names found, in order
    } cases[] = {
        {"Book", QString(), "A edited,B"},
        {"Book", QStringLiteral("Price > 2"), "A edited,B"},
        {"Book", QStringLiteral("Price < 2"), ""}, // A's stored price matches, its edit does not
        {"Book", QStringLiteral("Publisher.DisplayName == 'P1'"), "A edited"},
        {"Book", QStringLiteral("Publisher.DisplayName == 'P2 edited'"), "B"},
        {"Publisher", QString(), "P1,P2 edited"}, // a shared table: no format among them
        {"Format", QString(), "F1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + ": " + c.predicate.toStdString());
        std::vector<Object*> found = fetch(background, c.entity, c.predicate);
        const char* key = std::string_view(c.entity) == "Book" ? "Title" : "DisplayName";
        QStringList names;
        for (const Object* object : found)
            names << object->valueForKey(QString::fromLatin1(key)).toString();
        names.sort();
        EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), c.expected);
        // Equal names would not be enough: the fetch has to return the very instances that hold
        // the edits. B was not edited, but its publisher link must also lead to the held p2 and
        // not to a second object for the same row.
        for (const Object* object : found) {
            const QString name = object->valueForKey(QString::fromLatin1(key)).toString();
            if (name == QStringLiteral("A edited")) {
                EXPECT_EQ(object, a);
            }
            if (name.startsWith(QStringLiteral("P2"))) {
                EXPECT_EQ(object, p2);
            }
            if (name == QStringLiteral("B")) {
                EXPECT_EQ(object->valueForKey(u"Publisher").toObject(),
                          static_cast<Reflectable*>(p2));
            }
        }
    }
    // None of the fetches above may have written the stored price of 1 over the unsaved 9.
    EXPECT_EQ(a->valueForKey(u"Price").toDouble(), 9.0);
}

TEST(ContextIdentity, MainTableLoadAfterUnsavedDeleteThenUndo)
{
    StoreFixture f;
    Context& main = f.main();
    Book* book = make<Book>(main, "Book", "Title", QStringLiteral("Book"));
    makeStory(main, *book, QStringLiteral("S1"), 1);
    Story* second = makeStory(main, *book, QStringLiteral("S2"), 2);
    ASSERT_TRUE(main.save());
    // The id is taken while the story is alive, so that the lookups after the deletion and after
    // the undo ask for the same row.
    const ObjectId id = second->objectID();

    // The story table was never loaded whole: its first load comes after the delete.
    const size_t mark = f.undo().mark();
    main.deleteObject(*second);
    EXPECT_EQ(titles(*book, "Stories"), QStringLiteral("S1"));
    // Undo must then revive the one instance, never free a second one the load linked.
    const std::vector<Object*> stories = fetch(main, "Story");
    EXPECT_EQ(stories.size(), 1u);
    EXPECT_EQ(stories.front()->valueForKey(u"Title").toString(), QStringLiteral("S1"));
    EXPECT_EQ(main.objectWithID(id), nullptr);
    EXPECT_EQ(titles(*book, "Stories"), QStringLiteral("S1"));

    f.undo().undoTo(mark);
    // Compares pointers: the undo must bring back the same instance that was deleted, so that
    // pointers held from before it are valid again.
    EXPECT_EQ(main.objectWithID(id), second);
    // S2 returns to its place after S1, as its rank 2 demands.
    EXPECT_EQ(titles(*book, "Stories"), QStringLiteral("S1,S2"));
    EXPECT_EQ(fetch(main, "Story").size(), 2u);
    // The deletion was undone before this save, so both rows must still be there when the store is
    // read anew.
    ASSERT_TRUE(main.save());
    f.reopen();
    EXPECT_EQ(fetch(f.main(), "Story").size(), 2u);
}

// --- Many-to-many merges keep both sides in agreement ---------------------------------------

TEST(ContextIdentity, MergedLinksAgreeOnBothSidesWhileLocalEditsWinPerMember)
{
    // Book "a" starts with tag t1; "b" with nothing. The main context edits, the background
    // saves another edit, main merges.
    using Edit = std::function<void(Book & a, Book & b, Tag & t1, Tag & t2, Tag & t3)>;
    // Each case applies one edit to the main context and another to a background context, then
    // states the tags that book "a" must end up with. With a starting from t1, a local add of t3
    // and a remote add of t2 give t1,t2,t3, because edits to different members are combined. When
    // both edits concern the same member, the local one decides.
    const struct {
        const char* name;
        Edit local;
        Edit remote;
        const char* aTags; // of a after the merge, by name
    } cases[] = {
        {"other members: local adds t3, remote adds t2",
         [](Book& a, Book&, Tag&, Tag&, Tag& t3) { a.addToMany(*a.propertyNamed(u"Tags"), &t3); },
         [](Book& a, Book&, Tag&, Tag& t2, Tag&) { a.addToMany(*a.propertyNamed(u"Tags"), &t2); },
         "t1,t2,t3"},
        {"local removes t1, remote adds t2",
         [](Book& a, Book&, Tag& t1, Tag&, Tag&) {
             a.removeFromMany(*a.propertyNamed(u"Tags"), &t1);
         },
         [](Book& a, Book&, Tag&, Tag& t2, Tag&) { a.addToMany(*a.propertyNamed(u"Tags"), &t2); },
         "t2"},
        {"local edit on the tag side, remote adds from the book side",
         [](Book&, Book& b, Tag&, Tag& t2, Tag&) { t2.addToMany(*t2.propertyNamed(u"Books"), &b); },
         [](Book& a, Book&, Tag&, Tag& t2, Tag&) { a.addToMany(*a.propertyNamed(u"Tags"), &t2); },
         "t1,t2"},
        {"same member: local removal wins over remote re-add",
         [](Book& a, Book&, Tag&, Tag& t2, Tag&) {
             // Adding and then removing t2 leaves the list as it was, yet the removal still counts
             // as a local edit. The remote add of t2 is therefore dropped and a keeps just t1.
             a.addToMany(*a.propertyNamed(u"Tags"), &t2);
             a.removeFromMany(*a.propertyNamed(u"Tags"), &t2);
         },
         [](Book& a, Book&, Tag&, Tag& t2, Tag&) { a.addToMany(*a.propertyNamed(u"Tags"), &t2); },
         "t1"},
        {"same member: local add wins over remote removal",
         [](Book& a, Book&, Tag& t1, Tag&, Tag&) {
             // The reverse of the case above: t1 is removed and put back, so nothing seems
             // changed, but the add counts as a local edit and t1 survives the remote removal.
             a.removeFromMany(*a.propertyNamed(u"Tags"), &t1);
             a.addToMany(*a.propertyNamed(u"Tags"), &t1);
         },
         [](Book& a, Book&, Tag& t1, Tag&, Tag&) {
             a.removeFromMany(*a.propertyNamed(u"Tags"), &t1);
         },
         "t1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        Context& main = f.main();
        Book* a = make<Book>(main, "Book", "Title", QStringLiteral("a"));
        make<Book>(main, "Book", "Title", QStringLiteral("b"));
        Tag* t1 = make<Tag>(main, "Tag", "DisplayName", QStringLiteral("t1"));
        make<Tag>(main, "Tag", "DisplayName", QStringLiteral("t2"));
        make<Tag>(main, "Tag", "DisplayName", QStringLiteral("t3"));
        a->addToMany(*a->propertyNamed(u"Tags"), t1);
        ASSERT_TRUE(main.save());
        f.reopen();

        // Finds the objects again by name, since each context has its own instances and reopening
        // replaces those of the main context. Books are a and b and tags t1 to t3, so one map can
        // hold both without a clash.
        auto objects = [](Context& context) {
            std::map<QString, Object*> named;
            for (Object* o : fetch(context, "Book"))
                named[o->valueForKey(u"Title").toString()] = o;
            for (Object* o : fetch(context, "Tag"))
                named[o->valueForKey(u"DisplayName").toString()] = o;
            return named;
        };
        // An edit must link objects of one context, so all five are looked up in the context being
        // edited. They all have to exist there, because the casts are dereferenced at once.
        auto apply = [&](Context& context, const Edit& edit) {
            auto named = objects(context);
            edit(*dynamic_cast<Book*>(named[QStringLiteral("a")]),
                 *dynamic_cast<Book*>(named[QStringLiteral("b")]),
                 *dynamic_cast<Tag*>(named[QStringLiteral("t1")]),
                 *dynamic_cast<Tag*>(named[QStringLiteral("t2")]),
                 *dynamic_cast<Tag*>(named[QStringLiteral("t3")]));
        };
        // Both sides of every link in memory before the remote save.
        for (const auto& [name, object] : objects(f.main()))
            object->valueForKey(name.startsWith(u't') ? u"Books" : u"Tags");
        // The local edit stays unsaved while the other context saves, so the merge meets a pending
        // change on the same relationship.
        apply(f.main(), c.local);
        {
            Context background(f.store(), f.mapping(), Context::Role::Background);
            apply(background, c.remote);
            ASSERT_TRUE(background.save());
        }
        // Brings the background save into the main context, on top of the pending local edit.
        f.main().mergePendingSaves();

        auto check = [&](Context& context, const char* when) {
            SCOPED_TRACE(when);
            auto named = objects(context);
            // An empty list of tags would join to an empty string, and skipping empty parts turns
            // that back into no names. Sorting is needed because tags have no order of their own.
            QStringList aTags = titles(*named[QStringLiteral("a")], "Tags", "DisplayName")
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
            aTags.sort();
            EXPECT_EQ(aTags.join(QLatin1Char(',')).toStdString(), c.aTags);
            // Asks both ends of each of the six pairs of book and tag. A merge that updated one
            // side alone would show up here even when the tags of a are right.
            for (const char* bookName : {"a", "b"}) {
                Object* book = named[QString::fromLatin1(bookName)];
                for (const char* tagName : {"t1", "t2", "t3"}) {
                    Object* tag = named[QString::fromLatin1(tagName)];
                    const bool bookSide = book->valueForKey(u"Tags").toObjects().contains(
                        static_cast<Reflectable*>(tag));
                    const bool tagSide = tag->valueForKey(u"Books").toObjects().contains(
                        static_cast<Reflectable*>(book));
                    EXPECT_EQ(bookSide, tagSide) << bookName << " / " << tagName;
                }
            }
        };
        // The first check sees the merged objects in memory, the second what was written to the
        // store. Both must hold, since a link could look right in memory and still be saved
        // wrongly.
        check(f.main(), "merged");
        ASSERT_TRUE(f.main().save());
        f.reopen();
        check(f.main(), "saved and reopened");
    }
}

// --- Ordered to-many relationships keep the order of their declared key ----------------------

TEST(ContextIdentity, OrderedMembersFollowTheirOrderKeyOnEveryChange)
{
    using Step = std::function<void(StoreFixture&, Book&, Story & s1, Story & s3)>;
    // Each case starts from S1, S2 and S3 with ranks 1, 2 and 3, makes one change, and names the
    // order expected afterwards. Setting S3 to rank 0 puts it below rank 1, for example, so the
    // list becomes S3,S1,S2.
    const struct {
        const char* name;
        Step change;
        const char* order;
    } cases[] = {
        {"local change",
         [](StoreFixture&, Book&, Story&, Story& s3) { s3.setValueForKey(u"Rank", 0); },
         "S3,S1,S2"},
        {"new member with a low rank",
         [](StoreFixture& f, Book& book, Story&, Story&) {
             // Rank -1 is below the lowest existing rank, so the new story must go to the front
             // and not to the end, where a plain append would put it.
             makeStory(f.main(), book, QStringLiteral("S0"), -1);
         },
         "S0,S1,S2,S3"},
        {"merged change",
         [](StoreFixture& f, Book&, Story&, Story&) {
             Context background(f.store(), f.mapping(), Context::Role::Background);
             // S1 goes from rank 1 to 10 in another context, past S3 with rank 3. The main context
             // learns of it through the merge and must sort the loaded list again.
             fetch(background, "Story", QStringLiteral("Title == 'S1'"))
                 .front()
                 ->setValueForKey(u"Rank", 10);
             ASSERT_TRUE(background.save());
             f.main().mergePendingSaves();
         },
         "S2,S3,S1"},
        {"merged move to this book",
         [](StoreFixture& f, Book&, Story&, Story&) {
             Context background(f.store(), f.mapping(), Context::Role::Background);
             Object* other = fetch(background, "Story", QStringLiteral("Title == 'Other'")).front();
             // The book has to come from the background context too, because a link joins objects
             // of one context. Other has rank 1 like S1, and the tie is expected to leave S1
             // first, both after the merge and after reloading.
             other->setValueForKey(
                 u"Book", ref(fetch(background, "Book", QStringLiteral("Title == 'B'")).front()));
             ASSERT_TRUE(background.save());
             f.main().mergePendingSaves();
         },
         "S1,Other,S2,S3"},
        {"undo of a local change",
         [](StoreFixture& f, Book&, Story& s1, Story&) {
             const size_t mark = f.undo().mark();
             s1.setValueForKey(u"Rank", 7);
             // Checks that rank 7 really moved S1 behind S3, so that the undo has an order to
             // restore.
             EXPECT_EQ(titles(*s1.m_book, "Stories"), QStringLiteral("S2,S3,S1"));
             f.undo().undoTo(mark);
         },
         "S1,S2,S3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        Context& main = f.main();
        Book* book = make<Book>(main, "Book", "Title", QStringLiteral("B"));
        Book* elsewhere = make<Book>(main, "Book", "Title", QStringLiteral("Elsewhere"));
        Story* s1 = makeStory(main, *book, QStringLiteral("S1"), 1);
        makeStory(main, *book, QStringLiteral("S2"), 2);
        Story* s3 = makeStory(main, *book, QStringLiteral("S3"), 3);
        makeStory(main, *elsewhere, QStringLiteral("Other"), 1);
        ASSERT_TRUE(main.save());
        ASSERT_EQ(titles(*book, "Stories"), QStringLiteral("S1,S2,S3"));

        c.change(f, *book, *s1, *s3);
        EXPECT_EQ(titles(*book, "Stories"), QString::fromLatin1(c.order));
        // In the merged cases the main context has no edit of its own to write, and the save must
        // succeed all the same.
        ASSERT_TRUE(main.save());
        f.reopen();
        // A fresh read builds the list from the stored ranks, which must give the same order as
        // the list that was kept up to date in memory.
        Object* reloaded = fetch(f.main(), "Book", QStringLiteral("Title == 'B'")).front();
        EXPECT_EQ(titles(*reloaded, "Stories"), QString::fromLatin1(c.order)) << "reloaded";
    }
}
