// The pick-list manager of a real document window: Database > Edit Pick Lists..., the toolbar's
// Pick Lists item and the edit window's pick-list buttons open it over the example database and
// a new one; a value renamed in its panel shows in the list afterwards.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "editing/PersonTableModel.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBStoryPanel.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "ui/CBLazyComboBox.h"
#include "userfields/widgets/LookupItemList.h"
#include "userfields/widgets/PickListPanel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
namespace Commands = mainwindow::MainMenuCommands;

// Drives the pick-list manager with simulated clicks and key presses, and checks the results in
// the open database, the user defaults and the edit window. The manager is answered while the
// triggering call is still under way, so each test sets up its answer, through onNextModal or a
// polling timer, before the click or trigger that opens the manager. The answer stores what it saw
// in local variables, and the test body compares them once the trigger has returned. The helpers
// look everything up anew at each call, so a call after the manager closes sees its changes.
class PickListsWindowTest : public DocumentWindowFixture
{
protected:
    // Looks the action up by its command identifier rather than by its text, so only the explicit
    // text check depends on the wording.
    QAction* menuItem() const
    {
        return parts.commands->menuBar().actionFor(
            QString::fromLatin1(Commands::kEditItemLookupLists));
    }

    // Null while there is no edit sheet, which is why the tests poll this after triggering the
    // edit command instead of reading it once.
    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }

    // Keeps one entry per publisher object, duplicates included, so the size of the list also
    // shows whether a publisher was added.
    QStringList publisherNames() const
    {
        QStringList names;
        for (model::Object* object : session.context()->fetch({u"Publisher"_s}).objects)
            names << object->valueForKey(u"DisplayName").toString();
        return names;
    }
};

TEST_F(PickListsWindowTest, TheMenuItemOpensTheManagerAndARenameReachesTheComics)
{
    writeExample();
    openPackage(1);
    QAction* item = menuItem();
    ASSERT_NE(item, nullptr);
    // An ampersand in a Qt action text marks the keyboard mnemonic, so it is removed before the
    // comparison.
    EXPECT_EQ(item->text().remove(u'&'), u"Edit Pick Lists..."_s);
    ASSERT_TRUE(item->isEnabled());
    // Taken before the manager opens: the first name is the one to rename, and the size is the row
    // count the manager must show.
    const QStringList before = publisherNames();
    ASSERT_FALSE(before.isEmpty());
    const QString renamed = before.first();

    int rows = 0;
    QString title;
    // The lambda runs inside item->trigger() below, so its references to locals of the test stay
    // valid. A failing ASSERT in it leaves only the lambda, not the test.
    auto ran = test::onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->objectName(), u"LookupItemList"_s);
        // The Publisher list from the table of lists.
        QListWidget* lists = manager->otherFieldsTable();
        // The exact match leaves out lists whose names merely contain the word, and the single hit
        // makes front() below unambiguous.
        const auto publisher = lists->findItems(u"Publisher"_s, Qt::MatchExactly);
        ASSERT_EQ(publisher.size(), 1);
        // Item views take mouse events on their viewport, and visualItemRect is in viewport
        // coordinates, so the click goes there and not to the widget itself.
        QTest::mouseClick(lists->viewport(), Qt::LeftButton, {},
                          lists->visualItemRect(publisher.front()).center());
        title = manager->titleTextField()->text();
        QTableView* values = manager->mainTableView();
        rows = values->model()->rowCount();
        // The value of `renamed` in its panel.
        for (int row = 0; row < rows; ++row) {
            // The name is compared in column 2, while the click lands on column 1 of the same row.
            // The loop does not stop at a match, so with two equal names the later row would be
            // clicked last.
            if (values->model()->index(row, 2).data().toString() != renamed)
                continue;
            QTest::mouseClick(values->viewport(), Qt::LeftButton, {},
                              values->visualRect(values->model()->index(row, 1)).center());
        }
        QTest::mouseClick(manager->editButton(), Qt::LeftButton);
        userfields::PickListPanel* panel = manager->panel();
        ASSERT_NE(panel, nullptr);
        QLineEdit* name = panel->field(u"DisplayName"_s);
        // Selecting the old name first makes the typed text replace it; otherwise the keys would
        // be inserted into it.
        name->selectAll();
        QTest::keyClicks(name, u"Renamed Press"_s);
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        // The panel is confirmed first, then the manager, whose closing lets trigger() return.
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
    });
    item->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_EQ(title, u"List: Publisher"_s);
    EXPECT_EQ(rows, before.size());
    EXPECT_TRUE(publisherNames().contains(u"Renamed Press"_s));
    EXPECT_FALSE(publisherNames().contains(renamed));
    EXPECT_EQ(defaults.stringValue(u"kPreferencesLastOpenedEditLookup"_s), u"Publisher"_s);
    // With both dialogs confirmed, the rename must already be saved and not left as a pending
    // change in the context.
    EXPECT_FALSE(session.context()->hasChanges());
    // The comics of the publisher carry the new name and wait for the sync.
    bool found = false;
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects) {
        auto* comic = dynamic_cast<model::CBCollectible*>(object);
        if (comic->valueForKeyPath(u"Publisher.DisplayName").toString() == u"Renamed Press"_s) {
            found = true;
            EXPECT_TRUE(comic->getDirty());
        }
    }
    // Without this check the test would also pass if no comic had the renamed publisher, as the
    // dirty check in the loop would then never run.
    EXPECT_TRUE(found);
}

