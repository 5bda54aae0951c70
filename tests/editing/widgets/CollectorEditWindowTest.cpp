// The comic edit window as a collector uses it, through its real widgets over a real store: the
// role cell offers every role and keeps the one typed, pick-list fields offer and complete their
// stored values, numbers and dates that cannot be read are refused with the old value kept,
// Cancel asks before discarding, the person and story buttons act, the user's field labels show,
// and keys typed straight after clicking into the creator box all arrive.

#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "editing/PersonTableModel.h"
#include "editing/StoryBuffer.h"
#include "editing/widgets/CBAutocompleteTextField.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPersonEditor.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "editing/widgets/CBStoryPanel.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "support/ui/ScriptedAlerts.h"
#include "ui/CBImageView.h"
#include "ui/CBLazyComboBox.h"
#include "userfields/UDFLayout.h"
#include "userfields/widgets/CBUserDefinedTabView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

class CollectorEditWindowTest : public testing::Test
{
protected:
    CollectorEditWindowTest()
        : registry(support.path())
    {
        // The proxies name roles through the shared table, as in the program.
        CBApplicationDelegate::setShared(&registry);
    }
    ~CollectorEditWindowTest() override { CBApplicationDelegate::setShared(nullptr); }

    std::unique_ptr<CBComicEditWindow> open(const QList<CBComic*>& comics)
    {
        CBEditItemWindow::Host host;
        host.metadata = &registry;
        host.saveDocument = [this] { store.main().save(); };
        settings.imageFolder = store.environment.images;
        settings.temporaryRoot = temporaryRoot.path();
        auto window = std::make_unique<CBComicEditWindow>(comics, store.main(), store.stack, alerts,
                                                          host, settings);
        EXPECT_TRUE(window->prepareItemForBeginEdit());
        window->show();
        QApplication::setActiveWindow(window.get());
        return window;
    }

    template <class T>
    static T* field(CBComicEditWindow& window, const QString& key)
    {
        return qobject_cast<T*>(window.control(key));
    }
    static void showTab(CBComicEditWindow& window, const QString& name)
    {
        window.tabView()->setCurrentWidget(window.findChild<QWidget*>(name));
        QApplication::processEvents();
    }

