// The store's files as other processes see them while the program runs: a second copy of the
// program, a backup tool or a terminal's sqlite3 must find the store locked whatever the program
// has done to it, and a kill must never cost a saved change. The program's side runs as a real
// process (this test program run again as one of its own disabled tests), which is killed.

#include "DocumentHarness.h"

#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "document/StoreCopy.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "support/storeprobe/StoreProbe.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>

#include <iostream>
#include <string>

#include <unistd.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;
using test::StoreProbe;

namespace
{

constexpr char kPackageVariable[] = "CV_PROGRAM_SIDE_PACKAGE";

QString storeOf(const QString& package)
{
    return package + u"/Comic_data"_s;
}

// "SELECT count(*)" over the comics, as another program would ask it.
QString comicCountSql()
{
    QStringList counts;
    for (const model::EntityMapping* comic : documentSchemaMapping().concrete(u"Comic"_s)) {
        QString sql = u"(SELECT count(*) FROM \"%1\""_s.arg(comic->table);
        if (comic->sharedTable)
            sql += u" WHERE entity = '%1'"_s.arg(comic->entity);
        counts << sql + u")"_s;
    }
    return u"SELECT "_s + counts.join(u" + "_s);
}

// Copies a package as a file manager does, every file and folder of it.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(entry.filePath()));
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Folds the whole journal into the store file. The store's own checkpoint behind each save
// refuses another one while it runs: this one waits for its turn.
bool foldJournalIn(model::SqliteDatabase& db)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        model::SqliteStatement checkpoint = db.prepare(u"PRAGMA wal_checkpoint(PASSIVE)"_s);
        if (checkpoint.step() && checkpoint.int64(0) == 0 &&
            checkpoint.int64(1) == checkpoint.int64(2))
            return true;
        usleep(10000);
    }
    return false;
}

QStringList asideJournals(const QString& package)
{
    return QDir(package).entryList({u"Comic_data-wal.foreign-*"_s}, QDir::Files);
}

// The program with a package open, in a process of its own: it saves and checkpoints when told
// and never ends by itself, so it leaves its files as a kill leaves them.
class ProgramProcess
{
public:
    explicit ProgramProcess(const QString& package)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPackageVariable), package);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {u"--gtest_filter=StoreFromOutside.DISABLED_ProgramSide"_s,
                         u"--gtest_also_run_disabled_tests"_s});
        m_opened = waitFor(u"opened"_s);
    }
    ~ProgramProcess() { kill(); }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool opened() const { return m_opened; }

    // "save <title>" adds a comic and saves; "fill <count>" adds and saves that many comics with
    // long titles; "checkpoint" folds the journal into the store, so that the next save starts
    // the journal over.
    bool ask(const QString& order)
    {
        m_process.write((order + u"\n"_s).toUtf8());
        return waitFor(u"done "_s + order);
    }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL
        m_process.waitForFinished();
    }

private:
    bool waitFor(const QString& line)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QString read = QString::fromUtf8(m_process.readLine()).trimmed();
                if (read == line)
                    return true;
                if (read.startsWith(u"failed"_s)) {
                    ADD_FAILURE() << read.toStdString();
                    return false;
                }
            }
            if (!m_process.waitForReadyRead(60000)) {
                ADD_FAILURE() << "the program's side never said " << line.toStdString();
                return false;
            }
        }
    }

    QProcess m_process;
    bool m_opened = false;
};

} // namespace

// The program's side of the tests below, run in a process of its own; it waits for orders.
TEST(StoreFromOutside, DISABLED_ProgramSide)
{
    const QString package = qEnvironmentVariable(kPackageVariable);
    ASSERT_FALSE(package.isEmpty()) << "run by the other tests of this file only";
    DocumentHarness h;
    auto document = h.open(package);
    ASSERT_NE(document, nullptr);
    std::cout << "opened" << std::endl;
    std::string order;
    while (std::getline(std::cin, order)) {
        const QString text = QString::fromStdString(order);
        bool done = true;
        QString problem;
        if (text.startsWith(u"save "_s)) {
            DocumentHarness::addComic(*document->context(), text.mid(5));
            PackageError error;
            done = document->save(&error);
            problem = error.message + u" "_s + error.detail;
        } else if (text.startsWith(u"fill "_s)) {
            for (int i = 0; i < text.mid(5).toInt(); ++i)
                DocumentHarness::addComic(*document->context(),
                                          u"Filled %1 "_s.arg(i) + u"f"_s.repeated(500));
            PackageError error;
            done = document->save(&error);
            problem = error.message + u" "_s + error.detail;
        } else if (text == u"checkpoint"_s) {
            done = foldJournalIn(document->store()->mainConnection());
        }
        std::cout << (done ? "done " : "failed ") << order << " " << problem.toStdString()
                  << std::endl;
    }
    for (;;)
        pause();
}

// Another process finds the store locked from the open on, also after it read the store through
// a read-write connection of its own; the program is killed after its last save, and that save
// is there when the package opens again.
TEST(StoreFromOutside, TheStoreStaysLockedAndAKillLosesNoSavedChange)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"Before"_s});
    const QString store = storeOf(path);
    ProgramProcess program(path);
    ASSERT_TRUE(program.opened());
    EXPECT_EQ(StoreProbe::exclusive(store).exitCode, StoreProbe::Busy) << "after the open";

    ASSERT_TRUE(program.ask(u"save First"_s));
    const StoreProbe::Answer locked = StoreProbe::exclusive(store);
    EXPECT_EQ(locked.exitCode, StoreProbe::Busy) << locked.errors.toStdString();
    EXPECT_EQ(locked.output.trimmed(), u"busy"_s);
    const StoreProbe::Answer read = StoreProbe::query(store, comicCountSql());
    ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
    EXPECT_EQ(read.rows(), std::vector<QStringList>{{u"2"_s}});

    ASSERT_TRUE(program.ask(u"save Second"_s));
    EXPECT_EQ(StoreProbe::exclusive(store).exitCode, StoreProbe::Busy) << "after the read";
    program.kill();

    auto reopened = h.open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(DocumentHarness::titles(*reopened->context()),
              (QStringList{u"Before"_s, u"First"_s, u"Second"_s}));
    reopened->close();
}

