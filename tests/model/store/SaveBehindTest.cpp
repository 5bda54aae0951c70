// Saves whose commit runs on a thread of its own: the saving context reads its rows at once, the
// other contexts get them once committed, and a commit that fails leaves the store as the saves
// before it left it and refuses every save after.

#include "StoreFixture.h"

#include "model/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

using namespace cv::model;
using cv::test::StoreFixture;

namespace
{

Object* behindBook(Context& context, const QString& title)
{
    Object* book = context.insertNewObject(QStringLiteral("Book"));
    book->setValueForKey(u"UniqueID", context.nextUniqueID(*book));
    book->setValueForKey(u"Title", title);
    book->setValueForKey(u"Notes", QStringLiteral("notes of ") + title);
    return book;
}

FetchRequest behindTitled(const QString& title)
{
    FetchRequest request;
    request.entityName = QStringLiteral("Book");
    request.predicate = Predicate::parse(u"Title == %@", {Value(title)});
    return request;
}

qint64 behindStoredBooks(const StoreFixture& f)
{
    SqliteDatabase file(f.path(), SqliteDatabase::Mode::ReadOnly);
    return file.scalar("SELECT count(*) FROM book");
}

qint64 behindMainBooks(StoreFixture& f)
{
    QCoreApplication::processEvents();
    f.main().mergePendingSaves();
    return f.main().count({QStringLiteral("Book")}).value_or(-1);
}

// The store refuses the commit (not the insert) of a book titled "refused": a deferred foreign
// key that points nowhere is checked at COMMIT, which fails and leaves the transaction open.
void refuseCommitsOfRefusedBooks(StoreFixture& f)
{
    f.store().mainConnection().exec(
        "CREATE TABLE refusal (parent INTEGER REFERENCES book(id) DEFERRABLE INITIALLY DEFERRED);"
        "CREATE TRIGGER refuse AFTER INSERT ON book WHEN new.title = 'refused' "
        "BEGIN INSERT INTO refusal VALUES (-1); END");
}

} // namespace

TEST(SaveBehind, TheSavingContextReadsItsRowsAtOnceTheOthersOnceCommitted)
{
    constexpr int Batches = 4;
    constexpr int PerBatch = 50;
    StoreFixture f;
    std::thread saving([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        for (int batch = 0; batch < Batches; ++batch) {
            for (int i = 0; i < PerBatch; ++i)
                behindBook(background, QStringLiteral("book %1-%2").arg(batch).arg(i));
            SaveError error;
            ASSERT_TRUE(background.saveBehind(&error)) << error.message.toStdString();
            // Counted in SQL and looked up by title while the commit may still run: the rows are
            // there once each, the long text is read back from the row.
            EXPECT_EQ(background.count({QStringLiteral("Book")}), (batch + 1) * PerBatch);
            const FetchResult found =
                background.fetch(behindTitled(QStringLiteral("book %1-7").arg(batch)));
            ASSERT_EQ(found.objects.size(), 1u);
            EXPECT_FALSE(found.objects.front()->objectID().isTemporary());
            EXPECT_EQ(found.objects.front()->valueForKey(u"Notes").toString(),
                      QStringLiteral("notes of book %1-7").arg(batch));
        }
        EXPECT_TRUE(background.confirmSaved());
    });
    saving.join();
    EXPECT_EQ(behindStoredBooks(f), Batches * PerBatch);
    EXPECT_EQ(behindMainBooks(f), Batches * PerBatch);
}

TEST(SaveBehind, AFailedCommitKeepsTheBatchesBeforeAndRefusesEverySaveAfter)
{
    StoreFixture f;
    refuseCommitsOfRefusedBooks(f);
    std::thread saving([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        for (int i = 0; i < 20; ++i)
            behindBook(background, QStringLiteral("kept %1").arg(i));
        ASSERT_TRUE(background.saveBehind(nullptr));

        for (int i = 0; i < 20; ++i)
            behindBook(background, QStringLiteral("lost %1").arg(i));
        behindBook(background, QStringLiteral("refused"));
        // The rows are written; the refusal comes at the commit, behind.
        SaveError error;
        ASSERT_TRUE(background.saveBehind(&error)) << error.message.toStdString();
        // Reads go on meanwhile and after the failure, without a fault.
        EXPECT_TRUE(background.fetch(behindTitled(QStringLiteral("kept 3"))).ok());

        EXPECT_FALSE(background.confirmSaved(&error));
        EXPECT_EQ(error.kind, SaveError::Kind::Store);
        EXPECT_TRUE(error.message.contains(QStringLiteral("FOREIGN KEY")))
            << error.message.toStdString();
        // Nothing more is written through the context: its objects no longer match the store.
        behindBook(background, QStringLiteral("after"));
        SaveError again;
        EXPECT_FALSE(background.save(&again));
        EXPECT_EQ(again.message, error.message);
        EXPECT_FALSE(background.saveBehind(&again));
        EXPECT_FALSE(background.confirmSaved());
    });
    saving.join();
    EXPECT_EQ(behindStoredBooks(f), 20);
    EXPECT_EQ(behindMainBooks(f), 20);
    SqliteDatabase file(f.path(), SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(file.scalar("SELECT count(*) FROM book WHERE title LIKE 'kept %'"), 20);
    EXPECT_EQ(file.scalar("SELECT count(*) FROM refusal"), 0);
}

// The main connection serves the document on one thread: there saveBehind commits before it
// returns, and the other contexts hear of it as after save().
TEST(SaveBehind, TheMainContextCommitsBeforeReturning)
{
    StoreFixture f;
    behindBook(f.main(), QStringLiteral("main"));
    SaveError error;
    ASSERT_TRUE(f.main().saveBehind(&error)) << error.message.toStdString();
    EXPECT_EQ(behindStoredBooks(f), 1);
    EXPECT_TRUE(f.main().confirmSaved());
}
