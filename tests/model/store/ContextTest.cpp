// Saving, reloading, delete rules, merging, undo and numbering through contexts.

#include "ContextHelpers.h"
#include "StoreFixture.h"

#include "model/core/ClassInfo.h"
#include "model/store/Migration.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimeZone>

#include <csignal>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

// The result is null when the class made for the entity is not a T, and the callers here use it at
// once, so the entity name and T have to agree.
template <class T>
T* insert(Context& context, const char* entity)
{
    return dynamic_cast<T*>(context.insertNewObject(QString::fromLatin1(entity)));
}

void set(Object& object, const char* key, const Value& value)
{
    object.setValueForKey(QString::fromLatin1(key), value);
}

Value get(const Object& object, const char* key)
{
    return object.valueForKey(QString::fromLatin1(key));
}

// Fetches one entity in a fixed order so that tests can index the result. A failed fetch is
// reported but does not stop the test, and an object that is not a T stays in the list as null, so
// the size still equals the number fetched. Entities the helpers give no UniqueID, such as Credit,
// need another sort key.
template <class T = Object>
std::vector<T*> fetchAll(Context& context, const char* entity, const char* sortKey = "UniqueID")
{
    FetchRequest request;
    request.entityName = QString::fromLatin1(entity);
    request.sortDescriptors.push_back(SortDescriptor(QString::fromLatin1(sortKey)));
    FetchResult result = context.fetch(request);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    std::vector<T*> typed;
    for (Object* o : result.objects)
        typed.push_back(dynamic_cast<T*>(o));
    return typed;
}

// Takes the number from the context before anything is saved, so it is used up even if the book is
// not saved. The book stays pending until the caller saves.
Book* newBook(Context& context, const QString& title)
{
    Book* book = insert<Book>(context, "Book");
    set(*book, "UniqueID", context.nextUniqueID(*book));
    set(*book, "Title", title);
    return book;
}

// Does for named records (publishers, tags, persons) what newBook does for books. Each entity has
// its own run of numbers, so the first publisher is 1 even after two books.
template <class T>
T* newValue(Context& context, const char* entity, const QString& name)
{
    T* value = insert<T>(context, entity);
    set(*value, "UniqueID", context.nextUniqueID(*value));
    set(*value, "DisplayName", name);
    return value;
}

// Sets only the story's side of the link. The tests then read the story through the book's Stories
// list, so they depend on the context keeping both sides in step.
Story* addStory(Context& context, Book& book, const QString& title, int rank)
{
    Story* story = insert<Story>(context, "Story");
    set(*story, "Title", title);
    set(*story, "Rank", rank);
    set(*story, "Book", Value(static_cast<Reflectable*>(&book)));
    return story;
}

// A credit joins one book to one person. It gets no UniqueID, so tests fetch credits by Rank.
Credit* addCredit(Context& context, Book& book, Person& person, int rank)
{
    Credit* credit = insert<Credit>(context, "Credit");
    set(*credit, "Rank", rank);
    set(*credit, "Person", Value(static_cast<Reflectable*>(&person)));
    set(*credit, "Book", Value(static_cast<Reflectable*>(&book)));
    return credit;
}

// Counts by SQL in the store itself, past the contexts, so an object that is still unsaved in a
// context does not count.
qint64 rows(Store& store, const char* table)
{
    return store.mainConnection().scalar(
        QByteArray("SELECT count(*) FROM ").append(table).constData());
}

