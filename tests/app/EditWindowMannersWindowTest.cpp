// The comic edit window as a collector meets it in the first week, over a rich collection opened
// in its document window: number fields refuse what cannot be a number as it is typed; a comic
// added by hand shows no number nobody typed; the window keeps the size it was given; the title
// and the series capitalise as typed when the setting asks; the role message goes once the user
// moves on; persons added with the credit buttons get their first and last names; the story
// panel's credit lists have room.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "document/UserDefaults.h"
#include "editing/PersonTableModel.h"
#include "editing/widgets/CBAutocompleteTextField.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBStoryPanel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "ui/CBLazyComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class EditWindowMannersWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openRichCollection(8)); }

    model::Context& context() const { return *session.context(); }

    // The first listed comic with credits and characters.
    model::CBComic* comicWithPersons() const
    {
        for (model::CBComic* comic : listedComics())
            if (!comic->valueForKey(u"Creators").toObjects().isEmpty() &&
                !comic->valueForKey(u"Characters").toObjects().isEmpty())
                return comic;
        return nullptr;
    }

    // Selects the comic in the list and chooses Edit > Edit Comic... on it.
    CBComicEditWindow* edit(model::CBComic* comic)
    {
        QAction* command = enabledMenuItemFor({comic}, u"Edit"_s, u"Edit Comic..."_s);
        EXPECT_NE(command, nullptr);
        if (!command)
            return nullptr;
        command->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        return editWindow();
    }
    // File > Add Comic Manually...: the edit window on the new comic.
    CBComicEditWindow* addManually()
    {
        QAction* add = parts.commands->menuBar().actionFor(u"addManually"_s);
        EXPECT_NE(add, nullptr);
        if (!add)
            return nullptr;
        add->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        return editWindow();
    }

    static void showTab(CBComicEditWindow& edit, QWidget* inside)
    {
        for (QWidget* page = inside; page; page = page->parentWidget())
            if (const int index = edit.tabView()->indexOf(page); index >= 0)
                edit.tabView()->setCurrentIndex(index);
        QApplication::processEvents();
    }
    static QLineEdit* lineOf(CBComicEditWindow& edit, const QString& key)
    {
        QWidget* control = edit.control(key);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(control);
    }
    // Types `text` over what the field shows, as a user does after selecting it all.
    static void typeInto(CBComicEditWindow& edit, QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        showTab(edit, field);
        field->setFocus();
        if (!field->text().isEmpty()) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
        }
        QTest::keyClicks(field, text);
    }
    static CBAutocompleteTextField* openCellEditor(const QTableView& table)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* editor : table.viewport()->findChildren<CBAutocompleteTextField*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Types the name into the list's box and clicks its add button.
    static void addByButton(CBPersonListEditor& list, const QString& name)
    {
        QLineEdit* line = list.box()->lineEdit();
        QTest::mouseClick(line, Qt::LeftButton);
        QTest::keyClicks(line, name);
        QTest::mouseClick(list.addButton(), Qt::LeftButton);
        // The add opens the new row's first detail cell; Escape leaves it as it is.
        if (CBAutocompleteTextField* cell = openCellEditor(*list.table()))
            QTest::keyClick(cell, Qt::Key_Escape);
        QApplication::processEvents();
    }
    model::Reflectable* person(const QString& entity, const QString& name) const
    {
        for (model::Reflectable* object : context().fetch({entity}).objects)
            if (object->valueForKey(u"DisplayName").toString() == name)
                return object;
        return nullptr;
    }
};

