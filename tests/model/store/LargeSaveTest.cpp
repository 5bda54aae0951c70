// A save of thousands of changed objects writes their rows on a thread of its own while the hooks
// of the next ones run. What the hooks do meanwhile (read through the connection, change another
// object, make or delete one), a refusal by validation or by the store: the store ends up holding
// what was saved, or nothing of it, as with any save.

#include "ContextHelpers.h"

#include "model/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cv::model;
using namespace cv::standin;
using namespace cv::test;

namespace
{

// More than a save writes ahead from, in several batches.
constexpr int kBooks = 3000;

QString titleOf(int i)
{
    return QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
}

// kBooks saved books with notes, the store reopened so that the notes are read on first touch.
class ManyBooks
{
public:
    ManyBooks()
    {
        for (int i = 0; i < kBooks; ++i) {
            Object* book = make(f.main(), "Book", "Title", titleOf(i));
            put(*book, "Notes", QStringLiteral("notes %1").arg(i));
        }
        EXPECT_TRUE(f.main().save());
        f.reopen();
        for (Object* object : fetchAll(f.main(), "Book")) {
            auto* book = dynamic_cast<Book*>(object);
            book->m_hookLog = &log;
            books.push_back(book);
        }
    }
    bool priceAllAndSave(QString* error = nullptr)
    {
        for (Book* book : books)
            put(*book, "Price", 7.0);
        return f.main().save(error);
    }
    // What another connection reads of the store.
    qint64 stored(const char* sql) const
    {
        const SqliteDatabase other(f.path(), SqliteDatabase::Mode::ReadOnly);
        return other.scalar(sql);
    }
    Book& last() { return *books.back(); }

    StoreFixture f;
    SaveHookLog log;
    std::vector<Book*> books;
};

const char* const kPriced = "SELECT count(*) FROM book WHERE Price = 7";

} // namespace

TEST(LargeSave, StoresWhatTheHooksLeaveOrNothing)
{
    const struct {
        const char* name;
        // Sets the hooks up before every book is priced anew and saved.
        std::function<void(ManyBooks&)> arrange;
        bool saves;
        // What the store holds then.
        std::function<void(ManyBooks&)> check;
    } cases[] = {
        {"each hook changes its own book",
         [](ManyBooks& m) {
             m.log.onWillSave = [](Book& book) {
                 put(book, "Notes", QStringLiteral("hooked ") + book.m_title);
             };
         },
         true,
         [](ManyBooks& m) {
             EXPECT_EQ(m.stored("SELECT count(*) FROM book WHERE Price = 7 AND "
                                "Notes = 'hooked ' || Title"),
                       kBooks);
         }},
        {"the first rows are written while the last hooks run",
         [](ManyBooks& m) {
             m.log.onWillSave = [&m](Book& book) {
                 if (&book == &m.last())
                     put(book, "Pages", m.f.store().mainConnection().scalar(kPriced));
             };
         },
         true,
         [](ManyBooks& m) {
             const qint64 seen = m.stored("SELECT Pages FROM book WHERE Price = 7 AND Pages > 0");
             EXPECT_GE(seen, 1000);
             EXPECT_LT(seen, kBooks);
             EXPECT_EQ(m.stored(kPriced), kBooks);
         }},
        {"hooks read long texts through the connection while rows are written",
         [](ManyBooks& m) {
             m.log.onWillSave = [](Book& book) {
                 if (book.m_title >= titleOf(2000))
                     put(book, "Title",
                         book.m_title + QLatin1Char('/') + read(book, "Notes").toString());
             };
         },
         true,
         [](ManyBooks& m) {
             EXPECT_EQ(m.stored("SELECT count(*) FROM book WHERE Price = 7 AND "
                                "Title = substr(Title, 1, 5) || '/' || Notes"),
                       kBooks - 2000);
             EXPECT_EQ(m.stored(kPriced), kBooks);
         }},
        {"the last hook changes the first book, written already",
         [](ManyBooks& m) {
             m.log.onWillSave = [&m](Book& book) {
                 if (&book == &m.last())
                     put(*m.books.front(), "Price", 9.0);
             };
         },
         true,
         [](ManyBooks& m) {
             EXPECT_EQ(m.stored(kPriced), kBooks - 1);
             EXPECT_EQ(m.stored("SELECT count(*) FROM book WHERE Price = 9 AND Title = 'B0000'"),
                       1);
         }},
        {"the last hook makes a publisher for its book",
         [](ManyBooks& m) {
             m.log.onWillSave = [&m](Book& book) {
                 if (&book == &m.last() && !book.m_publisher)
                     put(book, "Publisher",
                         ref(make(m.f.main(), "Publisher", "DisplayName", QStringLiteral("Made"))));
             };
         },
         true,
         [](ManyBooks& m) {
             EXPECT_EQ(m.stored(kPriced), kBooks);
             EXPECT_EQ(m.stored("SELECT count(*) FROM book JOIN pick ON pick.id = "
                                "book.publisher_id WHERE pick.DisplayName = 'Made' AND "
                                "book.Title = 'B2999'"),
                       1);
         }},
        {"the last hook deletes the first book, written already",
         [](ManyBooks& m) {
             m.log.onWillSave = [&m](Book& book) {
                 if (&book == &m.last() && !m.books.front()->isDeleted())
                     m.f.main().deleteObject(*m.books.front());
             };
         },
         true,
         [](ManyBooks& m) {
             EXPECT_EQ(m.stored("SELECT count(*) FROM book"), kBooks - 1);
             EXPECT_EQ(m.stored(kPriced), kBooks - 1);
         }},
        {"validation refuses the last book",
         [](ManyBooks& m) { m.log.refusedTitle = titleOf(kBooks - 1); }, false,
         [](ManyBooks& m) {
             m.log.refusedTitle.clear();
             EXPECT_TRUE(m.f.main().save());
             EXPECT_EQ(m.stored(kPriced), kBooks);
         }},
        {"the store refuses a row near the end",
         [](ManyBooks& m) {
             m.f.store().mainConnection().exec(
                 "CREATE TRIGGER refuse BEFORE UPDATE OF Price ON book WHEN old.Title = 'B2900' "
                 "BEGIN SELECT RAISE(ABORT, 'refused here'); END");
         },
         false,
         [](ManyBooks& m) {
             m.f.store().mainConnection().exec("DROP TRIGGER refuse");
             EXPECT_TRUE(m.f.main().save());
             EXPECT_EQ(m.stored(kPriced), kBooks);
         }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ManyBooks m;
        ASSERT_EQ(int(m.books.size()), kBooks);
        tc.arrange(m);
        QString error;
        EXPECT_EQ(m.priceAllAndSave(&error), tc.saves) << error.toStdString();
        if (!tc.saves) {
            // Nothing of the refused save reached the store; the changes wait for the next.
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(m.stored(kPriced), 0);
            EXPECT_TRUE(m.f.main().hasChanges());
        }
        tc.check(m);
    }
}
