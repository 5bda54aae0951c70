// Edit Multiple Comics over every comic of a rich collection, from the Edit menu of its document
// window: the window opens from what memory holds, reading no comic's row from the store and
// taking no heap block for each further comic, its
// OK stamps the edit time on every comic while reading the time-zone rules a few times, not a few
// times a comic, and clearing every comic's credits deletes their rows alone, each heard of once
// and with no undo step of its own. The comics an edit turns changed since the last sync are told
// to the sync status in one notice.
// An edition, publisher or genre typed for every comic is in every comic's search text, so the
// quick search finds them all by it, and its OK records no undo step for each comic, as the
// edit's history ends with it; an edition or publisher is looked up by its name once for the edit.
// A user-defined field of each type typed for every comic reaches every comic's
// stored text with its other values kept, each comic's compressed text being decompressed, parsed
// and compressed at most once, and once in all where the comics hold the same text; the links to
// pick-list values a comic keeps are not written again, and the links to one value are written
// for all the comics together. A built-in field typed for every comic
// leaves every comic's user-defined text unread and unwritten. Rewriting every comic's search
// text takes no process-wide lock in SQLite for each allocation, and a bounded number of heap
// blocks a comic beyond an edit no search text shows; OK over every comic, noting each changed
// among the rest, takes a bounded number of heap blocks a comic, and hashes a few texts a comic
// whether it types a value, adds a genre or clears the credits.
// Whatever kind of field is typed for every comic (or with an edition for one comic, or after
// another edit), each comic's stored search text is the one a full rebuild from the store gives,
// and the names of the pick-list values the comics share in their user-defined fields are looked
// up once for the save. An edition or a credit changed for every comic before any comic's
// user-defined values were read takes the part of each search text those values show from the
// comic's stored text, parsing once for the save only the pieces of it the comics hold alike. A
// user-defined value typed for every comic reads none of the other records their search texts show.
// Once the edit is saved the list shows the same comics, ordered again only when the edit changed
// what the list is sorted by.

#include "DocumentWindowFixture.h"
#include "document/CBComicDocument.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "folders/CBFolder.h"
#include "foundation/CBDebugger.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/status/StatusLineController.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserValuesBatch.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/SanitizerBuild.h"
#include "support/heap/HeapBlocks.h"
#include "support/model/NotificationRecorder.h"
#include "support/model/PageReads.h"
#include "support/model/StatementCounter.h"
#include "userfields/widgets/CBUserDefinedTabView.h"
#include "userfields/widgets/UDFClearableLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>

#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sqlite3.h>
#include <zlib.h>

namespace
{

// Every turn of a time between local and universal time goes through the C library, which reads
// the time-zone rules for it: the test program's own definitions count the turns Qt and the
// program ask for, and pass them on.
std::atomic<int>& timeZoneReads()
{
    static std::atomic<int> reads{0};
    return reads;
}

template <class Function>
Function libraryFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// What the main thread asks of the compression and XML libraries: each user-defined text is
// decompressed through a new inflate stream, compressed after a reset of the thread's deflate
// stream, and its values parsed by one XML read. The search index's catch-up thread reads texts
// of its own and is not counted.
struct LibraryCalls {
    std::atomic<int> inflates{0};
    std::atomic<int> deflates{0};
    std::atomic<int> parses{0};
};

LibraryCalls& libraryCalls()
{
    static LibraryCalls calls;
    return calls;
}

const std::thread::id kMainThread = std::this_thread::get_id();

void countOnMainThread(std::atomic<int>& counter)
{
    if (std::this_thread::get_id() == kMainThread)
        ++counter;
}

} // namespace

extern "C" int inflateInit2_(z_streamp stream, int windowBits, const char* version, int size)
{
    static const auto real =
        libraryFunction<int (*)(z_streamp, int, const char*, int)>("inflateInit2_");
    countOnMainThread(libraryCalls().inflates);
    return real(stream, windowBits, version, size);
}

extern "C" int deflateReset(z_streamp stream)
{
    static const auto real = libraryFunction<int (*)(z_streamp)>("deflateReset");
    countOnMainThread(libraryCalls().deflates);
    return real(stream);
}

// The XML library's parser context and document, passed through untouched (its headers are the
// foundation library's own).
extern "C" void* xmlCtxtReadMemory(void* context, const char* buffer, int size, const char* url,
                                   const char* encoding, int options)
{
    static const auto real =
        libraryFunction<void* (*)(void*, const char*, int, const char*, const char*, int)>(
            "xmlCtxtReadMemory");
    countOnMainThread(libraryCalls().parses);
    return real(context, buffer, size, url, encoding, options);
}

// Shared locks the main thread takes: the table of names every key looked up by its text goes
// through is read under one for the whole process.
std::atomic<long>& sharedLockTakes()
{
    static std::atomic<long> takes{0};
    return takes;
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    static const auto real =
        libraryFunction<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    if (std::this_thread::get_id() == kMainThread)
        ++sharedLockTakes();
    return real(lock);
}

// Texts the main thread hashes: a name looked up by its text (a relationship's other side by
// the name it declares) and every key of a table keyed by texts (the changed keys noted on an
// object) go through Qt's one function for it.
std::atomic<long>& textHashes()
{
    static std::atomic<long> hashes{0};
    return hashes;
}

size_t qHash(QStringView text, size_t seed) noexcept
{
    static const auto real =
        libraryFunction<size_t (*)(QStringView, size_t) noexcept>("_Z5qHash11QStringViewm");
    if (std::this_thread::get_id() == kMainThread)
        ++textHashes();
    return real(text, seed);
}

// Objects the main thread casts down to a class they may not be of: a search text's build asks
// so of each value, section and credit it shows, a save's walks of each item they touch.
std::atomic<long>& dynamicCasts()
{
    static std::atomic<long> casts{0};
    return casts;
}

extern "C" void* __dynamic_cast(const void* object, const abi::__class_type_info* from,
                                const abi::__class_type_info* to, std::ptrdiff_t hint)
{
    static const auto real = libraryFunction<void* (*)(const void*, const abi::__class_type_info*,
                                                      const abi::__class_type_info*,
                                                      std::ptrdiff_t)>("__dynamic_cast");
    if (std::this_thread::get_id() == kMainThread)
        ++dynamicCasts();
    return real(object, from, to, hint);
}

extern "C" time_t mktime(struct tm* time)
{
    static const auto real = libraryFunction<time_t (*)(struct tm*)>("mktime");
    ++timeZoneReads();
    return real(time);
}

extern "C" struct tm* localtime_r(const time_t* time, struct tm* result)
{
    static const auto real = libraryFunction<struct tm* (*)(const time_t*, struct tm*)>("localtime_r");
    ++timeZoneReads();
    return real(time, result);
}

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

constexpr int kComics = 60;

class MultipleEditWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openRichCollection(kComics, [this] { reshapeCollection(); }));
        ASSERT_NO_FATAL_FAILURE(listWholeCollection(kComics));
    }

    // Changes the generated collection before it is opened as the user opens it.
    virtual void reshapeCollection() {}

    // The heap blocks the main thread takes from the click on OK until the edit window is gone;
    // nothing when the build cannot count them or the edit did not end.
    std::optional<std::size_t> blocksOfOk(CBComicEditWindow& window)
    {
        const auto before = test::heapBlocksMadeByThisThread();
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        const auto after = test::heapBlocksMadeByThisThread();
        if (!before || !after || editWindow())
            return std::nullopt;
        return *after - *before;
    }

    model::SqliteDatabase& store() const { return session.context()->store().mainConnection(); }

    // Selects the first comic the list shows, then Edit > Edit Comic..., until the window shows.
    CBComicEditWindow* editFirstComic()
    {
        model::Reflectable* comic = listModel().rowCount() > 0 ? listModel().objectAt(0) : nullptr;
        QAction* command =
            comic ? enabledMenuItemFor({comic}, u"Edit"_s, u"Edit Comic..."_s) : nullptr;
        EXPECT_NE(command, nullptr);
        if (!command)
            return nullptr;
        command->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() && editWindow()->isVisible(); }));
        return editWindow();
    }

    // Clicks OK in the edit window and answers the most steps the undo group then closed held:
    // -1 when no group was seen closing.
    int okStepsOf(CBComicEditWindow& edit)
    {
        QUndoStack& history = session.document()->undoStack().stack();
        int steps = -1;
        const QMetaObject::Connection closing =
            QObject::connect(&history, &QUndoStack::indexChanged, [&](int index) {
                if (const QUndoCommand* group = index > 0 ? history.command(index - 1) : nullptr)
                    steps = std::max(steps, group->childCount());
            });
        QTest::mouseClick(edit.okButton(), Qt::LeftButton);
        QObject::disconnect(closing);
        return steps;
    }

    qint64 storedCount(const QString& sql) const
    {
        model::SqliteStatement statement(store(), sql);
        return statement.step() ? statement.int64(0) : -1;
    }
};

TEST_F(MultipleEditWindowTest, OpeningOnEveryComicReadsNoComicFromTheStore)
{
    const test::SelectCounter reads(store().handle());
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->selectedCollectibles().size(), kComics);
    // The plot and the notes of several comics show empty, as they are written only when typed.
    for (const char* key : {"Plot", "Notes"}) {
        auto* view = window->control(QString::fromLatin1(key));
        ASSERT_NE(view, nullptr) << key;
        EXPECT_TRUE(view->property("plainText").toString().isEmpty()) << key;
    }
    EXPECT_EQ(reads.selects(), 0);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(editWindow(), nullptr);
}

// The edit window over many comics shows one name and the fields' common values: what it takes
// for each comic beyond those is no heap block. Opening it over every comic and over half of them
// tells the blocks each further comic costs apart from the window's own.
TEST_F(MultipleEditWindowTest, OpeningOverMoreComicsTakesNoHeapBlockForEach)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const model::ObjectList rows = listModel().rows();
    ASSERT_GE(rows.size(), kComics);
    // The heap blocks from Edit Multiple Comics... over `comics` until the window shows.
    const auto openingBlocks = [&](const model::ObjectList& comics) -> std::optional<std::size_t> {
        QAction* command = enabledMenuItemFor(comics, u"Edit"_s, u"Edit Multiple Comics..."_s);
        if (!command)
            return std::nullopt;
        const auto before = test::heapBlocksMadeByThisThread();
        command->trigger();
        const bool shown = editWindow() && editWindow()->isVisible();
        const auto after = test::heapBlocksMadeByThisThread();
        if (editWindow())
            QTest::mouseClick(editWindow()->cancelButton(), Qt::LeftButton);
        if (!shown || !before || !after || editWindow())
            return std::nullopt;
        return *after - *before;
    };
    const model::ObjectList half = rows.first(rows.size() / 2);
    const model::ObjectList every = rows;
    // The first opening fills what the program keeps for later ones (pick lists, settings).
    ASSERT_TRUE(openingBlocks(half));
    const auto fewer = openingBlocks(half);
    const auto more = openingBlocks(every);
    ASSERT_TRUE(fewer && more) << "the edit window did not show or did not close";
    const qint64 further = qint64(every.size() - half.size());
    const qint64 beyond = qint64(*more) - qint64(*fewer);
    // A block for each comic (a name made, a set's node) would be one for each further comic;
    // the event loop's own blocks come and go by a few.
    EXPECT_LE(beyond, further / 3) << "heap blocks for " << further << " further comics, beyond "
                                   << *fewer << " for " << half.size();
#endif
}

// The clear gesture of the credit table over every comic takes each comic's own credits off,
// and the rows with them, while the persons and the sections' credits stay; the list hears of
// each removed credit as deleted only, not also as changed once for each link it had.
TEST_F(MultipleEditWindowTest, ClearingEveryComicsCreditsDeletesTheirRowsAndNoticesEachOnce)
{
    const QString comicCredits = u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s;
    const QString storyCredits = u"SELECT count(*) FROM credit WHERE story_id IS NOT NULL"_s;
    const QString persons = u"SELECT count(*) FROM person"_s;
    const qint64 credits = storedCount(comicCredits);
    const qint64 sectionCredits = storedCount(storyCredits);
    const qint64 personsBefore = storedCount(persons);
    ASSERT_GT(credits, kComics) << "the collection gives comics several credits";
    ASSERT_GT(sectionCredits, 0);

    CBComicEditWindow* edit = editEveryComic();
    ASSERT_NE(edit, nullptr);
    edit->tabView()->setCurrentWidget(edit->findChild<QWidget*>(u"tabCredits"_s));
    edit->creditsTable()->setFocus();
    QTest::keyClick(edit->creditsTable(), Qt::Key_Delete);
    qsizetype deleted = 0;
    qsizetype creditsChanged = 0;
    const model::ObserverHandle watching =
        session.context()->addChangeObserver([&](const model::ChangeSet& changes) {
            deleted += qsizetype(changes.deleted.size());
            for (const auto& [object, keys] : changes.updated)
                creditsChanged += object->entityName() == u"Creator";
        });
    QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_EQ(storedCount(comicCredits), 0);
    EXPECT_EQ(
        storedCount(u"SELECT count(*) FROM credit WHERE comic_id IS NULL AND story_id IS NULL"_s), 0)
        << "no credit is left without its comic";
    EXPECT_EQ(storedCount(storyCredits), sectionCredits);
    EXPECT_EQ(storedCount(persons), personsBefore);
    EXPECT_EQ(deleted, credits);
    EXPECT_EQ(creditsChanged, 0) << "removed credits heard of as changed as well";
}

