// The image maintenance commands of the Database menu over the example database with images on
// every kind of record, each chosen through its real menu item and driven through the real
// buttons of the window it opens.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/UserDefaults.h"
#include "exchange/OrphanImages.h"
#include "exchange/widgets/CBMoveFilesController.h"
#include "exchange/widgets/CBOrphanImagesController.h"
#include "exchange/widgets/CBUpdateFileLinksController.h"
#include "exchange/widgets/ProgressSheet.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/Object.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// One image attribute of the model per row; each gets a record of its own holding a file.
struct ImageRow {
    const char* entity;
    const char* key;
};

constexpr ImageRow kImageRows[] = {
    {"Comic", "FrontCover"},        {"Comic", "BackCover"},
    {"Comic", "Backdrop"},          {"Comic", "PreviewArt"},
    {"ComicStory", "FrontCover"},   {"Publisher", "Image"},
    {"Publisher", "TemplateImage"}, {"Genre", "Image"},
    {"Genre", "TemplateImage"},     {"Series", "Image"},
    {"Series", "TemplateImage"},    {"Series", "Backdrop"},
    {"CreditPerson", "Image"},      {"CreditPerson", "TemplateImage"},
    {"CharacterPerson", "Image"},   {"CharacterPerson", "TemplateImage"},
};

class ImageMaintenanceWindowTest : public DocumentWindowFixture
{
protected:
    model::Context& context() const { return *session.context(); }

    QString internalFolder() const { return context().environment()->imageFolder(); }

    // The file a stored value names: a bare name lies in the database's image folder.
    QString fileOf(const QString& stored) const
    {
        return stored.contains(u'/') ? stored : internalFolder() + u'/' + stored;
    }

    QAction* databaseItem(const char* command) const
    {
        return parts.commands->menuBar().actionFor(QLatin1String(command));
    }

    // A record per row, each holding a file of the image folder of its own; saved as the user's
    // edits are.
    std::vector<std::pair<model::Object*, QString>> recordsWithImages()
    {
        QDir().mkpath(internalFolder());
        std::vector<std::pair<model::Object*, QString>> records;
        for (const ImageRow& row : kImageRows) {
            const QString entity = QString::fromLatin1(row.entity);
            const QString key = QString::fromLatin1(row.key);
            model::CBItem* record = model::CBItem::newObjectWithEntityName(entity, context());
            EXPECT_NE(record, nullptr) << row.entity;
            if (!record)
                continue;
            if (record->respondsTo(u"setDisplayName:"))
                record->setValueForKey(u"DisplayName", entity + u' ' + key);
            if (record->respondsTo(u"setTitle:"))
                record->setValueForKey(u"Title", entity + u' ' + key);
            if (entity == u"ComicStory")
                record->setValueForKey(u"Comic",
                                       model::Value(context().fetch({u"Comic"_s}).objects.front()));
            const QString name = entity + u'_' + key + u".jpg"_s;
            EXPECT_TRUE(writeFile(internalFolder() + u'/' + name));
            record->setValueForKey(key, name);
            records.emplace_back(record, key);
        }
        parts.commands->saveChanges();
        return records;
    }

    static bool writeFile(const QString& path, const QByteArray& bytes = "jpeg")
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Database > Move Images... > Move Images, until the summary; the originals are kept when
    // the user unticks their removal first.
    void moveImages(bool deleteOriginals = true)
    {
        QAction* item = databaseItem("moveImages");
        ASSERT_NE(item, nullptr);
        alerts.answerNext(0);
        auto answer = test::onNextModal([&](QWidget& modal) {
            // Without the box the move still runs, so that the window ends and the test fails
            // rather than waits.
            auto* removal = modal.findChild<QCheckBox*>(u"deleteOriginal"_s);
            EXPECT_NE(removal, nullptr) << "no choice to keep the originals";
            if (removal) {
                EXPECT_TRUE(removal->isChecked());
                if (!deleteOriginals)
                    removal->click();
            }
            modal.findChild<QPushButton*>(u"startMove"_s)->click();
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
    }

    // Database > Remove Unused Images: the paths listed as the window opens, and how many
    // thumbnails it read to show them; the window is closed without deleting anything.
    QStringList listUnusedImages(int* thumbnailsRead = nullptr)
    {
        QAction* item = databaseItem("removeOrphanImages");
        EXPECT_NE(item, nullptr);
        if (!item)
            return {};
        QStringList listed;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBOrphanImagesController*>(&modal);
            ASSERT_NE(window, nullptr);
            QCoreApplication::processEvents();
            for (const auto& image : window->imagesToRemove())
                listed << image.path;
            if (thumbnailsRead)
                *thumbnailsRead = window->model().thumbnailsRead();
            window->findChild<QPushButton*>(u"closeButton"_s)->click();
        });
        item->trigger();
        EXPECT_TRUE(answer->ran());
        listed.sort();
        return listed;
    }

