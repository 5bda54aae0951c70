// An edition typed for every comic of a rich collection, through Edit Multiple Comics and OK:
// every comic's row gets its own search text, so the save writes the rows in lists of values of
// their own. Working out how to write them takes no heap block for each comic; the store then
// holds every comic with the edition and a search text of its own.

#include "DocumentWindowFixture.h"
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
        CBComicEditWindow* window = editEveryComic();
        if (!window)
            return nullptr;
        auto* combo = qobject_cast<QComboBox*>(window->control(u"editionString"_s));
        if (!combo || !combo->lineEdit())
            return nullptr;
        window->tabView()->setCurrentIndex(0);
        combo->lineEdit()->setFocus();
        QTest::keyClicks(combo->lineEdit(), edition);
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
