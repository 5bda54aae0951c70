// "Add Manually" in a real document window over the example database: the new comic opens in the
// edit window; OK stores it, Cancel stores nothing and gives its running number back, as the
// database shows once it is opened again. Adding to the example package itself asks first.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/window/WindowDetails.h"
#include "document/CBComicDocument.h"
#include "document/DocumentUndoStack.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/CBFolder.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QUndoStack>

#include <functional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class AddManuallyWindowTest : public DocumentWindowFixture
{
protected:
    model::Context& context() const { return *session.context(); }
    QUndoStack& history() const { return session.document()->undoStack().stack(); }

    qsizetype storedComics() const { return context().fetch({u"Comic"_s}).objects.size(); }
    qsizetype comicsTitled(const QString& title) const
    {
        qsizetype count = 0;
        for (model::Reflectable* object : context().fetch({u"Comic"_s}).objects)
            count += object->valueForKey(u"Title").toString() == title ? 1 : 0;
        return count;
    }
    // The running number the next new comic gets.
    qint64 nextIndex() const
    {
        return context().environment()->userDefault(u"kPreferencesIndexNumber"_s).toLongLong();
    }
    bool listShows(const model::Reflectable* item) const
    {
        for (int row = 0; row < listModel().rowCount(); ++row)
            if (listModel().objectAt(row) == item)
                return true;
        return false;
    }

    QStringList listedTitles() const
    {
        QStringList titles;
        for (int row = 0; row < listModel().rowCount(); ++row)
            titles.append(listModel().objectAt(row)->valueForKey(u"Title").toString());
        titles.sort();
        return titles;
    }

    void clickToolbarButton()
    {
        QToolBar* toolbar = &parts.commands->toolbar();
        for (QAction* action : toolbar->actions()) {
            if (action->text() != u"Add Manually"_s)
                continue;
            ASSERT_TRUE(action->isEnabled());
            QWidget* button = toolbar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        FAIL() << "the toolbar has no Add Manually button";
    }
    void chooseMenuItem()
    {
        for (QMenu* menu : parts.commands->menuBar().menus())
            for (QAction* action : menu->actions())
                if (action->text() == u"Add Comic Manually..."_s) {
                    ASSERT_TRUE(action->isEnabled());
                    action->trigger();
                    return;
                }
        FAIL() << "no menu offers Add Comic Manually...";
    }

    // The edit window the add opens on the next turn of the event loop; nullptr when none does.
    CBComicEditWindow* waitForEditWindow(int timeout = 2000) const
    {
        const auto window = [this]() -> CBComicEditWindow* {
            const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
            return sheet ? sheet->window() : nullptr;
        };
        // A window that never opens is the answer of the cases that must not open one.
        static_cast<void>(QTest::qWaitFor([&] { return window() != nullptr; }, timeout));
        return window();
    }
    static void typeTitle(CBComicEditWindow& edit, const QString& title)
    {
        auto* field = qobject_cast<CBClearableTextField*>(edit.control(u"Title"_s));
        ASSERT_NE(field, nullptr);
        field->setText(title);
    }
};

// Both ways in reach the add; OK keeps the new comic with what was typed and its number, Cancel
// leaves the store as it was and the next comic gets the cancelled one's number.
TEST_F(AddManuallyWindowTest, OkStoresTheNewComicAndCancelLeavesNothing)
{
    writeExample();
    openPackage(2);
    struct Case {
        const char* name;
        std::function<void()> trigger;
        bool ok;
    };
    const auto toolbar = [this] { clickToolbarButton(); };
    const auto menu = [this] { chooseMenuItem(); };
    const std::vector<Case> cases = {
        {"toolbar, OK", toolbar, true},
        {"toolbar, Cancel", toolbar, false},
        {"menu, OK", menu, true},
        {"menu, Cancel", menu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = u"Added by hand (%1)"_s.arg(QString::fromLatin1(c.name));
        const qsizetype comics = storedComics();
        const qint64 number = nextIndex();

        c.trigger();
        CBComicEditWindow* edit = waitForEditWindow();
        ASSERT_NE(edit, nullptr) << "the add opened no edit window";
        ASSERT_EQ(edit->selectedCollectibles().size(), 1);
        auto* added = dynamic_cast<model::CBComic*>(edit->selectedCollectibles().first());
        ASSERT_NE(added, nullptr);
        EXPECT_TRUE(added->isInserted()) << "the window edits a comic made for it";
        EXPECT_EQ(added->valueForKey(u"Index").toInt(), number);
        EXPECT_NE(added->uniqueID(), 0);
        EXPECT_EQ(edit->windowTitle(), u"Add Comic"_s);
        EXPECT_EQ(lists().selection().selectedItems(), model::ObjectList{added});
        // The window edits the new comic alone: there is nothing for it to step to.
        EXPECT_FALSE(edit->previousButton()->isEnabled());
        EXPECT_FALSE(edit->nextButton()->isEnabled());

        typeTitle(*edit, typed);
        // The user's setting asks before what was typed is thrown away; Yes discards it.
        if (!c.ok)
            alerts.answerNext(1);
        QTest::mouseClick(c.ok ? edit->okButton() : edit->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(parts.commands->editSheet().sheet()->window(), nullptr);
        EXPECT_FALSE(context().hasChanges());
        EXPECT_EQ(history().count(), 0);
        EXPECT_FALSE(session.document()->undoStack().isRegistrationEnabled());
        if (c.ok) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return listShows(added); }, 2000));
            EXPECT_EQ(lists().selection().selectedItems(), model::ObjectList{added});
        }

        reopen(2);
        EXPECT_EQ(storedComics(), comics + (c.ok ? 1 : 0));
        EXPECT_EQ(comicsTitled(typed), c.ok ? 1 : 0);
        EXPECT_EQ(nextIndex(), c.ok ? number + 1 : number);
    }
}

