// A long note pasted for every comic of a rich collection in Edit Multiple Comics, saved by its
// OK: the save is long enough for SQLite to fold the write-ahead journal back into the store file
// at the commit, copying every page and waiting for the disk while the window waits. The window's
// thread copies no page into the store file; a thread of the store's own folds the journal in
// shortly after, and the store file alone then holds the note of every comic.

#include "DocumentWindowFixture.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "mainwindow/list/SelectionController.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "support/model/StoreFileWrites.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

constexpr int kNotedComics = 60;
// SQLite folds the journal back at a commit that leaves it this long.
constexpr std::uint32_t kFramesFoldedAtCommit = 1000;

class JournalBehindOkTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        test::StoreFileWrites::install();
        ASSERT_NO_FATAL_FAILURE(openRichCollection(kNotedComics));
        // The open's backup pass over too: its copy reads the store on a thread of its own, and
        // a reader can hold back the folding of the journal this test waits for.
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NO_FATAL_FAILURE(listWholeCollection(kNotedComics));
    }

    model::Store& store() const { return session.context()->store(); }

    // Pastes `text` into the notes of the edit window, on their tab, as the user does.
    static bool pasteNotes(CBComicEditWindow& window, const QString& text)
    {
        auto* notes = qobject_cast<QPlainTextEdit*>(window.control(u"Notes"_s));
        if (!notes)
            return false;
        for (QWidget* page = notes; page; page = page->parentWidget())
            if (const int index = window.tabView()->indexOf(page); index >= 0)
                window.tabView()->setCurrentIndex(index);
        notes->setFocus();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(notes, Qt::Key_V, Qt::ControlModifier);
        return notes->toPlainText() == text;
    }

    qint64 count(const model::SqliteDatabase& db, const QString& sql, const QString& bound) const
    {
        model::SqliteStatement statement(db, sql);
        statement.bind(1, bound);
        return statement.step() ? statement.int64(0) : -1;
    }
};

TEST_F(JournalBehindOkTest, TheWindowsThreadLeavesFoldingTheJournalInToTheStore)
{
    // The session's first save folds the journal in itself, once: it stamps the store with the
    // session's owner number, which must reach the file before any journal is left behind.
    CBComicEditWindow* first = editEveryComic();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(pasteNotes(*first, u"A short first note."_s));
    QTest::mouseClick(first->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_GE(comics, kNotedComics);
    // Some 36 KB a comic, in its notes and its search texts.
    const QString note =
        u"A long note on the condition of the cover and the staples. "_s.repeated(600);
    ASSERT_TRUE(pasteNotes(*window, note));

    const std::int64_t before = test::StoreFileWrites::byThisThread();
    const std::int64_t byAllBefore = test::StoreFileWrites::total();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    EXPECT_EQ(test::StoreFileWrites::byThisThread() - before, 0)
        << "writes into the store file on the window's thread";

    sqlite3* connection = store().mainConnection().handle();
    test::StoreFileWrites::Journal journal;
    ASSERT_TRUE(test::StoreFileWrites::readJournal(connection, &journal));
    ASSERT_GE(journal.frames, kFramesFoldedAtCommit) << "a save SQLite folds back at commit";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return test::StoreFileWrites::readJournal(connection, &journal) && journal.foldedIn();
        },
        20000))
        << journal.copied << " of " << journal.frames << " frames in the store file";
    EXPECT_GT(test::StoreFileWrites::total() - byAllBefore, 0);

    EXPECT_EQ(
        count(store().mainConnection(), u"SELECT count(*) FROM comic WHERE Notes = ?"_s, note),
        comics);
    // The file as it lies, without the journal.
    const model::SqliteDatabase file(store().path(), model::SqliteDatabase::Mode::Inspect);
    EXPECT_EQ(count(file, u"SELECT count(*) FROM comic WHERE Notes = ?"_s, note), comics);
}

} // namespace
} // namespace cv::app