    model::Object* value(const QString& entity, const QString& name)
    {
        return model::CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, Value(name),
                                                              store.main());
    }
    CBComic* comicWithCredits(const QList<std::pair<QString, qint64>>& credits)
    {
        CBComic* comic = store.comic(u"Credited"_s);
        qint64 rank = 0;
        for (const auto& [name, role] : credits)
            comic->addCredit(value(u"CreditPerson"_s, name), role)
                ->setValueForKey(u"Rank", Value(rank++));
        store.main().save();
        store.stack.clear();
        return comic;
    }
    // The role cell of `row` in edit, with the text typed over its role, ended with Return.
    static void typeRole(CBComicEditWindow& window, int row, const QString& typed)
    {
        QTableView* table = window.creditsTable();
        const QModelIndex cell = window.creditsModel()->index(row, 2);
        table->setCurrentIndex(cell);
        table->edit(cell);
        CBAutocompleteTextField* editor = openEditor(*table);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The cell editor now open; editors of earlier edits may still wait for their deletion.
    static CBAutocompleteTextField* openEditor(const QTableView& table)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* editor : table.viewport()->findChildren<CBAutocompleteTextField*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    static QString roleShown(const CBComicEditWindow& window, int row)
    {
        return window.creditsModel()->index(row, 2).data().toString();
    }
    QString picture()
    {
        QImage image(12, 16, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        const QString path = files.filePath(u"story.png"_s);
        image.save(path, "PNG");
        return path;
    }

    QTemporaryDir support;
    test::FolderRegistry registry;
    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    CBComicEditWindow::Settings settings;
    QTemporaryDir files;
    QTemporaryDir temporaryRoot;
};

// The role cell opens on its role with every role of the table on offer; what is typed is kept
// when it names a role (in any case), and a text that names none leaves the role as it was.
TEST_F(CollectorEditWindowTest, TheRoleCellOffersEveryRoleAndKeepsTheOneTyped)
{
    CBComic* comic = comicWithCredits({{u"Stan Lee"_s, 1}, {u"Jack Kirby"_s, 2}});
    auto window = open({comic});
    showTab(*window, u"tabCredits"_s);
    EXPECT_EQ(roleShown(*window, 0), u"Writer"_s);
    EXPECT_EQ(roleShown(*window, 1), u"Artist"_s) << "an artist's credit shows as Artist";

    QTableView* table = window->creditsTable();
    const QModelIndex cell = window->creditsModel()->index(1, 2);
    table->setCurrentIndex(cell);
    table->edit(cell);
    CBAutocompleteTextField* editor = openEditor(*table);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->completer()->popup()->isVisible()) << "the role list opens at once";
    const QAbstractItemModel* offered = editor->completer()->popup()->model();
    EXPECT_EQ(offered->rowCount(), 23) << "every role of the role table";
    EXPECT_EQ(offered->index(0, 0).data().toString(), u"Artist"_s) << "the cell's role first";
    QTest::keyClick(editor->completer()->popup(), Qt::Key_Escape);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(roleShown(*window, 1), u"Artist"_s) << "Escape changes nothing";

    struct Case {
        int row;
        const char* typed;
        QString shown;
        qint64 roleID;
    };
    const Case cases[] = {
        {0, "Penciller", u"Penciller"_s, 3},
        {1, "cover artist", u"Cover Artist"_s, 12},
        {1, "Artst", u"Cover Artist"_s, 12}, // names no role: the role stays
        {0, "Editor In Chief", u"Editor In Chief"_s, 20},
    };
    EXPECT_FALSE(window->isSomethingUpdated());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeRole(*window, c.row, QString::fromLatin1(c.typed));
        EXPECT_EQ(roleShown(*window, c.row), c.shown);
    }
    EXPECT_TRUE(window->isSomethingUpdated()) << "a changed role is a change Cancel asks about";
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QList<qint64> roles;
    for (model::Reflectable* credit : comic->valueForKey(u"Creators").toObjects())
        roles.append(credit->valueForKey(u"RoleID").toInt());
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (QList<qint64>{12, 20}));
}

// Typing in the role cell narrows its list to the roles holding the text, and Return takes the
// first of them; a text that names no role leaves the role as it was and the table says so.
TEST_F(CollectorEditWindowTest, TheRoleCellNarrowsToWhatIsTypedAndSaysWhenItNamesNoRole)
{
    CBComic* comic = comicWithCredits({{u"Stan Lee"_s, 1}});
    auto window = open({comic});
    showTab(*window, u"tabCredits"_s);
    QTableView* table = window->creditsTable();
    const QModelIndex cell = window->creditsModel()->index(0, 2);
    table->setCurrentIndex(cell);
    table->edit(cell);
    CBAutocompleteTextField* editor = openEditor(*table);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"pen"_s);
    QAbstractItemView* list = editor->completer()->popup();
    ASSERT_TRUE(list->isVisible()) << "the list stays open while typing";
    QStringList offered;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        offered << list->model()->index(row, 0).data().toString();
    ASSERT_FALSE(offered.isEmpty());
    for (const QString& role : offered)
        EXPECT_TRUE(role.contains(u"pen"_s, Qt::CaseInsensitive)) << role.toStdString();
    EXPECT_EQ(offered.first(), u"Penciller"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(roleShown(*window, 0), u"Penciller"_s) << "the text is completed to the role";
    QLabel* message = window->credits()->messageLabel();
    EXPECT_FALSE(message->isVisible());

    typeRole(*window, 0, u"Zookeeper"_s);
    EXPECT_EQ(roleShown(*window, 0), u"Penciller"_s) << "no such role: the role stays";
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().contains(u"Zookeeper"_s)) << message->text().toStdString();
}

