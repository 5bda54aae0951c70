// Comics removed with the Remove command over a collection holding every kind of data, synced
// with the cloud: their identities are in the package's preferences file by the time the store
// commits the removal, a removal whose commit fails is listed for nobody at the next open, and a
// backup restored from the Backups menu brings the removed comics back with their cover files,
// leaving no journal files in the backup folder. Kept covers go once no backup can hold them.

#include "DocumentWindowFixture.h"
#include "PreferencesAtCommit.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "document/CBComicDocument.h"
#include "document/DocumentPreferences.h"
#include "document/KeptCovers.h"
#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"
#include "foundation/PropertyList.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SaveSummary.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/Store.h"
#include "support/collection/RichCollection.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kDeletedKey = QString::fromLatin1(document::DocumentKeys::kDeletedGUIDs);

class RemovedComicsWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        collection =
            test::generateRichCollection(*session.document(), test::RichCollectionSize{24});
        // Synced with the cloud: nothing waits to go up.
        for (model::CBCollectible* comic : comics())
            comic->setDirty(false);
        ASSERT_TRUE(session.saveDocument(nullptr));
        session.closeDocument();
        defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
        openPackage(1);
        settle();
    }

    std::vector<model::CBCollectible*> comics() const
    {
        std::vector<model::CBCollectible*> found;
        for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
            found.push_back(static_cast<model::CBCollectible*>(object));
        std::sort(found.begin(), found.end(),
                  [](const auto* a, const auto* b) { return a->uniqueID() < b->uniqueID(); });
        return found;
    }

    model::CBCollectible* comicWithHash(const QString& hash) const
    {
        for (model::CBCollectible* comic : comics())
            if (comic->NimboraHash() == hash)
                return comic;
        return nullptr;
    }

    // Edit > Remove over the comics, answering the question with Yes, then the questions
    // after it with `laterAnswers`.
    void remove(const std::vector<model::CBCollectible*>& chosen,
                const QList<int>& laterAnswers = {})
    {
        lists().folders().selectFolder(lists().folders().root());
        const int all = int(comics().size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == all; }));
        QItemSelection rows;
        for (int row = 0; row < listModel().rowCount(); ++row)
            if (std::find(chosen.begin(), chosen.end(), listModel().objectAt(row)) != chosen.end())
                rows.select(listModel().index(row, 0), listModel().index(row, 0));
        lists().listView()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        // The menus follow the selection once the turn ends.
        QAction* item = parts.commands->registry().find(u"removeItem"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return item->isEnabled() && lists().selection().selectedCount() == int(chosen.size());
        }));
        alerts.answerNext(1); // "Confirm delete": Yes
        for (const int answer : laterAnswers)
            alerts.answerNext(answer);
        item->trigger();
    }

    QString preferencesPath() const { return packagePath + u"/preferences.plist"_s; }
    QStringList deletedOnDisk() const
    {
        const std::optional<QVariant> stored = PropertyList::read(preferencesPath());
        return stored ? stored->toMap().value(kDeletedKey).toStringList() : QStringList();
    }
    QString backupFolder() const { return defaults.stringValue(u"kPreferencesBackupFolder"_s); }

    // The entries of Database > Backups as the menu opens.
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

    // The files in and below `folder` whose names end with one of `suffixes`.
    static QStringList filesEndingWith(const QString& folder, const QStringList& suffixes)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            for (const QString& suffix : suffixes)
                if (path.endsWith(suffix))
                    found << path;
        }
        return found;
    }

    test::RichCollection collection;
};

// The removed comics' identities are in the preferences file on disk when the store commits
// their removal, and stay there.
TEST_F(RemovedComicsWindowTest, TheCloudRecordIsOnDiskWhenTheStoreCommits)
{
    const std::vector<model::CBCollectible*> all = comics();
    ASSERT_GE(all.size(), 6u);
    const std::vector<model::CBCollectible*> chosen{all[1], all[3], all[4]};
    QStringList hashes;
    for (const model::CBCollectible* comic : chosen)
        hashes << comic->NimboraHash();
    const size_t before = all.size();

    PreferencesAtCommit atCommit(*session.document()->store(), preferencesPath());
    remove(chosen);
    ASSERT_EQ(comics().size(), before - 3);
    ASSERT_FALSE(atCommit.listed().empty());
    QStringList atFirstCommit = atCommit.listed().front();
    atFirstCommit.sort();
    hashes.sort();
    EXPECT_EQ(atFirstCommit, hashes);
    QStringList after = deletedOnDisk();
    after.sort();
    EXPECT_EQ(after, hashes);
}