// Every number, price and date-part field takes digits (a price also its point, the issue its
// minus sign) and refuses any other keystroke as it is typed, so OK finds nothing to refuse.
TEST_F(EditWindowMannersWindowTest, NumberFieldsRefuseWhatCannotBeANumberAsItIsTyped)
{
    struct Case {
        const char* key;
        const char* typed;
        const char* shown; // what the field holds after the typing
        const char* stored;
    };
    const Case cases[] = {
        {"IssueNumber", "-3a", "-3", "-3"},
        {"NumberOfPages", "4-8", "48", "48"},
        {"CoverPrice", "2,5$", "25", "25"},
        {"PurchasePrice", "1.25", "1.25", "1.25"},
        {"CurrentValue", "abc", "", "0"}, // a price left blank is none, which the store holds as 0
        {"Quantity", "2 copies", "2", "2"},
        {"ReadTimes", "x", "", "0"},
        {"PublicationYear", "1999a", "1999", "1999"},
        {"PurchaseMonth", "May", "", ""},
    };
    model::CBComic* comic = listedComics().first();
    CBComicEditWindow* window = edit(comic);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QLineEdit* field = lineOf(*window, QString::fromLatin1(c.key));
        typeInto(*window, field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
    }
    const qsizetype asked = alerts.asked().size();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(alerts.asked().size(), asked) << "nothing typed needs a question";
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
    EXPECT_FALSE(context().hasChanges());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const model::Value stored = comic->valueForKey(QString::fromLatin1(c.key));
        EXPECT_EQ(stored.isNil() ? QString() : stored.toString(), QString::fromUtf8(c.stored));
    }
}

// A comic added by hand shows its numbers and prices blank, not 0; saved without typing one it
// has none, and shows them blank again when edited later. A number typed is kept.
TEST_F(EditWindowMannersWindowTest, AHandAddedComicShowsNoNumberNobodyTyped)
{
    const QStringList blank{u"IssueNumber"_s, u"NumberOfPages"_s, u"CoverPrice"_s,
                            u"CurrentValue"_s, u"ReadTimes"_s};
    CBComicEditWindow* window = addManually();
    ASSERT_NE(window, nullptr);
    auto* added = dynamic_cast<model::CBComic*>(window->selectedCollectibles().first());
    ASSERT_NE(added, nullptr);
    for (const QString& key : blank)
        EXPECT_EQ(lineOf(*window, key)->text(), QString()) << key.toStdString();
    typeInto(*window, window->titleField(), u"Found in a Box"_s);
    typeInto(*window, lineOf(*window, u"NumberOfPages"_s), u"32"_s);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(added->valueForKey(u"IssueNumber").isNil()) << "no issue 0 made up";
    for (const QString& key : blank.mid(2))
        EXPECT_EQ(added->valueForKey(key).toDouble(), 0) << key.toStdString();
    EXPECT_EQ(added->valueForKey(u"NumberOfPages").toInt(), 32) << "a typed number is kept";

    window = edit(added);
    ASSERT_NE(window, nullptr);
    for (const QString& key : blank)
        EXPECT_EQ(lineOf(*window, key)->text(), key == u"NumberOfPages" ? u"32"_s : QString())
            << key.toStdString();
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(editWindow(), nullptr);
}

