// The program killed (SIGKILL) at several moments of a long command over thousands of comics:
// Remove, Re-number and a pick-list merge, each chosen through its menu in a process of its own.
// Opened again, the store is intact, the command either happened wholly or not at all, and the
// cloud's record of removals is whole: every comic gone from the store is listed as deleted, and
// no comic still in it is listed after the next open.

#include "ChildDriver.h"
#include "DriverTemplates.h"
#include "foundation/PropertyList.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <future>
#include <vector>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

constexpr int kKillTemplateComics = 2000;

struct KilledCommand {
    const char* name;
    QStringList command;
    // The queries whose rows are what the command changes.
    QStringList state;
};

const KilledCommand kKilledCommands[] = {
    {"Remove",
     {u"remove"_s, u"1500"_s},
     {u"SELECT NimboraHash FROM comic ORDER BY 1"_s}},
    {"Renumber",
     {u"renumber"_s},
     {u"SELECT NimboraHash, \"Index\" FROM comic ORDER BY 1"_s}},
    {"PickListMerge",
     {u"merge"_s},
     {u"SELECT DisplayName FROM lookup_value WHERE entity = 'Genre' ORDER BY 1"_s,
      u"SELECT v.DisplayName, c.NimboraHash FROM comic_genre j JOIN lookup_value v ON v.id = "
      u"j.lookup_value_id JOIN comic c ON c.id = j.comic_id WHERE v.entity = 'Genre' "
      u"ORDER BY 1, 2"_s}},
};

void PrintTo(const KilledCommand& command, std::ostream* out)
{
    *out << command.name;
}

// When the program dies: once the command is done, at a share of the time the command took, or
// right after the store's commit, before anything the command does after it.
struct KillMoment {
    const char* name;
    enum class Kind { AfterDone, AtShare, RightAfterCommit } kind;
    double share = 0;
};

const KillMoment kKillMoments[] = {
    {"after it was done", KillMoment::Kind::AfterDone},
    {"a quarter into it", KillMoment::Kind::AtShare, 0.25},
    {"half-way", KillMoment::Kind::AtShare, 0.5},
    {"three quarters into it", KillMoment::Kind::AtShare, 0.75},
    {"right after the store's commit", KillMoment::Kind::RightAfterCommit},
};

// What one kill left, read after the database was opened again.
struct AfterKill {
    QStringList state;
    // The comics in the store.
    QSet<QString> comics;
    // The removals recorded for the cloud in the package's preferences file at the kill.
    QSet<QString> recordedAtKill;
    // The removals the document holds for the cloud once opened again.
    QStringList listedAfterOpen;
};

class KilledMidCommandTest : public ::testing::TestWithParam<KilledCommand>
{
protected:
    static QStringList stateOf(test::ChildDriver& program, const KilledCommand& command)
    {
        QStringList rows;
        for (const QString& sql : command.state) {
            const test::ChildDriver::Reply reply = program.run({u"sql"_s, sql});
            EXPECT_TRUE(reply.done) << reply.failure.toStdString();
            rows << reply.rows << u"--"_s;
        }
        return rows;
    }

    static QSet<QString> comicsIn(test::ChildDriver& program)
    {
        const test::ChildDriver::Reply reply =
            program.run({u"sql"_s, u"SELECT NimboraHash FROM comic"_s});
        EXPECT_TRUE(reply.done) << reply.failure.toStdString();
        return QSet<QString>(reply.rows.begin(), reply.rows.end());
    }

    static QSet<QString> recordedDeletions(const QString& package)
    {
        const std::optional<QVariant> stored =
            PropertyList::read(package + u"/preferences.plist"_s);
        QSet<QString> hashes;
        if (stored)
            for (const QVariant& hash :
                 stored->toMap().value(u"kPreferencesDeletedGUIDs"_s).toList())
                hashes.insert(hash.toString());
        return hashes;
    }