    // Database > Remove Unused Images > Select All > Delete Selected Images > Yes; answers the
    // paths listed before the deletion.
    QStringList removeUnusedImages()
    {
        QAction* item = databaseItem("removeOrphanImages");
        EXPECT_NE(item, nullptr);
        if (!item)
            return {};
        alerts.answerNext(0);
        QStringList listed;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBOrphanImagesController*>(&modal);
            ASSERT_NE(window, nullptr);
            for (const auto& image : window->imagesToRemove())
                listed << image.path;
            window->findChild<QCheckBox*>(u"selectAllButton"_s)->click();
            window->findChild<QPushButton*>(u"deleteButton"_s)->click();
            window->findChild<QPushButton*>(u"closeButton"_s)->click();
        });
        item->trigger();
        EXPECT_TRUE(answer->ran());
        listed.sort();
        return listed;
    }
};

// Move Images to an external folder, then Remove Unused Images with everything checked: every
// file a record names is still there, and only the files no record names are gone.
TEST_F(ImageMaintenanceWindowTest, MovingThenRemovingUnusedImagesKeepsEveryImageInUse)
{
    writeExample();
    openPackage(1);
    const auto records = recordsWithImages();
    ASSERT_EQ(records.size(), std::size(kImageRows));
    ASSERT_TRUE(writeFile(internalFolder() + u"/orphan_inside.jpg"_s));
    const QString external = dir.filePath(u"external"_s);
    QDir().mkpath(external);
    defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);

    moveImages();
    for (const auto& [record, key] : records) {
        const QString stored = record->valueForKey(key).toString();
        EXPECT_TRUE(stored.startsWith(external))
            << key.toStdString() << ' ' << stored.toStdString();
    }
    ASSERT_TRUE(writeFile(external + u"/orphan_outside.jpg"_s));

    EXPECT_EQ(removeUnusedImages(), QStringList{external + u"/orphan_outside.jpg"_s});
    for (const auto& [record, key] : records) {
        const QString stored = record->valueForKey(key).toString();
        EXPECT_TRUE(QFile::exists(fileOf(stored)))
            << key.toStdString() << ' ' << stored.toStdString();
    }
    EXPECT_FALSE(QFile::exists(external + u"/orphan_outside.jpg"_s));
    EXPECT_TRUE(QFile::exists(internalFolder() + u"/orphan_inside.jpg"_s));

    // Back to the internal folder: the one unused file there is the only one listed.
    defaults.setValue(u"kPreferencesSaveImageIn"_s, 0);
    EXPECT_EQ(removeUnusedImages(), QStringList{u"orphan_inside.jpg"_s});
    for (const auto& [record, key] : records)
        EXPECT_TRUE(QFile::exists(fileOf(record->valueForKey(key).toString())))
            << key.toStdString();
}

