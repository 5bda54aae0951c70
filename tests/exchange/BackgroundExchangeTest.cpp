// The XML import and the exports on their worker thread: progress and the end reach the main
// thread, Cancel reaches the worker, what the worker saved reaches the main context, and an
// export sees the edits the main context had not saved yet.

#include "ExchangeFixture.h"

#include "exchange/BackgroundXMLImport.h"
#include "exchange/CBXMLImport.h"
#include "exchange/XMLExportController.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

QString writeComics(int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist>";
    for (int i = 0; i < count; ++i)
        xml += "<comic><mainsection><title>C" + QByteArray::number(i) +
               "</title></mainsection></comic>";
    xml += "</comiclist></comicinfo>";
    const QString path = test::freshFolder(u"background"_s) + u"/import.xml"_s;
    EXPECT_TRUE(test::writeBytes(path, xml));
    return path;
}

struct ImportRun {
    std::optional<XMLImportOutcome> outcome;
    QStringList messages;
    bool progressOffMainThread = false;
};

void listen(BackgroundXMLImport& importer, ImportRun& run)
{
    QObject::connect(&importer, &BackgroundXMLImport::progress,
                     [&run](double, const QString& message, bool) {
                         run.messages << message;
                         if (QThread::currentThread() != qApp->thread())
                             run.progressOffMainThread = true;
                     });
    QObject::connect(&importer, &BackgroundXMLImport::finished,
                     [&run](const XMLImportOutcome& outcome) { run.outcome = outcome; });
}

// The import on its worker, waited for to its end; the outcome it reported.
XMLImportOutcome importToTheEnd(ExchangeFixture& f, const QString& path)
{
    BackgroundXMLImport importer(f.context(), f.registry);
    ImportRun run;
    listen(importer, run);
    EXPECT_TRUE(importer.start(path, {}));
    importer.wait();
    EXPECT_TRUE(run.outcome);
    return run.outcome.value_or(XMLImportOutcome{});
}

TEST(BackgroundExchangeTest, AnImportOnTheWorkerReachesTheMainContext)
{
    ExchangeFixture f({u"Kept"_s});
    const QString path = writeComics(250);
    BackgroundXMLImport importer(f.context(), f.registry);
    ImportRun run;
    listen(importer, run);
    QSignalSpy finished(&importer, &BackgroundXMLImport::finished);
    ASSERT_TRUE(importer.start(path, {}));
    EXPECT_FALSE(importer.start(path, {})); // one import at a time
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->kind, XMLImportOutcome::Kind::Imported);
    EXPECT_EQ(run.outcome->imported, 250);
    EXPECT_FALSE(importer.isRunning());
    EXPECT_FALSE(run.progressOffMainThread);
    EXPECT_EQ(run.messages.last(), u"Importing: 250 / 250"_s);
    // The main context holds the worker's items as its own, beside the one it had.
    const QStringList titles = test::DocumentHarness::titles(f.context());
    ASSERT_EQ(titles.size(), 251);
    EXPECT_EQ(titles.front(), u"Kept"_s);
    EXPECT_EQ(titles.back(), u"C249"_s);
    EXPECT_FALSE(f.context().hasChanges());
}

// The sheet is told a few times a second, not once per item: each report is an event and a
// repaint on the main thread. It still starts with the moving bar and ends on the final count.
TEST(BackgroundExchangeTest, ProgressReachesTheMainThreadAFewTimesASecond)
{
    constexpr int kComics = 3000;
    ExchangeFixture f;
    const QString path = writeComics(kComics);
    BackgroundXMLImport importer(f.context(), f.registry);
    ImportRun run;
    listen(importer, run);
    QSignalSpy finished(&importer, &BackgroundXMLImport::finished);
    ASSERT_TRUE(importer.start(path, {}));
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->imported, kComics);
    ASSERT_GE(run.messages.size(), 2);
    EXPECT_EQ(run.messages.first(), u"Analyzing XML file"_s);
    EXPECT_EQ(run.messages.last(), u"Importing: %1 / %1"_s.arg(kComics));
    EXPECT_LT(run.messages.size(), kComics / 10);
}

// Every new item is dirty for sync and carries the time of its import; yet the main thread hears
// of the dirty items, and the clock is read, once per saved batch, not once per item.
TEST(BackgroundExchangeTest, TheSyncNoticeAndTheClockComeOncePerBatchNotPerItem)
{
    for (const int comics : {200, 1200}) {
        SCOPED_TRACE(comics);
        ExchangeFixture f;
        const QString path = writeComics(comics);
        int notices = 0;
        const model::ObserverHandle observing = f.harness.notifications.addObserver(
            QString(model::kCBDetermingSyncStatus),
            [&notices](const model::Notification&) { ++notices; });
        BackgroundXMLImport importer(f.context(), f.registry);
        ImportRun run;
        listen(importer, run);
        const int readsBefore = f.harness.clockReads;
        ASSERT_TRUE(importer.start(path, {}));
        ASSERT_TRUE(test::waitUntil([&] { return run.outcome.has_value(); }));
        const int reads = f.harness.clockReads - readsBefore;
        test::waitUntil([&] { return notices > 0; });
        QCoreApplication::processEvents();
        ASSERT_EQ(run.outcome->imported, comics);
        const int batches = (comics + CBXMLImport::kSaveBatch - 1) / CBXMLImport::kSaveBatch;
        EXPECT_GE(notices, 1);
        EXPECT_LE(notices, batches);
        EXPECT_LE(reads, batches + 1);
        for (model::Object* comic : f.comicsByID()) {
            EXPECT_EQ(comic->valueForKey(u"LastEditDate").toDateTime(), f.harness.clock);
            EXPECT_TRUE(dynamic_cast<model::CBCollectible&>(*comic).getDirty());
        }
    }
}