// The OK of an edit ends its undo history, so clearing the credits of every comic takes no
// undo snapshot of each credit: an OK that clears them records no more steps than one that
// clears nothing. The persons' lists read afterwards hold their sections' credits and none of the
// removed ones.
TEST_F(MultipleEditWindowTest, ClearingEveryComicsCreditsRecordsNoUndoStepPerCredit)
{
    const qint64 credits =
        storedCount(u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s);
    ASSERT_GT(credits, kComics);
    // The most steps the edit's group held when it was closed.
    const auto okSteps = [&](bool clearCredits) {
        CBComicEditWindow* edit = editEveryComic();
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return -1;
        if (clearCredits) {
            edit->tabView()->setCurrentWidget(edit->findChild<QWidget*>(u"tabCredits"_s));
            edit->creditsTable()->setFocus();
            QTest::keyClick(edit->creditsTable(), Qt::Key_Delete);
        }
        const int steps = okStepsOf(*edit);
        EXPECT_EQ(editWindow(), nullptr) << "OK ends the edit";
        return steps;
    };
    const int unchanged = okSteps(false);
    const int cleared = okSteps(true);
    ASSERT_GE(unchanged, 0) << "the edit's group was not seen";
    ASSERT_GE(cleared, 0) << "the edit's group was not seen";
    EXPECT_LE(cleared, unchanged) << "clearing " << credits << " credits added steps";

    EXPECT_EQ(storedCount(u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s), 0);
    qsizetype comicCreditsHeld = 0;
    qsizetype sectionCreditsHeld = 0;
    for (model::Object* person : session.context()->fetch({u"CreditPerson"_s}).objects)
        for (const model::Reflectable* credit : person->valueForKey(u"Creator").toObjects()) {
            comicCreditsHeld += credit->valueForKey(u"Comic").toObject() != nullptr;
            sectionCreditsHeld += credit->valueForKey(u"Story").toObject() != nullptr;
        }
    EXPECT_EQ(comicCreditsHeld, 0) << "a person still holds a removed comic credit";
    EXPECT_EQ(sectionCreditsHeld,
              storedCount(u"SELECT count(*) FROM credit WHERE story_id IS NOT NULL"_s));
}

TEST_F(MultipleEditWindowTest, SavingEveryComicReadsTheTimeZoneRulesAFewTimes)
{
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_GE(comics, kComics);
    auto* edition = qobject_cast<QComboBox*>(window->control(u"editionString"_s));
    ASSERT_TRUE(edition && edition->lineEdit());
    window->tabView()->setCurrentIndex(0);
    edition->lineEdit()->setFocus();
    QTest::keyClicks(edition->lineEdit(), u"Second Printing"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const int readsBefore = timeZoneReads();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    const int reads = timeZoneReads() - readsBefore;
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    // Every comic holds the new edition and an edit time of now.
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic"_s), comics);
    {
        model::Context& main = *session.context();
        model::Context stored(main.store(), main.mapping(), model::Context::Role::Background);
        const model::Context::ReadScope reading(stored);
        qsizetype holding = 0;
        for (model::Object* comic : stored.fetch({u"Comic"_s}).objects)
            holding += comic->valueForKey(u"editionString").toString() == u"Second Printing"_s;
        EXPECT_EQ(holding, comics);
    }
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE LastEditDate >= %1"_s.arg(
                  before.toMSecsSinceEpoch())),
              comics);
    EXPECT_LT(reads, kComics / 2) << "the time-zone rules were read " << reads << " times for "
                                  << comics << " comics";
}

// Types `text` into the page count of the edit window of several comics.
// Brings forward the tab holding `widget`, as a user clicks it before typing there.
void showTabOf(CBComicEditWindow& window, QWidget& widget)
{
    for (QWidget* page = &widget; page; page = page->parentWidget())
        if (const int index = window.tabView()->indexOf(page); index >= 0)
            window.tabView()->setCurrentIndex(index);
}

bool typePageCount(CBComicEditWindow& window, const QString& text)
{
    QWidget* control = window.control(u"NumberOfPages"_s);
    auto* combo = qobject_cast<QComboBox*>(control);
    QLineEdit* field = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
    if (!field)
        return false;
    showTabOf(window, *field);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    return true;
}

// A collection just synced: no comic is changed since.
class SyncedCollectionTest : public MultipleEditWindowTest
{
protected:
    void reshapeCollection() override
    {
        model::Context& context = *session.document()->context();
        for (model::Object* object : context.fetch({u"Comic"_s}).objects)
            if (auto* comic = dynamic_cast<model::CBCollectible*>(object))
                comic->setDirty(false);
        ASSERT_TRUE(context.save());
    }
};

// Every comic an edit of all of them marks as changed since the last sync is told to the sync
// status in one notice counting them all, not in a notice a comic, and each is stored as changed.
TEST_F(SyncedCollectionTest, OkTellsTheSyncStatusOfEveryChangedComicInOneNotice)
{
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const QList<model::CBCollectible*> comics = window->selectedCollectibles();
    const auto clean = std::count_if(comics.begin(), comics.end(),
                                     [](model::CBCollectible* comic) { return !comic->getDirty(); });
    ASSERT_EQ(clean, comics.size()) << "no comic is changed since the sync";
    ASSERT_TRUE(typePageCount(*window, u"123"_s));
    const model::test::NotificationRecorder notices(
        session.context()->environment()->notificationCenter(),
        QString(model::kCBDetermingSyncStatus));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_LE(notices.received.size(), 1U) << "for " << clean << " comics turned changed";
    qsizetype told = 0;
    for (const model::Notification& notice : notices.received) {
        EXPECT_LE(notice.userInfo.value(u"object"_s).toInt(), 0) << "no recount is asked";
        told += notice.userInfo.value(u"count"_s, 1).toInt();
    }
    EXPECT_EQ(told, clean);
    model::Context& main = *session.context();
    model::Context stored(main.store(), main.mapping(), model::Context::Role::Background);
    const model::Context::ReadScope reading(stored);
    qsizetype changed = 0;
    for (model::Object* comic : stored.fetch({u"Comic"_s}).objects)
        changed += static_cast<model::CBCollectible*>(comic)->getDirty();
    EXPECT_EQ(changed, comics.size());
}

// Every stored comic row, in row order, without the columns named.
QStringList comicRowsWithout(const model::SqliteDatabase& db, const QStringList& columns)
{
    model::SqliteStatement info(db, u"PRAGMA table_info(comic)"_s);
    QStringList kept;
    while (info.step())
        if (!columns.contains(info.text(1)))
            kept << u'"' + info.text(1) + u'"';
    model::SqliteStatement read(
        db, u"SELECT %1 FROM comic ORDER BY id"_s.arg(kept.join(u", "_s)));
    QStringList rows;
    while (read.step()) {
        QStringList values;
        for (int column = 0; column < read.columnCount(); ++column)
            values << read.text(column);
        rows << values.join(u'|');
    }
    return rows;
}

// A page count typed for every comic (a value the search texts do not show) is written to all of
// them by a few row writes, not one per comic, and nothing else of theirs changes.
TEST_F(MultipleEditWindowTest, SavingOneValueForEveryComicWritesTheirRowsTogether)
{
    // The user-defined text is written anew where a comic had none (an empty list of values).
    const QStringList written{u"NumberOfPages"_s, u"LastEditDate"_s, u"userDefinedValuesXML"_s};
    const QStringList untouched = comicRowsWithout(store(), written);
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(typePageCount(*window, u"321"_s));
    const test::StatementCounter updates(store().handle(), [](const QByteArray& sql) {
        return sql.startsWith("UPDATE \"comic\"");
    });
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE NumberOfPages = 321"_s), comics);
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT LastEditDate) FROM comic"_s), 1);
    EXPECT_EQ(comicRowsWithout(store(), written), untouched);
    EXPECT_LT(updates.count(), comics / 10) << "for " << comics << " comics";
}

// A value that shows in the search texts, typed once for every comic: what the edit window types
// into and the name the quick search then finds every comic by.
struct SearchedCase {
    const char* field;
    std::function<bool(CBComicEditWindow&, const QString&)> type;
};

void PrintTo(const SearchedCase& c, std::ostream* out)
{
    *out << c.field;
}

bool typeIntoCombo(CBComicEditWindow& window, const char* key, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(window.control(QString::fromLatin1(key)));
    if (!combo || !combo->lineEdit())
        return false;
    window.tabView()->setCurrentIndex(0);
    combo->lineEdit()->setFocus();
    QTest::keyClicks(combo->lineEdit(), text);
    return true;
}

const SearchedCase kSearchedCases[] = {
    {"Edition",
     [](CBComicEditWindow& w, const QString& name) { return typeIntoCombo(w, "editionString", name); }},
    {"Publisher",
     [](CBComicEditWindow& w, const QString& name) {
         return typeIntoCombo(w, "publisherString", name);
     }},
    {"Genre",
     [](CBComicEditWindow& w, const QString& name) {
         CBPickListChecksView* genres = w.genresView();
         auto* field = genres ? genres->findChild<QLineEdit*>() : nullptr;
         if (!field)
             return false;
         showTabOf(w, *genres);
         field->setFocus();
         QTest::keyClicks(field, name);
         for (auto* button : genres->findChildren<QPushButton*>())
             if (button->text() == u"Add"_s) {
                 QTest::mouseClick(button, Qt::LeftButton);
                 return true;
             }
         return false;
     }},
};

class MultipleEditSearchTextTest : public MultipleEditWindowTest,
                                   public testing::WithParamInterface<SearchedCase>
{
protected:
    // Types `text` into the document window's search field and answers how many comics the
    // top folder then holds.
    qsizetype found(const QString& text)
    {
        QLineEdit* field = lists().searchField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
        QTest::qWait(20);
        CBFolder* root = lists().folders().root();
        return root ? root->rootItems().size() : -1;
    }
};

// The comics' search texts follow the new value: the quick search finds every comic by it.
TEST_P(MultipleEditSearchTextTest, TheQuickSearchFindsEveryComicByTheValue)
{
    const QString name = u"Quarry Moth"_s;
    const QString holding = u"SELECT count(*) FROM comic WHERE SearchText LIKE '%%1%'"_s.arg(name);
    ASSERT_EQ(storedCount(holding), 0) << "no comic holds the value yet";
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(GetParam().type(*window, name));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_EQ(found(name), comics);
    EXPECT_EQ(storedCount(holding), comics);
}

// Counts, on one connection while it lives, the comic rows' update statements and the notes of
// the quick search's index each kind of statement writes: a temporary trigger on the notes
// reports each row to the trace, after the statement that wrote it.
class SaveWrites
{
public:
    explicit SaveWrites(model::SqliteDatabase& db)
        : m_db(db)
    {
        m_db.exec("CREATE TEMP TRIGGER note_written AFTER INSERT ON main.comic_search_pending "
                  "BEGIN SELECT 1; END");
        sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &SaveWrites::traced, this);
    }
    ~SaveWrites()
    {
        sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
        m_db.exec("DROP TRIGGER temp.note_written");
    }
    SaveWrites(const SaveWrites&) = delete;
    SaveWrites& operator=(const SaveWrites&) = delete;

    // Notes written from inside a row's update (by the item table's own trigger), and in all.
    int notesByRowUpdates() const { return m_notesByRowUpdates; }
    int notes() const { return m_notes; }
    int rowUpdates() const { return m_rowUpdates; }

private:
    static int traced(unsigned, void* self, void* statement, void* text)
    {
        auto* writes = static_cast<SaveWrites*>(self);
        const QByteArray reported(static_cast<const char*>(text));
        if (!reported.startsWith("--")) {
            writes->m_inUpdate = QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
                                     .trimmed()
                                     .startsWith("UPDATE \"comic\"");
            writes->m_rowUpdates += writes->m_inUpdate ? 1 : 0;
        } else if (reported.contains("note_written")) {
            ++writes->m_notes;
            writes->m_notesByRowUpdates += writes->m_inUpdate ? 1 : 0;
        }
        return 0;
    }

    model::SqliteDatabase& m_db;
    bool m_inUpdate = false;
    int m_notesByRowUpdates = 0;
    int m_notes = 0;
    int m_rowUpdates = 0;
};

// Every comic's search text changes, each to a text of its own: the rows go out in a few
// statements, not one per comic; each comic is noted for the index once, by the store's trigger
// from inside the row writes, with no statement of its own that reads every row again only to
// note it; and each note holds the text the index was made from, so the index brought up to
// date matches the stored texts.
TEST_P(MultipleEditSearchTextTest, TheSaveWritesAndNotesEveryComicInAFewStatements)
{
    ASSERT_EQ(storedCount(u"SELECT count(*) FROM comic_search_pending"_s), 0);
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(GetParam().type(*window, u"Quarry Moth"_s));
    {
        const SaveWrites writes(store());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
        EXPECT_EQ(writes.notes(), comics);
        EXPECT_EQ(writes.notesByRowUpdates(), comics);
        EXPECT_LT(writes.rowUpdates(), comics / 10) << "for " << comics << " comics";
    }
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT SearchTextFolded) FROM comic"_s), comics);
    // Few enough for the save to bring the index up to date itself.
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic_search_pending"_s), 0);
    EXPECT_NO_THROW(
        store().exec("INSERT INTO comic_search(comic_search, rank) VALUES('integrity-check', 1)"));
}

INSTANTIATE_TEST_SUITE_P(PickListsShownInTheText, MultipleEditSearchTextTest,
                         testing::ValuesIn(kSearchedCases));

// A collection large enough that the save writes the comics' rows while the hooks of the next
// ones build their texts.
constexpr int kLargeCollection = 2500;

class LargeCollectionEditTest : public DocumentWindowFixture,
                                public testing::WithParamInterface<SearchedCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openRichCollection(kLargeCollection));
        ASSERT_NO_FATAL_FAILURE(listWholeCollection(kLargeCollection));
    }
    // Asked through a connection of its own, as another program reads the store.
    qint64 storedCount(const QString& sql) const
    {
        const model::SqliteDatabase other(session.context()->store().path(),
                                          model::SqliteDatabase::Mode::ReadOnly);
        model::SqliteStatement statement(other, sql);
        return statement.step() ? statement.int64(0) : -1;
    }
};

