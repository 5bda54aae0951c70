// Reading the relationships of many objects at once in a background context: the objects must
// end up exactly as reading them one by one would leave them.

#include "ContextHelpers.h"
#include "support/model/StatementCounter.h"

#include "model/store/SqliteDatabase.h"

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

using model::ObjectList;

QString describe(Object& book)
{
    QStringList credits;
    for (Reflectable* credit : read(book, "Credits").toObjects())
        credits << credit->valueForKeyPath(u"Person.DisplayName").toString();
    return QStringLiteral("%1 stories=[%2] credits=[%3] tags=[%4] online=[%5] local=[%6]")
        .arg(read(book, "Title").toString(),
             textsInOrder(read(book, "Stories").toObjects(), "Title"), credits.join(u','),
             texts(read(book, "Tags").toObjects(), "DisplayName"),
             textsInOrder(read(book, "OnlineLinks").toObjects(), "Url"),
             textsInOrder(read(book, "LocalLinks").toObjects(), "Url"));
}

void addMember(Context& context, Object& book, const char* entity, const char* relationship,
               const char* key, const QString& text, int rank)
{
    Object* member = make(context, entity, key, text);
    if (member->classInfo().property(u"Rank"))
        put(*member, "Rank", Value(qint64(rank)));
    Value members = read(book, relationship);
    ObjectList list = members.toObjects();
    list.push_back(member);
    book.setValueForKey(QString::fromLatin1(relationship), Value(list));
}

// Books with every kind of relationship: ranked parts given out of rank order, credits naming
// shared persons, tags shared by several books, links of two entities in one table, and a book
// with none of them.
void fillStore(Context& context, int books)
{
    std::vector<Object*> persons;
    for (const char* name : {"Ann", "Bob"})
        persons.push_back(make(context, "Person", "DisplayName", QString::fromLatin1(name)));
    std::vector<Object*> tags;
    for (const char* name : {"red", "blue"})
        tags.push_back(make(context, "Tag", "DisplayName", QString::fromLatin1(name)));
    for (int i = 0; i < books; ++i) {
        Object* book = make(context, "Book", "Title", QStringLiteral("book %1").arg(i));
        if (i % 3 == 2)
            continue;
        for (int rank : {3, 1, 2})
            addMember(context, *book, "Story", "Stories", "Title",
                      QStringLiteral("s%1.%2").arg(i).arg(rank), rank);
        for (int rank : {2, 1}) {
            Object* credit = make(context, "Credit");
            put(*credit, "Rank", Value(qint64(rank)));
            put(*credit, "Person", ref(persons[std::size_t(rank + i) % 2]));
            put(*credit, "Book", ref(book));
        }
        book->setValueForKey(QStringLiteral("Tags"), Value(ObjectList{tags[std::size_t(i) % 2]}));
        addMember(context, *book, "OnlineLink", "OnlineLinks", "Url",
                  QStringLiteral("http://o/%1").arg(i), 0);
        addMember(context, *book, "LocalLink", "LocalLinks", "Url",
                  QStringLiteral("file:///l/%1").arg(i), 0);
    }
}

std::vector<QString> describeAll(const std::vector<Object*>& books)
{
    std::vector<QString> lines;
    for (Object* book : books)
        lines.push_back(describe(*book));
    return lines;
}

} // namespace

TEST(ContextPrefetch, ObjectsReadAsOneByOne)
{
    // 700 books: past the number of rows one query names, so the owners go in several queries.
    for (const int count : {4, 700}) {
        SCOPED_TRACE(count);
        StoreFixture f;
        fillStore(f.main(), count);
        ASSERT_TRUE(f.main().save());

        Context oneByOne(f.store(), f.mapping(), Context::Role::Background);
        const std::vector<QString> expected = describeAll(fetchAll(oneByOne, "Book"));

        Context batched(f.store(), f.mapping(), Context::Role::Background);
        const std::vector<Object*> books = fetchAll(batched, "Book");
        batched.prefetchRelationships(books);
        for (Object* book : books) {
            for (const char* key : {"Stories", "Credits", "Tags", "OnlineLinks", "LocalLinks"})
                EXPECT_FALSE(book->isFault(*book->propertyNamed(QString::fromLatin1(key)))) << key;
            // The parts' own relationships are read with them.
            for (Reflectable* credit : read(*book, "Credits").toObjects())
                EXPECT_NE(credit->valueForKey(QStringLiteral("Person")).toObject(), nullptr);
        }
        EXPECT_EQ(describeAll(books), expected);
        EXPECT_EQ(describe(*books.front()),
                  QStringLiteral("book 0 stories=[s0.1,s0.2,s0.3] credits=[Bob,Ann] tags=[red] "
                                 "online=[http://o/0] local=[file:///l/0]"));
        EXPECT_FALSE(batched.hasChanges());
    }
}