// The Add Writer and Add Character buttons add the name typed in their box, clicked with the
// mouse as the user does: the click must not cost the box its text.
TEST_F(CollectorEditWindowTest, TheAddButtonsAddTheNameTypedInTheBox)
{
    CBComic* comic = store.comic(u"Buttons"_s);
    store.main().save();
    auto window = open({comic});
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    showTab(*window, u"tabCredits"_s);
    struct Case {
        CBPersonListEditor* list;
        QString name;
        const char* relation;
    };
    const Case cases[] = {
        {window->credits(), u"Grant Morrison"_s, "Creators"},
        {window->characters(), u"Jenny Sparks"_s, "Characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation);
        QLineEdit* line = c.list->box()->lineEdit();
        QTest::mouseClick(line, Qt::LeftButton);
        QTest::keyClicks(line, c.name);
        QTest::mouseClick(c.list->addButton(), Qt::LeftButton);
        QApplication::processEvents();
        const PersonTableModel* rows = c.list->model();
        ASSERT_EQ(rows->rowCount(), 1) << "the button adds the name typed";
        int nameColumn = 0;
        while (rows->columnAt(nameColumn).key != u"DisplayName"_s)
            ++nameColumn;
        EXPECT_EQ(rows->index(0, nameColumn).data().toString(), c.name);
        EXPECT_TRUE(c.list->box()->currentText().isEmpty());
    }
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(comic->Creators().size(), 1u);
    EXPECT_EQ(comic->valueForKey(u"Creators").toObjects().front()->valueForKey(u"RoleID").toInt(),
              1)
        << "Add Writer adds a writer";
    EXPECT_EQ(comic->valueForKey(u"Characters").toObjects().size(), 1);
}

// Every pick-list field offers the stored values in its drop-down and completes what is typed;
// a value chosen is the stored one, not a new one of the same name.
TEST_F(CollectorEditWindowTest, PickListFieldsOfferTheirValuesAndCompleteWhatIsTyped)
{
    for (const QString& name : {u"Batman"_s, u"Amazing Spider-Man"_s})
        value(u"Series"_s, name);
    for (const QString& name : {u"Marvel"_s, u"DC"_s})
        value(u"Publisher"_s, name);
    value(u"Format"_s, u"Comic Book"_s);
    CBComic* comic = store.comic(u"Picked"_s);
    auto window = open({comic});

    auto* series = field<CBClearableComboBox>(*window, u"seriesString"_s);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    EXPECT_EQ(series->itemText(0), u"Amazing Spider-Man"_s) << "in reading order";
    EXPECT_TRUE(series->currentText().isEmpty()) << "offering values chooses none";
    EXPECT_EQ(field<CBClearableComboBox>(*window, u"formatString"_s)->count(), 1);

    // Chosen from the drop-down.
    series->showPopup();
    QAbstractItemView* list = series->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(series->currentText(), u"Batman"_s);

    // Completed from a few letters anywhere in the name.
    auto* publisher = field<CBClearableComboBox>(*window, u"publisherString"_s);
    publisher->setFocus();
    QTest::keyClicks(publisher->lineEdit(), "arv");
    QAbstractItemView* popup = publisher->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->rowCount(), 1);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), u"Marvel"_s);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(publisher->currentText(), u"Marvel"_s);

    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(comic->valueForKeyPath(u"Series.DisplayName").toString(), u"Batman"_s);
    EXPECT_EQ(comic->valueForKeyPath(u"Publisher.DisplayName").toString(), u"Marvel"_s);
    EXPECT_EQ(store.main().fetch({u"Series"_s}).objects.size(), 2u) << "no second Batman";
}