// A value new to its pick list, typed for every comic of a large rich collection: every comic's
// stored search text shows it, each still a text of its own, the folded copy follows, the list
// holds the value once, and the quick search's index stays whole.
TEST_P(LargeCollectionEditTest, EveryComicHoldsANewValueAndItsTextShowsIt)
{
    const QString name = u"Quarry Moth"_s;
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_GE(comics, kLargeCollection);
    ASSERT_TRUE(GetParam().type(*window, name));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE instr(SearchText, '%1') > 0"_s.arg(
                  name)),
              comics);
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT SearchTextFolded) FROM comic WHERE "
                          "instr(SearchTextFolded, 'quarry moth') > 0"_s),
              comics);
    EXPECT_EQ(
        storedCount(u"SELECT count(*) FROM lookup_value WHERE DisplayName = '%1'"_s.arg(name)), 1);
    // Too many for the save to bring the index up to date itself: the store's worker does.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return storedCount(u"SELECT count(*) FROM comic_search_pending"_s) == 0; },
        30000));
    EXPECT_NO_THROW(session.context()->store().mainConnection().exec(
        "INSERT INTO comic_search(comic_search, rank) VALUES('integrity-check', 1)"));
}

INSTANTIATE_TEST_SUITE_P(PickListsShownInTheText, LargeCollectionEditTest,
                         testing::ValuesIn(kSearchedCases));

// Comics with long plots: their rows hold more pages than the store's cache keeps while a whole
// table is read.
class LongPlotsTest : public MultipleEditWindowTest
{
protected:
    void reshapeCollection() override
    {
        model::Context& context = *session.document()->context();
        int n = 0;
        for (model::Object* object : context.fetch({u"Comic"_s}).objects)
            object->setValueForKey(u"Plot"_s, u"Plot %1 of a long run. "_s.arg(++n).repeated(2000));
        ASSERT_TRUE(context.save());
    }
};

// An edit over every comic reads their plots and notes for their search texts in one pass over
// their rows, before it writes. The write finds those rows in the store's cache and reads none of
// their pages from the file again, though the texts' build read whole tables of stories and
// credits in between, though a session's first save marks the journal as this file's through a
// connection of its own (which empties the cache of every other connection), and though the
// collection is larger than the connection's cache, as one of 100,000 comics is.
struct LongPlotsCase {
    const char* name;
    bool afterAnEarlierSave;
    bool storeLargerThanCache;
};

void PrintTo(const LongPlotsCase& c, std::ostream* out)
{
    *out << c.name;
}

const LongPlotsCase kLongPlotsCases[] = {
    {"FirstSaveOfTheSession", false, false},
    {"AfterAnEarlierSave", true, false},
    {"StoreLargerThanItsCache", true, true},
};

class LongPlotsSaveTest : public LongPlotsTest, public testing::WithParamInterface<LongPlotsCase>
{
};

INSTANTIATE_TEST_SUITE_P(Saves, LongPlotsSaveTest, testing::ValuesIn(kLongPlotsCases),
                         [](const testing::TestParamInfo<LongPlotsCase>& info) {
                             return info.param.name;
                         });

TEST_P(LongPlotsSaveTest, OkOverEveryComicReadsTheirRowsFromTheFileOnce)
{
    if (GetParam().afterAnEarlierSave) {
        // A page count, which no search text shows.
        model::Context& context = *session.context();
        context.fetch({u"Comic"_s}).objects.front()->setValueForKey(u"NumberOfPages"_s, 321);
        ASSERT_TRUE(context.save());
    }
    // A quarter of the store, in pages: the comics' rows no longer fit.
    const qint64 cacheSize = store().scalar("PRAGMA page_count") / 4;
    if (GetParam().storeLargerThanCache)
        store().exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize).toLatin1().constData());
    CBComicEditWindow* window = editEveryComic();
    ASSERT_TRUE(window && typeIntoCombo(*window, "editionString", u"Quarry Moth"_s));
    const auto longTexts = [](const QByteArray& sql) {
        return sql.startsWith("SELECT") && sql.contains("\"Plot\"") && sql.contains("\"comic\"");
    };
    const auto writes = [](const QByteArray& sql) {
        return sql.startsWith("UPDATE \"comic\"") ||
               sql.startsWith("INSERT INTO \"comic_search_pending\"");
    };
    const test::PageReads reads(store().handle());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    const int read = reads.pages(longTexts);
    EXPECT_GT(read, kComics) << "the plots read from the file";
    // A page or two besides the rows themselves may still be read.
    EXPECT_LE(reads.pages(writes), read / 100)
        << "pages of the comics' rows read again by the write, of " << read;
    if (GetParam().storeLargerThanCache) {
        EXPECT_EQ(store().scalar("PRAGMA cache_size"), cacheSize) << "back to its own size";
    }
}

// A field typed for every comic, and whether the list's sort (by series, then issue) reads it.
struct ListOrderCase {
    const char* field;
    std::function<bool(CBComicEditWindow&)> type;
    bool sortedBy;
};

void PrintTo(const ListOrderCase& c, std::ostream* out)
{
    *out << c.field;
}

const ListOrderCase kListOrderCases[] = {
    {"Number Of Pages", [](CBComicEditWindow& w) { return typePageCount(w, u"321"_s); }, false},
    {"Edition", [](CBComicEditWindow& w) { return kSearchedCases[0].type(w, u"Quarry Moth"_s); },
     false},
    {"Series", [](CBComicEditWindow& w) { return typeIntoCombo(w, "seriesString", u"Aardvark"_s); },
     true},
};

class ListOrderAfterEditTest : public MultipleEditWindowTest,
                               public testing::WithParamInterface<ListOrderCase>
{
};

// The list shows the same comics once the edit is saved: it orders them again only when the edit
// changed what it is sorted by, and then shows them in the new order.
TEST_P(ListOrderAfterEditTest, TheListSortsTheComicsAgainOnlyWhenTheirSortKeysChanged)
{
    ASSERT_FALSE(listModel().sort().empty());
    ASSERT_EQ(listModel().sort().front().keyPath, u"Series.sortString"_s);
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(GetParam().type(*window));
    const model::ObjectList before = listModel().rows();
    const qsizetype sortedBefore = listModel().sortedRowCount();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() >= comics; }));

    const model::ObjectList& after = listModel().rows();
    EXPECT_EQ(after, mainwindow::ItemListModel::sorted(after, listModel().sort()));
    if (GetParam().sortedBy) {
        EXPECT_GE(listModel().sortedRowCount() - sortedBefore, comics);
        EXPECT_NE(after, before) << "every comic is in one series now, ordered by issue";
    } else {
        EXPECT_EQ(listModel().sortedRowCount(), sortedBefore);
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(EditedFields, ListOrderAfterEditTest, testing::ValuesIn(kListOrderCases));

// An edition typed for every comic rewrites every comic's search text and its folded copy: SQLite
// allocates for each comic's row, and none of those allocations is counted under the lock SQLite
// keeps for the whole process, so its count of memory in use stays empty through the save.
TEST_F(MultipleEditWindowTest, SavingEveryComicsSearchTextCountsNoMemoryUnderALock)
{
    const QString name = u"Quarry Moth"_s;
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(typeIntoCombo(*window, "editionString", name));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE SearchText LIKE '%%1%'"_s.arg(name)),
              comics);
    EXPECT_EQ(sqlite3_memory_highwater(0), 0);
}

// Rebuilding every comic's search text and writing it out makes a bounded number of heap blocks a
// comic beyond what an edit whose value no search text shows makes: the text is stored as built
// when the comic holds no user-defined value, not copied through a list joined again, and its
// folded copy is folded straight into the text kept, not into a buffer copied once more, and
// the row writes convert each text to UTF-8 once, into one buffer that the index's note and the
// row's update both bind, not into a block per text and statement (three a comic). Each copy made
// again costs a block a comic on top of the 52 or so the row's rewrite (the store's own record,
// the change's bookkeeping) takes. Edits of the same field in turn are compared, the
// first of each having done what only a first does (the lists and long texts read).
TEST_F(MultipleEditWindowTest, RebuildingEveryComicsSearchTextMakesAFewHeapBlocksEach)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const auto okBlocks = [&](const std::function<bool(CBComicEditWindow&)>& type)
        -> std::optional<std::size_t> {
        CBComicEditWindow* window = editEveryComic();
        if (!window || !type(*window))
            return std::nullopt;
        return blocksOfOk(*window);
    };
    const auto edition = [](const QString& name) {
        return [name](CBComicEditWindow& w) { return typeIntoCombo(w, "editionString", name); };
    };
    const auto pages = [](const QString& count) {
        return [count](CBComicEditWindow& w) { return typePageCount(w, count); };
    };
    ASSERT_TRUE(okBlocks(edition(u"Quarry Moth"_s)));
    ASSERT_TRUE(okBlocks(pages(u"321"_s)));
    const auto searched = okBlocks(edition(u"Heron Lantern"_s));
    const auto unsearched = okBlocks(pages(u"123"_s));
    ASSERT_TRUE(searched && unsearched) << "a field could not be typed into, or OK did not end";
    const qint64 comics = storedCount(u"SELECT count(*) FROM comic"_s);
    ASSERT_GE(comics, kComics);
    const qint64 beyond = qint64(*searched) - qint64(*unsearched);
    EXPECT_LE(beyond, comics * 53)
        << "heap blocks for " << comics << " comics beyond an unsearched edit's " << *unsearched;
#endif
}

// A field typed for every comic, the n-th time, and the heap blocks a comic its OK may take.
struct BookkeptCase {
    const char* field;
    std::function<bool(CBComicEditWindow&, int n)> type;
    int blocksEach;
};

void PrintTo(const BookkeptCase& c, std::ostream* out)
{
    *out << c.field;
}

// A page count costs a comic its row's rewrite in the store and the note that it changed (its
// date parts are checked too, with no text made for the check); an edition costs its link to the
// value and its search text rebuilt and rewritten besides.
const BookkeptCase kBookkeptCases[] = {
    {"Number Of Pages",
     [](CBComicEditWindow& w, int n) { return typePageCount(w, QString::number(200 + n)); }, 86},
    {"Edition",
     [](CBComicEditWindow& w, int n) {
         return typeIntoCombo(w, "editionString", u"Printing %1"_s.arg(n));
     },
     216},
};

class BookkeptBlocksTest : public MultipleEditWindowTest,
                           public testing::WithParamInterface<BookkeptCase>
{
};

// OK notes each comic changed, and which of its values changed, to write their rows and forget
// them once saved: the comics lie side by side in one list for that, found through an index
// without a block of its own per comic, not each in a node (with a block for its changed bits) of
// one table and of two more by entity, freed one by one after the save. The second edit of the
// field is counted, the first having done what only a first does (the lists and texts read).
TEST_P(BookkeptBlocksTest, OkOverEveryComicTakesAFewHeapBlocksEach)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    std::optional<std::size_t> blocks;
    for (int n = 0; n < 2; ++n) {
        CBComicEditWindow* window = editEveryComic();
        ASSERT_TRUE(window && GetParam().type(*window, n)) << "the field could not be typed into";
        QApplication::processEvents();
        blocks = blocksOfOk(*window);
        ASSERT_TRUE(blocks) << "OK did not end the edit";
    }
    const qint64 comics = storedCount(u"SELECT count(*) FROM comic"_s);
    ASSERT_GE(comics, kComics);
    EXPECT_LE(qint64(*blocks), comics * GetParam().blocksEach)
        << "heap blocks for " << comics << " comics: " << double(*blocks) / double(comics)
        << " each";
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryComic, BookkeptBlocksTest, testing::ValuesIn(kBookkeptCases));

// A pick list no search text shows: the edit window's field and the list's key and column.
struct UnshownCase {
    const char* field;
    const char* list;
    const char* column;
};

void PrintTo(const UnshownCase& c, std::ostream* out)
{
    *out << c.list;
}

const UnshownCase kUnshownCases[] = {
    {"countryString", "Country", "country_id"},
    {"languageString", "Language", "language_id"},
    {"ageString", "Age", "age_id"},
    {"conditionString", "Condition", "condition_id"},
};

class UnshownPickListTest : public MultipleEditWindowTest,
                            public testing::WithParamInterface<UnshownCase>
{
protected:
    bool typeValue(CBComicEditWindow& window, const QString& name) const
    {
        auto* combo = qobject_cast<QComboBox*>(window.control(QString::fromLatin1(GetParam().field)));
        if (!combo || !combo->lineEdit())
            return false;
        showTabOf(window, *combo);
        combo->lineEdit()->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), name);
        return true;
    }
    // How many comics the store links to the value named `name` of the list.
    qsizetype holding(const QString& name) const
    {
        qsizetype count = 0;
        for (model::Object* comic : session.context()->fetch({u"Comic"_s}).objects) {
            const auto* value = dynamic_cast<const model::Reflectable*>(
                comic->valueForKey(QString::fromLatin1(GetParam().list)).toObject());
            count += value && value->valueForKey(u"DisplayName"_s).toString() == name;
        }
        return count;
    }
};

// A new value of a list no search text shows (a country, say), typed for every comic: neither the
// comics' new link nor the new value's name builds a comic's text, so OK writes no text and
// leaves every other column of the rows as it was. A rebuilt text is about fifty heap blocks a
// comic; with none built, OK takes a few blocks a comic beyond a page count's, for the link.
TEST_P(UnshownPickListTest, OkBuildsNoSearchText)
{
    const QString column = QString::fromLatin1(GetParam().column);
    const QStringList written{column, u"LastEditDate"_s, u"userDefinedValuesXML"_s};
    const QStringList untouched = comicRowsWithout(store(), written);
    CBComicEditWindow* window = editEveryComic();
    ASSERT_TRUE(window && typeValue(*window, u"Quarry Moth"_s)) << "the field could not be typed into";
    const qsizetype comics = window->selectedCollectibles().size();
    {
        const test::StatementCounter texts(store().handle(), [](const QByteArray& sql) {
            return sql.startsWith("UPDATE \"comic\"") && sql.contains("SearchText");
        });
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
        EXPECT_EQ(texts.count(), 0) << "statements writing search texts";
    }
    EXPECT_EQ(holding(u"Quarry Moth"_s), comics);
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT %1) FROM comic"_s.arg(column)), 1);
    EXPECT_EQ(comicRowsWithout(store(), written), untouched);
