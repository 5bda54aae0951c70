// Image files that leave the image folder while a backup still names them, over a collection
// holding every kind of data: covers an edit replaces (Edit Comic and Edit Multiple) and files
// Remove Unused Images sends to the Trash. A backup restored from the Backups menu gives every
// restored record its images as they were when the copy was made.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "editing/CoverWells.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBDropActionPopup.h"
#include "editing/widgets/CBStoryPanel.h"
#include "exchange/widgets/CBOrphanImagesController.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "support/collection/RichCollection.h"
#include "ui/CBImageView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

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

class KeptImagesWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        test::generateRichCollection(*session.document(), test::RichCollectionSize{24});
        ASSERT_TRUE(session.saveDocument(nullptr));
        session.closeDocument();
        defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
        // A picture dropped on a well is copied into the image folder.
        defaults.setValue(u"kPreferencesDroppingCoverImage"_s, 1);
        openPackage(1);
        settle();
    }

    // The comics holding both covers, by number.
    std::vector<model::CBCollectible*> comicsWithTwoCovers() const
    {
        std::vector<model::CBCollectible*> found;
        for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
            if (auto* comic = static_cast<model::CBCollectible*>(object);
                comic->coverValues().size() == 2 && !comic->valueForKey(u"BackCover").isNil())
                found.push_back(comic);
        std::sort(found.begin(), found.end(),
                  [](const auto* a, const auto* b) { return a->uniqueID() < b->uniqueID(); });
        return found;
    }

    model::CBCollectible* comicNumbered(qint64 uniqueID) const
    {
        for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
            if (auto* comic = static_cast<model::CBCollectible*>(object);
                comic->uniqueID() == uniqueID)
                return comic;
        return nullptr;
    }

    QString imageFile(const QString& storedValue) const
    {
        return packagePath + u"/Images/"_s + storedValue;
    }

    // Selects the comics in the list of every comic.
    void select(const std::vector<model::CBCollectible*>& chosen)
    {
        lists().folders().selectFolder(lists().folders().root());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 1; }));
        QItemSelection rows;
        for (int row = 0; row < listModel().rowCount(); ++row)
            if (std::find(chosen.begin(), chosen.end(), listModel().objectAt(row)) != chosen.end())
                rows.select(listModel().index(row, 0), listModel().index(row, 0));
        lists().listView()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return lists().selection().selectedCount() == int(chosen.size()); }));
    }

    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }

    // Edit > Edit over the comics: the window for one, Edit Multiple for several.
    CBComicEditWindow* edit(const std::vector<model::CBCollectible*>& chosen)
    {
        select(chosen);
        QAction* item = parts.commands->registry().find(u"editItem"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return item->isEnabled(); }));
        item->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        CBComicEditWindow* window = editWindow();
        if (window)
            window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCovers"_s));
        return window;
    }

    // A new picture of its own colour, dropped on the well.
    void dropPicture(CBComicEditWindow& window, int tag, Qt::GlobalColor colour)
    {
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = pictures.filePath(u"picture_%1.png"_s.arg(int(colour)));
        ASSERT_TRUE(image.save(path, "PNG"));
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(path)});
        if (!window.well(tag)->performDrop(drop) && window.dropPopup()->isVisible())
            QTest::mouseClick(window.dropPopup()->copyButton(), Qt::LeftButton);
        ASSERT_FALSE(window.well(tag)->image().isNull());
    }

    void clickOK(CBComicEditWindow& window)
    {
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() == nullptr; }));
    }

    // Database > Remove Unused Images > Select All > Delete Selected Images > Yes; answers the
    // names listed before the deletion.
    QStringList removeUnusedImages()
    {
        QAction* item = parts.commands->menuBar().actionFor(QLatin1String("removeOrphanImages"));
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
        return listed;
    }

    // Database > Backups > the copy made when the database opened > "Restore", until the window
    // of the restored database lists its comics.
    void restoreTheFirstCopy()
    {
        session.document()->waitForBackupPass();
        QMenu* menu = parts.databaseCommands->backupsMenu();
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        QList<QAction*> items;
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && item->isEnabled())
                items.append(item);
        ASSERT_EQ(items.size(), 1);
        const QPointer<QWidget> oldWindow = window();
        alerts.answerNext(0); // "Restore"
        items.first()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return oldWindow.isNull(); }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window() && listModel().rowCount() > 1; }, 30000));
        settle();
    }

    QTemporaryDir pictures;
};