    // Runs the command in a new copy of the collection, in a home of its own, and kills the
    // program at `moment`; `duration` is the time the command took when it ran to its end
    // (measured at AfterDone). The state before the command goes to `before` when it is given.
    AfterKill killAt(const KillMoment& moment, qint64* duration, AfterKill* before) const
    {
        // Runs may go side by side, each on a thread of its own, where the test's trace is not.
        SCOPED_TRACE(std::string("killed ") + moment.name);
        const KilledCommand& command = GetParam();
        const test::DriverHome home;
        const QString package = home.filePath(u"Killed.vdxp"_s);
        EXPECT_TRUE(test::copyFolder(m_template, package));
        AfterKill left;
        {
            test::ChildDriver program(home);
            test::ChildDriver::Reply reply = program.start(package);
            EXPECT_TRUE(reply.done) << reply.failure.toStdString();
            if (!reply.done)
                return left;
            if (before) {
                before->state = stateOf(program, command);
                before->comics = comicsIn(program);
            }
            if (moment.kind == KillMoment::Kind::RightAfterCommit) {
                EXPECT_TRUE(program.run({u"holdatcommit"_s}).done);
            }
            program.send(command.command);
            const QString name = command.command.first();
            reply = program.waitFor(u"started "_s + name);
            EXPECT_TRUE(reply.done) << reply.failure.toStdString();
            QElapsedTimer clock;
            clock.start();
            switch (moment.kind) {
            case KillMoment::Kind::AfterDone:
                reply = program.waitFor(u"done "_s + name);
                EXPECT_TRUE(reply.done) << reply.failure.toStdString();
                *duration = clock.elapsed();
                break;
            case KillMoment::Kind::AtShare:
                QThread::msleep(ulong(double(*duration) * moment.share));
                break;
            case KillMoment::Kind::RightAfterCommit:
                reply = program.waitFor(u"holding"_s);
                EXPECT_TRUE(reply.done) << "the command's commit never came: "
                                        << reply.failure.toStdString();
                break;
            }
            program.kill();
        }
        left.recordedAtKill = recordedDeletions(package);

        test::ChildDriver reopened(home);
        const test::ChildDriver::Reply reply = reopened.start(package);
        EXPECT_TRUE(reply.done) << "the database does not open after a kill " << moment.name
                                << ": " << reply.failure.toStdString();
        if (!reply.done)
            return left;
        EXPECT_EQ(reopened.scalar(u"PRAGMA integrity_check"_s).toStdString(), "ok")
            << "the store is damaged after a kill " << moment.name;
        left.state = stateOf(reopened, command);
        left.comics = comicsIn(reopened);
        left.listedAfterOpen = reopened.run({u"deleted"_s}).rows;
        reopened.quit();
        return left;
    }

    void SetUp() override
    {
        QString problem;
        m_template = test::sharedRichTemplate(kKillTemplateComics, &problem);
        ASSERT_FALSE(m_template.isEmpty()) << problem.toStdString();
    }

private:
    QString m_template;
};

// How many of the rows differ between two states of the same rows, and how many rows each holds.
QString difference(const QStringList& left, const QStringList& right)
{
    const QSet<QString> a(left.begin(), left.end());
    const QSet<QString> b(right.begin(), right.end());
    return u"%1 rows only before, %2 only after"_s.arg(QSet<QString>(a).subtract(b).size())
        .arg(QSet<QString>(b).subtract(a).size());
}

TEST_P(KilledMidCommandTest, LeavesTheCommandWholeOrUndoneAndItsCloudRecordWhole)
{
    // The run to the end comes first: it gives the state after the command and its duration, by
    // which the other moments are timed. Those then run side by side.
    AfterKill before;
    qint64 duration = 0;
    std::vector<AfterKill> left{killAt(kKillMoments[0], &duration, &before)};
    const QStringList after = left.front().state;
    ASSERT_FALSE(after.isEmpty());
    ASSERT_TRUE(after != before.state) << "the command changed nothing in the store";
    std::vector<std::future<AfterKill>> runs;
    for (size_t i = 1; i < std::size(kKillMoments); ++i)
        runs.push_back(std::async(std::launch::async, [this, &duration, i] {
            return killAt(kKillMoments[i], &duration, nullptr);
        }));
    for (std::future<AfterKill>& run : runs)
        left.push_back(run.get());

    for (size_t i = 0; i < left.size(); ++i) {
        SCOPED_TRACE(std::string("killed ") + kKillMoments[i].name);
        const AfterKill& kill = left[i];
        if (kill.state.isEmpty())
            continue; // said where it failed
        EXPECT_TRUE(kill.state == before.state || kill.state == after)
            << "the command is half done: against the state before, "
            << difference(before.state, kill.state).toStdString()
            << "; against the state after, " << difference(after, kill.state).toStdString();
        const QSet<QString> unrecorded =
            QSet<QString>(before.comics).subtract(kill.comics).subtract(kill.recordedAtKill);
        EXPECT_TRUE(unrecorded.isEmpty())
            << unrecorded.size()
            << " comics gone from the store are not listed as deleted in the package's "
               "preferences at the kill (the cloud and every other database keep them), e.g. "
            << (unrecorded.isEmpty() ? "" : unrecorded.begin()->toStdString());
        QStringList stillHere;
        for (const QString& hash : kill.listedAfterOpen)
            if (kill.comics.contains(hash))
                stillHere << hash;
        EXPECT_TRUE(stillHere.isEmpty())
            << stillHere.size()
            << " comics still in the store are listed as deleted after the next open: the next "
               "sync would delete them from the cloud, e.g. "
            << stillHere.value(0).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(LongCommands, KilledMidCommandTest, ::testing::ValuesIn(kKilledCommands),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cv::app