#ifndef CV_SANITIZER_BUILD
    // The first page count's OK does what only a first does: the second edits are compared.
    const auto okBlocks = [&](const std::function<bool(CBComicEditWindow&)>& type)
        -> std::optional<std::size_t> {
        CBComicEditWindow* edit = editEveryComic();
        if (!edit || !type(*edit))
            return std::nullopt;
        QApplication::processEvents();
        return blocksOfOk(*edit);
    };
    ASSERT_TRUE(okBlocks([](CBComicEditWindow& w) { return typePageCount(w, u"321"_s); }));
    const auto pages =
        okBlocks([](CBComicEditWindow& w) { return typePageCount(w, u"123"_s); });
    const auto value =
        okBlocks([&](CBComicEditWindow& w) { return typeValue(w, u"Heron Lantern"_s); });
    ASSERT_TRUE(pages && value) << "a field could not be typed into, or OK did not end";
    EXPECT_EQ(holding(u"Heron Lantern"_s), comics);
    EXPECT_LE(qint64(*value) - qint64(*pages), qint64(comics) * 12)
        << "heap blocks for " << comics << " comics beyond a page count's " << *pages;
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryComic, UnshownPickListTest, testing::ValuesIn(kUnshownCases));

// OK holds every comic's user-defined text back while the window sets its values, and lets each
// go as the comic is done, in the order the comics were given: that takes a few heap blocks in
// all, not a block for each comic (a hash set of the comics took one a comic at every multiple
// edit, whatever field it changed). A comic told done out of that order is still found, one
// given twice is held once, and a text that waits is written when its comic is done, or when
// the batch ends for a comic never told done.
TEST_F(MultipleEditWindowTest, HoldingEveryComicsUserTextTakesNoHeapBlockPerComic)
{
    std::vector<model::CBItem*> comics;
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
        if (auto* comic = dynamic_cast<model::CBComic*>(object))
            comics.push_back(comic);
    ASSERT_GE(comics.size(), std::size_t(kComics));
    // Each comic's values object is made when first asked for, held or not.
    for (model::CBItem* comic : comics)
        comic->userDefinedValues();
    const auto before = test::heapBlocksMadeByThisThread();
    {
        model::UserValuesBatch batch(comics);
        for (model::CBItem* comic : comics)
            batch.done(*comic);
    }
    const auto after = test::heapBlocksMadeByThisThread();
#ifndef CV_SANITIZER_BUILD
    ASSERT_TRUE(before && after);
    EXPECT_LE(*after - *before, 8u) << "heap blocks to hold and let go " << comics.size()
                                    << " comics' texts";
#endif

    model::CBItem& first = *comics.front();
    model::CBItem& second = *comics[1];
    model::CBItem& last = *comics.back();
    const std::vector<model::CBItem*> given{&first, &second, &last, &first};
    {
        model::UserValuesBatch batch(given);
        for (model::CBItem* comic : {&first, &second, &last})
            comic->setUDFXML(false);
        EXPECT_TRUE(first.userDefinedValues().storePending() &&
                    second.userDefinedValues().storePending() &&
                    last.userDefinedValues().storePending())
            << "a held text waits";
        batch.done(last);
        EXPECT_FALSE(last.userDefinedValues().storePending()) << "done out of order";
        batch.done(first);
        EXPECT_FALSE(first.userDefinedValues().storePending()) << "given twice, done once";
        first.setUDFXML(false);
        EXPECT_FALSE(first.userDefinedValues().storePending()) << "no longer held";
        EXPECT_TRUE(second.userDefinedValues().storePending());
    }
    EXPECT_FALSE(second.userDefinedValues().storePending()) << "written as the batch ends";
}

using MultipleEditHistoryTest = MultipleEditSearchTextTest;

// OK ends the edit's undo history, so the values it writes into every comic, the other side of
// each pick-list link and every comic's edit time record no undo step of their own: the group
// the edit closes holds no more steps than the edit held before OK, whatever the number of
// comics. The comics hold the value all the same.
TEST_P(MultipleEditHistoryTest, OkRecordsNoUndoStepForEachComic)
{
    const QString name = u"Heron Lantern"_s;
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(GetParam().type(*window, name));
    QUndoStack& history = session.document()->undoStack().stack();
    // The steps the edit's open group holds before OK (a new genre's own, say).
    const QUndoCommand* open = history.count() > 0 ? history.command(history.count() - 1) : nullptr;
    ASSERT_NE(open, nullptr) << "the edit opened no group";
    const int typed = open->childCount();
    const int closed = okStepsOf(*window);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_EQ(closed, typed) << "OK over " << comics << " comics recorded " << closed - typed
                             << " undo steps";
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE SearchText LIKE '%%1%'"_s.arg(name)),
              comics);
}

INSTANTIATE_TEST_SUITE_P(PickListsOfEveryComic, MultipleEditHistoryTest,
                         testing::ValuesIn(kSearchedCases));

using LinkBlocksTest = MultipleEditSearchTextTest;

// A pick-list value given to every comic links each comic to it once: noting that link for the
// store, adding the comic to the value's large list and grouping the link rows to write cost a
// few heap blocks a comic beyond what typing an edition costs (which rewrites the same rows and
// search texts), not a node or a list for each of them. A genre gains its link at about eight.
TEST_P(LinkBlocksTest, EachComicsNewLinkTakesAFewHeapBlocks)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const SearchedCase& edition = kSearchedCases[0];
    // The blocks of OK over every comic after `kase` typed `name`.
    const auto okBlocksOf = [&](const SearchedCase& kase, const QString& name)
        -> std::optional<std::size_t> {
        CBComicEditWindow* window = editEveryComic();
        if (!window || !kase.type(*window, name))
            return std::nullopt;
        QApplication::processEvents();
        return blocksOfOk(*window);
    };
    // The first edit of each field does what only a first does (making the value's controls,
    // reading lists): the second edits are compared.
    ASSERT_TRUE(okBlocksOf(edition, u"Edition A"_s));
    ASSERT_TRUE(okBlocksOf(GetParam(), u"Heron A"_s));
    const auto textBlocks = okBlocksOf(edition, u"Edition B"_s);
    const auto linkBlocks = okBlocksOf(GetParam(), u"Heron B"_s);
    ASSERT_TRUE(textBlocks && linkBlocks) << "the field could not be typed into, or OK did not end";
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    const qint64 beyond = qint64(*linkBlocks) - qint64(*textBlocks);
    EXPECT_LE(beyond, qint64(kComics) * 9)
        << "heap blocks for " << kComics << " comics beyond an edition's " << *textBlocks;
#endif
}

INSTANTIATE_TEST_SUITE_P(PickListsOfEveryComic, LinkBlocksTest,
                         testing::Values(kSearchedCases[1], kSearchedCases[2]));

// Delete in the empty credit table of the edit window of several comics: OK then takes every
// credit off every comic.
bool clearCreditTable(CBComicEditWindow& window)
{
    auto* credits = window.findChild<QWidget*>(u"tabCredits"_s);
    if (!credits || !window.creditsTable())
        return false;
    window.tabView()->setCurrentWidget(credits);
    window.creditsTable()->setFocus();
    QTest::keyClick(window.creditsTable(), Qt::Key_Delete);
    return true;
}

class LinkWorkTest : public MultipleEditWindowTest
{
protected:
    // The shared locks and the heap blocks the main thread takes from OK to the closed window
    // over every comic, after `type` typed into it; nothing when it could not be typed into, or
    // OK did not end the edit.
    struct OkWork {
        long locks = 0;
        long hashes = 0;
        long casts = 0;
        std::optional<std::size_t> blocks;
    };
    std::optional<OkWork> okWorkOf(const std::function<bool(CBComicEditWindow&)>& type)
    {
        CBComicEditWindow* window = editEveryComic();
        if (!window || !type(*window))
            return std::nullopt;
        QApplication::processEvents();
        const long locks = sharedLockTakes();
        const long hashes = textHashes();
        const long casts = dynamicCasts();
        OkWork work;
        work.blocks = blocksOfOk(*window);
        work.locks = sharedLockTakes() - locks;
        work.hashes = textHashes() - hashes;
        work.casts = dynamicCasts() - casts;
        if (editWindow())
            return std::nullopt;
        return work;
    }
    static std::function<bool(CBComicEditWindow&)> edition(const QString& name)
    {
        return [name](CBComicEditWindow& w) { return typeIntoCombo(w, "editionString", name); };
    }
    static std::function<bool(CBComicEditWindow&)> pageCount(const QString& count)
    {
        return [count](CBComicEditWindow& w) { return typePageCount(w, count); };
    }
};

// An edit of every comic, and the texts its OK may hash for each comic.
struct HashedCase {
    const char* edit;
    std::function<bool(CBComicEditWindow&)> type;
    double hashesEach;
};

void PrintTo(const HashedCase& c, std::ostream* out)
{
    *out << c.edit;
}

// A page count typed changes each comic alike, so each is noted changed by steps from one set
// of keys to the next that the first comic took, found again by the set they start from without
// hashing their key. A cleared credit table unlinks each credit from its comic, finding the
// comic's side of the link by its name once, and the comic notes its list changed for each
// credit, found by the step its previous credit took. A genre added links each comic to it:
// the link is noted for the store, and its row written, by the relationship's mapping it was
// made through, not by its join table's name hashed to note it (twice, to ask and to add) and
// its comic's entity's to write it.
const HashedCase kHashedCases[] = {
    {"page count", [](CBComicEditWindow& w) { return typePageCount(w, u"432"_s); }, 17.5},
    {"credits cleared", clearCreditTable, 122},
    {"genre added",
     [](CBComicEditWindow& w) { return kSearchedCases[2].type(w, u"Heron Lantern"_s); }, 75.5},
};

class HashedTextsTest : public LinkWorkTest, public testing::WithParamInterface<HashedCase>
{
};

TEST_P(HashedTextsTest, OkOverEveryComicHashesAFewTextsEach)
{
    // The first OK reads the lists and texts the comics' search texts show.
    ASSERT_TRUE(okWorkOf(pageCount(u"123"_s))) << "the page count could not be typed";
    const std::optional<OkWork> work = okWorkOf(GetParam().type);
    ASSERT_TRUE(work) << "the field could not be typed into, or OK did not end the edit";
    const qint64 comics = storedCount(u"SELECT count(*) FROM comic"_s);
    ASSERT_GE(comics, kComics);
    EXPECT_LE(double(work->hashes), double(comics) * GetParam().hashesEach)
        << "texts hashed for " << comics << " comics: " << double(work->hashes) / double(comics)
        << " each";
}

INSTANTIATE_TEST_SUITE_P(EveryComic, HashedTextsTest, testing::ValuesIn(kHashedCases));

// The first OK after the collection opened reads every list the comics' search texts show, and
// clearing the credits unlinks each credit from its comic and its person. The other side of each
// link, and the order key of each list read, are found by names this thread has asked the
// process-wide table of names for before: neither OK takes that table's lock more than a few
// times, whatever the number of comics, lists and credits.
TEST_F(LinkWorkTest, LinksReadAndUndoneTakeNoLockOfTheNameTableEach)
{
    const QString comicCredits = u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s;
    const qint64 credits = storedCount(comicCredits);
    ASSERT_GT(credits, kComics) << "the collection gives comics several credits";
    // A page count is no link and shows in no search text: its OK reads no list.
    const auto plain = okWorkOf(pageCount(u"321"_s));
    const auto typed = okWorkOf(edition(u"Quarry Moth"_s));
    const auto cleared = okWorkOf(clearCreditTable);
    ASSERT_TRUE(plain && typed && cleared) << "the edit could not be typed, or OK did not end";
    EXPECT_EQ(storedCount(comicCredits), 0);
    EXPECT_LT(typed->locks - plain->locks, kComics)
        << "reading the lists of " << kComics << " comics";
    EXPECT_LT(cleared->locks - plain->locks, kComics) << "unlinking " << credits << " credits";
}

// Comics holding many credits each: the work of a step that goes credit by credit outweighs
// the work it does for each comic.
class ManyCreditsTest : public LinkWorkTest
{
protected:
    static constexpr int kExtraCredits = 20;
    // Credited on every comic and nowhere else.
    static inline const QString kComicsOnlyPerson = u"Umberline Quask"_s;

    qint64 searchTextsNaming(const QString& name) const
    {
        return storedCount(u"SELECT count(*) FROM comic WHERE SearchText LIKE '%%1%'"_s.arg(name));
    }

    void reshapeCollection() override
    {
        document::CBDocument& document = *session.document();
        model::Context& context = *document.context();
        const std::vector<model::Object*> persons = context.fetch({u"CreditPerson"_s}).objects;
        ASSERT_FALSE(persons.empty());
        model::Object* onComicsOnly = model::CBItem::objectWithEntityNameAndProperty(
            u"CreditPerson"_s, u"DisplayName"_s, model::Value(kComicsOnlyPerson), context);
        ASSERT_NE(onComicsOnly, nullptr);
        std::size_t next = 0;
        for (model::Object* object : context.fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBComic*>(object);
            ASSERT_NE(comic, nullptr);
            comic->addCredit(onComicsOnly, 1);
            for (int i = 1; i < kExtraCredits; ++i)
                comic->addCredit(persons[next++ % persons.size()], 1 + i % 3);
        }
        document::PackageError error;
        ASSERT_TRUE(document.save(&error)) << error.message.toStdString();
    }
};