// Everything a user could see of the collection, as one text to compare before and after.
QString describe(Context& context)
{
    // Links are written out from both sides, a book's lists and the number of books of each value,
    // so a change that updates only one side shows as a difference. Credits appear by rank alone;
    // the person behind each is not in the text.
    QStringList lines;
    for (Book* book : fetchAll<Book>(context, "Book")) {
        // A missing publisher is spelled "nil", so that a lost link differs from a publisher with
        // an empty name.
        const Value publisher = book->valueForKeyPath(u"Publisher.DisplayName");
        lines << QStringLiteral("book %1 '%2' %3 pub=%4 stories=[%5] credits=[%6] tags=[%7]")
                     .arg(get(*book, "UniqueID").toInt())
                     .arg(get(*book, "Title").toString())
                     .arg(get(*book, "Price").toDouble())
                     .arg(publisher.isNil() ? QStringLiteral("nil") : publisher.toString())
                     .arg(cv::test::textsInOrder(get(*book, "Stories").toObjects(), "Title"))
                     .arg(cv::test::textsInOrder(get(*book, "Credits").toObjects(), "Rank"))
                     .arg(cv::test::textsInOrder(get(*book, "Tags").toObjects(), "DisplayName"));
    }
    // Publishers and tags both come back as PickValue. They are numbered separately and their
    // numbers can be equal, so they are sorted by name to keep the text stable.
    for (Object* value : fetchAll(context, "PickValue", "DisplayName"))
        lines << QStringLiteral("pick %1 books=%2")
                     .arg(get(*value, "DisplayName").toString())
                     .arg(get(*value, "Books").count());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Fills one book with a value of each kind and leaves a second almost bare, then reads both from a
// reopened store. The bare one shows that an unset value comes back as nil and not as zero or
// empty text.
TEST(Context, SaveAndReopenKeepsEveryValueType)
{
    StoreFixture f;
    Context& c = f.main();
    // The milliseconds and the leap day would expose a date stored in whole seconds or shifted by
    // a time zone. The text below is long and ends in non-ASCII letters, to show a cut or a wrong
    // encoding.
    const QDateTime added(QDate(2024, 2, 29), QTime(13, 14, 15, 678), QTimeZone::utc());
    const QString longText = QString(20000, QLatin1Char('n')) + QStringLiteral(" ünïcødé");
    {
        Publisher* publisher = newValue<Publisher>(c, "Publisher", QStringLiteral("Marvel"));
        Tag* red = newValue<Tag>(c, "Tag", QStringLiteral("red"));
        Tag* blue = newValue<Tag>(c, "Tag", QStringLiteral("blue"));
        Book* full = newBook(c, QStringLiteral("Alpha"));
        set(*full, "Notes", longText);
        set(*full, "Price", 2.5);
        set(*full, "Read", true);
        set(*full, "Pages", 0);
        set(*full, "Added", added);
        set(*full, "Thumbnail", Value::fromOther(QVariant(QByteArray("\x00\x01\xff", 3))));
        set(*full, "NimboraHash", QStringLiteral(""));
        set(*full, "Publisher", Value(static_cast<Reflectable*>(publisher)));
        // Ranks are given as 3, 1, 2, so the later check of "first,second,third" passes only if
        // the list is ordered by Rank and not by insertion.
        addStory(c, *full, QStringLiteral("third"), 3);
        addStory(c, *full, QStringLiteral("first"), 1);
        addStory(c, *full, QStringLiteral("second"), 2);
        full->addToMany(*full->propertyNamed(u"Tags"), blue);
        full->addToMany(*full->propertyNamed(u"Tags"), red);
        // A null QString as title has to read back as nil, unlike the empty but non-null text
        // given to NimboraHash above.
        Book* empty = newBook(c, QString());
        // The insertion hook has to have run exactly once, by the time the object is handed out.
        EXPECT_EQ(empty->m_awakenedByInsert, 1);
        QString error;
        ASSERT_TRUE(c.save(&error)) << error.toStdString();
    }
    // Reopening gives a new main context, so the values below come from the file and not from
    // objects still in memory. Pointers from the block above must not be used after this.
    f.reopen();
    Context& r = f.main();
    const auto books = fetchAll<Book>(r, "Book");
    ASSERT_EQ(books.size(), 2u);
    // The order follows UniqueID: Alpha was numbered first, so it is at 0 and the bare book at 1.
    const Book& full = *books[0];
    const Book& empty = *books[1];
    EXPECT_EQ(get(full, "Title"), Value(QStringLiteral("Alpha")));
    EXPECT_EQ(get(full, "Notes").toString(), longText);
    EXPECT_EQ(get(full, "Price").toDouble(), 2.5);
    EXPECT_TRUE(get(full, "Read").toBool());
    EXPECT_EQ(get(full, "Pages").type(), Value::Type::Int); // 0, not nil
    EXPECT_EQ(get(full, "Added").toDateTime(), added);
    // The length 3 is passed explicitly because the first byte is zero; taken as a C string the
    // data would be empty.
    EXPECT_EQ(full.m_thumbnail, QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(get(full, "NimboraHash").isString()); // "" stays "", not nil
    EXPECT_TRUE(get(full, "NimboraHash").toString().isEmpty());
    EXPECT_EQ(full.valueForKeyPath(u"Publisher.DisplayName").toString(), QStringLiteral("Marvel"));
    EXPECT_EQ(cv::test::textsInOrder(get(full, "Stories").toObjects(), "Title"),
              QStringLiteral("first,second,third"));
    EXPECT_EQ(get(full, "Tags").count(), 2);

    EXPECT_TRUE(get(empty, "Title").isNil());
    EXPECT_TRUE(get(empty, "Pages").isNil());
    EXPECT_TRUE(get(empty, "NimboraHash").isNil());
    // An unset date may come back as nil or as an invalid date; both count as no date.
    EXPECT_TRUE(get(empty, "Added").isNil() || !get(empty, "Added").toDateTime().isValid());
    EXPECT_TRUE(get(empty, "Publisher").isNil());
    EXPECT_EQ(get(empty, "Stories").count(), 0);
}

// A reference is written with its object's row when the target has one already, and after all
// rows are written when the target is inserted later in the same save.
TEST(Context, ReferencesInEitherOrderOfInsertionAreKept)
{
    StoreFixture f;
    {
        Context& c = f.main();
        Book* first = newBook(c, QStringLiteral("first")); // before its publisher and person
        Publisher* publisher = newValue<Publisher>(c, "Publisher", QStringLiteral("Later"));
        set(*first, "Publisher", Value(static_cast<Reflectable*>(publisher)));
        Person* person = newValue<Person>(c, "Person", QStringLiteral("Ann"));
        addCredit(c, *first, *person, 1);
        Book* second = newBook(c, QStringLiteral("second")); // after its publisher
        set(*second, "Publisher", Value(static_cast<Reflectable*>(publisher)));
        addStory(c, *second, QStringLiteral("story"), 1);
        QString error;
        ASSERT_TRUE(c.save(&error)) << error.toStdString();
    }
    f.reopen();
    const auto books = fetchAll<Book>(f.main(), "Book");
    ASSERT_EQ(books.size(), 2u);
    for (const Book* book : books)
        EXPECT_EQ(book->valueForKeyPath(u"Publisher.DisplayName").toString(), u"Later")
            << get(*book, "Title").toString().toStdString();
    // The one credit was inserted after its book and person, while the first book was inserted
    // before its publisher. Both kinds of reference have to survive the same save.
    const auto credits = fetchAll(f.main(), "Credit", "Rank");
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0]->valueForKeyPath(u"Person.DisplayName").toString(), u"Ann");
    EXPECT_EQ(credits[0]->valueForKeyPath(u"Book.Title").toString(), u"first");
    EXPECT_EQ(get(*books[1], "Stories").count(), 1);
}