// Cancel from the main thread, or the owner going mid-import (the window closes): the worker
// stops, and every item it read before is saved; none is left half-made.
TEST(BackgroundExchangeTest, CancelAndTheOwnerGoingStopTheWorkerWithWhatItReadSaved)
{
    const QString path = writeComics(5000);
    for (const bool ownerGoes : {false, true}) {
        ExchangeFixture f;
        auto importer = std::make_unique<BackgroundXMLImport>(f.context(), f.registry);
        importer->setChunkBytes(64);
        ImportRun run;
        listen(*importer, run);
        QObject::connect(importer.get(), &BackgroundXMLImport::progress,
                         [&](double, const QString& message, bool) {
                             if (message.startsWith(u"Importing: "_s))
                                 importer->cancel();
                         });
        ASSERT_TRUE(importer->start(path, {}));
        if (ownerGoes) {
            ASSERT_TRUE(test::waitUntil([&] { return run.messages.size() > 1; }));
            importer.reset();
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return run.outcome.has_value(); }));
            EXPECT_EQ(run.outcome->kind, XMLImportOutcome::Kind::Cancelled);
        }
        QCoreApplication::processEvents();
        const qsizetype kept = test::DocumentHarness::titles(f.context()).size();
        EXPECT_LT(kept, 5000) << ownerGoes;
        if (run.outcome) {
            EXPECT_EQ(run.outcome->imported, kept);
        }
        EXPECT_FALSE(f.context().hasChanges()) << ownerGoes;
    }
}

// The rows of a table as the store's file holds them, without its write-ahead journal.
qint64 rowsInFileAlone(model::Context& context, const QString& entity)
{
    const model::SqliteDatabase file(context.store().path(), model::SqliteDatabase::Mode::Inspect);
    return file.scalar(
        ("SELECT count(*) FROM \"" + context.mapping().forEntity(entity)->table.toUtf8() + '"')
            .constData());
}

// An import's background context leaves folding the journal back to a checkpointer beside its
// batches: by the time the end is reported, every saved item is in the store's file itself, the
// last batch's too, whether the import ran through or was cancelled. Run here, on a background
// context of this thread, no reader holds an older state of the store meanwhile.
TEST(BackgroundExchangeTest, AnImportEndsWithItsItemsInTheStoresFile)
{
    constexpr int kComics = 2 * CBXMLImport::kSaveBatch + 100;
    const QString path = writeComics(kComics);
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        ExchangeFixture f({u"Kept"_s});
        std::optional<XMLImportOutcome> outcome;
        {
            model::Context background(f.context().store(), f.context().mapping(),
                                      model::Context::Role::Background);
            CBXMLImport importer(background, f.registry);
            importer.setReadAhead(true);
            importer.setChunkBytes(cancelled ? 64 : CBXMLImport::kChunkBytes);
            QObject::connect(&importer, &CBXMLImport::progress,
                             [&](double, const QString& message, bool) {
                                 if (cancelled && message.endsWith(u" / %1"_s.arg(kComics)) &&
                                     message.section(u' ', 1, 1).toInt() > kComics / 2)
                                     importer.cancel();
                             });
            QObject::connect(&importer, &CBXMLImport::finished,
                             [&](const XMLImportOutcome& ended) { outcome = ended; });
            importer.start(path, {});
            importer.runToEnd();
        }
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind,
                  cancelled ? XMLImportOutcome::Kind::Cancelled : XMLImportOutcome::Kind::Imported);
        if (cancelled) {
            EXPECT_GT(outcome->imported, kComics / 2);
            EXPECT_LT(outcome->imported, kComics);
        } else {
            EXPECT_EQ(outcome->imported, kComics);
        }
        EXPECT_EQ(rowsInFileAlone(f.context(), u"Comic"_s), outcome->imported + 1);
    }
}