// Move Images with the originals' removal unticked copies every image to the external folder and
// leaves each original where it was; back to the internal folder with the box left ticked, the
// external copies go.
TEST_F(ImageMaintenanceWindowTest, MoveImagesKeepsTheOriginalsWhenTheUserSaysSo)
{
    writeExample();
    openPackage(1);
    const auto records = recordsWithImages();
    ASSERT_EQ(records.size(), std::size(kImageRows));
    std::vector<QString> originals;
    for (const auto& [record, key] : records)
        originals.push_back(fileOf(record->valueForKey(key).toString()));
    const QString external = dir.filePath(u"external"_s);
    QDir().mkpath(external);
    defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);

    moveImages(false);
    std::vector<QString> copies;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString stored = records[i].first->valueForKey(records[i].second).toString();
        EXPECT_TRUE(stored.startsWith(external)) << stored.toStdString();
        EXPECT_TRUE(QFile::exists(stored)) << stored.toStdString();
        EXPECT_TRUE(QFile::exists(originals[i])) << originals[i].toStdString();
        copies.push_back(stored);
    }
    EXPECT_FALSE(context().hasChanges());

    defaults.setValue(u"kPreferencesSaveImageIn"_s, 0);
    moveImages();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString stored = records[i].first->valueForKey(records[i].second).toString();
        EXPECT_FALSE(stored.contains(u'/')) << stored.toStdString();
        EXPECT_TRUE(QFile::exists(fileOf(stored))) << stored.toStdString();
        EXPECT_FALSE(QFile::exists(copies[i])) << copies[i].toStdString();
    }
}

// Covers stored in every way a path can name a file: by a name differing only in letter case
// from another file's, a name another file's name starts or ends with, through "./", "..", a
// doubled slash, a linked folder and a link in another folder. None of the files a record names
// is listed, so none can be deleted; only the files no record names are.
TEST_F(ImageMaintenanceWindowTest, RemoveUnusedImagesNeverListsAFileARecordNames)
{
    writeExample();
    openPackage(1);
    const QString images = internalFolder();
    const QString elsewhere = dir.filePath(u"elsewhere"_s);
    const QString linked = dir.filePath(u"linked_images"_s);
    QDir().mkpath(images + u"/sub"_s);
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(images, linked));
    ASSERT_TRUE(QFile::link(images + u"/target.jpg"_s, elsewhere + u"/pointer.jpg"_s));
    struct Stored {
        const char* file; // in the image folder
        QString value;    // what a comic stores for it; empty: no comic names it
    };
    const Stored files[] = {
        {"plain.jpg", u"plain.jpg"_s},
        {"Case.jpg", u"Case.jpg"_s},
        {"case.jpg", {}},
        {"front.jpg", u"front.jpg"_s},
        {"front.jpg.png", {}},
        {"back_side.png", u"back_side.png"_s},
        {"side.png", {}},
        {"dot.jpg", images + u"/./dot.jpg"_s},
        {"dotdot.jpg", images + u"/sub/../dotdot.jpg"_s},
        {"double.gif", images + u"//double.gif"_s},
        {"via_link.jpg", linked + u"/via_link.jpg"_s},
        {"target.jpg", elsewhere + u"/pointer.jpg"_s},
        {"unused.jpg", {}},
    };
    QStringList unused;
    for (const Stored& stored : files) {
        const QString name = QLatin1String(stored.file);
        ASSERT_TRUE(writeFile(images + u'/' + name)) << stored.file;
        if (stored.value.isEmpty()) {
            unused << name;
            continue;
        }
        model::CBItem* comic = model::CBItem::newObjectWithEntityName(u"Comic"_s, context());
        ASSERT_NE(comic, nullptr);
        comic->setValueForKey(u"Title", name);
        comic->setValueForKey(u"FrontCover", stored.value);
    }
    parts.commands->saveChanges();
    unused.sort();

    int thumbnailsRead = -1;
    EXPECT_EQ(listUnusedImages(&thumbnailsRead), unused);
    // The list opens without reading a single image: thumbnails are read when they show.
    EXPECT_EQ(thumbnailsRead, 0);
}

