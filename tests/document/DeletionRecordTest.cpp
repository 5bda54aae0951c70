// The identities of deleted comics are in the package's preferences file before the store commits
// their deletion, whichever command deletes them, so that no crash between the two can leave them
// gone here and kept in the cloud; and an identity listed for a deletion that never committed is
// dropped at the next open, so that the cloud never deletes a comic the user still has.

#include "CommandFixture.h"
#include "DocumentHarness.h"

#include "document/DeletedItemsRecord.h"
#include "document/ItemRemoval.h"
#include "document/PreferenceKeys.h"
#include "document/TPBMerge.h"
#include "document/UserDefaults.h"
#include "foundation/PropertyList.h"
#include "support/ui/ScriptedAlerts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;

const QString kDeletedKey = QString::fromLatin1(document::DocumentKeys::kDeletedGUIDs);

QVariantMap preferencesOnDisk(const QString& packagePath)
{
    const std::optional<QVariant> stored = PropertyList::read(
        QDir(packagePath).filePath(QString::fromLatin1(document::DocumentPreferences::kFileName)));
    return stored ? stored->toMap() : QVariantMap();
}

QStringList deletedOnDisk(const QString& packagePath)
{
    return preferencesOnDisk(packagePath).value(kDeletedKey).toStringList();
}

// Reads the deletions the preferences file lists at the moment each commit of the store is
// published, which is before anything else of the save happens.
class PreferencesAtCommit final : public model::StoreObserver
{
public:
    PreferencesAtCommit(model::Store& store, QString packagePath)
        : m_store(store)
        , m_packagePath(std::move(packagePath))
    {
        m_store.addObserver(this);
    }
    ~PreferencesAtCommit() override { m_store.removeObserver(this); }

    void storeDidSave(std::shared_ptr<const model::SaveSummary> summary) override
    {
        if (summary->deleted.empty())
            return;
        std::lock_guard lock(m_mutex);
        listed.push_back(deletedOnDisk(m_packagePath));
    }

    std::vector<QStringList> listed; // one list per commit that deleted rows

private:
    model::Store& m_store;
    QString m_packagePath;
    std::mutex m_mutex;
};

QStringList hashesOf(const std::vector<model::CBComic*>& comics)
{
    QStringList hashes;
    for (const model::CBComic* comic : comics)
        hashes << comic->NimboraHash();
    return hashes;
}

struct DeletingCommand {
    const char* name;
    int yes; // the answer that lets the command go on
    // Runs the command over `comics`; answers as many items as it removed.
    std::function<int(CommandFixture&, ScriptedAlerts&, const std::vector<model::CBComic*>&)> run;
};

const DeletingCommand kCommands[] = {
    {"Remove", 1,
     [](CommandFixture& db, ScriptedAlerts& alerts, const std::vector<model::CBComic*>& comics) {
         db.selectItems(comics);
         return document::ItemRemoval(db, db, alerts).removeSelectedRootItems();
     }},
    {"Merge into TPB", 0,
     [](CommandFixture& db, ScriptedAlerts& alerts, const std::vector<model::CBComic*>& comics) {
         return document::TPBMerge(db, db, alerts).mergeIntoTPB(comics, true) ? int(comics.size())
                                                                              : 0;
     }},
};

// Every command that deletes comics has their identities on disk when the store commits.
TEST(DeletionRecord, IsOnDiskBeforeTheStoreCommits)
{
    for (const DeletingCommand& command : kCommands) {
        SCOPED_TRACE(command.name);
        CommandFixture db;
        db.defaults().setValue(QString::fromLatin1(document::ItemRemoval::kConfirmOnRemoveKey), 1);
        ScriptedAlerts alerts;
        const std::vector<model::CBComic*> comics = {db.addComic(u"A"_s), db.addComic(u"B"_s),
                                                     db.addComic(u"C"_s)};
        db.addComic(u"Stays"_s);
        ASSERT_TRUE(db.saveDocument(nullptr));
        const QStringList hashes = hashesOf(comics);

        PreferencesAtCommit atCommit(db.context().store(), db.packagePath());
        alerts.answerNext(command.yes);
        EXPECT_EQ(command.run(db, alerts, comics), 3);
        ASSERT_EQ(atCommit.listed.size(), 1u);
        EXPECT_EQ(atCommit.listed.front(), hashes);
        EXPECT_EQ(deletedOnDisk(db.packagePath()), hashes);
    }
}

// A preferences file that cannot be written: the deletion could not be recorded, so nothing is
// deleted and the user is told why.
TEST(DeletionRecord, NothingIsDeletedWhenTheRecordCannotBeWritten)
{
    for (const DeletingCommand& command : kCommands) {
        SCOPED_TRACE(command.name);
        CommandFixture db;
        db.defaults().setValue(QString::fromLatin1(document::ItemRemoval::kConfirmOnRemoveKey), 1);
        ScriptedAlerts alerts;
        const std::vector<model::CBComic*> comics = {db.addComic(u"A"_s), db.addComic(u"B"_s)};
        ASSERT_TRUE(db.saveDocument(nullptr));
        // A folder where the file must go: no write can replace it, whoever runs the test.
        const QString file = db.preferences().filePath();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file));

        alerts.answerNext(command.yes);
        alerts.answerNext(0); // the message
        EXPECT_EQ(command.run(db, alerts, comics), 0);
        EXPECT_EQ(db.allItems().size(), 2u);
        EXPECT_FALSE(db.context().hasChanges());
        EXPECT_TRUE(document::DeletedItemsRecord(db.preferences()).deletedCollectibles().isEmpty());
        ASSERT_FALSE(alerts.asked().isEmpty());
        EXPECT_TRUE(alerts.asked().last().message.contains(u"not"_s))
            << alerts.asked().last().message.toStdString();
    }
}

// Identities listed for the cloud whose comics the store still holds are what a deletion whose
// commit never came leaves: the next open drops them and keeps the others.
TEST(DeletionRecord, TheOpenDropsIdentitiesTheStoreStillHolds)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"Kept"_s, u"Also kept"_s});
    QStringList present;
    {
        auto document = h.open(path);
        ASSERT_NE(document, nullptr);
        for (const model::Object* item : document->context()->fetch({u"Comic"_s}).objects)
            present << static_cast<const model::CBCollectible*>(item)->NimboraHash();
        document->close();
    }
    ASSERT_EQ(present.size(), 2);
    const QString gone = u"0a1b2c3d4e5f60718293a4b5c6d7e8f9"_s;
    QVariantMap preferences = preferencesOnDisk(path);
    preferences.insert(kDeletedKey, QStringList{present[0], gone, present[1]});
    ASSERT_TRUE(PropertyList::write(QDir(path).filePath(u"preferences.plist"_s), preferences));

    auto document = h.open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->deletedCollectibles(), QStringList{gone});
    EXPECT_EQ(deletedOnDisk(path), QStringList{gone});
    EXPECT_EQ(document->context()->count({u"Comic"_s}), 2);
    document->close();
}

} // namespace
} // namespace cv::test
