// A Save As into another folder that is killed midway leaves its hidden unfinished copy there.
// No later Save As need ever go to that folder: the next open of the package the copy was made
// from removes it, and nothing of the user's beside it.

#include "CommandFixture.h"
#include "CommandWindowFakes.h"
#include "DocumentHarness.h"

#include "document/SaveAsCommand.h"
#include "support/ui/ScriptedAlerts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;

QStringList unfinishedIn(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(u".partial-"_s);
}

// In a child process: a package with enough files that its copy takes a while, then Save As into
// `target`. The child writes its package's path to `packageNote` first and never ends by itself.
[[noreturn]] void saveACopyAs(const QString& target, const QString& packageNote, int ready)
{
    CommandFixture fixture;
    for (int i = 0; i < 200; ++i)
        fixture.addComic(u"Comic %1"_s.arg(i));
    document::PackageError error;
    fixture.saveDocument(&error);
    const QString images = document::DatabasePackage(fixture.packagePath()).imagesPath();
    QDir().mkpath(images);
    for (int i = 0; i < 3000; ++i)
        writeBytes(images + u"/cover-%1.jpg"_s.arg(i), QByteArray(2048, char(i)));
    writeBytes(packageNote, fixture.packagePath().toUtf8());
    FakeSavePanel panel;
    FakeDocumentOpening opening;
    ScriptedAlerts alerts;
    document::SaveAsCommand command(fixture, panel, opening, alerts);
    (void)!write(ready, "x", 1);
    command.copyPackage(target, &error);
    for (;;)
        pause();
}

TEST(UnfinishedCopy, AKilledSaveAsIntoAnotherFolderIsRemovedAtTheNextOpenOfItsPackage)
{
    const QString elsewhere = freshFolder(u"elsewhere"_s);
    // The user's own files, one named almost like ours: they stay.
    ASSERT_TRUE(writeBytes(elsewhere + u"/.Copy.vdxp.partial-notes"_s, "mine"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + u"/Mine.vdxp/Images"_s));
    const QString packageNote = freshFolder(u"note"_s) + u"/package"_s;
    const QString target = elsewhere + u"/Copy.vdxp"_s;

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        saveACopyAs(target, packageNote, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    // Killed as soon as the unfinished copy is there.
    QElapsedTimer waited;
    waited.start();
    while (started && unfinishedIn(elsewhere).size() < 2 && waited.elapsed() < 20000)
        usleep(200);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(QFileInfo::exists(target)) << "the copy was done before the kill";
    ASSERT_EQ(unfinishedIn(elsewhere).size(), 2)
        << unfinishedIn(elsewhere).join(u", "_s).toStdString();

    const QString package = QString::fromUtf8(fileBytes(packageNote));
    ASSERT_TRUE(QFileInfo(package).isDir());
    DocumentHarness h;
    auto document = h.open(package);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(unfinishedIn(elsewhere), QStringList{u".Copy.vdxp.partial-notes"_s});
    EXPECT_TRUE(QFileInfo(elsewhere + u"/Mine.vdxp/Images"_s).isDir());
    document->close();
    QDir(QFileInfo(package).path()).removeRecursively();
}

} // namespace
} // namespace cv::test