// Move Images shows its progress while it gathers the images, before it moves any.
TEST_F(ImageMaintenanceWindowTest, MoveImagesShowsProgressWhileGathering)
{
    writeExample();
    openPackage(1);
    const auto records = recordsWithImages();
    const QString external = dir.filePath(u"external"_s);
    QDir().mkpath(external);
    defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    QAction* item = databaseItem("moveImages");
    ASSERT_NE(item, nullptr);
    alerts.answerNext(0);
    QStringList messages;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBMoveFilesController*>(&modal);
        ASSERT_NE(window, nullptr);
        window->findChild<QPushButton*>(u"startMove"_s)->click();
        messages << window->progressSheet()->message();
        EXPECT_TRUE(window->progressSheet()->isVisible());
        // One turn of the event loop: one step of the gathering.
        QCoreApplication::processEvents();
        messages << window->progressSheet()->message();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], u"Preparing"_s);
    EXPECT_TRUE(messages[1].startsWith(u"Collecting Images to move: "_s))
        << messages[1].toStdString();
    EXPECT_TRUE(alerts.asked().last().message.endsWith(u"moved successfully."_s));
    for (const auto& [record, key] : records)
        EXPECT_TRUE(record->valueForKey(key).toString().startsWith(external)) << key.toStdString();
}

// Over more comics than one turn reads, Move Images reads the records behind its progress sheet:
// the first turn after the start reads a slice and says how far it got, the window stays live,
// and the images still move.
TEST_F(ImageMaintenanceWindowTest, MoveImagesReadsManyComicsASliceAtATime)
{
    writeExample();
    openPackage(1);
    QDir().mkpath(internalFolder());
    ASSERT_TRUE(writeFile(internalFolder() + u"/first.jpg"_s));
    for (int i = 0; i < 300; ++i) {
        model::CBItem* comic = model::CBItem::newObjectWithEntityName(u"Comic"_s, context());
        ASSERT_NE(comic, nullptr);
        comic->setValueForKey(u"Title", u"Many %1"_s.arg(i));
        if (i == 0)
            comic->setValueForKey(u"FrontCover", u"first.jpg"_s);
    }
    parts.commands->saveChanges();
    const QString external = dir.filePath(u"external"_s);
    QDir().mkpath(external);
    defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    QAction* item = databaseItem("moveImages");
    ASSERT_NE(item, nullptr);
    alerts.answerNext(0);
    QStringList messages;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBMoveFilesController*>(&modal);
        ASSERT_NE(window, nullptr);
        window->findChild<QPushButton*>(u"startMove"_s)->click();
        messages << window->progressSheet()->message();
        QCoreApplication::processEvents();
        messages << window->progressSheet()->message();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], u"Preparing"_s);
    const QString perTurn = QString::number(exchange::ReferenceReading::kRecordsPerTurn);
    const QStringList counts = messages[1].section(u"Collecting Images to move: "_s, 1).split(u'/');
    ASSERT_EQ(counts.size(), 2) << messages[1].toStdString();
    EXPECT_EQ(counts[0], perTurn);
    EXPECT_GT(counts[1].toInt(), perTurn.toInt());
    EXPECT_TRUE(alerts.asked().last().message.endsWith(u"moved successfully."_s));
    EXPECT_TRUE(QFile::exists(external + u"/first.jpg"_s));
}

