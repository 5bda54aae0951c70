// The Backups menu of a real document window over the example database: it lists the copies the
// opening passes kept, an unchanged database opened again makes no new copy, and choosing an
// entry asks first, then puts that copy back and opens the database again as it was.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "document/BackupIndex.h"
#include "document/CBComicDocument.h"
#include "foundation/AppFolders.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class BackupsMenuWindowTest : public DocumentWindowFixture
{
protected:
    // The entries the menu shows as it opens.
    QList<QAction*> backupItems()
    {
        session.document()->waitForBackupPass();
        QMenu* menu = parts.databaseCommands->backupsMenu();
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        emit menu->aboutToShow();
        QList<QAction*> items;
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && item->isEnabled())
                items.append(item);
        return items;
    }

    model::CBCollectible* comicWithNumber(qint64 id)
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        for (model::Object* object : session.context()->fetch(request).objects)
            if (auto* comic = dynamic_cast<model::CBCollectible*>(object);
                comic && comic->uniqueID() == id)
                return comic;
        return nullptr;
    }

    // Closes the database once its open is done (its pass and its own writes to the store), and
    // opens it again in a later second: the copies' dates have whole seconds, and a change in the
    // same second as a copy counts as made after it.
    void reopenLater()
    {
        settle();
        session.closeDocument();
        const qint64 closed = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > closed; }, 5000));
        openPackage(1);
    }
};

TEST_F(BackupsMenuWindowTest, ListsTheKeptCopiesAndRestoresTheChosenOneAfterAsking)
{
    writeExample();
    openPackage(1);
    // The menu sits in the Database menu, after Save a Copy As.
    QMenu* database = parts.commands->menuBar().menu(u"Database"_s);
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->actions().contains(parts.databaseCommands->backupsMenu()->menuAction()));
    ASSERT_EQ(backupItems().size(), 1);
    EXPECT_TRUE(backupItems().first()->text().endsWith(u" Comics"_s));

    // The first open writes the search texts while its pass copies the store: when they land
    // after the copy, the next open copies that state; when the copy already holds them, not.
    reopenLater();
    const qsizetype kept = backupItems().size();
    ASSERT_TRUE(kept == 1 || kept == 2) << kept;
    // Opened again unchanged, again and again: the newest copy still holds this state.
    for (int open = 0; open < 3; ++open) {
        reopenLater();
        ASSERT_EQ(backupItems().size(), kept);
    }

    // Changed, then opened again: a new copy.
    settle();
    model::CBCollectible* comic = comicWithNumber(1);
    ASSERT_NE(comic, nullptr);
    const QString before = comic->valueForKey(u"Title").toString();
    comic->setValueForKey(u"Title", u"Changed after the first copy"_s);
    ASSERT_TRUE(session.saveDocument(nullptr));
    reopenLater();
    settle();
    const QList<QAction*> items = backupItems();
    ASSERT_EQ(items.size(), kept + 1);

    // "Cancel" keeps the database as it is.
    alerts.answerNext(1);
    items.first()->trigger();
    QTest::qWait(50);
    EXPECT_EQ(alerts.asked().last().title, u"Restore Backup"_s);
    EXPECT_EQ(comicWithNumber(1)->valueForKey(u"Title").toString(),
              u"Changed after the first copy"_s);

    // "Restore" puts the newest copy before the change back once the menu is done; the window is
    // a new one. The menu lists the copies oldest first.
    const QPointer<QWidget> oldWindow = window();
    alerts.answerNext(0);
    backupItems().at(kept - 1)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldWindow.isNull(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() && listModel().rowCount() > 1; }));
    EXPECT_EQ(comicWithNumber(1)->valueForKey(u"Title").toString(), before);
    // The state before the restore was kept as a copy, and the chosen one was renamed.
    const QStringList titles = [&] {
        QStringList list;
        for (QAction* item : backupItems())
            list.append(item->text());
        return list;
    }();
    EXPECT_EQ(titles.size(), kept + 2) << titles.join(u" | "_s).toStdString();
    EXPECT_EQ(titles.filter(u"-RESTORED"_s).size(), 1) << titles.join(u" | "_s).toStdString();
}

} // namespace
} // namespace cv::app