// Clearing the credits of every comic deletes the stored ones by their rows, unread: none is
// made into an object, linked to its comic and its person and put in its comic's list, only
// to be deleted. Beyond an OK that changes nothing a search text shows, the clear takes the
// heap blocks of rebuilding each comic's search text, not more for each of its credits; no
// search text names a person credited on the comics only.
TEST_F(ManyCreditsTest, ClearingEveryComicsCreditsWorksByComicNotByCredit)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const QString comicCredits = u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s;
    const qint64 credits = storedCount(comicCredits);
    const qint64 comics = storedCount(u"SELECT count(*) FROM comic"_s);
    ASSERT_GT(credits, comics * kExtraCredits) << "every comic holds many credits";
    ASSERT_EQ(searchTextsNaming(kComicsOnlyPerson), comics);
    const auto plain = okWorkOf(pageCount(u"321"_s));
    const auto cleared = okWorkOf(clearCreditTable);
    ASSERT_TRUE(plain && cleared) << "the edit could not be typed, or OK did not end";
    ASSERT_TRUE(plain->blocks && cleared->blocks);
    EXPECT_EQ(storedCount(comicCredits), 0);
    EXPECT_EQ(searchTextsNaming(kComicsOnlyPerson), 0)
        << "a search text still names a removed credit's person";
    const qint64 blocks = qint64(*cleared->blocks) - qint64(*plain->blocks);
    // Rebuilding a search text and rewriting the comic's row take some 90 blocks a comic;
    // reading, linking and deleting each credit would add more than one block a credit.
    EXPECT_LE(blocks, comics * 100) << "heap blocks for clearing " << credits << " credits of "
                                    << comics << " comics";
#endif
}

// The search texts the clear rebuilds show the stories' credits, kept in the table the comics'
// credits are: reading them reads the rows of the stories' credits, not the comics' deleted ones
// again only to skip them. The clear reads each comic's credit once, to delete it by its row.
TEST_F(ManyCreditsTest, ClearingEveryComicsCreditsReadsTheDeletedOnesOnce)
{
    const qint64 comicCredits =
        storedCount(u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s);
    const qint64 storyCredits =
        storedCount(u"SELECT count(*) FROM credit WHERE story_id IS NOT NULL"_s);
    ASSERT_GT(storyCredits, 0) << "the stories hold credits their comics' search texts show";
    ASSERT_TRUE(okWorkOf(pageCount(u"321"_s))) << "the page count could not be typed";
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(clearCreditTable(*window));
    QApplication::processEvents();
    qint64 read = 0;
    {
        const test::RowCounter rows(store().handle(), [](const QByteArray& sql) {
            return sql.toUpper().startsWith("SELECT") && sql.contains("\"credit\"");
        });
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        read = rows.rows();
    }
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s), 0);
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM credit"_s), storyCredits);
    EXPECT_LE(read, comicCredits + storyCredits)
        << "credit rows read for " << comicCredits << " comics' credits and " << storyCredits
        << " stories'";
}

// An edition typed for every comic after a save that built their search texts changes only the
// head of each text: the part its records show (the stories with their series, credits and
// characters, the comic's own credits, characters and links) is taken as that save stored it,
// not read and ranked again record by record, each story and the series and persons the records
// show cast to their classes. Counted beyond a page count's OK, which builds no text: reading
// the records again cast some six times more a comic of this collection, 35 in all.
TEST_F(LinkWorkTest, AHeadOnlyEditTakesTheRecordsPartAsStored)
{
    ASSERT_TRUE(okWorkOf(edition(u"Quarry Moth"_s))) << "the edition could not be typed";
    const auto plain = okWorkOf(pageCount(u"321"_s));
    const auto typed = okWorkOf(edition(u"Heron Lantern"_s));
    ASSERT_TRUE(plain && typed) << "the edit could not be typed, or OK did not end";
    const qint64 comics = storedCount(u"SELECT count(*) FROM comic"_s);
    ASSERT_GE(comics, kComics);
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE SearchText LIKE '%Heron Lantern%'"_s),
              comics);
    EXPECT_LE(typed->casts - plain->casts, comics * 31)
        << "casts for " << comics << " comics: " << double(typed->casts - plain->casts) / comics
        << " each";
}

// The first read of one comic's credits fills the credit lists of every comic at once, from one
// sorted list of all the credits' links: not from a list of its own for each comic, kept in a
// node of a table and grown credit by credit, then sorted through one more list each. With the
// credits themselves in memory already, the read makes a few blocks a comic (the block its
// filled list is kept in among them), not seven.
TEST_F(LinkWorkTest, ReadingEveryComicsCreditsMakesAFewBlocksAComic)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    model::Context& context = *session.context();
    ASSERT_FALSE(context.fetch({u"Creator"_s}).objects.empty()) << "the credits are in memory";
    const std::vector<model::Object*> comics = context.fetch({u"Comic"_s}).objects;
    ASSERT_GE(comics.size(), std::size_t(kComics));
    const qint64 holding =
        storedCount(u"SELECT count(DISTINCT comic_id) FROM credit WHERE comic_id IS NOT NULL"_s);
    ASSERT_GT(holding, kComics / 2) << "most comics hold credits";
    const auto before = test::heapBlocksMadeByThisThread();
    const qsizetype first = comics.front()->valueForKey(u"Creators"_s).toObjects().size();
    const auto after = test::heapBlocksMadeByThisThread();
    ASSERT_TRUE(before && after);
    qsizetype read = 0;
    for (const model::Object* comic : comics)
        read += comic->valueForKey(u"Creators"_s).toObjects().size();
    EXPECT_EQ(read, storedCount(u"SELECT count(*) FROM credit WHERE comic_id IS NOT NULL"_s));
    EXPECT_GE(first, 0);
    EXPECT_LE(qint64(*after - *before), 3 * holding + 20)
        << "for " << holding << " comics' credits";
#endif
}

using MultipleEditValueLookupTest = MultipleEditSearchTextTest;

// The support log, switched on for a while: each lookup of a value by its name writes a line to it.
class SupportLog
{
public:
    SupportLog()
    {
        CBDebugger::closeSharedDebugger();
        QFile::remove(CBDebugger::defaultFilePath());
        CBDebugger::enableDebugger(true);
    }
    ~SupportLog() { QFile::remove(CBDebugger::defaultFilePath()); }
    SupportLog(const SupportLog&) = delete;
    SupportLog& operator=(const SupportLog&) = delete;

    // Switches the log off and answers how many of its lines hold `text`.
    qsizetype linesHolding(const QString& text) const
    {
        CBDebugger::closeSharedDebugger();
        CBDebugger::enableDebugger(false);
        QFile file(CBDebugger::defaultFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).count(text);
    }
};

// An edition or a publisher typed for every comic is one value of the collection: OK looks it up
// by its name once for the edit, not once for each comic. Every comic is linked to that one value
// in the store.
TEST_P(MultipleEditValueLookupTest, OkLooksUpTheTypedValueOnceForEveryComic)
{
    const QString name = u"Lantern Press"_s;
    const QString entity = QString::fromLatin1(GetParam().field);
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(GetParam().type(*window, name));
    qsizetype lookups = 0;
    {
        const SupportLog log;
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        lookups = log.linesHolding(u"Fetching %1 took"_s.arg(entity));
    }
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    EXPECT_LE(lookups, 1) << "for " << comics << " comics";
    model::Context& main = *session.context();
    model::Context stored(main.store(), main.mapping(), model::Context::Role::Background);
    const model::Context::ReadScope reading(stored);
    const auto values = stored.fetch(
        {entity, model::Predicate::equals(u"DisplayName"_s, model::Value(name))});
    ASSERT_EQ(values.objects.size(), 1U) << "values named " << name.toStdString();
    qsizetype linked = 0;
    for (model::Object* comic : stored.fetch({u"Comic"_s}).objects)
        linked += comic->valueForKey(entity).toObject() == values.objects.front();
    EXPECT_EQ(linked, comics);
}

INSTANTIATE_TEST_SUITE_P(PickListsHeldAsTexts, MultipleEditValueLookupTest,
                         testing::Values(kSearchedCases[0], kSearchedCases[1]));

// One name typed into two pick lists of one edit names a value of each list: the value found for
// the first is not taken for the second.
TEST_F(MultipleEditWindowTest, OneNameTypedIntoTwoPickListsLinksAValueOfEach)
{
    const QString name = u"Lantern"_s;
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_TRUE(kSearchedCases[0].type(*window, name));
    ASSERT_TRUE(kSearchedCases[1].type(*window, name));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    model::Context& main = *session.context();
    model::Context stored(main.store(), main.mapping(), model::Context::Role::Background);
    const model::Context::ReadScope reading(stored);
    const auto comicsStored = stored.fetch({u"Comic"_s}).objects;
    for (const char* field : {kSearchedCases[0].field, kSearchedCases[1].field}) {
        const QString entity = QString::fromLatin1(field);
        const auto values = stored.fetch(
            {entity, model::Predicate::equals(u"DisplayName"_s, model::Value(name))});
        ASSERT_EQ(values.objects.size(), 1U) << field;
        qsizetype linked = 0;
        for (model::Object* comic : comicsStored)
            linked += comic->valueForKey(entity).toObject() == values.objects.front();
        EXPECT_EQ(linked, comics) << field;
    }
}

} // namespace
} // namespace cv::app

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
using Group = userfields::CBUserDefinedTabView::Group;
using StoredValues = QHash<qint64, QHash<QString, QString>>; // comic number: field key, value

// Types `text` into a field of the tab, over what it shows.
bool typeInto(QLineEdit* line, const QString& text)
{
    if (!line)
        return false;
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    return true;
}

// A user-defined field of the rich collection, how the user sets it for every comic, and the
// stored form the comics then hold (`before`: the comic's own stored form until then).
struct UserFieldCase {
    const char* field;
    std::function<bool(const Group&)> type;
    std::function<bool(const model::CBUserDefinedValue&, const QString& before)> holds;
    int linkWritesPerComic; // rows of the links to pick-list values written, at most
};

// Whether a statement writes links of a many-to-many relationship (comics to a pick-list value),
// one or a list of them.
bool writesALink(const QByteArray& sql)
{
    static const QRegularExpression link(
        u"^(INSERT OR IGNORE INTO \\S+ \\(\\S+, \\S+\\) (VALUES \\(\\?, \\?\\)|SELECT .*)|"
        u"DELETE FROM \\S+ WHERE \\S+ = \\? AND \\S+ (= \\?|IN .*))$"_s);
    return link.match(QString::fromUtf8(sql)).hasMatch();
}

void PrintTo(const UserFieldCase& c, std::ostream* out)
{
    *out << c.field;
}

bool storedAs(const model::CBUserDefinedValue& value, const QString& stored)
{
    return value.strValue() == stored;
}

const UserFieldCase kUserFieldCases[] = {
    {"Shelf", [](const Group& g) { return typeInto(g.line, u"Shelf Z"_s); },
     [](const auto& v, const QString&) { return storedAs(v, u"Shelf Z"_s); }, 0},
    {"Box",
     [](const Group& g) { return g.combo && typeInto(g.combo->lineEdit(), u"Box Z"_s); },
     [](const auto& v, const QString&) { return v.stringValue() == u"Box Z"_s; }, 2},
    {"Copies Printed", [](const Group& g) { return typeInto(g.line, u"4321"_s); },
     [](const auto& v, const QString&) { return storedAs(v, u"4321"_s); }, 0},
    {"Grade", [](const Group& g) { return typeInto(g.line, u"7.25"_s); },
     [](const auto& v, const QString&) { return storedAs(v, u"7.25"_s); }, 0},
    {"Signed",
     [](const Group& g) {
         // The box of several comics starts mixed and turns on by clicks.
         for (int click = 0;
              g.checkbox && click < 3 && g.checkbox->checkState() != Qt::Checked; ++click)
             QTest::mouseClick(g.checkbox, Qt::LeftButton, {},
                               QPoint(6, g.checkbox->height() / 2));
         return g.checkbox && g.checkbox->checkState() == Qt::Checked;
     },
     [](const auto& v, const QString&) { return storedAs(v, u"1"_s); }, 0},
    {"Graded On",
     [](const Group& g) {
         return g.day && g.month && g.combo && typeInto(g.day->lineEdit(), u"5"_s) &&
                typeInto(g.month->lineEdit(), u"6"_s) && typeInto(g.combo->lineEdit(), u"2001"_s);
     },
     [](const auto& v, const QString&) { return storedAs(v, u"5-6-2001"_s); }, 0},
    // The values each comic ticked stay ticked: the new one is added beside them.
    {"Variants",
     [](const Group& g) {
         if (!typeInto(g.addField, u"Misprint"_s) || !g.addButton)
             return false;
         QTest::mouseClick(g.addButton, Qt::LeftButton);
         return true;
     },
     [](const auto& v, const QString& before) {
         QStringList ids = before.split(u';', Qt::SkipEmptyParts);
         const QStringList now = v.strValue().split(u';', Qt::SkipEmptyParts);
         return now.size() == ids.size() + 1 && v.stringValue().contains(u"Misprint"_s) &&
                std::all_of(ids.begin(), ids.end(),
                            [&](const QString& id) { return now.contains(id); });
     },
     1},
};

// Edit Multiple of the user-defined fields, and what the store then holds.
class UserFieldFixture : public MultipleEditWindowTest
{
protected:
    QString metaKey(const char* field) const
    {
        const auto definition = session.document()->userDefinedFields()
                                    .findUserDefinedFieldByFieldName(QString::fromUtf8(field));
        return definition ? definition->metaKey : QString();
    }

public:
    // Types the case's value into its field on the window's user-defined tab.
    bool typeUserValue(CBComicEditWindow& window, const UserFieldCase& kase) const
    {
        const QString key = metaKey(kase.field);
        window.tabView()->setCurrentWidget(window.userDefinedTab());
        const Group* group = key.isEmpty() ? nullptr : window.userDefinedTab()->groupFor(key);
        return group && kase.type(*group);
    }

protected:

    // Calls `visit` with every comic as the store holds it, read in a context of its own.
    void forEachStoredComic(const std::function<void(model::CBComic&)>& visit) const
    {
        model::Context& main = *session.context();
        model::Context stored(main.store(), main.mapping(), model::Context::Role::Background);
        const model::Context::ReadScope reading(stored);
        for (model::Object* object : stored.fetch({u"Comic"_s}).objects)
            if (auto* comic = dynamic_cast<model::CBComic*>(object))
                visit(*comic);
    }

    // Every comic's user-defined values as the store holds them.
    StoredValues storedValues() const
    {
        StoredValues values;
        forEachStoredComic([&](model::CBComic& comic) {
            QHash<QString, QString>& held = values[comic.uniqueID()];
            for (const auto& value : comic.userDefinedValues().getUserDefinedValues())
                held.insert(value->fieldMetaKey(), value->strValue());
        });
        return values;
    }

    // The comics that do not hold `kase`'s value for `key`, or lost or changed another value.
    QStringList wrongComics(const StoredValues& before, const QString& key,
                            const UserFieldCase& kase) const
    {
        QStringList wrong;
        forEachStoredComic([&](model::CBComic& comic) {
            QHash<QString, QString> expected = before.value(comic.uniqueID());
            const QString own = expected.take(key);
            QHash<QString, QString> others;
            const model::CBUserDefinedValue* edited = nullptr;
            for (const auto& value : comic.userDefinedValues().getUserDefinedValues()) {
                if (value->fieldMetaKey() == key)
                    edited = value.get();
                else
                    others.insert(value->fieldMetaKey(), value->strValue());
            }
            if (!edited || !kase.holds(*edited, own) || others != expected)
                wrong << u"%1 (%2)"_s.arg(comic.uniqueID()).arg(edited ? edited->strValue()
                                                                       : u"none"_s);
        });
        return wrong;
    }

    // Types the case's value for every comic, clicks OK and answers the library calls it made
    // and the links it wrote.
    std::optional<std::array<int, 5>> saveEveryComic(const UserFieldCase& kase)
    {
        CBComicEditWindow* window = editEveryComic();
        if (!window || !typeUserValue(*window, kase))
            return std::nullopt;
        return clickOkCounting(*window);
    }

    // Clicks OK of the edit window and answers the comics edited, the library calls the save
    // made and the links it wrote.
    std::optional<std::array<int, 5>> clickOkCounting(CBComicEditWindow& window)
    {
        LibraryCalls& calls = libraryCalls();
        const std::array<int, 3> start{calls.inflates.load(), calls.parses.load(),
                                       calls.deflates.load()};
        const int edited = int(window.selectedCollectibles().size());
        const test::StatementCounter links(store().handle(), writesALink);
        const std::uint64_t looked = session.context()->candidatesVisited();
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        lookedAt = session.context()->candidatesVisited() - looked;
        if (editWindow())
            return std::nullopt;
        return std::array<int, 5>{edited, calls.inflates - start[0], calls.parses - start[1],
                                  calls.deflates - start[2], links.count()};
    }

    // Saves `kase` for every comic: each holds the value and keeps its others, and the texts were
    // decompressed, parsed and compressed at most `worked` times (by default once a comic).
    void expectEveryComicSaved(const UserFieldCase& kase, std::optional<int> worked)
    {
        const StoredValues before = storedValues();
        const auto calls = saveEveryComic(kase);
        ASSERT_TRUE(calls) << "the field could not be typed into, or OK did not end the edit";
        const auto [comics, inflates, parses, deflates, links] = *calls;
        EXPECT_GE(comics, kComics);
        EXPECT_EQ(wrongComics(before, metaKey(kase.field), kase), QStringList());
        // A pick list moves each comic from its value to the new one; a checkbox list adds the
        // new value beside those each comic keeps, whose links stay as they are.
        EXPECT_LE(links, kase.linkWritesPerComic * comics) << "links written";
        const int most = worked.value_or(comics);
        EXPECT_LE(inflates, most) << "decompressed";
        EXPECT_LE(parses, most) << "parsed";
        EXPECT_LE(deflates, most) << "compressed";
    }

    std::uint64_t lookedAt = 0; // the objects the last save's fetches looked at
};

class MultipleEditUserFieldTest : public UserFieldFixture,
                                  public testing::WithParamInterface<UserFieldCase>
{
};

TEST_P(MultipleEditUserFieldTest, EveryComicHoldsTheTypedValueAndWorksItsTextOnce)
{
    // Each comic's stored text is decompressed and parsed when the save first sets its value,
    // and compressed once when the comic is done.
    expectEveryComicSaved(GetParam(), std::nullopt);
}