// What the program does to its open store file beyond saving (looking at its header, checking
// it, copying it) leaves the store locked.
TEST(StoreFromOutside, LookingAtTheOpenStoreKeepsItLocked)
{
    const model::Schema& schema = documentSchemaMapping().schema();
    const model::Migrations migrations = documentMigrations(schema);
    const struct {
        const char* name;
        std::function<void(CBComicDocument&, const QString& package)> look;
    } cases[] = {
        {"a save",
         [](CBComicDocument& document, const QString&) {
             DocumentHarness::addComic(*document.context(), u"Saved"_s);
             PackageError error;
             EXPECT_TRUE(document.save(&error)) << error.detail.toStdString();
         }},
        {"the check of a store before it opens",
         [&](CBComicDocument&, const QString& package) {
             model::Store::check(storeOf(package), schema, migrations);
         }},
        {"the check that a file is a store of ours",
         [&](CBComicDocument&, const QString& package) {
             EXPECT_TRUE(model::Store::isStoreOf(storeOf(package), schema, migrations));
         }},
        {"whether opening would update the store",
         [](CBComicDocument&, const QString& package) {
             EXPECT_FALSE(CBDocument::wouldMigrate(package));
             EXPECT_GE(StoreCopy::recordedSchemaVersion(storeOf(package)), 1);
         }},
        {"a backup pass", [](CBComicDocument& document,
                             const QString&) { EXPECT_TRUE(document.runBackupPass().copied); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHarness h;
        const QString path = h.makePackage({u"Before"_s});
        auto document = h.open(path);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(StoreProbe::exclusive(storeOf(path)).exitCode, StoreProbe::Busy);
        c.look(*document, path);
        EXPECT_EQ(StoreProbe::exclusive(storeOf(path)).exitCode, StoreProbe::Busy);
        document->close();
        EXPECT_EQ(StoreProbe::exclusive(storeOf(path)).exitCode, StoreProbe::Acquired);
    }
}

// Two packages made from one (their stores byte for byte the same): a journal that one of them
// wrote, put beside the other, is set aside and the other opens as it was, also when the journal
// started over after a checkpoint (its pages then fit no other file); its own store still takes
// every change the journal holds.
TEST(StoreFromOutside, AJournalGoesOnlyIntoTheStoreThatWroteIt)
{
    const struct {
        const char* name;
        int filled; // comics saved before the first title, which grow the file by many pages
        bool startedOver;
        qsizetype saved;
    } cases[] = {{"a journal as first written", 0, false, 2},
                 {"a journal started over after a checkpoint", 0, true, 3},
                 // The journal's pages then belong to a file larger than the other store.
                 {"a journal started over after the file grew", 400, true, 403}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHarness h;
        const QString model = h.makePackage({u"Before"_s});
        const QString ours = test::freshFolder(u"ours"_s) + u"/Comics.vdxp"_s;
        const QString other = test::freshFolder(u"other"_s) + u"/Comics.vdxp"_s;
        ASSERT_TRUE(copyFolder(model, ours));
        ASSERT_TRUE(copyFolder(model, other));
        ASSERT_EQ(test::fileBytes(storeOf(ours)), test::fileBytes(storeOf(other)));
        {
            ProgramProcess program(ours);
            ASSERT_TRUE(program.opened());
            if (c.filled > 0) {
                ASSERT_TRUE(program.ask(u"fill %1"_s.arg(c.filled)));
            }
            ASSERT_TRUE(program.ask(u"save First"_s));
            if (c.startedOver) {
                const QByteArray salt = test::fileBytes(storeOf(ours) + u"-wal"_s).mid(16, 4);
                ASSERT_TRUE(program.ask(u"checkpoint"_s));
                ASSERT_TRUE(program.ask(u"save Second"_s));
                ASSERT_NE(test::fileBytes(storeOf(ours) + u"-wal"_s).mid(16, 4), salt)
                    << "the journal did not start over";
            }
        }
        ASSERT_GT(QFileInfo(storeOf(ours) + u"-wal"_s).size(), 0);
        for (const QString& suffix : {u"-wal"_s, u"-shm"_s})
            ASSERT_TRUE(QFile::copy(storeOf(ours) + suffix, storeOf(other) + suffix));

        auto document = h.newDocument();
        PackageError error;
        ASSERT_TRUE(document->readFromURL(other, &error))
            << error.message.toStdString() << " " << error.detail.toStdString();
        EXPECT_EQ(DocumentHarness::titles(*document->context()), QStringList{u"Before"_s});
        EXPECT_EQ(asideJournals(other).size(), 1);
        document->close();

        auto own = h.open(ours);
        ASSERT_NE(own, nullptr);
        const QStringList titles = DocumentHarness::titles(*own->context());
        EXPECT_EQ(titles.size(), c.saved);
        EXPECT_TRUE(titles.contains(u"First"_s));
        EXPECT_EQ(titles.contains(u"Second"_s), c.startedOver);
        EXPECT_EQ(asideJournals(ours), QStringList());
        own->close();
    }
}