// The window can be resized, opens wide enough to show every tab where the screen has room, and
// opens at the size the user left it at, in this run and after the database is opened again; a
// size kept from a larger screen is cut down to this one.
TEST_F(EditWindowMannersWindowTest, TheWindowKeepsTheSizeTheUserGaveIt)
{
    model::CBComic* comic = listedComics().first();
    CBComicEditWindow* window = edit(comic);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->minimumSize(), window->maximumSize()) << "the window can be resized";
    const QSize room = window->screen()->availableGeometry().size() * 0.9;
    EXPECT_GE(window->width(),
              std::min(room.width(), window->tabView()->tabBar()->sizeHint().width()))
        << "every tab shows where the screen has room";
    const QSize opened = window->size();
    // Sizes the screen has room for, above the window's smallest.
    const QSize larger = opened.expandedTo(room);
    const QSize smaller = (larger - QSize(10, 20)).expandedTo(window->minimumSizeHint());
    ASSERT_NE(larger, opened) << "the screen has room for a larger window";

    struct Step {
        const char* name;
        QSize given; // empty: left as it opened
        bool ok;
        bool reopen;
    };
    const Step steps[] = {
        {"made larger, Cancel", larger, false, false},
        {"left alone, OK", QSize(), true, false},
        {"made smaller, OK", smaller, true, false},
        {"after the database is opened again", QSize(), false, true},
    };
    QSize expected = opened;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.reopen) {
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
            reopen(1);
            comic = listedComics().first();
            window = edit(comic);
            ASSERT_NE(window, nullptr);
        }
        EXPECT_EQ(window->size(), expected);
        if (step.given.isValid()) {
            window->resize(step.given);
            expected = window->size();
            EXPECT_EQ(expected, step.given);
        }
        QTest::mouseClick(step.ok ? window->okButton() : window->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
        window = edit(comic);
        ASSERT_NE(window, nullptr);
    }
    EXPECT_EQ(window->size(), expected);
    EXPECT_EQ(defaults.arrayValue(u"kEditWindowSize"_s),
              (QVariantList{expected.width(), expected.height()}));
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);

    // Kept on a screen far larger than this one.
    defaults.setValue(u"kEditWindowSize"_s, QVariantList{room.width() * 3, room.height() * 3});
    window = edit(comic);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), room);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
}

// With "AutoCap Series/Comics Titles as you type" on, the title and the series capitalise as the
// user types them, by the user's method; off, they stay as typed.
TEST_F(EditWindowMannersWindowTest, TitleAndSeriesCapitaliseAsTypedWhenTheSettingSaysSo)
{
    struct Case {
        bool on;
        const char* typedTitle;
        const char* title;
        const char* typedSeries;
        const char* series;
    };
    const Case cases[] = {
        {true, "night of owls", "Night of Owls", "x", "X"},
        {false, "night of owls", "night of owls", "x", "x"},
    };
    model::CBComic* comic = listedComics().first();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        defaults.setValue(u"kPreferencesAutoCapTyping"_s, c.on);
        // Every word capitalised but the exception words after the first.
        defaults.setValue(u"kPreferencesCapitalizationMethod"_s, 6);
        defaults.setValue(u"kPreferencesCapitalizationExceptions"_s, QVariantList{u"of"_s});
        CBComicEditWindow* window = edit(comic);
        ASSERT_NE(window, nullptr);
        typeInto(*window, window->titleField(), QString::fromLatin1(c.typedTitle));
        EXPECT_EQ(window->titleField()->text(), QString::fromLatin1(c.title));
        QLineEdit* series = lineOf(*window, u"seriesString"_s);
        typeInto(*window, series, QString::fromLatin1(c.typedSeries));
        EXPECT_EQ(series->text(), QString::fromLatin1(c.series));
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
    }
}