// Edit Comic drops a new front cover on one comic and on one of its stories, and Edit Multiple a
// new back cover on two others; each write replaces the file of the same name. The copy made
// before, restored, shows every one of them with the picture it had then.
TEST_F(KeptImagesWindowTest, ACopyRestoredAfterAnEditShowsTheCoversItWasMadeWith)
{
    const std::vector<model::CBCollectible*> comics = comicsWithTwoCovers();
    ASSERT_GE(comics.size(), 3u);
    struct Replaced {
        qint64 comic;
        const char* key;
        QString stored;
        QByteArray before;
    };
    std::vector<Replaced> replaced;
    const auto note = [&](model::CBCollectible* comic, const char* key) {
        const QString stored = comic->valueForKey(QString::fromLatin1(key)).toString();
        replaced.push_back({comic->uniqueID(), key, stored, fileBytes(imageFile(stored))});
        ASSERT_FALSE(replaced.back().before.isEmpty()) << stored.toStdString();
    };
    note(comics[0], "FrontCover");
    note(comics[1], "BackCover");
    note(comics[2], "BackCover");

    // The first comic's stories keep covers of their own.
    QHash<QString, QByteArray> storyCovers;
    for (model::Reflectable* story : comics[0]->valueForKey(u"Stories").toObjects()) {
        const QString stored = story->valueForKey(u"FrontCover").toString();
        storyCovers.insert(stored, fileBytes(imageFile(stored)));
    }
    ASSERT_FALSE(storyCovers.isEmpty());

    CBComicEditWindow* single = edit({comics[0]});
    ASSERT_NE(single, nullptr);
    dropPicture(*single, CoverWells::Front, Qt::red);
    // Stories > the first story > Edit: a picture dropped on its cover well, then OK.
    single->tabView()->setCurrentWidget(single->findChild<QWidget*>(u"tabStories"_s));
    auto* stories = single->findChild<QAbstractItemView*>(u"storiesTable"_s);
    ASSERT_NE(stories, nullptr);
    stories->setCurrentIndex(stories->model()->index(0, 0));
    single->findChild<QPushButton*>(u"editStory"_s)->click();
    CBStoryPanel* panel = single->storyPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel && panel->isVisible(); }));
    QImage picture(30, 45, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = pictures.filePath(u"story.png"_s);
    ASSERT_TRUE(picture.save(path, "PNG"));
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(path)});
    panel->coverWell()->performDrop(drop);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    clickOK(*single);
    int storiesChanged = 0;
    for (model::Reflectable* story :
         comicNumbered(replaced[0].comic)->valueForKey(u"Stories").toObjects()) {
        const QString stored = story->valueForKey(u"FrontCover").toString();
        storiesChanged += storyCovers.value(stored) != fileBytes(imageFile(stored)) ? 1 : 0;
    }
    ASSERT_EQ(storiesChanged, 1) << "the story's picture changed";
    CBComicEditWindow* multiple = edit({comics[1], comics[2]});
    ASSERT_NE(multiple, nullptr);
    ASSERT_TRUE(multiple->isEditingMultiple());
    dropPicture(*multiple, CoverWells::Back, Qt::blue);
    clickOK(*multiple);
    for (const Replaced& cover : replaced) {
        model::CBCollectible* comic = comicNumbered(cover.comic);
        ASSERT_NE(comic, nullptr);
        const QString now = comic->valueForKey(QString::fromLatin1(cover.key)).toString();
        ASSERT_NE(fileBytes(imageFile(now)), cover.before) << "the edit changed no picture";
    }

    restoreTheFirstCopy();
    for (const Replaced& cover : replaced) {
        model::CBCollectible* comic = comicNumbered(cover.comic);
        ASSERT_NE(comic, nullptr);
        EXPECT_EQ(comic->valueForKey(QString::fromLatin1(cover.key)).toString(), cover.stored);
        EXPECT_EQ(fileBytes(imageFile(cover.stored)), cover.before) << cover.stored.toStdString();
    }
    for (auto story = storyCovers.cbegin(); story != storyCovers.cend(); ++story)
        EXPECT_EQ(fileBytes(imageFile(story.key())), story.value()) << story.key().toStdString();
}

// A front cover cleared with Edit Comic is unused from then on, and Remove Unused Images sends
// it to the Trash as the user asked; the copy made before, restored, has it back.
TEST_F(KeptImagesWindowTest, ACopyRestoredAfterRemoveUnusedImagesHasTheImagesItNames)
{
    const std::vector<model::CBCollectible*> comics = comicsWithTwoCovers();
    ASSERT_FALSE(comics.empty());
    const qint64 number = comics.front()->uniqueID();
    const QString stored = comics.front()->valueForKey(u"FrontCover").toString();
    const QByteArray before = fileBytes(imageFile(stored));
    ASSERT_FALSE(before.isEmpty());

    CBComicEditWindow* window = edit({comics.front()});
    ASSERT_NE(window, nullptr);
    QPushButton* clear = nullptr;
    for (QPushButton* button :
         window->findChild<QWidget*>(u"tabCovers"_s)->findChildren<QPushButton*>())
        if (button->text() == u"Clear"_s && !clear)
            clear = button; // the front cover's, the first well
    ASSERT_NE(clear, nullptr);
    clear->click();
    clickOK(*window);
    ASSERT_TRUE(comicNumbered(number)->valueForKey(u"FrontCover").toString().isEmpty());

    EXPECT_TRUE(removeUnusedImages().contains(stored));
    EXPECT_FALSE(QFileInfo::exists(imageFile(stored))) << "the file went to the Trash";

    restoreTheFirstCopy();
    model::CBCollectible* restored = comicNumbered(number);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->valueForKey(u"FrontCover").toString(), stored);
    EXPECT_EQ(fileBytes(imageFile(stored)), before);
}

} // namespace
} // namespace cv::app
