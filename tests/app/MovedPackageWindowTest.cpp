// A package the user moves to another folder keeps its backups: Database > Backups still lists
// the copies made while it lay in its first folder.

#include "DocumentWindowFixture.h"
#include "app/WindowDatabaseCommands.h"
#include "document/CBComicDocument.h"
#include "model/core/Object.h"
#include "model/store/Context.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class MovedPackageWindowTest : public DocumentWindowFixture
{
protected:
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session.document()->state() == document::CBDocument::State::Ready; },
            30000));
        session.document()->waitForBackupPass();
    }

    QStringList backupTitles()
    {
        session.document()->waitForBackupPass();
        QMenu* menu = parts.databaseCommands->backupsMenu();
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        emit menu->aboutToShow();
        QStringList titles;
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && item->isEnabled())
                titles.append(item->text());
        return titles;
    }

    // Closed, then opened again in a later second, so that a copy made now has a name and a date
    // of its own.
    void closeForALaterSecond()
    {
        settle();
        session.closeDocument();
        const qint64 closed = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > closed; }, 5000));
    }
};

TEST_F(MovedPackageWindowTest, AMovedPackageListsItsEarlierBackups)
{
    writeExample();
    openPackage(1);
    settle();
    const QStringList before = backupTitles();
    ASSERT_EQ(before.size(), 1);

    // Moved, unchanged and then changed: the copies made in the first folder stay listed.
    closeForALaterSecond();
    const QString moved = dir.filePath(u"elsewhere/Example.vdxp"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QDir().rename(packagePath, moved));
    packagePath = moved;
    openPackage(1);
    settle();
    EXPECT_TRUE(backupTitles().contains(before.first()))
        << backupTitles().join(u" | "_s).toStdString();

    const std::vector<model::Object*> comics = session.context()->fetch({u"Comic"_s}).objects;
    ASSERT_FALSE(comics.empty());
    comics.front()->setValueForKey(u"Title", u"Changed where it lies now"_s);
    ASSERT_TRUE(session.saveDocument(nullptr));
    closeForALaterSecond();
    openPackage(1);
    settle();
    const QStringList after = backupTitles();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first(), before.first()) << after.join(u" | "_s).toStdString();
}

} // namespace
} // namespace cv::app