// The export runs on items the worker reads again from the file: the edits the main context
// had not saved are saved first and reach the export.
TEST(BackgroundExchangeTest, AnExportSavesTheMainContextFirst)
{
    ExchangeFixture f({u"One"_s, u"Two"_s});
    f.comicsByID().front()->setValueForKey(u"Title", u"One, edited"_s);
    test::DocumentHarness::addComic(f.context(), u"Three, unsaved"_s);
    ASSERT_TRUE(f.context().hasChanges());
    const QString target = test::freshFolder(u"background"_s) + u"/export.xml"_s;
    XMLExportController controller({f.harness.defaults, f.context(), f.registry});
    controller.setExportFileName(target);
    std::optional<ExportOutcome> outcome;
    bool progressOffMainThread = false;
    QObject::connect(&controller, &XMLExportController::progress, [&](double, const QString&) {
        progressOffMainThread |= QThread::currentThread() != qApp->thread();
    });
    QObject::connect(&controller, &XMLExportController::exportEnded,
                     [&](const ExportOutcome& ended) { outcome = ended; });
    controller.exportButtonClicked();
    EXPECT_TRUE(controller.isExporting());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, ExportOutcome::Kind::Written);
    EXPECT_EQ(outcome->written, 3);
    EXPECT_FALSE(progressOffMainThread);
    EXPECT_FALSE(f.context().hasChanges());
    const QString xml = QString::fromUtf8(test::fileBytes(target));
    EXPECT_EQ(xml.count(u"<comic>"_s), 3);
    EXPECT_TRUE(xml.contains(u"<title>One, edited</title>"_s));
    EXPECT_TRUE(xml.contains(u"<title>Three, unsaved</title>"_s));
}

// The worker commits each batch while it loads the next. A commit the store refuses (here at
// the second batch: a deferred reference, checked at COMMIT) ends the import: the batches
// committed before stay, nothing after is written, and the count says what the store holds.
TEST(BackgroundExchangeTest, AnImportWhoseCommitFailsKeepsTheBatchesBefore)
{
    ExchangeFixture f;
    const QString table = f.context().mapping().forEntity(u"Comic"_s)->table;
    f.context().store().mainConnection().exec(
        ("CREATE TABLE refusal (parent INTEGER REFERENCES " + table.toUtf8() +
         "(id) DEFERRABLE INITIALLY DEFERRED); CREATE TRIGGER refuse AFTER INSERT ON " +
         table.toUtf8() + " WHEN new.Title = 'C700' BEGIN INSERT INTO refusal VALUES (-1); END")
            .constData());
    const QString path = writeComics(1600);
    const XMLImportOutcome outcome = importToTheEnd(f, path);
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.contains(u"could not be saved"_s)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(u"FOREIGN KEY"_s)) << outcome.message.toStdString();
    constexpr int kFirstBatch = CBXMLImport::kSaveBatch;
    EXPECT_TRUE(outcome.message.endsWith(u"%1 comics were imported."_s.arg(kFirstBatch)))
        << outcome.message.toStdString();
    EXPECT_EQ(outcome.imported, kFirstBatch);
    QCoreApplication::processEvents();
    f.context().mergePendingSaves();
    const QStringList titles = test::DocumentHarness::titles(f.context());
    ASSERT_EQ(titles.size(), kFirstBatch);
    EXPECT_EQ(titles.back(), u"C%1"_s.arg(kFirstBatch - 1));
    model::SqliteDatabase file(f.document->package().storePath(),
                               model::SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(file.scalar(("SELECT count(*) FROM " + table.toUtf8()).constData()), kFirstBatch);
    EXPECT_EQ(file.scalar("SELECT count(*) FROM refusal"), 0);
}

// A read of the store that fails while an item loads (here the numbering's table is gone, as
// when the disk gives way) ends the import with a message, not the program; nothing of the file
// is kept.
TEST(BackgroundExchangeTest, AReadThatFailsWhileLoadingEndsTheImportWithAMessage)
{
    ExchangeFixture f;
    f.context().store().mainConnection().exec("DROP TABLE entity_sequence");
    const QString path = writeComics(50);
    const XMLImportOutcome outcome = importToTheEnd(f, path);
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.contains(u"entity_sequence"_s)) << outcome.message.toStdString();
    EXPECT_EQ(outcome.imported, 0);
    QCoreApplication::processEvents();
    f.context().mergePendingSaves();
    EXPECT_TRUE(test::DocumentHarness::titles(f.context()).isEmpty());
}

// A save the store refuses ends the export before anything is written.
TEST(BackgroundExchangeTest, AnExportWhoseSaveFailsWritesNothing)
{
    ExchangeFixture f({u"One"_s});
    const QString table = f.context().mapping().forEntity(u"Comic"_s)->table;
    f.context().store().mainConnection().exec(
        ("CREATE TRIGGER refuse BEFORE UPDATE ON " + table.toUtf8() +
         " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
            .constData());
    f.comicsByID().front()->setValueForKey(u"Title", u"One, edited"_s);
    const QString target = test::freshFolder(u"background"_s) + u"/export.xml"_s;
    XMLExportController controller({f.harness.defaults, f.context(), f.registry});
    controller.setExportFileName(target);
    std::optional<ExportOutcome> outcome;
    QObject::connect(&controller, &XMLExportController::exportEnded,
                     [&](const ExportOutcome& ended) { outcome = ended; });
    controller.exportButtonClicked();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ExportOutcome::Kind::Failed);
    EXPECT_TRUE(
        XMLExportController::failureMessage(*outcome, target).contains(u"the disk is full"_s));
    EXPECT_FALSE(controller.isExporting());
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
} // namespace cv::exchange