TEST_F(PickListsWindowTest, TheToolbarItemOpensTheManagerOverANewDatabase)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(dir.filePath(u"New.vdxp"_s), &error))
        << error.message.toStdString();
    window()->show();
    // Must be set before reload(), which builds the toolbar from it. One identifier gives one
    // action, so items.front() is the pick-list item.
    defaults.setValue(u"kPreferencesToolbarIdentifiers"_s, QStringList{u"editList"_s});
    parts.commands->toolbar().reload();
    const QList<QAction*> items = parts.commands->toolbar().actions();
    ASSERT_EQ(items.size(), 1);
    bool opened = false;
    auto ran = test::onNextModal([&](QWidget& modal) {
        opened = qobject_cast<userfields::LookupItemList*>(&modal) != nullptr;
        static_cast<QDialog&>(modal).reject();
    });
    items.front()->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(opened);
}

TEST_F(PickListsWindowTest, AnEditWindowButtonOpensItsListOnTheFieldsValueWithoutMerging)
{
    writeExample();
    openPackage(1);
    QAction* edit = parts.commands->menuBar().actionFor(u"editItem"_s);
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
    CBComicEditWindow* window = editWindow();
    auto* button = window->findChild<QToolButton*>(u"pickListButton18"_s);
    ASSERT_NE(button, nullptr) << "the Publisher button";
    auto* publisherBox = qobject_cast<QComboBox*>(window->control(u"publisherString"_s));
    ASSERT_NE(publisherBox, nullptr);
    const QString shown = publisherBox->currentText();

    QString list;
    QString selected;
    // Starts as true so that the final EXPECT_FALSE holds only if the answer really read the
    // button's state.
    bool mergeOffered = true;
    auto ran = test::onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
        ASSERT_NE(manager, nullptr);
        list = manager->titleTextField()->text();
        // The field's value is chosen and its panel opens shortly after; later on a busy machine.
        if (!shown.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([manager] { return manager->panel() != nullptr; }, 5000));
        }
        if (manager->panel()) {
            selected = manager->panel()->field(u"DisplayName"_s)->text();
            QTest::mouseClick(manager->panel()->cancelButton(), Qt::LeftButton);
        }
        QTableView* values = manager->mainTableView();
        // Even with all rows selected the merge button must stay disabled when the manager was
        // opened from a field.
        values->selectAll();
        mergeOffered = manager->mergeButton()->isEnabled();
        static_cast<QDialog&>(modal).reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(list, u"List: Publisher"_s);
    if (!shown.isEmpty()) {
        EXPECT_EQ(selected, shown);
    }
    EXPECT_FALSE(mergeOffered);

    // A rename in the manager shows in the field, so that OK keeps the renamed value.
    ASSERT_FALSE(shown.isEmpty());
    ran = test::onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([manager] { return manager->panel() != nullptr; }, 2000));
        QLineEdit* name = manager->panel()->field(u"DisplayName"_s);
        name->selectAll();
        QTest::keyClicks(name, u"Northwind Renamed"_s);
        QTest::mouseClick(manager->panel()->okButton(), Qt::LeftButton);
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(publisherBox->currentText(), u"Northwind Renamed"_s);
    // Counted after the rename and before OK. If the field still held the old name, OK could add a
    // publisher for it and the count would grow by one.
    const qsizetype publishers = publisherNames().size();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(publisherNames().size(), publishers) << "OK made no new publisher";
    EXPECT_FALSE(publisherNames().contains(shown));
}