// The genre field completes from the genres listed above it, from two letters.
TEST_F(CollectorEditWindowTest, AGenreIsCompletedFromTwoLetters)
{
    for (const QString& name : {u"Superhero"_s, u"Horror"_s, u"Humor"_s})
        value(u"Genre"_s, name);
    CBComic* comic = store.comic(u"Genred"_s);
    auto window = open({comic});
    showTab(*window, u"tabGenres"_s);
    QLineEdit* typed = window->genresView()->newValueField();
    ASSERT_EQ(window->genresView()->list()->count(), 3);
    typed->setFocus();
    ASSERT_TRUE(typed->hasFocus());
    QTest::keyClicks(typed, "Su");
    QAbstractItemView* popup = typed->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->rowCount(), 1);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    const model::ObjectList genres = comic->valueForKey(u"Genres").toObjects();
    ASSERT_EQ(genres.size(), 1);
    EXPECT_EQ(genres.first()->valueForKey(u"DisplayName").toString(), u"Superhero"_s);
    EXPECT_EQ(store.main().fetch({u"Genre"_s}).objects.size(), 3u);
}

// A number or date field refuses, as it is typed, a keystroke that cannot belong to a number:
// OK then has nothing to refuse, the stored value stays unless digits were typed, and a
// correction is saved.
TEST_F(CollectorEditWindowTest, UnreadableNumbersAndDatesAreRefusedAndTheOldValueKept)
{
    struct Case {
        const char* key;
        const char* typed;
        Value stored;
        const char* shown; // what the field holds after the typing
    };
    const Case cases[] = {
        {"IssueNumber", "abc", Value(1), "1"},
        {"PublicationYear", "twenty", Value(u"1999"_s), "1999"},
        {"CoverPrice", "two", Value(2.5), "2.5"},
        {"Quantity", "1x", Value(2), "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        CBComic* comic = store.comic(u"Numbered"_s);
        comic->setValueForKey(key, c.stored);
        store.main().save();
        store.stack.clear();
        auto window = open({comic});
        QWidget* control = window->control(key);
        auto* line = qobject_cast<QLineEdit*>(control);
        if (!line)
            line = qobject_cast<QComboBox*>(control)->lineEdit();
        window->tabView()->setCurrentIndex(2); // away from the field's tab
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        EXPECT_EQ(line->text(), QString::fromLatin1(c.shown));
        const qsizetype asked = alerts.asked().size();
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        EXPECT_EQ(alerts.asked().size(), asked) << "nothing unreadable reached OK";
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(comic->valueForKey(key).toString(), QString::fromLatin1(c.shown));

        // Corrected, it is saved.
        window = open({comic});
        control = window->control(key);
        line = qobject_cast<QLineEdit*>(control);
        if (!line)
            line = qobject_cast<QComboBox*>(control)->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, "7");
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(comic->valueForKey(key).toInt(), 7);
    }
}