// A role that is none of the roles is told below the credits; the message goes as soon as the
// user types the next name or the list changes.
TEST_F(EditWindowMannersWindowTest, TheRoleMessageGoesWhenTheUserMovesOn)
{
    model::CBComic* comic = comicWithPersons();
    ASSERT_NE(comic, nullptr);
    struct Case {
        const char* name;
        std::function<void(CBPersonListEditor&)> next;
    };
    const Case cases[] = {
        {"a name typed into the box",
         [](CBPersonListEditor& list) {
             QTest::mouseClick(list.box()->lineEdit(), Qt::LeftButton);
             QTest::keyClicks(list.box()->lineEdit(), u"Jo"_s);
         }},
        {"a credit removed",
         [](CBPersonListEditor& list) {
             const QModelIndex remove =
                 list.model()->index(0, list.model()->removeColumn());
             QTest::mouseClick(list.table()->viewport(), Qt::LeftButton, {},
                               list.table()->visualRect(remove).center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBComicEditWindow* window = edit(comic);
        ASSERT_NE(window, nullptr);
        CBPersonListEditor& credits = *window->credits();
        showTab(*window, credits.table());
        const QModelIndex role = credits.model()->index(0, 2);
        QTest::mouseClick(credits.table()->viewport(), Qt::LeftButton, {},
                          credits.table()->visualRect(role).center());
        QTest::keyClick(credits.table(), Qt::Key_F2);
        CBAutocompleteTextField* cell = openCellEditor(*credits.table());
        ASSERT_NE(cell, nullptr) << "the role cell opens";
        cell->selectAll();
        QTest::keyClicks(cell, u"Tea Maker"_s);
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(credits.messageLabel()->isVisible());
        EXPECT_TRUE(credits.messageLabel()->text().contains(u"not one of the roles"_s));

        c.next(credits);
        QApplication::processEvents();
        EXPECT_FALSE(credits.messageLabel()->isVisible());
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
    }
}

// Add Writer and Add Character make a new person whose names are taken from the name typed, as
// the pick-list manager splits them (a character by the user's setting, by default "Alias (Real
// Name)"), so that it sorts by them and not by the name as typed; OK stores them so.
TEST_F(EditWindowMannersWindowTest, PersonsAddedWithTheButtonsGetTheirNamesSplit)
{
    struct Case {
        bool credit;
        const char* name;
        const char* first;
        const char* last;
        const char* alias;
    };
    const Case cases[] = {
        {true, "Ruth Vance", "Ruth", "Vance", nullptr},
        {false, "Nightjar (Mara Quell)", "Mara", "Quell", "Nightjar"},
    };
    model::CBComic* comic = listedComics().first();
    CBComicEditWindow* window = edit(comic);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        CBPersonListEditor& list = c.credit ? *window->credits() : *window->characters();
        showTab(*window, list.table());
        addByButton(list, QString::fromLatin1(c.name));
    }
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr);
    EXPECT_FALSE(context().hasChanges());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::Reflectable* made = person(c.credit ? u"CreditPerson"_s : u"CharacterPerson"_s,
                                          QString::fromLatin1(c.name));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->valueForKey(u"FirstName").toString(), QString::fromLatin1(c.first));
        EXPECT_EQ(made->valueForKey(u"LastName").toString(), QString::fromLatin1(c.last));
        if (c.alias) {
            EXPECT_EQ(made->valueForKey(u"Alias").toString(), QString::fromLatin1(c.alias));
        }
        const QString sortName = made->valueForKey(u"SortName").toString();
        EXPECT_TRUE(sortName.contains(QString::fromLatin1(c.last) + u", "_s + c.first))
            << sortName.toStdString();
    }
}

// The story panel opened from the Stories tab shows several rows of credits and of characters,
// and their boxes are wide enough for a name.
TEST_F(EditWindowMannersWindowTest, TheStoryPanelsCreditListsHaveRoom)
{
    CBComicEditWindow* window = edit(listedComics().first());
    ASSERT_NE(window, nullptr);
    showTab(*window, window->findChild<QWidget*>(u"tabStories"_s));
    QTest::mouseClick(window->findChild<QPushButton*>(u"addStory"_s), Qt::LeftButton);
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    auto* people = panel->findChild<QWidget*>(u"tabStoryCredits"_s);
    ASSERT_NE(people, nullptr);
    auto* tabs = qobject_cast<QTabWidget*>(people->parentWidget()->parentWidget());
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(people);
    QApplication::processEvents();
    for (auto* list : people->findChildren<CBPersonListEditor*>()) {
        SCOPED_TRACE(list->table()->objectName().toStdString());
        const int row = list->table()->verticalHeader()->defaultSectionSize();
        EXPECT_GE(list->table()->viewport()->height(), 4 * row) << "four rows show";
        EXPECT_GE(list->box()->width(), 200) << "a name fits the box";
    }
    panel->cancelWindow();
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
}

} // namespace
} // namespace cv::app