TEST_F(PickListsWindowTest, OptionsOpensThePreferencesAboveTheManager)
{
    writeExample();
    openPackage(1);
    bool preferencesShown = false;
    std::unique_ptr<test::ModalAnswer> preferences;
    auto ran = test::onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->optionsButton()->isVisible());
        // Armed inside the manager's answer, just before the Options click that opens the second
        // dialog. The handle is declared outside the lambda, so it outlives the manager's answer.
        preferences = test::onNextModal([&](QWidget& shown) {
            // inherits() compares the class name through the meta object, so the test needs no
            // header of the preferences class.
            preferencesShown = shown.inherits("cv::document::CBPreferences2Controller");
            static_cast<QDialog&>(shown).reject();
        });
        QTest::mouseClick(manager->optionsButton(), Qt::LeftButton);
        static_cast<QDialog&>(modal).reject();
    });
    menuItem()->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_TRUE(preferencesShown);
}

// The pencil cell of a credit or character row, in the edit window and in its story editor,
// opens the pick-list manager on the Creator or Character list with the row's person chosen.
TEST_F(PickListsWindowTest, ThePencilOfAPersonRowOpensItsListOnThePerson)
{
    writeExample();
    openPackage(1);
    QAction* edit = parts.commands->menuBar().actionFor(u"editItem"_s);
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
    CBComicEditWindow* window = editWindow();

    // Adds the person with the box and Return, clicks the row's pencil and answers the list and
    // the name the manager opened on.
    const auto pencil = [](CBPersonListEditor& list, const QString& name) {
        QLineEdit* line = list.box()->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, name);
        QTest::keyClick(line, Qt::Key_Return);
        // The new person is expected at the end: with three rows after Return, its row is 2.
        const int row = list.model()->rowCount() - 1;
        QStringList seen;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                auto* manager = qobject_cast<userfields::LookupItemList*>(shown);
                // Skips other windows and hidden managers, such as one still listed from an
                // earlier call.
                if (!manager || !manager->isVisible())
                    continue;
                // Stopped before the wait below, which processes events and would otherwise let
                // the timer enter this lambda again. The stopped timer also tells the check after
                // the click that a manager was found.
                poll.stop();
                seen << manager->titleTextField()->text();
                // If no panel appears in time, only the title is recorded, and the caller's
                // comparison with two strings fails.
                if (QTest::qWaitFor([manager] { return manager->panel() != nullptr; }, 2000)) {
                    seen << manager->panel()->field(u"DisplayName"_s)->text();
                    QTest::mouseClick(manager->panel()->cancelButton(), Qt::LeftButton);
                }
                manager->reject();
                return;
            }
        });
        // Started before the click, so that it can fire in the manager's own event loop even if
        // the click does not return until the manager closes.
        poll.start();
        QTableView* table = list.table();
        const QRect cell = table->visualRect(list.model()->index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !poll.isActive(); }, 3000)) << "no manager";
        return seen;
    };

    // The tab must be current and its events processed before the row's cell has a usable
    // rectangle to click.
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCredits"_s));
    QApplication::processEvents();
    EXPECT_EQ(pencil(*window->credits(), u"Penny Pencil"_s),
              (QStringList{u"List: Credits"_s, u"Penny Pencil"_s}));
    EXPECT_EQ(pencil(*window->characters(), u"Captain Pencil"_s),
              (QStringList{u"List: Characters"_s, u"Captain Pencil"_s}));

    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabStories"_s));
    QTest::mouseClick(window->findChild<QPushButton*>(u"addStory"_s), Qt::LeftButton);
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    // The story panel has tabs of its own, so its credits page is brought to the front in the same
    // way before its tables are clicked.
    panel->findChild<QTabWidget*>()->setCurrentWidget(
        panel->findChild<QWidget*>(u"tabStoryCredits"_s));
    QApplication::processEvents();
    EXPECT_EQ(pencil(*panel->credits(), u"Stella Story"_s),
              (QStringList{u"List: Credits"_s, u"Stella Story"_s}));
    EXPECT_EQ(pencil(*panel->characters(), u"Story Sprite"_s),
              (QStringList{u"List: Characters"_s, u"Story Sprite"_s}));
    // Closes from the inside out: the story panel first, then the edit window that holds it.
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
}

} // namespace
} // namespace cv::app