// The list shows the new comic alone and selected while it is edited, even when the chosen folder
// cannot hold it; the end of the edit gives the folder its own rows back.
TEST_F(AddManuallyWindowTest, TheListShowsTheNewComicAloneWhileItIsEdited)
{
    const CBFolderGroupSet bySeries = storeFolderSet(u"Series"_s, {u"Series"_s});
    preferences.setApplicationPreference(bySeries.UUID(),
                                         SetPreferenceKeys::currentFolderSetKey(0));
    writeExample();
    openPackage(0);
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));

    struct Case {
        const char* name;
        bool seriesFolder; // else the whole collection, which holds every comic
        bool ok;
    };
    for (const Case& c :
         {Case{"series folder, Cancel", true, false}, Case{"series folder, OK", true, true},
          Case{"whole collection, OK", false, true}}) {
        SCOPED_TRACE(c.name);
        const QModelIndex root = folders.index(0, 0);
        lists().folders().selectFolder(
            folders.folderAt(c.seriesFolder ? folders.index(0, 0, root) : root));
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }));
        const QStringList folderRows = listedTitles();
        const qsizetype comics = storedComics();

        clickToolbarButton();
        CBComicEditWindow* edit = waitForEditWindow();
        ASSERT_NE(edit, nullptr);
        model::CBCollectible* added = edit->selectedCollectibles().value(0);
        ASSERT_NE(added, nullptr);
        ASSERT_EQ(listModel().rowCount(), 1);
        EXPECT_EQ(listModel().objectAt(0), added);
        EXPECT_EQ(lists().selection().selectedItems(), model::ObjectList{added});

        const QString typed = u"Added by hand (%1)"_s.arg(QString::fromLatin1(c.name));
        typeTitle(*edit, typed);
        // The user's setting asks before what was typed is thrown away; Yes discards it.
        if (!c.ok)
            alerts.answerNext(1);
        QTest::mouseClick(c.ok ? edit->okButton() : edit->cancelButton(), Qt::LeftButton);
        QStringList expected = folderRows;
        if (c.ok && !c.seriesFolder) {
            expected.append(typed);
            expected.sort();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return listedTitles() == expected; }, 2000))
            << listedTitles().join(u" | ").toStdString();
        if (c.ok && !c.seriesFolder) {
            EXPECT_EQ(lists().selection().selectedItems(), model::ObjectList{added});
        }
        EXPECT_EQ(storedComics(), comics + (c.ok ? 1 : 0));
        EXPECT_EQ(comicsTitled(typed), c.ok ? 1 : 0);
        EXPECT_FALSE(context().hasChanges());
    }
}

// On the example package itself the add asks whether to make a new database: "Yes" adds nothing,
// "No" adds, and the next add asks again.
TEST_F(AddManuallyWindowTest, TheExampleDatabaseAsksBeforeAdding)
{
    packagePath = ExampleDatabase::examplePath();
    ASSERT_FALSE(packagePath.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(packagePath).absolutePath()));
    writeExample();
    openPackage(2);

    struct Case {
        const char* name;
        int answer; // 0 "Yes", 1 "No"
        bool opens;
    };
    for (const Case& c :
         {Case{"Yes: make a new database", 0, false}, Case{"No: add to the example", 1, true},
          Case{"No again: the question comes back", 1, true}}) {
        SCOPED_TRACE(c.name);
        const qsizetype asked = alerts.asked().size();
        const qsizetype comics = storedComics();
        alerts.answerNext(c.answer);

        clickToolbarButton();
        ASSERT_EQ(alerts.asked().size(), asked + 1);
        const AlertQuestion& question = alerts.asked().constLast();
        EXPECT_EQ(question.title, u"Confirm"_s);
        EXPECT_EQ(question.buttons, (QStringList{u"Yes"_s, u"No"_s}));
        EXPECT_EQ(question.defaultButton, 0);
        EXPECT_TRUE(question.informativeText.startsWith(
            u"The example database is currently active.\nDo you want to create"_s));

        CBComicEditWindow* edit = waitForEditWindow(c.opens ? 2000 : 100);
        EXPECT_EQ(edit != nullptr, c.opens);
        if (edit)
            QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(storedComics(), comics);
        EXPECT_FALSE(context().hasChanges());
    }
    EXPECT_TRUE(alerts.scriptUsedUp());
}

TEST_F(AddManuallyWindowTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set or no real display";
    writeExample();
    openPackage(2);
    window()->move(0, 0);
    clickToolbarButton();
    CBComicEditWindow* edit = waitForEditWindow();
    ASSERT_NE(edit, nullptr);
    typeTitle(*edit, u"Added by hand"_s);
    QTest::qWait(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/add-manually-window.png"_s);
    alerts.answerNext(1);
    QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
}

} // namespace
} // namespace cv::app