// Builds a store of several pages, overwrites the start of each page after the first, and opens it
// with the check running alongside. The open succeeds, so the save is the step that has to learn
// of the damage, fail with a message about it and leave the file byte for byte as it was.
TEST(Context, SaveWaitsForThePagesCheckAndWritesNothingToADamagedStore)
{
    StoreFixture f;
    newBook(f.main(), QStringLiteral("Kept"));
    ASSERT_TRUE(f.main().save());
    // One book would fit in very few pages. The filler makes the file exceed three pages of 4096
    // bytes, which the assertion below requires before damaging them.
    for (int i = 0; i < 300; ++i)
        newBook(f.main(), QStringLiteral("Filler %1 with a longer title to fill pages").arg(i));
    ASSERT_TRUE(f.main().save());
    // The store has to be closed before its file is rewritten, or an open connection could still
    // hold or write pages of its own.
    f.close();

    QFile file(f.path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 3 * 4096);
    // Starts at the second page, because the first holds SQLite's file header and schema, without
    // which the open itself would fail. Each replacement is as long as what it replaces, so the
    // file keeps its size and page layout.
    for (qsizetype page = 4096; page + 64 < bytes.size(); page += 4096)
        bytes.replace(page, 64, QByteArray(64, char(0x5a)));
    file.seek(0);
    file.write(bytes);
    file.close();

    {
        auto store =
            Store::open(f.path(), f.mapping().schema(), Store::OpenMode::Existing,
                        Migrations::standard(f.mapping().schema()), Store::IntactCheck::Alongside);
        Context context(*store, f.mapping(), Context::Role::Main);
        // Numbered by hand: numbering would read the damaged pages itself.
        Book* book = insert<Book>(context, "Book");
        set(*book, "UniqueID", 9999);
        set(*book, "Title", QStringLiteral("Never written"));
        QString error;
        EXPECT_FALSE(context.save(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
    }
    // The context and store are gone by now, so the comparison also covers whatever closing them
    // might have written.
    QFile after(f.path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

// Each case starts from 2 books, 2 stories, 3 credits, 2 persons, 2 pick values and 1 tag link,
// deletes one object and compares the row counts. Deleting "One" takes both its stories and 2 of
// the 3 credits, leaving 0 and 1; deleting Ann also takes 2 credits, one from each book, but no
// book.
TEST(Context, DeleteRules)
{
    struct Expect {
        // The order matters: both the table of cases and the counts read after the save fill these
        // by position.
        qint64 book, story, credit, person, pick, bookTag;
    };
    const struct {
        const char* name;
        const char* entity;
        const char* displayName; // of the object to delete; books by title
        Expect after;
    } cases[] = {
        {"an item takes its stories, credits and join rows", "Book", "One", {1, 0, 1, 2, 2, 0}},
        {"a pick-list value leaves nil references", "Publisher", "Pub", {2, 2, 3, 2, 1, 1}},
        {"a person takes its credits", "Person", "Ann", {2, 2, 1, 1, 2, 1}},
        {"a tag leaves its items", "Tag", "red", {2, 2, 3, 2, 1, 0}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        StoreFixture f;
        {
            Context& c = f.main();
            Publisher* pub = newValue<Publisher>(c, "Publisher", QStringLiteral("Pub"));
            Tag* red = newValue<Tag>(c, "Tag", QStringLiteral("red"));
            Person* ann = newValue<Person>(c, "Person", QStringLiteral("Ann"));
            Person* bob = newValue<Person>(c, "Person", QStringLiteral("Bob"));
            Book* one = newBook(c, QStringLiteral("One"));
            Book* two = newBook(c, QStringLiteral("Two"));
            // Both books share the publisher, so deleting it has to clear two references and still
            // leave two books.
            for (Book* b : {one, two})
                set(*b, "Publisher", Value(static_cast<Reflectable*>(pub)));
            addStory(c, *one, QStringLiteral("s1"), 1);
            addStory(c, *one, QStringLiteral("s2"), 2);
            addCredit(c, *one, *ann, 1);
            addCredit(c, *one, *bob, 2);
            addCredit(c, *two, *ann, 1);
            one->addToMany(*one->propertyNamed(u"Tags"), red);
            ASSERT_TRUE(c.save());
        }
        // After reopening, the victim's relationships have not been touched in this context, so
        // the deletion has to find the dependent records in the store.
        f.reopen();
        Context& c = f.main();
        Object* victim = nullptr;
        // Books have a Title where the other entities have a DisplayName. The string_view makes
        // this a comparison of text; two const char pointers would compare addresses.
        const char* key = std::string_view(tc.entity) == "Book" ? "Title" : "DisplayName";
        for (Object* o : fetchAll(c, tc.entity)) {
            if (get(*o, key).toString() == QLatin1String(tc.displayName))
                victim = o;
        }
        ASSERT_NE(victim, nullptr);
        c.deleteObject(*victim);
        ASSERT_TRUE(c.save());
        const Expect in{rows(f.store(), "book"),   rows(f.store(), "story"),
                        rows(f.store(), "credit"), rows(f.store(), "person"),
                        rows(f.store(), "pick"),   rows(f.store(), "book_tag")};
        EXPECT_EQ(in.book, tc.after.book);
        EXPECT_EQ(in.story, tc.after.story);
        EXPECT_EQ(in.credit, tc.after.credit);
        EXPECT_EQ(in.person, tc.after.person);
        EXPECT_EQ(in.pick, tc.after.pick);
        EXPECT_EQ(in.bookTag, tc.after.bookTag);
        // The memory of the context agrees with the file.
        const QString inMemory = describe(c);
        // This replaces the main context, so c and victim are no longer valid; the text was taken
        // before it for that reason.
        f.reopen();
        EXPECT_EQ(describe(f.main()).toStdString(), inMemory.toStdString());
        // SQLite lists one row here for each reference to a row that does not exist, so 0 means
        // the deletion left nothing dangling.
        EXPECT_EQ(
            f.store().mainConnection().scalar("SELECT count(*) FROM pragma_foreign_key_check"), 0);
    }
}

// The main context holds unsaved edits while a second context, on another thread, changes the same
// book, deletes a book and a tag, and adds a book. After the merge, a property edited on both
// sides keeps the local value, and one edited only in the background takes the saved value.
TEST(Context, BackgroundSaveIsMergedAndLocalEditsWin)
{
    StoreFixture f;
    Context& main = f.main();
    Book* a = newBook(main, QStringLiteral("A"));
    set(*a, "Price", 1.0);
    newBook(main, QStringLiteral("B"));
    Publisher* pub = newValue<Publisher>(main, "Publisher", QStringLiteral("Pub"));
    Tag* doomed = newValue<Tag>(main, "Tag", QStringLiteral("doomed"));
    ASSERT_TRUE(main.save());
    main.loadEntities({QStringLiteral("Book"), QStringLiteral("PickValue")});

    set(*a, "Title", QStringLiteral("A, edited here"));
    // A pending link to a value the background deletes goes with the value.
    a->addToMany(*a->propertyNamed(u"Tags"), doomed);
    int notifications = 0;
    ChangeSet seen;
    // Reports the local edits before the observer exists. Otherwise they could reach it too, and
    // the count of one notification would no longer stand for the merge alone.
    main.processPendingChanges();
    const ObserverHandle observing = main.addChangeObserver([&](const ChangeSet& changes) {
        ++notifications;
        seen = changes;
    });

    std::thread worker([&] {
        // The context is created inside the thread because a context may only be used by the
        // thread that owns it.
        Context background(f.store(), f.mapping(), Context::Role::Background);
        FetchRequest request;
        request.entityName = QStringLiteral("Book");
        // Number 1 is book A, the first one numbered in this store.
        request.predicate = Predicate::parse(u"UniqueID == %@", {Value(1)});
        FetchResult found = background.fetch(request);
        ASSERT_EQ(found.objects.size(), 1u);
        Object* a2 = found.objects.front();
        set(*a2, "Title", QStringLiteral("A, edited there"));
        set(*a2, "Price", 9.5);
        request.predicate = Predicate::parse(u"Title == 'B'");
        found = background.fetch(request);
        ASSERT_EQ(found.objects.size(), 1u);
        background.deleteObject(*found.objects.front());
        request.entityName = QStringLiteral("Tag");
        request.predicate = Predicate();
        background.deleteObject(*background.fetch(request).objects.at(0));
        request.entityName = QStringLiteral("Publisher");
        request.predicate = Predicate();
        Object* pub2 = background.fetch(request).objects.at(0);
        Book* c = newBook(background, QStringLiteral("C"));
        set(*c, "Publisher", Value(static_cast<Reflectable*>(pub2)));
        QString error;
        EXPECT_TRUE(background.save(&error)) << error.toStdString();
    });
    worker.join();
    // The background save reaches the main context through this thread's events, so nothing below
    // would have changed without this call. The join comes first so that the save is complete.
    QCoreApplication::processEvents();

    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(seen.inserted.size(), 1u);
    // The two deletions are book B and the tag; the unsaved link from A to that tag is dropped
    // with it.
    EXPECT_EQ(seen.deleted.size(), 2u);
    EXPECT_EQ(get(*a, "Tags").count(), 0);
    EXPECT_EQ(get(*a, "Title").toString(), QStringLiteral("A, edited here"));
    EXPECT_EQ(get(*a, "Price").toDouble(), 9.5);
    const auto books = fetchAll<Book>(main, "Book", "Title");
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(get(*books[1], "Title").toString(), QStringLiteral("C"));
    // A and B took 1 and 2 in the main context, so C gets 3 although another context numbered it:
    // numbering belongs to the store.
    EXPECT_EQ(get(*books[1], "UniqueID").toInt(), 3);
    // The link has to lead to the main context's own publisher object, not to a second copy, and
    // that object's list of books has to contain the new one.
    EXPECT_EQ(books[1]->m_publisher, pub);
    EXPECT_TRUE(pub->m_books.contains(books[1]));
    // The local edit is still pending and wins when saved.
    ASSERT_TRUE(main.save());
    f.reopen();
    EXPECT_EQ(describe(f.main()).count(QStringLiteral("A, edited here")), 1);
}

// A deletion saved by a background context and merged here follows the delete rules over this
// context's unsaved records, as the same deletion made here would: a new story of the deleted
// book goes with it, and later saves succeed.
TEST(Context, AMergedDeletionCascadesOverUnsavedRecords)
{
    StoreFixture f;
    Context& main = f.main();
    Book* doomed = newBook(main, QStringLiteral("Doomed"));
    newBook(main, QStringLiteral("Kept"));
    ASSERT_TRUE(main.save());
    main.loadEntities({QStringLiteral("Book")});
    addStory(main, *doomed, QStringLiteral("written here, not saved"), 1);

    std::thread worker([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        FetchRequest request;
        request.entityName = QStringLiteral("Book");
        request.predicate = Predicate::parse(u"Title == 'Doomed'");
        const FetchResult found = background.fetch(request);
        ASSERT_EQ(found.objects.size(), 1u);
        background.deleteObject(*found.objects.front());
        QString error;
        EXPECT_TRUE(background.save(&error)) << error.toStdString();
    });
    worker.join();
    QCoreApplication::processEvents();

    QString error;
    // The unsaved story pointed to the deleted book. Had it stayed pending, this save would try to
    // write a story whose book has no row.
    EXPECT_TRUE(main.save(&error)) << error.toStdString();
    Book* kept = fetchAll<Book>(main, "Book", "Title").at(0);
    addStory(main, *kept, QStringLiteral("later"), 1);
    EXPECT_TRUE(main.save(&error)) << error.toStdString();
    // Only "later" is stored; the story of the deleted book was dropped before it was ever
    // written.
    EXPECT_EQ(f.store().mainConnection().scalar("SELECT count(*) FROM story"), 1);
    EXPECT_EQ(f.store().mainConnection().scalar(
                  "SELECT count(*) FROM story WHERE book_id NOT IN (SELECT id FROM book)"),
              0);
}

// Runs each change twice, with and without a save before the undo. Undo has to restore the earlier
// text, redo the later one, and after a second undo and a save the file has to match the start.
TEST(Context, UndoAndRedoRestoreTheExactState)
{
    const struct {
        const char* name;
        std::function<void(Context&, Book&, Publisher&)> change;
    } cases[] = {
        {"attribute", [](Context&, Book& a, Publisher&) { set(a, "Title", QStringLiteral("X")); }},
        {"to-one",
         [](Context&, Book& a, Publisher& p2) {
             set(a, "Publisher", Value(static_cast<Reflectable*>(&p2)));
         }},
        {"to-many",
         [](Context& c, Book& a, Publisher&) {
             a.removeFromMany(*a.propertyNamed(u"Tags"), fetchAll(c, "Tag").at(0));
         }},
        {"insert",
         [](Context& c, Book& a, Publisher& p2) {
             Book* d = newBook(c, QStringLiteral("D"));
             set(*d, "Publisher", Value(static_cast<Reflectable*>(&p2)));
             addStory(c, *d, QStringLiteral("d1"), 1);
         }},
        {"delete", [](Context& c, Book& a, Publisher&) { c.deleteObject(a); }},
        {"delete a value in use",
         [](Context& c, Book& a, Publisher&) { c.deleteObject(*a.m_publisher); }},
    };
    for (const auto& tc : cases) {
        for (bool saveBetween : {false, true}) {
            SCOPED_TRACE(std::string(tc.name) + (saveBetween ? ", saved before undo" : ""));
            StoreFixture f;
            Context& c = f.main();
            Publisher* p1 = newValue<Publisher>(c, "Publisher", QStringLiteral("P1"));
            Publisher* p2 = newValue<Publisher>(c, "Publisher", QStringLiteral("P2"));
            Tag* tag = newValue<Tag>(c, "Tag", QStringLiteral("t"));
            Book* a = newBook(c, QStringLiteral("A"));
            set(*a, "Publisher", Value(static_cast<Reflectable*>(p1)));
            addStory(c, *a, QStringLiteral("s1"), 1);
            addStory(c, *a, QStringLiteral("s2"), 2);
            addStory(c, *a, QStringLiteral("s3"), 3);
            a->addToMany(*a->propertyNamed(u"Tags"), tag);
            ASSERT_TRUE(c.save());

            const QString before = describe(c);
            // Taken after the setup, so undoing to it reverts the change under test and leaves the
            // setup in place.
            const size_t mark = f.undo().mark();
            tc.change(c, *a, *p2);
            const QString after = describe(c);
            // Guards the case itself: a change that describe cannot show would let the comparisons
            // below pass without proving anything.
            ASSERT_NE(before, after);
            if (saveBetween) {
                // With this save the file already has the change, so undo must also make the next
                // save reverse it, for example by writing a deleted book's row again.
                ASSERT_TRUE(c.save());
            }
            f.undo().undoTo(mark);
            EXPECT_EQ(describe(c).toStdString(), before.toStdString());
            // One redo has to bring back the whole change, even for "insert", which makes a book,
            // sets its publisher and adds a story.
            f.undo().redo();
            EXPECT_EQ(describe(c).toStdString(), after.toStdString());
            f.undo().undoTo(mark);
            QString error;
            ASSERT_TRUE(c.save(&error)) << error.toStdString();
            f.undo().clear();
            f.reopen();
            EXPECT_EQ(describe(f.main()).toStdString(), before.toStdString());
        }
    }
}

// Follows the numbers through a deletion, a reopening, a second store and two threads. Books take
// 1 and 2, then 3 after the reopening and 4 after that, so the threads start at 5.
TEST(Context, NumbersAreDistinctPerStoreAndNeverReused)
{
    StoreFixture f;
    {
        Context& c = f.main();
        EXPECT_EQ(get(*newBook(c, QStringLiteral("a")), "UniqueID").toInt(), 1);
        Book* second = newBook(c, QStringLiteral("b"));
        EXPECT_EQ(get(*second, "UniqueID").toInt(), 2);
        EXPECT_EQ(
            get(*newValue<Publisher>(c, "Publisher", QStringLiteral("p")), "UniqueID").toInt(), 1);
        ASSERT_TRUE(c.save());
        c.deleteObject(*second);
        ASSERT_TRUE(c.save());
    }
    f.reopen();
    // The highest number was deleted; it is still not given again.
    EXPECT_EQ(get(*newBook(f.main(), QStringLiteral("c")), "UniqueID").toInt(), 3);
    ASSERT_TRUE(f.main().save());

    StoreFixture other;
    // Another store counts from 1 again and does not disturb this one, whose next book gets 4.
    // That book is not saved, yet its number counts as used below.
    EXPECT_EQ(get(*newBook(other.main(), QStringLiteral("x")), "UniqueID").toInt(), 1);
    EXPECT_EQ(get(*newBook(f.main(), QStringLiteral("d")), "UniqueID").toInt(), 4);

    std::vector<qint64> numbers[2];
    // Each call has its own context, made on the calling thread, and fills its own vector, so the
    // two threads share only the store. The vectors are read after both joins.
    auto number = [&](std::vector<qint64>& out) {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        for (int i = 0; i < 300; ++i)
            out.push_back(get(*newBook(background, QStringLiteral("t")), "UniqueID").toInt());
        EXPECT_TRUE(background.save());
    };
    std::thread first(number, std::ref(numbers[0]));
    std::thread second(number, std::ref(numbers[1]));
    first.join();
    second.join();
    std::set<qint64> distinct(numbers[0].begin(), numbers[0].end());
    distinct.insert(numbers[1].begin(), numbers[1].end());
    // A set drops duplicates, so 600 means that the two runs of 300 had no number in common.
    EXPECT_EQ(distinct.size(), 600u);
    EXPECT_EQ(*distinct.begin(), 5);
}

TEST(Context, BackgroundFetchLoadsOnDemand)
{
    StoreFixture f;
    for (const char* title : {"Gamma", "Alpha", "Beta"}) {
        Book* b = newBook(f.main(), QString::fromLatin1(title));
        set(*b, "Notes", QStringLiteral("notes of %1").arg(QLatin1String(title)));
    }
    ASSERT_TRUE(f.main().save());
    Context background(f.store(), f.mapping(), Context::Role::Background);
    FetchRequest request;
    request.entityName = QStringLiteral("Book");
    // Leaving out Beta leaves Gamma and Alpha; sorted by descending title Gamma comes first, and
    // the limit of 1 keeps only it.
    request.predicate = Predicate::parse(u"Title != %@", {Value(QStringLiteral("Beta"))});
    request.sortDescriptors.push_back(SortDescriptor(u"Title", false));
    request.limit = 1;
    FetchResult result = background.fetch(request);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.objects.size(), 1u);
    Object& gamma = *result.objects.front();
    EXPECT_EQ(get(gamma, "Title").toString(), QStringLiteral("Gamma"));
    // Has to be asked before Notes is read, since the read on the next line loads the text and
    // ends the fault.
    EXPECT_TRUE(gamma.isFault(*gamma.propertyNamed(u"Notes")));
    EXPECT_EQ(get(gamma, "Notes").toString(), QStringLiteral("notes of Gamma"));
    // With an empty predicate and a limit of 0 the count covers all three books; the 0 does not
    // mean no rows.
    EXPECT_EQ(background.count({QStringLiteral("Book"), Predicate(), {}, 0, true}), 3);
    FetchRequest invalid;
    invalid.entityName = QStringLiteral("Book");
    // The comparison has no right-hand side. Parsing it does not stop the test; the error shows in
    // the result of the fetch.
    invalid.predicate = Predicate::parse(u"Title ==");
    EXPECT_FALSE(background.fetch(invalid).ok());
}

// Kills a process at different moments of a large save and reopens the file each time. The save
// has to count as a whole: either the store is as before, or it has all 20000 new books with their
// stories.
TEST(Context, KilledSaveLeavesAllOrNothing)
{
    constexpr int PerSave = 20000;
    StoreFixture f;
    // Closed before the fork because a SQLite connection must not be carried into a child process;
    // the child and the parent each open their own afterwards.
    f.close();
    qint64 books = 0;
    for (int round = 0; round < 5; ++round) {
        // The child writes one byte once its batch is built and the save is about to begin.
        // Waiting for it makes the delay before the kill run from the save and not from the
        // building of the objects.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves one large batch and is killed somewhere inside the save.
            close(ready[0]);
            f.open();
            Context& c = f.main();
            for (int i = 0; i < PerSave; ++i) {
                Book* book = newBook(c, QStringLiteral("book %1").arg(i));
                addStory(c, *book, QStringLiteral("story"), 1);
            }
            (void)!write(ready[1], "x", 1);
            // Leaves without running destructors or exit handlers, so the child does not go on
            // into the test runner it copied from the parent.
            _exit(c.save() ? 0 : 1);
        }
        // With the parent's writing end closed, a child that dies early makes the read below
        // return 0 and fail the assertion, where it would otherwise wait forever.
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // The last round lets the save finish, so both outcomes are seen.
        if (round < 4) {
            // The kills come after 0, 30, 60 and 90 ms, to hit different stages of the save.
            usleep(useconds_t(round * 30000));
            kill(child, SIGKILL);
        }
        // The child has to be gone before the store is opened again, so that its file locks are
        // released and it cannot write any more.
        waitpid(child, nullptr, 0);

        f.open();
        const qint64 count = f.store().mainConnection().scalar("SELECT count(*) FROM book");
        const qint64 stories = f.store().mainConnection().scalar("SELECT count(*) FROM story");
        EXPECT_TRUE(count == books || count == books + PerSave)
            << "round " << round << ": " << count;
        // Each book is saved with one story, so unequal counts would mean that part of a batch was
        // kept.
        EXPECT_EQ(stories, count);
        // A killed round may still have committed, so the next one is measured from what is really
        // there: from 20000, the allowed counts are 20000 and 40000.
        books = count;
        f.close();
    }
    EXPECT_GE(books, PerSave);
}

// A context belongs to its thread: one reached from another thread must stop at once rather than
// race the owner over the identity map.
TEST(ContextDeathTest, UseFromAnotherThreadStops)
{
    // In this style the test program is started afresh for the death check instead of only being
    // forked, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StoreFixture f;
    // The statement runs in a child process, which has to die with this text in its error output;
    // the test process itself goes on.
    EXPECT_DEATH(
        {
            std::thread other([&] { f.main().insertNewObject(QStringLiteral("Book")); });
            other.join();
        },
        "outside the thread that owns it");
}
