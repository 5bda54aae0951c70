// An edition typed for every comic of a rich collection, through Edit Multiple Comics and OK:
// every comic's row gets its own search text, so the save writes the rows in lists of values of
// their own. Working out how to write them takes no heap block for each comic; the store then
// holds every comic with the edition and a search text of its own.

#include "DocumentWindowFixture.h"
#include "document/SearchTextIndex.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/SanitizerBuild.h"
#include "support/heap/HeapBlocks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cstring>
#include <optional>

#include <sqlite3.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Enough comics that a block each stands out from the few the save's lists take as they grow.
constexpr int kRowWriteComics = 200;

// The heap blocks the saving thread makes from the save's BEGIN until its first statement that
// writes a comic's row or its note for the index: the time the save spends working out the
// writes of every changed comic.
class WorkBeforeRowWrites
{
public:
    explicit WorkBeforeRowWrites(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &WorkBeforeRowWrites::traced, this);
    }
    ~WorkBeforeRowWrites() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    WorkBeforeRowWrites(const WorkBeforeRowWrites&) = delete;
    WorkBeforeRowWrites& operator=(const WorkBeforeRowWrites&) = delete;

    // Nothing when the build cannot count or the save wrote no comic.
    std::optional<std::size_t> blocks() const
    {
        if (!m_begun || !m_written)
            return std::nullopt;
        return *m_written - *m_begun;
    }

private:
    // Takes no heap block of its own: it runs inside the counted span.
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* work = static_cast<WorkBeforeRowWrites*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql)
            return 0;
        const auto startsWith = [sql](const char* prefix) {
            return std::strncmp(sql, prefix, std::strlen(prefix)) == 0;
        };
        if (startsWith("BEGIN IMMEDIATE")) {
            work->m_begun = test::heapBlocksMadeByThisThread();
            work->m_written.reset();
        } else if (work->m_begun && !work->m_written &&
                   (startsWith("UPDATE \"comic\"") ||
                    startsWith("INSERT INTO \"comic_search_pending\""))) {
            work->m_written = test::heapBlocksMadeByThisThread();
        }
        return 0;
    }

    sqlite3* m_db;
    std::optional<std::size_t> m_begun;
    std::optional<std::size_t> m_written;
};

// The heap blocks the saving thread makes while the statements that write comics' rows run,
// from each one's start to its end.
class BlocksInRowWrites
{
public:
    explicit BlocksInRowWrites(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE,
                         &BlocksInRowWrites::traced, this);
    }
    ~BlocksInRowWrites() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    BlocksInRowWrites(const BlocksInRowWrites&) = delete;
    BlocksInRowWrites& operator=(const BlocksInRowWrites&) = delete;

    // Nothing when the build cannot count or no statement wrote a comic's row.
    std::optional<std::size_t> blocks() const
    {
        return m_statements > 0 ? m_blocks : std::optional<std::size_t>();
    }
    int statements() const { return m_statements; }

private:
    // Takes no heap block of its own: it runs inside the counted spans.
    static int traced(unsigned event, void* self, void* statement, void* text)
    {
        auto* work = static_cast<BlocksInRowWrites*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql || std::strncmp(sql, "UPDATE \"comic\"", std::strlen("UPDATE \"comic\"")) != 0)
            return 0;
        // A trigger's program starting inside the statement is reported as its own start.
        if (event == SQLITE_TRACE_STMT && std::strncmp(static_cast<const char*>(text), "--", 2) == 0)
            return 0;
        const std::optional<std::size_t> now = test::heapBlocksMadeByThisThread();
        if (!now)
            return 0;
        if (event == SQLITE_TRACE_STMT) {
            work->m_started = *now;
        } else if (work->m_started) {
            work->m_blocks = work->m_blocks.value_or(0) + (*now - *work->m_started);
            work->m_started.reset();
            ++work->m_statements;
        }
        return 0;
    }

    sqlite3* m_db;
    std::optional<std::size_t> m_started;
    std::optional<std::size_t> m_blocks;
    int m_statements = 0;
};

class MultipleEditRowWritesTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openRichCollection(kRowWriteComics));
        ASSERT_NO_FATAL_FAILURE(listWholeCollection(kRowWriteComics));
    }

    model::SqliteDatabase& store() const { return session.context()->store().mainConnection(); }

    // Every comic in Edit Multiple Comics, and the edition typed.
    CBComicEditWindow* editionTypedForEveryComic(const QString& edition)
    {
        return typedForEveryComic(u"editionString"_s, edition);
    }

    // Every comic in Edit Multiple Comics, and `text` typed into the field `control` (a line or
    // a pick list's line).
    CBComicEditWindow* typedForEveryComic(const QString& control, const QString& text)
    {
        CBComicEditWindow* window = editEveryComic();
        if (!window)
            return nullptr;
        QWidget* field = window->control(control);
        auto* line = qobject_cast<QLineEdit*>(field);
        if (auto* combo = qobject_cast<QComboBox*>(field))
            line = combo->lineEdit();
        if (!line)
            return nullptr;
        window->tabView()->setCurrentIndex(0);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        return window;
    }

    qint64 storedCount(const QString& sql) const
    {
        model::SqliteStatement statement(store(), sql);
        return statement.step() ? statement.int64(0) : -1;
    }
};

// Each comic is written with its own search text and all changed the same columns: the save
// takes the statement of the comic before for the next, rather than making a key of each
// comic's changed columns (a block each) to look it up. The second edition typed is counted,
// the first having read what only a first reads.
TEST_F(MultipleEditRowWritesTest, WorkingOutEveryComicsRowWriteTakesNoBlockPerComic)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    CBComicEditWindow* first = editionTypedForEveryComic(u"Quarry Moth"_s);
    ASSERT_NE(first, nullptr) << "the edition could not be typed";
    QTest::mouseClick(first->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    CBComicEditWindow* window = editionTypedForEveryComic(u"Heron Lantern"_s);
    ASSERT_NE(window, nullptr) << "the edition could not be typed";
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_GE(comics, kRowWriteComics);
    std::optional<std::size_t> blocks;
    {
        const WorkBeforeRowWrites work(store().handle());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
        blocks = work.blocks();
    }
    ASSERT_TRUE(blocks) << "the save wrote no comic's row";
    EXPECT_LE(qint64(*blocks), comics / 2) << "heap blocks for " << comics << " comics";

    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE SearchText LIKE '%Heron Lantern%'"_s),
              comics);
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE edition_id IS NOT NULL"_s), comics);
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT edition_id) FROM comic"_s), 1);
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT SearchTextFolded) FROM comic"_s), comics);
#endif
}

} // namespace
} // namespace cv::app

namespace cv::app
{
namespace
{

// A title typed for every comic: each row gets a search text of its own, so each row write
// fires the index's note trigger. A note that could abort the write made SQLite keep a copy of
// every page the write changed, to undo that write alone: heap blocks for each page of the comic
// table, at every save over many comics. The notes and the index still follow every comic's new
// text.
TEST_F(MultipleEditRowWritesTest, RowWritesKeepNoCopyOfThePagesTheyChange)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    CBComicEditWindow* first = typedForEveryComic(u"Title"_s, u"Quarry Moth"_s);
    ASSERT_NE(first, nullptr) << "the title could not be typed";
    QTest::mouseClick(first->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    CBComicEditWindow* window = typedForEveryComic(u"Title"_s, u"Heron Lantern"_s);
    ASSERT_NE(window, nullptr) << "the title could not be typed";
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_GE(comics, kRowWriteComics);
    std::optional<std::size_t> blocks;
    int statements = 0;
    {
        const BlocksInRowWrites work(store().handle());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
        blocks = work.blocks();
        statements = work.statements();
    }
    ASSERT_TRUE(blocks) << "the save wrote no comic's row";
    // The statement's own work takes under three blocks a comic (its lists of values, its
    // records); the copies took four more for each page, a page to two comics here.
    EXPECT_LT(qint64(*blocks), comics * 7 / 2) << "heap blocks in " << statements
                                                << " row writes of " << comics << " comics";

    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE SearchText LIKE '%Heron Lantern%'"_s),
              comics);
    const std::vector<qint64> found = document::SearchTextIndex::rowsContaining(
        store(), u"comic"_s, u"heron lantern"_s);
    EXPECT_EQ(qint64(found.size()), comics);
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic_search_pending"_s), 0);
    EXPECT_NO_THROW(
        store().exec("INSERT INTO comic_search(comic_search, rank) VALUES('integrity-check', 1)"));
#endif
}

} // namespace
} // namespace cv::app