// The store refuses the removal's commit: the comics stay, and the next open lists none of them
// for the cloud, while an earlier removal that did commit stays listed.
TEST_F(RemovedComicsWindowTest, ARemovalWhoseCommitFailedIsNotListedAtTheNextOpen)
{
    const std::vector<model::CBCollectible*> all = comics();
    const QString committed = all[0]->NimboraHash();
    remove({all[0]});
    ASSERT_EQ(deletedOnDisk(), QStringList{committed});

    const std::vector<model::CBCollectible*> left = comics();
    const QStringList refused{left[0]->NimboraHash(), left[1]->NimboraHash()};
    model::SqliteDatabase& store = session.context()->store().mainConnection();
    const QString table = session.context()->mapping().forEntity(u"Comic"_s)->table;
    store.exec(("CREATE TRIGGER refuse BEFORE DELETE ON " + table.toUtf8() +
                " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                   .constData());
    remove({left[0], left[1]}, {0}); // OK to the message that the save failed
    store.exec("DROP TRIGGER refuse");

    // What a crash right after the refused commit leaves, and what a close leaves.
    const QStringList atCrash = deletedOnDisk();
    EXPECT_TRUE(atCrash.contains(refused[0])) << atCrash.join(u", "_s).toStdString();
    reopen(1);
    settle();
    ASSERT_NE(comicWithHash(refused[0]), nullptr);
    ASSERT_NE(comicWithHash(refused[1]), nullptr);
    EXPECT_EQ(session.document()->deletedCollectibles(), QStringList{committed});
    EXPECT_EQ(deletedOnDisk(), QStringList{committed});
}

// Remove a comic with covers, then Database > Backups > the copy made before: the comic is back
// with its cover files, and the backup folder holds no journal file of any copy.
TEST_F(RemovedComicsWindowTest, ARestoredBackupBringsBackTheRemovedComicsCovers)
{
    ASSERT_EQ(backupItems().size(), 1);
    model::CBCollectible* comic = nullptr;
    for (model::CBCollectible* candidate : comics())
        if (candidate->coverValues().size() == 2)
            comic = candidate;
    ASSERT_NE(comic, nullptr);
    const QString hash = comic->NimboraHash();
    const QStringList covers = comic->coverValues();
    QList<QByteArray> bytes;
    for (const QString& cover : covers)
        bytes << fileBytes(packagePath + u"/Images/"_s + cover);
    ASSERT_FALSE(bytes.contains(QByteArray()));

    remove({comic});
    ASSERT_EQ(comicWithHash(hash), nullptr);
    for (const QString& cover : covers)
        EXPECT_FALSE(QFileInfo::exists(packagePath + u"/Images/"_s + cover));

    const QPointer<QWidget> oldWindow = window();
    alerts.answerNext(0); // "Restore"
    backupItems().first()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldWindow.isNull(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() && listModel().rowCount() > 1; }, 30000));
    settle();
    ASSERT_NE(comicWithHash(hash), nullptr);
    for (int i = 0; i < covers.size(); ++i)
        EXPECT_EQ(fileBytes(packagePath + u"/Images/"_s + covers[i]), bytes[i])
            << covers[i].toStdString();
    EXPECT_EQ(filesEndingWith(backupFolder(), {u"-wal"_s, u"-shm"_s, u"-journal"_s}),
              QStringList());
}

// The covers kept for a backup go once no backup listed can hold the removed comic: here the
// copies made before the removal are deleted by hand, and the next open prunes.
TEST_F(RemovedComicsWindowTest, KeptCoversGoWithTheLastBackupThatCanHoldThem)
{
    model::CBCollectible* comic = nullptr;
    for (model::CBCollectible* candidate : comics())
        if (!candidate->coverValues().isEmpty())
            comic = candidate;
    ASSERT_NE(comic, nullptr);
    const QStringList covers = comic->coverValues();
    ASSERT_FALSE(covers.isEmpty());
    remove({comic});
    const QString kept = document::KeptCovers::folderOf(
        backupFolder(),
        session.document()
            ->preferences()
            .preferenceForKey(QString::fromLatin1(document::DocumentKeys::kDatabaseGUID))
            .toString());
    ASSERT_EQ(filesEndingWith(kept, {covers.front()}).size(), 1);

    // A later copy holds the state after the removal (made in a later second: the copies' dates
    // have whole seconds); the one before it is then deleted.
    session.closeDocument();
    const qint64 closed = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > closed; }, 5000));
    openPackage(1);
    settle();
    const QList<QAction*> items = backupItems();
    ASSERT_EQ(items.size(), 2);
    const QString first = items.first()->text().section(u' ', 0, -3);
    EXPECT_TRUE(QFileInfo(kept).isDir()) << "the first copy can still hold the comic";
    session.closeDocument();
    ASSERT_TRUE(QFile::remove(QDir(backupFolder()).filePath(first))) << first.toStdString();
    openPackage(1);
    settle();
    EXPECT_FALSE(QFileInfo::exists(kept));
}

} // namespace
} // namespace cv::app