// With the setting on, Cancel and Escape ask before a change is thrown away; No keeps editing,
// Yes reverts. Nothing changed: no question.
TEST_F(CollectorEditWindowTest, CancelAndEscapeAskBeforeDiscardingChanges)
{
    settings.confirmOnCancel = true;
    // A comic with a credit, a character, a genre and a story: opening it changes nothing.
    CBComic* comic = comicWithCredits({{u"Stan Lee"_s, 1}});
    comic->setTitle(u"Kept"_s);
    comic->addCharacter(value(u"CharacterPerson"_s, u"Peter Parker"_s));
    comic->setValueForKey(u"Genres", Value(model::ObjectList{value(u"Genre"_s, u"Humor"_s)}));
    auto* story = model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main());
    story->setValueForKey(u"Comic", Value(static_cast<model::Reflectable*>(comic)));
    store.main().save();
    store.stack.clear();
    auto untouched = open({comic});
    QTest::mouseClick(untouched->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts.asked().isEmpty()) << "nothing changed, nothing asked";
    EXPECT_FALSE(untouched->isVisible());

    auto window = open({comic});
    window->titleField()->setFocus();
    window->titleField()->selectAll();
    QTest::keyClicks(window->titleField(), "Changed");
    alerts.answerNext(0); // No
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().last().message, u"Cancel edit and discard your changes?"_s);
    EXPECT_EQ(alerts.asked().last().informativeText,
              u"Are you sure you want to discard the changes you made?"_s);
    EXPECT_EQ(alerts.asked().last().buttons, (QStringList{u"No"_s, u"Yes"_s}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->titleField()->text(), u"Changed"_s) << "the edit is intact";

    alerts.answerNext(1); // Yes
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(alerts.asked().size(), 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(comic->Title(), u"Kept"_s);
}

// The edit column of a credit and the character editor button open the person editor; its OK
// renames the person, the table shows it, and the window's Cancel takes it back.
TEST_F(CollectorEditWindowTest, ThePersonEditorOpensFromTheEditColumnAndTheCharacterButton)
{
    CBComic* comic = comicWithCredits({{u"Stan Lee"_s, 1}});
    comic->addCharacter(value(u"CharacterPerson"_s, u"Peter Parker"_s));
    store.main().save();
    store.stack.clear();
    auto window = open({comic});
    showTab(*window, u"tabCredits"_s);
    QTableView* table = window->creditsTable();
    const QModelIndex edit = window->creditsModel()->index(0, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(edit).center());
    auto* editor = window->credits()->findChild<CBPersonEditor*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->field(u"DisplayName"_s)->text(), u"Stan Lee"_s);
    EXPECT_EQ(editor->field(u"Alias"_s), nullptr) << "creators have no alias";
    editor->field(u"DisplayName"_s)->setText(u"Stanley Lieber"_s);
    editor->field(u"LastName"_s)->setText(u"Lieber"_s);
    editor->commitWindow();
    EXPECT_EQ(window->creditsModel()->index(0, 3).data().toString(), u"Stanley Lieber"_s);

    // The character editor, on the selected character; an emptied name is not taken.
    CBPersonListEditor* characters = window->characters();
    characters->table()->setCurrentIndex(characters->model()->index(0, 2));
    QTest::mouseClick(characters->editButton(), Qt::LeftButton);
    auto* characterEditor = characters->findChild<CBPersonEditor*>();
    ASSERT_NE(characterEditor, nullptr);
    ASSERT_NE(characterEditor->field(u"Alias"_s), nullptr);
    characterEditor->field(u"Alias"_s)->setText(u"Spider-Man"_s);
    characterEditor->field(u"DisplayName"_s)->clear();
    characterEditor->commitWindow();
    model::Object* peter = value(u"CharacterPerson"_s, u"Peter Parker"_s);
    EXPECT_EQ(peter->valueForKey(u"Alias").toString(), u"Spider-Man"_s);

    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(store.main()
                  .fetch({u"CreditPerson"_s})
                  .objects.front()
                  ->valueForKey(u"DisplayName")
                  .toString(),
              u"Stan Lee"_s)
        << "the window's Cancel takes the rename back";
}

