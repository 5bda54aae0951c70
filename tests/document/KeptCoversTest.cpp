// The cover files of deleted comics are kept beside the backups while a backup can hold the
// comic: a restore gives each restored comic its covers as they were when the copy was made, and
// the kept files go with the last copy old enough to hold them.

#include "DocumentHarness.h"

#include "document/KeptCovers.h"
#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"
#include "model/entities/CBCollectible.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;

namespace
{

model::CBCollectible* comicTitled(CBDocument& document, const QString& title)
{
    for (model::Object* item : document.context()->fetch({u"Comic"_s}).objects)
        if (item->valueForKey(u"Title").toString() == title)
            return static_cast<model::CBCollectible*>(item);
    return nullptr;
}

// Adds a comic whose front cover is the file "cover.jpg" of the image folder, holding `bytes`.
void addComicWithCover(CBDocument& document, const QString& title, const QByteArray& bytes)
{
    ASSERT_TRUE(test::writeBytes(document.package().imagesPath() + u"/cover.jpg"_s, bytes));
    model::CBItem* comic = DocumentHarness::addComic(*document.context(), title);
    comic->setValueForKey(u"FrontCover", u"cover.jpg"_s);
    PackageError error;
    ASSERT_TRUE(document.save(&error)) << error.detail.toStdString();
}

void removeComic(CBDocument& document, const QString& title)
{
    model::CBCollectible* comic = comicTitled(document, title);
    ASSERT_NE(comic, nullptr);
    document.context()->deleteObject(*comic);
    PackageError error;
    ASSERT_TRUE(document.save(&error)) << error.detail.toStdString();
}

class KeptCoversTest : public ::testing::Test
{
protected:
    KeptCoversTest()
    {
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
        h.defaults.setValue(u"kPreferencesBackupDays"_s, 7);
    }

    // Opens the package at the harness's time; its pass copies the store.
    std::unique_ptr<CBComicDocument> openWithPass()
    {
        auto document = h.open(path);
        EXPECT_NE(document, nullptr);
        if (document) {
            EXPECT_TRUE(document->waitForBackupPass().value_or(Backups::PassResult{}).copied);
        }
        return document;
    }

    // Restores the copy made at `date` and opens the package again.
    std::unique_ptr<CBComicDocument> restore(std::unique_ptr<CBComicDocument> document,
                                             const QDateTime& date)
    {
        const QString dateText = date.toString(QString::fromLatin1(BackupIndex::kDateFormat));
        for (const BackupMenuEntry& entry : document->backupMenuEntries()) {
            if (entry.record.date != dateText)
                continue;
            const QString copy = document->prepareRestore(entry);
            document->close();
            QString problem;
            EXPECT_TRUE(CBDocument::restoreStoreFromBackup(path, copy, &problem))
                << problem.toStdString();
            return h.open(path);
        }
        ADD_FAILURE() << "no copy of " << dateText.toStdString();
        return document;
    }

    QString keptFolder() const
    {
        return KeptCovers::folderOf(h.backupFolder(), guid);
    }

    DocumentHarness h;
    QString path = h.makePackage({u"Stays"_s});
    QString guid;
};

// A comic removed after a copy was made: restoring that copy gives it back its cover file, and
// ten days on, when no copy old enough to hold it is left, the kept file is gone.
TEST_F(KeptCoversTest, ARestoredComicGetsItsCoversBackUntilNoCopyCanHoldIt)
{
    const QDateTime first = h.clock;
    auto document = openWithPass();
    guid = document->documentPreferences()
               .value(QString::fromLatin1(DocumentKeys::kDatabaseGUID))
               .toString();
    const QString image = document->package().imagesPath() + u"/cover.jpg"_s;
    addComicWithCover(*document, u"Removed"_s, "its picture");
    document->close();

    h.clock = first.addSecs(3600);
    document = openWithPass(); // this copy holds the comic
    h.clock = first.addSecs(3700);
    removeComic(*document, u"Removed"_s);
    EXPECT_FALSE(QFileInfo::exists(image));

    h.clock = first.addSecs(3800);
    document = restore(std::move(document), first.addSecs(3600));
    ASSERT_NE(document, nullptr);
    ASSERT_NE(comicTitled(*document, u"Removed"_s), nullptr);
    EXPECT_EQ(test::fileBytes(image), "its picture");
    // Kept for the copy, which may be restored again.
    EXPECT_TRUE(QFileInfo(keptFolder()).isDir());
    h.clock = first.addSecs(3900);
    removeComic(*document, u"Removed"_s);
    document->close();

    // Every copy from that day is pruned by age; the copy made now cannot hold the comic.
    h.clock = first.addDays(10);
    document = openWithPass();
    EXPECT_FALSE(QFileInfo::exists(keptFolder()));
    document->close();
}

} // namespace
