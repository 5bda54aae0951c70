// A package the user moves to another folder keeps its backups: Database > Backups still lists
// the copies made while it lay in its first folder, for the backups follow the database's
// identity, not its path.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "document/CBComicDocument.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/core/Object.h"
#include "model/store/Context.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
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

// Moved in the file manager while the program still had it open (its saves left an image folder
// and a preferences file at the old place, which is no package), or saved as a copy into
// another folder before the original went: the package in its new folder lists the copies
// made in the first one.
TEST_F(MovedPackageWindowTest, AMovedPackageListsItsEarlierBackups)
{
    const struct {
        const char* name;
        bool saveAs;
    } cases[] = {{"moved while open", false}, {"saved as a copy, then the original deleted", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        packagePath = dir.filePath(QString::fromLatin1(c.saveAs ? "Copied.vdxp" : "Moved.vdxp"));
        writeExample();
        openPackage(1);
        settle();
        const QStringList before = backupTitles();
        ASSERT_EQ(before.size(), 1);

        const QString old = packagePath;
        const QString moved = dir.filePath(u"elsewhere/%1"_s.arg(QFileInfo(old).fileName()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
        if (c.saveAs) {
            savePanelAnswer = moved;
            parts.commands->menuBar()
                .actionFor(QLatin1String(mainwindow::MainMenuCommands::kSaveDocumentAs))
                ->trigger();
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return session.openDocumentPath() == moved; }, 30000));
            closeForALaterSecond();
            ASSERT_TRUE(QDir(old).removeRecursively());
        } else {
            closeForALaterSecond();
            ASSERT_TRUE(QDir().rename(old, moved));
            ASSERT_TRUE(QDir().mkpath(old + u"/Images"_s));
            ASSERT_TRUE(
                QFile::copy(moved + u"/preferences.plist"_s, old + u"/preferences.plist"_s));
        }
        packagePath = moved;
        openPackage(1);
        settle();
        EXPECT_TRUE(backupTitles().contains(before.first()))
            << backupTitles().join(u" | "_s).toStdString();

        // Changed where it lies now: its next copy is listed after the earlier ones.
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
        session.closeDocument();
    }
}

} // namespace
} // namespace cv::app