// The story panel's sort title, cover Clear and chosen file, series list and user-defined fields.
TEST_F(CollectorEditWindowTest, TheStoryPanelButtonsAndUserDefinedFieldsAct)
{
    model::CBUserDefinedField* edition = model::UserDefinedFields::addUserDefinedField(
        store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
        u"Printing"_s, UserDefinedFieldType::Text, u"9"_s, 0, store.main());
    const QString printing = edition->definition().metaKey;
    value(u"Series"_s, u"Showcase"_s);
    settings.sortWords = {u"the"_s};
    CBComic* comic = store.comic(u"Collected"_s);
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
    story->setValueForKey(u"Comic", Value(static_cast<model::Reflectable*>(comic)));
    story->setValueForKey(u"Rank", Value(1));
    store.main().save();
    store.stack.clear();

    auto window = open({comic});
    showTab(*window, u"tabStories"_s);
    window->stories()->select(0);
    window->editStory();
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    qobject_cast<QLineEdit*>(panel->control(u"Title"_s))->setText(u"The Flash"_s);
    QTest::mouseClick(panel->findChild<QPushButton*>(u"makeStoryTitleSortButton"_s),
                      Qt::LeftButton);
    EXPECT_EQ(qobject_cast<QLineEdit*>(panel->control(u"TitleSort"_s))->text(), u"Flash"_s);
    EXPECT_EQ(qobject_cast<QComboBox*>(panel->control(u"seriesString"_s))->count(), 1);

    panel->setCover(picture());
    EXPECT_FALSE(panel->coverWell()->image().isNull());
    QTest::mouseClick(panel->findChild<QPushButton*>(u"clearStoryCoverButton"_s), Qt::LeftButton);
    EXPECT_TRUE(panel->coverWell()->image().isNull());
    panel->setCover(picture());

    auto* printed = qobject_cast<QLineEdit*>(panel->userDefinedControl(printing));
    ASSERT_NE(printed, nullptr) << "the section list's field has a control";
    printed->setText(u"Second"_s);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);

    EXPECT_EQ(story->valueForKey(u"TitleSort").toString(), u"Flash"_s);
    EXPECT_FALSE(story->valueForKey(u"FrontCover").toString().isEmpty());
    const model::CBUserDefinedValue* stored =
        story->userDefinedValues().getUserDefinedValueForMetaKey(printing);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->stringValue(), u"Second"_s);
}

// The story editor's credit and character tables open the pick-list manager on the row's
// person from their edit column, as the comic's own tables do.
TEST_F(CollectorEditWindowTest, TheStoryTablesEditColumnOpensThePickListOnTheRowsPerson)
{
    QStringList opened;
    settings.openPickList = [&](const QString& list, const QString& name) {
        opened << list << name;
    };
    CBComic* comic = store.comic(u"Anthology"_s);
    store.main().save();
    auto window = open({comic});
    showTab(*window, u"tabStories"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"addStory"_s), Qt::LeftButton);
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    auto* tabs = panel->findChild<QTabWidget*>();
    tabs->setCurrentWidget(panel->findChild<QWidget*>(u"tabStoryCredits"_s));
    QApplication::processEvents();
    struct Case {
        CBPersonListEditor* list;
        QString name;
        QString pickList;
    };
    for (const Case& c : {Case{panel->credits(), u"Len Wein"_s, u"Creator"_s},
                          Case{panel->characters(), u"Swamp Thing"_s, u"Character"_s}}) {
        SCOPED_TRACE(c.pickList.toStdString());
        opened.clear();
        QLineEdit* line = c.list->box()->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, c.name);
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_EQ(c.list->model()->rowCount(), 1);
        QTableView* table = c.list->table();
        const QModelIndex pencil = c.list->model()->index(0, 1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(pencil).center());
        EXPECT_EQ(opened, (QStringList{c.pickList, c.name}));
        EXPECT_EQ(c.list->findChild<CBPersonEditor*>(), nullptr) << "no person editor";
    }
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
}