// Update File Links > Manual...: Browse chooses the new base folder in a folder chooser; Update
// All runs behind a progress sheet whose Cancel ends the update as a whole one ends: the summary
// counts the paths stored so far, they are saved, and the rescan lists only the others, which a
// second repair stores.
TEST_F(ImageMaintenanceWindowTest, UpdateFileLinksBrowsesForTheBaseAndACancelKeepsWhatWasStored)
{
    writeExample();
    openPackage(1);
    std::vector<model::Object*> comics = context().fetch({u"Comic"_s}).objects;
    ASSERT_GE(comics.size(), 3u);
    const QString oldBase = dir.filePath(u"old/base"_s);
    const QString newBase = dir.filePath(u"new/base"_s);
    QDir().mkpath(newBase);
    // The covers are in the new base already: a stored path names a file, and is no longer
    // listed.
    for (int i = 0; i < 3; ++i) {
        const QString name = u"/cover"_s + QString::number(i) + u".jpg"_s;
        ASSERT_TRUE(writeFile(newBase + name));
        comics[std::size_t(i)]->setValueForKey(u"FrontCover", oldBase + name);
    }
    parts.commands->saveChanges();
    const auto fronts = [&] {
        QStringList values;
        for (int i = 0; i < 3; ++i)
            values << comics[std::size_t(i)]->valueForKey(u"FrontCover").toString();
        return values;
    };
    const auto inNewBase = [&] {
        const QStringList values = fronts();
        return int(std::count_if(values.begin(), values.end(), [&](const QString& value) {
            return value.startsWith(newBase + u'/');
        }));
    };

    QAction* item = databaseItem("updateFileLinks");
    ASSERT_NE(item, nullptr);
    alerts.answerNext(1); // "Yes": update
    alerts.answerNext(0); // "OK": the files updated before the cancel
    alerts.answerNext(1); // "Yes": update
    alerts.answerNext(0); // "OK": files updated
    QString chosenInPanel;
    int storedAtCancel = -1;
    bool savedAtCancel = false;
    int listedAfterCancel = -1;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = test::modalWindowOf<exchange::CBUpdateFileLinksController>(modal);
        ASSERT_NE(window, nullptr);
        // Manual...: with `browse`, the new base is chosen in the folder chooser; without, the
        // panel proposes the one chosen last.
        const auto manual = [&](bool browse) {
            auto panel = test::onNextModal([&](QWidget& shown) {
                auto chooser = test::onNextModal([&](QWidget& dialog) {
                    auto* files = qobject_cast<QFileDialog*>(&dialog);
                    ASSERT_NE(files, nullptr);
                    files->setDirectory(newBase);
                    static_cast<QDialog*>(files)->accept();
                });
                auto* browseButton = shown.findChild<QPushButton*>(u"browseButton"_s);
                auto* field = shown.findChild<QLineEdit*>(u"manualNewBaseFolder"_s);
                auto* ok = shown.findChild<QPushButton*>(u"manualOKButton"_s);
                if (!browseButton || !field || !ok) {
                    ADD_FAILURE() << "the manual panel has no Browse button";
                    shown.close();
                    return;
                }
                if (browse) {
                    browseButton->click();
                    EXPECT_TRUE(chooser->ran());
                }
                chosenInPanel = field->text();
                ok->click();
            });
            window->findChild<QPushButton*>(u"manualButton"_s)->click();
            EXPECT_TRUE(panel->ran());
        };
        // The rows listed in the old base, and those of them proposed for the new one.
        const auto listed = [&](bool proposedOnly) {
            int rows = 0;
            for (int row = 0; row < window->table()->rowCount(); ++row)
                rows += window->table()->item(row, 3)->text() == oldBase &&
                        (!proposedOnly || window->table()->item(row, 4)->text() == newBase);
            return rows;
        };
        const auto proposed = [&] { return listed(true); };
        manual(true);
        EXPECT_EQ(proposed(), 3);

        window->findChild<QPushButton*>(u"updateAllButton"_s)->click();
        exchange::ProgressSheet* sheet = window->progressSheet();
        EXPECT_TRUE(sheet->isVisible());
        // One turn of the event loop: one path stored, then Cancel.
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet->message().startsWith(u"Updating files: 1/"_s))
            << sheet->message().toStdString();
        sheet->findChild<QPushButton*>(u"progressCancel"_s)->click();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !window->isUpdating() && !window->isScanning(); }, 5000));
        storedAtCancel = inNewBase();
        savedAtCancel = !context().hasChanges();
        listedAfterCancel = listed(false);

        manual(false);
        EXPECT_EQ(proposed(), 2);
        window->findChild<QPushButton*>(u"updateAllButton"_s)->click();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !window->isUpdating() && !window->isScanning(); }, 5000));
        window->findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_EQ(QDir::cleanPath(chosenInPanel), QDir::cleanPath(newBase));
    EXPECT_EQ(storedAtCancel, 1);
    EXPECT_TRUE(savedAtCancel);
    EXPECT_EQ(listedAfterCancel, 2);
    ASSERT_GE(alerts.asked().size(), 4);
    EXPECT_EQ(alerts.asked()[1].title, u"Files Updated"_s);
    EXPECT_EQ(alerts.asked()[1].message, u"1 files have been updated."_s);
    EXPECT_EQ(alerts.asked()[3].message, u"2 files have been updated."_s);
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << newBase + u"/cover"_s + QString::number(i) + u".jpg"_s;
    EXPECT_EQ(fronts(), expected);
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
} // namespace cv::app