// The long texts named are read with the page, as reading them on first touch would read them;
// those not named stay unread, and a text this context changed keeps its change.
TEST(ContextPrefetch, ReadsTheNamedLongTextsAsFirstTouchWould)
{
    StoreFixture f;
    fillStore(f.main(), 700);
    std::vector<Object*> written = fetchAll(f.main(), "Book");
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i % 4 != 3) // a book without notes reads nil
            put(*written[i], "Notes", i % 4 == 2 ? Value(QString()) : Value(QString::number(i)));
    }
    ASSERT_TRUE(f.main().save());
    const auto notesOf = [](const std::vector<Object*>& books) {
        std::vector<std::pair<bool, std::string>> notes;
        for (Object* book : books)
            notes.emplace_back(read(*book, "Notes").isNil(),
                               read(*book, "Notes").toString().toStdString());
        return notes;
    };
    Context oneByOne(f.store(), f.mapping(), Context::Role::Background);
    const auto expected = notesOf(fetchAll(oneByOne, "Book"));

    for (const QStringList& named : {QStringList{}, QStringList{QStringLiteral("Notes")}}) {
        SCOPED_TRACE(named.join(u',').toStdString());
        Context batched(f.store(), f.mapping(), Context::Role::Background);
        std::vector<Object*> books = fetchAll(batched, "Book");
        put(*books[1], "Notes", QStringLiteral("edited"));
        batched.prefetchRelationships(books, 2, named);
        const model::PropertyInfo& notes = *books.front()->propertyNamed(u"Notes");
        for (std::size_t i = 0; i < books.size(); ++i) {
            if (i != 1) {
                EXPECT_EQ(books[i]->isFault(notes), named.isEmpty()) << i;
            }
        }
        EXPECT_EQ(read(*books[1], "Notes").toString(), QStringLiteral("edited"));
        put(*books[1], "Notes", QString::fromStdString(expected[1].second));
        EXPECT_EQ(notesOf(books), expected);
    }
}

// The main context reads the lists of one book (the details of the selected comic) for that book
// alone, not every book's rows of each list; a walk over every book's lists still reads each list
// for every book at once. Either way each book ends as reading it alone leaves it.
TEST(ContextPrefetch, MainContextReadsOneBooksListsAloneAndAWalkByTable)
{
    StoreFixture f;
    fillStore(f.main(), 700);
    ASSERT_TRUE(f.main().save());
    const std::vector<QString> expected = [&f] {
        Context oneByOne(f.store(), f.mapping(), Context::Role::Background);
        return describeAll(fetchAll(oneByOne, "Book"));
    }();

    f.reopen();
    const std::vector<Object*> books = fetchAll(f.main(), "Book");
    {
        const Context::OwnListsOnly ownLists(f.main());
        EXPECT_EQ(describe(*books.front()), expected.front());
    }
    for (const char* key : {"Stories", "Credits", "Tags", "OnlineLinks", "LocalLinks"}) {
        EXPECT_TRUE(books.back()->isFault(*books.back()->propertyNamed(QString::fromLatin1(key))))
            << key;
    }
    const SelectCounter counter(f.store().mainConnection().handle());
    EXPECT_EQ(describeAll(books), expected);
    EXPECT_LE(counter.selects(), 20);
}

TEST(ContextPrefetch, KeepsUnsavedChangesOfTheContext)
{
    StoreFixture f;
    fillStore(f.main(), 2);
    ASSERT_TRUE(f.main().save());

    Context background(f.store(), f.mapping(), Context::Role::Background);
    std::vector<Object*> books = fetchAll(background, "Book");
    // An unsaved book and an unsaved story of a stored book are left as they are.
    Object* fresh = make(background, "Book", "Title", QStringLiteral("fresh"));
    Object* story = make(background, "Story", "Title", QStringLiteral("s0.0"));
    put(*story, "Rank", Value(qint64(0)));
    put(*story, "Book", ref(books.front()));
    books.push_back(fresh);
    background.prefetchRelationships(books);
    EXPECT_EQ(textsInOrder(read(*books.front(), "Stories").toObjects(), "Title"),
              QStringLiteral("s0.0,s0.1,s0.2,s0.3"));
    EXPECT_TRUE(read(*fresh, "Stories").toObjects().isEmpty());
    ASSERT_TRUE(background.save());
    Context reader(f.store(), f.mapping(), Context::Role::Background);
    std::vector<Object*> stored = fetchAll(reader, "Book");
    reader.prefetchRelationships(stored);
    EXPECT_EQ(textsInOrder(read(*stored.front(), "Stories").toObjects(), "Title"),
              QStringLiteral("s0.0,s0.1,s0.2,s0.3"));
}

} // namespace cv::test