// At the story editor's own size its user-defined tab shows every kind of field whole: the text
// boxes, lists and check boxes keep a usable width, the dates their month and day, and no
// control runs into the next column or out of the view.
TEST_F(CollectorEditWindowTest, TheStoryUserDefinedTabShowsEveryFieldWholeAtItsOwnSize)
{
    QStringList keys;
    int index = 0;
    for (const int type :
         {UserDefinedFieldType::Text, UserDefinedFieldType::PickList, UserDefinedFieldType::Date,
          UserDefinedFieldType::WholeNumber, UserDefinedFieldType::Checkbox,
          UserDefinedFieldType::CheckboxList, UserDefinedFieldType::DecimalNumber}) {
        model::CBUserDefinedField* field = model::UserDefinedFields::addUserDefinedField(
            store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
            u"Field %1"_s.arg(index), type, u"9"_s, index, store.main());
        keys << field->definition().metaKey;
        ++index;
    }
    CBComic* comic = store.comic(u"Stories"_s);
    store.main().save();
    auto window = open({comic});
    showTab(*window, u"tabStories"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"addStory"_s), Qt::LeftButton);
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    QApplication::processEvents();
    auto* view = panel->findChild<userfields::CBUserDefinedTabView*>();
    ASSERT_NE(view, nullptr);
    panel->findChild<QTabWidget*>()->setCurrentWidget(view);
    QApplication::processEvents();

    const int visible = view->viewport()->width();
    std::vector<QRect> controls;
    ASSERT_EQ(view->groups().size(), size_t(keys.size()));
    for (size_t n = 0; n < view->groups().size(); ++n) {
        const userfields::CBUserDefinedTabView::Group& group = view->groups()[n];
        const int type = view->controller().groups()[n].field.fieldType;
        const std::vector<QWidget*> parts{group.label,    group.control,  group.month,
                                          group.day,      group.stepper,  group.listButton,
                                          group.addField, group.addButton};
        for (QWidget* control : parts) {
            if (!control)
                continue;
            SCOPED_TRACE(control->metaObject()->className());
            EXPECT_LE(control->geometry().right(), visible) << "inside the view";
            EXPECT_GE(control->width(), 19) << "a usable width";
            controls.push_back(control->geometry());
        }
        using namespace UserDefinedFieldType;
        if (type == Text || type == PickList || type == Checkbox || type == CheckboxList) {
            EXPECT_GE(group.control->width(), userfields::UDFLayout::kMinimumControlWidth)
                << "field " << n;
        }
    }
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE(controls[a].intersects(controls[b]))
                << "controls " << a << " and " << b << " overlap";
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
}

// The user's own field labels name the window's fields and image wells.
TEST_F(CollectorEditWindowTest, TheUsersFieldLabelsNameTheFields)
{
    registry.setFieldNameMetadataForKey(u"101"_s, u"Run"_s);
    registry.setFieldNameMetadataForKey(u"102"_s, u"Number"_s);
    registry.setFieldNameMetadataForKey(u"107"_s, u"Name"_s);
    registry.setFieldNameMetadataForKey(u"147"_s, u"Front"_s);
    auto window = open({store.comic(u"Labelled"_s)});
    EXPECT_EQ(window->labelOf(u"seriesString"_s)->text(), u"Run:"_s);
    EXPECT_EQ(window->labelOf(u"IssueNumber"_s)->text(), u"Number:"_s);
    EXPECT_EQ(window->labelOf(u"Title"_s)->text(), u"Name:"_s);
    EXPECT_EQ(window->labelOf(u"ReadMonth"_s)->text(), u"Read Month:"_s) << "no label of its own";
    QStringList wellTitles;
    for (const QLabel* label : window->findChild<QWidget*>(u"tabCovers"_s)->findChildren<QLabel*>())
        wellTitles.append(label->text());
    EXPECT_TRUE(wellTitles.contains(u"Front"_s));
}

// Typing straight after clicking into the creator box: every key arrives, also when the list of
// matches empties as the name gets longer.
TEST_F(CollectorEditWindowTest, KeysTypedRightAfterClickingIntoTheCreatorBoxAllArrive)
{
    // "te" matches Peter; "tes" matches nobody, which empties the box's list.
    for (const QString& name : {u"Peter David"_s, u"Steve Ditko"_s})
        value(u"CreditPerson"_s, name);
    CBComic* comic = store.comic(u"Typed"_s);
    store.main().save();
    auto window = open({comic});
    showTab(*window, u"tabCredits"_s);
    CBLazyComboBox* box = window->creditBox();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(box->lineEdit(), "Test Person");
    EXPECT_EQ(box->currentText(), u"Test Person"_s);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(window->creditsModel()->rowCount(), 1);
    EXPECT_EQ(window->creditsModel()->index(0, 3).data().toString(), u"Test Person"_s);
}

} // namespace
} // namespace cv