// A user-defined value typed for every comic is all that changes in their search texts: the save
// reads none of the sections, credits, appearances, links, genres or tags the rest of each
// comic's text is made of.
TEST_P(MultipleEditUserFieldTest, TheSaveReadsNothingElseTheSearchTextsShow)
{
    const StoredValues before = storedValues();
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(typeUserValue(*window, GetParam()));
    static const QRegularExpression othersShown(
        u"^SELECT .*FROM \"(story|credit|appearance|link|comic_genre|comic_tag)\""_s);
    QStringList reads;
    {
        const test::StatementCounter counter(store().handle(), [&](const QByteArray& sql) {
            if (othersShown.match(QString::fromUtf8(sql)).hasMatch())
                reads << QString::fromUtf8(sql.left(60));
            return true;
        });
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    }
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    EXPECT_EQ(reads.join(u" | "_s).toStdString(), "");
    EXPECT_EQ(wrongComics(before, metaKey(GetParam().field), GetParam()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(UserDefinedFieldTypes, MultipleEditUserFieldTest,
                         testing::ValuesIn(kUserFieldCases));

using UserFieldLookupTest = UserFieldFixture;

// A cover price typed for every comic leaves the user-defined fields, whose controls stay blank,
// alone: no comic's user-defined text is decompressed, parsed or compressed, though the comics
// hold a value of every type, a date and ticked checkbox-list values among them.
TEST_F(UserFieldLookupTest, ABuiltInFieldLeavesEveryComicsUserTextAlone)
{
    const StoredValues before = storedValues();
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    auto* price = qobject_cast<QLineEdit*>(window->control(u"CoverPrice"_s));
    if (auto* combo = qobject_cast<QComboBox*>(window->control(u"CoverPrice"_s)))
        price = combo->lineEdit();
    ASSERT_TRUE(typeInto(price, u"3.75"_s));
    const auto calls = clickOkCounting(*window);
    ASSERT_TRUE(calls) << "OK did not end the edit";
    const auto [comics, inflates, parses, deflates, links] = *calls;
    EXPECT_GE(comics, kComics);
    EXPECT_EQ(inflates, 0) << "decompressed";
    EXPECT_EQ(parses, 0) << "parsed";
    EXPECT_EQ(deflates, 0) << "compressed";
    EXPECT_EQ(links, 0);
    EXPECT_EQ(storedValues(), before);
    qsizetype priced = 0;
    forEachStoredComic([&](model::CBComic& comic) {
        priced += std::abs(comic.valueForKey(u"CoverPrice"_s).toDouble() - 3.75) < 1e-9;
    });
    EXPECT_EQ(priced, comics);
}

// A pick list and a checkbox list find the values they name once for the whole edit, not again
// for each comic: their save looks at hardly more of the store's objects than a text's.
TEST_F(UserFieldLookupTest, PickListsFindTheirValuesOnceForEveryComic)
{
    ASSERT_TRUE(saveEveryComic(kUserFieldCases[0]));
    const std::uint64_t text = lookedAt;
    for (const UserFieldCase& kase : {kUserFieldCases[1], kUserFieldCases[6]}) {
        const auto calls = saveEveryComic(kase);
        ASSERT_TRUE(calls) << kase.field;
        EXPECT_LE(lookedAt, text + std::uint64_t((*calls)[0]))
            << kase.field << ": a text's save looked at " << text;
    }
}

// A pick-list value typed for every comic, or a checkbox-list value ticked for them all: the
// links to each value are written together for the comics, not one statement a comic, and the
// store links every comic to the typed value.
struct LinkedValueCase {
    const UserFieldCase& field;
    const char* typed;
};

void PrintTo(const LinkedValueCase& c, std::ostream* out)
{
    *out << c.field.field;
}

class LinkedUserFieldTest : public UserFieldFixture,
                            public testing::WithParamInterface<LinkedValueCase>
{
};

TEST_P(LinkedUserFieldTest, EachValuesLinksAreWrittenTogether)
{
    const LinkedValueCase& kase = GetParam();
    const QString key = metaKey(kase.field.field);
    QSet<QString> heldValues;
    for (const QHash<QString, QString>& held : storedValues())
        for (const QString& id : held.value(key).split(u';', Qt::SkipEmptyParts))
            heldValues.insert(id);
    ASSERT_FALSE(heldValues.isEmpty());
    const auto calls = saveEveryComic(kase.field);
    ASSERT_TRUE(calls) << "the field could not be typed into, or OK did not end the edit";
    const int comics = (*calls)[0];
    const int links = (*calls)[4];
    EXPECT_GE(comics, kComics);
    // The values left and the one typed, each a statement.
    EXPECT_LE(links, heldValues.size() + 1) << "statements writing links";
    EXPECT_EQ(storedCount(u"SELECT count(DISTINCT l.comic_id) FROM comic_udf_value l "
                          u"JOIN person p ON p.id = l.person_id WHERE p.DisplayName = '%1'"_s.arg(
                              QLatin1String(kase.typed))),
              comics);
}

INSTANTIATE_TEST_SUITE_P(UserDefinedFieldTypes, LinkedUserFieldTest,
                         testing::Values(LinkedValueCase{kUserFieldCases[1], "Box Z"},
                                         LinkedValueCase{kUserFieldCases[6], "Misprint"}));

// Comics that all hold the same user-defined values, as a multiple edit leaves them.
class SameUserValuesTest : public UserFieldFixture
{
protected:
    void reshapeCollection() override
    {
        document::CBDocument& document = *session.document();
        model::Context& context = *document.context();
        const auto fields = document.userDefinedFields().getUDFFieldsForTableViewType(
            UserDefinedListType::Items);
        for (model::Object* object : context.fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBComic*>(object);
            if (!comic)
                continue;
            QStringList keys;
            for (const UserDefinedFieldDefinition& field : fields)
                keys << field.metaKey;
            comic->userDefinedValues().removeUserDefinedValuesFromFieldList(keys);
            for (const UserDefinedFieldDefinition& field : fields)
                comic->userDefinedValues().addUserDefinedValueFromString(
                    field.fieldType == UserDefinedFieldType::Checkbox ? u"1"_s : u"Same"_s,
                    field);
            comic->setDirty(true);
        }
        document::PackageError error;
        ASSERT_TRUE(document.save(&error)) << error.message.toStdString();
    }

    // The edit window of every comic with the field typed into on its tab; none when the field
    // is not there or could not be typed into.
    CBComicEditWindow* typedIntoEveryComic(const char* field,
                                           const std::function<bool(const Group&)>& type)
    {
        CBComicEditWindow* window = editEveryComic();
        const QString key = metaKey(field);
        if (!window || key.isEmpty())
            return nullptr;
        window->tabView()->setCurrentWidget(window->userDefinedTab());
        const Group* group = window->userDefinedTab()->groupFor(key);
        return group && type(*group) ? window : nullptr;
    }

    // The heap blocks the main thread takes from OK to the closed window, after the field was
    // typed into; nothing when the build cannot count them or the edit did not end.
    std::optional<std::size_t> okBlocks(const char* field,
                                        const std::function<bool(const Group&)>& type)
    {
        CBComicEditWindow* window = typedIntoEveryComic(field, type);
        return window ? blocksOfOk(*window) : std::nullopt;
    }
};

TEST_F(SameUserValuesTest, ComicsHoldingTheSameTextShareItsWork)
{
    const UserFieldCase& kase = kUserFieldCases[0];
    const StoredValues before = storedValues();
    ASSERT_GE(before.size(), kComics);
    const auto calls = saveEveryComic(kase);
    ASSERT_TRUE(calls);
    const auto [comics, inflates, parses, deflates, links] = *calls;
    EXPECT_GE(comics, kComics);
    EXPECT_EQ(wrongComics(before, metaKey(kase.field), kase), QStringList());
    EXPECT_EQ(links, 0);
    // The texts some comics hold otherwise (the generator's comics may carry a cover size) are
    // worked on their own; the rest share one of each.
    EXPECT_LE(inflates, 3);
    EXPECT_LE(parses, 3);
    EXPECT_LE(deflates, 3);
}

class SameUserValuesOfEveryTypeTest : public SameUserValuesTest,
                                      public testing::WithParamInterface<UserFieldCase>
{
};

// The other types share the work of a text the comics hold alike too, from the checks of the
// typed value before the save to the writing of each comic's text.
TEST_P(SameUserValuesOfEveryTypeTest, ComicsHoldingTheSameTextShareItsWork)
{
    expectEveryComicSaved(GetParam(), 3);
}

INSTANTIATE_TEST_SUITE_P(UserDefinedFieldTypes, SameUserValuesOfEveryTypeTest,
                         testing::ValuesIn(std::begin(kUserFieldCases) + 1,
                                           std::end(kUserFieldCases)));

// A value typed for every comic, as two edits type it one after the other: each comic's stored
// form is worked out once for all of them, not formatted again, split and joined for each comic,
// and each comic is linked once to a checkbox-list value ticked for them all. What the edit makes
// for each comic beyond what a text's edit makes is bounded: a few blocks for the kind's own
// controls and checks, and for a checkbox list the store's note of the link each comic gains.
// Formatting a date again for each comic makes seven blocks a comic; linking each comic twice
// and splitting and joining its list, ten.
struct FormedOnceCase {
    const char* field;
    std::function<bool(const Group&, const QString&)> type;
    const char* typed[2];
    int blocksPerComic; // beyond a text's, at most
};

void PrintTo(const FormedOnceCase& c, std::ostream* out)
{
    *out << c.field;
}

bool typeDate(const Group& g, const QString& date)
{
    const QStringList parts = date.split(u'-');
    return g.day && g.month && g.combo && typeInto(g.day->lineEdit(), parts.value(0)) &&
           typeInto(g.month->lineEdit(), parts.value(1)) &&
           typeInto(g.combo->lineEdit(), parts.value(2));
}

bool tick(const Group& g, const QString& name)
{
    if (!typeInto(g.addField, name) || !g.addButton)
        return false;
    QTest::mouseClick(g.addButton, Qt::LeftButton);
    return true;
}

bool choose(const Group& g, const QString& name)
{
    return g.combo && typeInto(g.combo->lineEdit(), name);
}

const FormedOnceCase kFormedOnceCases[] = {
    {"Graded On", typeDate, {"5-6-2001", "7-8-2002"}, 3},
    // Each comic's link moves from the value it held to the new one, and the store notes both
    // links: under ten blocks. The comics whose texts show the new value are those of its list,
    // each once already: indexing them again to find them cost a block each.
    {"Box", choose, {"Box Y", "Box X"}, 10},
    // The link a comic gains is noted for the store's link rows: about thirteen blocks.
    {"Variants", tick, {"Misprint", "Reprint"}, 16},
};

class FormedOnceTest : public SameUserValuesTest, public testing::WithParamInterface<FormedOnceCase>
{
};

TEST_P(FormedOnceTest, EachComicMakesNoMoreThanATextsEdit)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const FormedOnceCase& kase = GetParam();
    const auto text = [](const char* typed) {
        return [typed](const Group& g) { return typeInto(g.line, QString::fromUtf8(typed)); };
    };
    const auto typed = [&](int i) {
        return
            [&kase, i](const Group& g) { return kase.type(g, QString::fromUtf8(kase.typed[i])); };
    };
    // The first edit of each field does what only a first does (reading every comic's values,
    // making the field's controls): the second edits are compared.
    ASSERT_TRUE(okBlocks("Shelf", text("Shelf Y")));
    ASSERT_TRUE(okBlocks(kase.field, typed(0)));
    const auto textBlocks = okBlocks("Shelf", text("Shelf Z"));
    const auto kindBlocks = okBlocks(kase.field, typed(1));
    ASSERT_TRUE(textBlocks && kindBlocks) << "the field could not be typed into, or OK did not end";
    const qint64 beyond = qint64(*kindBlocks) - qint64(*textBlocks);
    EXPECT_LE(beyond, qint64(kComics) * kase.blocksPerComic)
        << "heap blocks for " << kComics << " comics beyond a text's " << *textBlocks;
#endif
}

INSTANTIATE_TEST_SUITE_P(UserDefinedFieldTypes, FormedOnceTest,
                         testing::ValuesIn(kFormedOnceCases));

using LinkedTypeChecksTest = FormedOnceTest;

// The OK of a user-defined value typed for every comic takes the comics from the list the tab
// resolved when the edit began, not by a cast for each comic in each of the save's passes: a
// text's edit makes a few type checks a comic (three passes took some twelve). A pick-list value
// or a checkbox-list tick changes a link of each comic besides, and each side of a link tells
// whether the change shows in search texts by its class, found once a class, not by up to five
// casts for the value's side each time: a few more a comic (moving every comic's pick-list link
// took some eleven).
TEST_P(LinkedTypeChecksTest, EachComicsLinkTakesAFewTypeChecks)
{
    const FormedOnceCase& kase = GetParam();
    const auto typed = [&](const char* text) {
        return [text](const Group& g) { return typeInto(g.line, QString::fromUtf8(text)); };
    };
    const auto chosen = [&](int i) {
        return
            [&kase, i](const Group& g) { return kase.type(g, QString::fromUtf8(kase.typed[i])); };
    };
    const auto checksOfOk =
        [&](const char* field,
            const std::function<bool(const Group&)>& type) -> std::optional<long> {
        CBComicEditWindow* window = typedIntoEveryComic(field, type);
        if (!window)
            return std::nullopt;
        const long before = dynamicCasts();
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        if (editWindow())
            return std::nullopt;
        return dynamicCasts() - before;
    };
    // The first edit of each field does what only a first does: the second edits are compared.
    ASSERT_TRUE(checksOfOk("Shelf", typed("Shelf Y")));
    ASSERT_TRUE(checksOfOk(kase.field, chosen(0)));
    const auto textChecks = checksOfOk("Shelf", typed("Shelf Z"));
    const auto linkChecks = checksOfOk(kase.field, chosen(1));
    ASSERT_TRUE(textChecks && linkChecks) << "the field could not be typed into, or OK did not end";
    EXPECT_LE(*textChecks, qint64(kComics) * 6) << "type checks for " << kComics << " comics";
    EXPECT_LE(*linkChecks - *textChecks, qint64(kComics) * 4)
        << "type checks for " << kComics << " comics beyond a text's " << *textChecks;
}

INSTANTIATE_TEST_SUITE_P(LinkedUserFields, LinkedTypeChecksTest,
                         testing::Values(kFormedOnceCases[1], kFormedOnceCases[2]));

// The shown names of the pick-list values the comics hold in their user-defined fields are
// looked up once for the whole save, not again for every comic whose search text is rebuilt.
TEST_F(SameUserValuesTest, RebuiltSearchTextsLookUpSharedValuesOnce)
{
    const auto calls = saveEveryComic(kUserFieldCases[0]);
    ASSERT_TRUE(calls);
    const int comics = (*calls)[0];
    ASSERT_GE(comics, kComics);
    int holdingSame = 0;
    forEachStoredComic([&](model::CBComic& comic) {
        holdingSame += comic.SearchText().contains(u"Same"_s);
    });
    EXPECT_EQ(holdingSame, comics) << "every comic's search text shows the shared values";
    // The edit itself looks at about one object a comic; looking up the pick-list and the
    // checkbox-list value every comic holds would add two more a comic.
    EXPECT_LT(lookedAt, 2 * std::uint64_t(comics)) << "objects looked at by the save's fetches";
}

// A text typed for every comic does hardly more for a comic that holds other user-defined values:
// the key of its values' written text, its search text and the part of the held search text its
// values were are each put together in one block for the comic, not grown value by value.
// Comics holding a value of every type are compared with the same comics holding the text alone.
TEST_F(SameUserValuesTest, ATextsEditDoesNoMoreForAComicHoldingOtherValues)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const auto text = [](const QString& typed) {
        return [typed](const Group& g) { return typeInto(g.line, typed); };
    };
    // The first edit does what only a first does (reading every comic's values, making the
    // field's controls): the second edits are compared.
    ASSERT_TRUE(okBlocks("Shelf", text(u"Shelf Y"_s)));
    const auto withOthers = okBlocks("Shelf", text(u"Shelf Z"_s));
    ASSERT_TRUE(withOthers) << "the field could not be typed into, or OK did not end";

    document::CBDocument& document = *session.document();
    QStringList others;
    for (const UserDefinedFieldDefinition& field :
         document.userDefinedFields().getUDFFieldsForTableViewType(UserDefinedListType::Items))
        if (field.metaKey != metaKey("Shelf"))
            others << field.metaKey;
    ASSERT_GE(others.size(), 6);
    for (model::Object* object : document.context()->fetch({u"Comic"_s}).objects)
        if (auto* comic = dynamic_cast<model::CBComic*>(object))
            comic->userDefinedValues().removeUserDefinedValuesFromFieldList(others);
    document::PackageError error;
    ASSERT_TRUE(document.save(&error)) << error.message.toStdString();
    ASSERT_TRUE(okBlocks("Shelf", text(u"Shelf X"_s)));
    const auto alone = okBlocks("Shelf", text(u"Shelf W"_s));
    ASSERT_TRUE(alone) << "the field could not be typed into, or OK did not end";

    // What stays is the store's share of the longer texts, under two blocks a value: putting
    // the texts together value by value made six or seven.
    const qint64 beyond = qint64(*withOthers) - qint64(*alone);
    EXPECT_LE(beyond, qint64(kComics) * others.size() * 3 / 2)
        << "heap blocks for " << kComics << " comics holding " << others.size()
        << " other values, beyond " << *alone << " for the text alone";
#endif
}

// Comics holding the same values of every type, given one more value alike, each hold the very
// texts the comic before them held: the key of their written values text, the text put together
// to be compressed and the list of values their search text is made of are then known by those
// texts' addresses, not made again for each comic. What each comic still makes beyond a page
// count's edit (which puts the edit mark and the values text together too, but rewrites no search
// text) is the store's rewrite of its row and texts, about fifty blocks; the texts made again for
// each comic were one more. Second edits are compared, the first of each field having read every
// comic's values and long texts.
TEST_F(SameUserValuesTest, AValueTypedForComicsHoldingTheSameValuesIsWorkedOnceForThemAll)
{
#ifdef CV_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer owns the heap calls";
#else
    const auto text = [](const QString& typed) {
        return [typed](const Group& g) { return typeInto(g.line, typed); };
    };
    const auto pagesBlocks = [&](const QString& count) -> std::optional<std::size_t> {
        CBComicEditWindow* window = editEveryComic();
        if (!window || !typePageCount(*window, count))
            return std::nullopt;
        return blocksOfOk(*window);
    };
    ASSERT_TRUE(okBlocks("Copies Printed", text(u"4321"_s)));
    ASSERT_TRUE(pagesBlocks(u"321"_s));
    const auto userBlocks = okBlocks("Copies Printed", text(u"1234"_s));
    const auto pages = pagesBlocks(u"123"_s);
    ASSERT_TRUE(userBlocks && pages) << "a field could not be typed into, or OK did not end";
    const qint64 comics = storedCount(u"SELECT count(*) FROM comic"_s);
    ASSERT_GE(comics, kComics);
    const qint64 beyond = qint64(*userBlocks) - qint64(*pages);
    EXPECT_LE(beyond, comics * 51)
        << "heap blocks for " << comics << " comics beyond a page count's " << *pages;
#endif
}

// What the user types in an edit window.
using Typing = std::function<bool(const UserFieldFixture&, CBComicEditWindow&)>;

// The edit windows a kind of edit opens, one after the other, each ended by OK.
enum class Opened { EveryComic, FirstComic };

// One kind of field typed for every comic (or for the first one, or several fields in turn):
// what the user does in the windows.
struct EditedKind {
    const char* name;
    Typing type;
    std::vector<std::pair<Opened, Typing>> more; // the windows opened after the first
    Opened opened = Opened::EveryComic;
};

void PrintTo(const EditedKind& kind, std::ostream* out)
{
    *out << kind.name << (kind.opened == Opened::FirstComic ? " and Edition of one comic" : "");
}

std::vector<EditedKind> editedKinds()
{
    std::vector<EditedKind> kinds;
    for (const SearchedCase& searched : kSearchedCases)
        kinds.push_back({searched.field, [&searched](const UserFieldFixture&, CBComicEditWindow& w) {
                             return searched.type(w, u"Quarry Moth"_s);
                         }});
    const Typing clearCredits = [](const UserFieldFixture&, CBComicEditWindow& w) {
        w.tabView()->setCurrentWidget(w.findChild<QWidget*>(u"tabCredits"_s));
        w.creditsTable()->setFocus();
        QTest::keyClick(w.creditsTable(), Qt::Key_Delete);
        return true;
    };
    kinds.push_back({"Credits", clearCredits});
    kinds.push_back({"Number Of Pages", [](const UserFieldFixture&, CBComicEditWindow& w) {
                         auto* line = qobject_cast<QLineEdit*>(w.control(u"NumberOfPages"_s));
                         if (!line)
                             return false;
                         w.tabView()->setCurrentIndex(0);
                         return typeInto(line, u"321"_s);
                     }});
    const auto typeUserValue = [](const UserFieldCase& field) -> Typing {
        return [&field](const UserFieldFixture& f, CBComicEditWindow& w) {
            return f.typeUserValue(w, field);
        };
    };
    for (const UserFieldCase& field : kUserFieldCases)
        kinds.push_back({field.field, typeUserValue(field)});
    // A save after a save whose text was built from the values then held.
    kinds.push_back({"Shelf, then Grade", typeUserValue(kUserFieldCases[0]),
                     {{Opened::EveryComic, typeUserValue(kUserFieldCases[3])}}});
    // The comic's own part and a user-defined value change in one save, of one comic or all.
    const SearchedCase& edition = kSearchedCases[0];
    for (const UserFieldCase& field : kUserFieldCases) {
        const Typing both = [&edition, &field](const UserFieldFixture& f, CBComicEditWindow& w) {
            return edition.type(w, u"Quarry Moth"_s) && f.typeUserValue(w, field);
        };
        kinds.push_back({field.field, both, {}, Opened::FirstComic});
    }
    kinds.push_back({"Edition and Shelf",
                     [&edition](const UserFieldFixture& f, CBComicEditWindow& w) {
                         return edition.type(w, u"Quarry Moth"_s) &&
                                f.typeUserValue(w, kUserFieldCases[0]);
                     }});
    // Texts rebuilt from the plots and notes the saves before stored in them, directly or
    // through a save that rebuilt only their user-defined part.
    const SearchedCase& publisher = kSearchedCases[1];
    const Typing typePublisher = [&publisher](const UserFieldFixture&, CBComicEditWindow& w) {
        return publisher.type(w, u"Quarry Moth Press"_s);
    };
    const Typing typeEdition = [&edition](const UserFieldFixture&, CBComicEditWindow& w) {
        return edition.type(w, u"Quarry Moth"_s);
    };
    kinds.push_back(
        {"Edition, then Publisher", typeEdition, {{Opened::EveryComic, typePublisher}}});
    kinds.push_back({"Edition, then Shelf, then Publisher",
                     typeEdition,
                     {{Opened::EveryComic, typeUserValue(kUserFieldCases[0])},
                      {Opened::EveryComic, typePublisher}}});
    // Texts whose records' part (the stories, credits, links) the save before stored: a value
    // now also shown before it, one shown before it then but no longer, the records changed.
    const auto named = [](const SearchedCase& field, const QString& name) -> Typing {
        return [&field, name](const UserFieldFixture&, CBComicEditWindow& w) {
            return field.type(w, name);
        };
    };
    const QString chapter = u"Chapter 1"_s; // every comic's first story's subtitle
    kinds.push_back({"Edition, then Publisher named as a chapter",
                     typeEdition,
                     {{Opened::EveryComic, named(publisher, chapter)}}});
    kinds.push_back({"Edition named as a chapter, then Publisher",
                     named(edition, chapter),
                     {{Opened::EveryComic, typePublisher}}});
    kinds.push_back({"Edition, then Credits, then Publisher",
                     typeEdition,
                     {{Opened::EveryComic, clearCredits}, {Opened::EveryComic, typePublisher}}});
    return kinds;
}

class RebuiltSearchTextTest : public UserFieldFixture,
                              public testing::WithParamInterface<EditedKind>
{
};

// Whatever the edit, each comic's stored search text is the one a full rebuild of it from the
// store gives, byte for byte.
TEST_P(RebuiltSearchTextTest, EveryComicsStoredTextIsItsFullRebuild)
{
    std::vector<std::pair<Opened, Typing>> edits{{GetParam().opened, GetParam().type}};
    edits.insert(edits.end(), GetParam().more.begin(), GetParam().more.end());
    for (const auto& [opened, type] : edits) {
        CBComicEditWindow* window =
            opened == Opened::FirstComic ? editFirstComic() : editEveryComic();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(type(*this, *window));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    }

    int comics = 0;
    QStringList differing;
    forEachStoredComic([&](model::CBComic& comic) {
        ++comics;
        if (comic.SearchText() != comic.buildSearchText())
            differing << u"%1: %2 | %3"_s.arg(comic.uniqueID())
                             .arg(comic.SearchText(), comic.buildSearchText());
    });
    EXPECT_GE(comics, kComics);
    EXPECT_EQ(differing, QStringList());
}

INSTANTIATE_TEST_SUITE_P(EditedKinds, RebuiltSearchTextTest, testing::ValuesIn(editedKinds()));

// An edit of the comic's own part of its search text, typed for every comic just after the
// collection was opened (no comic's user-defined values read yet).
struct OwnPartCase {
    const char* name;
    std::function<bool(CBComicEditWindow&)> type;
};

void PrintTo(const OwnPartCase& c, std::ostream* out)
{
    *out << c.name;
}

const OwnPartCase kOwnPartCases[] = {
    {"Edition",
     [](CBComicEditWindow& w) { return typeIntoCombo(w, "editionString", u"Quarry Moth"_s); }},
    {"Credits",
     [](CBComicEditWindow& w) {
         w.tabView()->setCurrentWidget(w.findChild<QWidget*>(u"tabCredits"_s));
         w.creditsTable()->setFocus();
         QTest::keyClick(w.creditsTable(), Qt::Key_Delete);
         return true;
     }},
};

class OwnPartRebuildTest : public UserFieldFixture, public testing::WithParamInterface<OwnPartCase>
{
protected:
    // Every comic holds a value of every type: those the collection left without any get values
    // of their own, the text one with characters the stored text escapes.
    void reshapeCollection() override
    {
        document::CBDocument& document = *session.document();
        const auto fields =
            document.userDefinedFields().getUDFFieldsForTableViewType(UserDefinedListType::Items);
        int n = 0;
        for (model::Object* object : document.context()->fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBComic*>(object);
            if (!comic || !comic->userDefinedValues().getUserDefinedValues().empty())
                continue;
            ++n;
            for (const UserDefinedFieldDefinition& field : fields)
                comic->userDefinedValues().addUserDefinedValueFromString(typed(field.fieldType, n),
                                                                         field);
        }
        document::PackageError error;
        ASSERT_TRUE(document.save(&error)) << error.message.toStdString();
    }

    static QString typed(int type, int n)
    {
        switch (type) {
        case UserDefinedFieldType::PickList:
            return u"Box %1"_s.arg(QChar(u'E' + n % 2));
        case UserDefinedFieldType::WholeNumber:
            return QString::number(2000 + n);
        case UserDefinedFieldType::DecimalNumber:
            return u"%1.25"_s.arg(n);
        case UserDefinedFieldType::Checkbox:
            return n % 2 ? u"1"_s : u"0"_s;
        case UserDefinedFieldType::Date:
            return u"%1-%2-2011"_s.arg(n % 28 + 1).arg(n % 12 + 1);
        case UserDefinedFieldType::CheckboxList:
            return u"Gold"_s;
        default:
            return u"Shelf <%1> & \"Q?\" \u00e9\U0001F4DA"_s.arg(n);
        }
    }
};

// Each comic's rebuilt search text ends in the texts its user-defined values show. They are taken
// from the comic's stored text, whose pieces the comics hold alike (a field's element, a
// pick-list choice, a checkbox) are parsed once for the save: not every comic's whole text
// parsed into the values and links it would then keep, some three hundred heap blocks a comic
// holding a value of every type. The texts are those a full rebuild gives, and the values stay.
TEST_P(OwnPartRebuildTest, TheUserValuesPartIsTakenFromTheStoredTexts)
{
    const StoredValues before = storedValues();
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(GetParam().type(*window)) << "the field could not be typed into";
    QApplication::processEvents();
    const int comics = int(window->selectedCollectibles().size());
    ASSERT_GE(comics, kComics);
    const int parsed = libraryCalls().parses;
    const auto blocks = blocksOfOk(*window);
    const int parses = libraryCalls().parses - parsed;
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    // Seven fields' elements, six pick-list choices, three checkbox lists and two checkbox
    // states, however many comics hold them; each comic's text parsed whole was one a comic.
    EXPECT_LE(parses, 20) << "texts parsed for " << comics << " comics";
#ifndef CV_SANITIZER_BUILD
    // The OK costs some 250 heap blocks a comic when no comic holds user-defined values (the
    // first OK reads the long texts, too), about 300 with a value of every type taken from the
    // stored text; reading every comic's values made about 980.
    ASSERT_TRUE(blocks);
    EXPECT_LE(qint64(*blocks), qint64(comics) * 400)
        << "heap blocks for " << comics << " comics: " << double(*blocks) / comics << " each";
#endif
    EXPECT_TRUE(storedValues() == before) << "the comics' user-defined values changed";
    QStringList differing;
    forEachStoredComic([&](model::CBComic& comic) {
        if (comic.SearchText() != comic.buildSearchText())
            differing << u"%1: %2 | %3"_s.arg(comic.uniqueID())
                             .arg(comic.SearchText(), comic.buildSearchText());
    });
    EXPECT_EQ(differing, QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryComicsValues, OwnPartRebuildTest, testing::ValuesIn(kOwnPartCases));

// A kind of field typed for every comic and the comics' long texts its save reads from the store,
// after the edits of every comic made before it.
struct LongTextReads {
    const char* name;
    Typing type;
    QStringList read;          // each in one pass over the comics
    QStringList unread;        // never
    std::vector<Typing> before; // each typed for every comic and ended by OK first
};

const Typing kTypedEdition = [](const UserFieldFixture&, CBComicEditWindow& w) {
    return kSearchedCases[0].type(w, u"Quarry Moth"_s);
};
const Typing kTypedShelf = [](const UserFieldFixture& f, CBComicEditWindow& w) {
    return f.typeUserValue(w, kUserFieldCases[0]);
};
const Typing kTypedGrade = [](const UserFieldFixture& f, CBComicEditWindow& w) {
    return f.typeUserValue(w, kUserFieldCases[3]);
};

void PrintTo(const LongTextReads& reads, std::ostream* out)
{
    *out << reads.name;
}

const LongTextReads kLongTextReads[] = {
    // The comics' own part of the text is rebuilt from their plots and notes: the texts it
    // replaces are written whether they changed or not.
    {"Edition", kTypedEdition, {u"Plot"_s, u"Notes"_s}, {u"SearchText"_s, u"SearchTextFolded"_s}},
    // Only the user-defined part is rebuilt, from the text held.
    {"Shelf", kTypedShelf, {u"SearchText"_s}, {u"Plot"_s, u"Notes"_s, u"SearchTextFolded"_s}},
    // A text the save before stored, rebuilt whole or in its user-defined part, is taken as it
    // was stored, not read back; so are the plots and notes it shows.
    {"Publisher after Edition",
     [](const UserFieldFixture&, CBComicEditWindow& w) {
         return kSearchedCases[1].type(w, u"Quarry Moth Press"_s);
     },
     {},
     {u"SearchText"_s, u"Plot"_s, u"Notes"_s, u"SearchTextFolded"_s},
     {kTypedEdition}},
    {"Shelf after Edition",
     kTypedShelf,
     {},
     {u"SearchText"_s, u"Plot"_s, u"Notes"_s, u"SearchTextFolded"_s},
     {kTypedEdition}},
    {"Grade after Shelf",
     kTypedGrade,
     {},
     {u"SearchText"_s, u"Plot"_s, u"Notes"_s, u"SearchTextFolded"_s},
     {kTypedShelf}},
};

class LongTextReadsTest : public UserFieldFixture,
                          public testing::WithParamInterface<LongTextReads>
{
};

TEST_P(LongTextReadsTest, TheSaveReadsOnlyTheLongTextsTheSearchTextsAreBuiltFrom)
{
    for (const Typing& type : GetParam().before) {
        CBComicEditWindow* earlier = editEveryComic();
        ASSERT_NE(earlier, nullptr);
        ASSERT_TRUE(type(*this, *earlier));
        QTest::mouseClick(earlier->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    }
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(GetParam().type(*this, *window));
    QHash<QString, int> reads; // statements reading each of the comics' long texts
    {
        static const QRegularExpression longText(
            u"\"(Plot|Notes|SearchText|SearchTextFolded)\""_s);
        const test::StatementCounter counter(store().handle(), [&](const QByteArray& sql) {
            const QString text = QString::fromUtf8(sql);
            if (!text.startsWith(u"SELECT"_s) || !text.contains(u"\"comic\""_s))
                return false;
            for (const auto& match : longText.globalMatch(text))
                ++reads[match.captured(1)];
            return true;
        });
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    }
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    for (const QString& column : GetParam().read)
        EXPECT_EQ(reads.value(column), 1) << column.toStdString();
    for (const QString& column : GetParam().unread)
        EXPECT_EQ(reads.value(column), 0) << column.toStdString();
}

INSTANTIATE_TEST_SUITE_P(RebuiltParts, LongTextReadsTest, testing::ValuesIn(kLongTextReads));

// A save typed for every comic after a save of another context was merged.
struct AfterMerge {
    const char* name;
    Typing type;
};

void PrintTo(const AfterMerge& after, std::ostream* out)
{
    *out << after.name;
}

class SavedElsewhereTest : public UserFieldFixture, public testing::WithParamInterface<AfterMerge>
{
};

// A title and a plot another context saved for one comic, merged into the window's context after
// the window stored every comic's text: the next texts show the title and the plot the store
// holds now, not those the window stored, whether the next save rebuilds only the user-defined
// part of the texts or the whole.
TEST_P(SavedElsewhereTest, TheNextTextsShowTheTitleAndPlotSavedElsewhere)
{
    const auto saveEveryComic = [&](const Typing& type) {
        CBComicEditWindow* window = editEveryComic();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(type(*this, *window));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    };
    saveEveryComic(kTypedEdition);

    model::Context& main = *session.context();
    const auto comics = main.fetch({u"Comic"_s}).objects;
    ASSERT_FALSE(comics.empty());
    auto* first = dynamic_cast<model::CBComic*>(comics.front());
    ASSERT_NE(first, nullptr);
    const model::ObjectId id = first->objectID();
    const QString title = u"Quarry Moth Returns"_s;
    const QString plot = u"The moth comes back to the quarry."_s;
    std::atomic<bool> saved = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        model::Context elsewhere(main.store(), main.mapping(), model::Context::Role::Background);
        if (auto* comic = dynamic_cast<model::CBComic*>(elsewhere.objectWithID(id))) {
            comic->setTitle(title);
            comic->setValueForKey(u"Plot", model::Value(plot));
            saved = elsewhere.save();
        }
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->Title() == title; }, 10000))
        << "the save is merged into the window's context";

    saveEveryComic(GetParam().type);
    QStringList differing;
    forEachStoredComic([&](model::CBComic& comic) {
        if (comic.SearchText() != comic.buildSearchText())
            differing << u"%1: %2 | %3"_s.arg(comic.uniqueID())
                             .arg(comic.SearchText(), comic.buildSearchText());
        else if (comic.objectID() == id &&
                 !(comic.SearchText().contains(title) && comic.SearchText().contains(plot)))
            differing << u"%1 shows no new title or plot: %2"_s.arg(comic.uniqueID())
                             .arg(comic.SearchText());
    });
    EXPECT_EQ(differing.join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    NextSaves, SavedElsewhereTest,
    testing::Values(AfterMerge{"Grade", kTypedGrade},
                    AfterMerge{"Publisher", [](const UserFieldFixture&, CBComicEditWindow& w) {
                                   return kSearchedCases[1].type(w, u"Quarry Moth Press"_s);
                               }}));

} // namespace
} // namespace cv::app
