// A collector's journey through the edit window from the real document window, with the user
// defaults as the program registers them: Add Manually, three credits in three roles, a series
// and a publisher chosen from their drop-downs, a genre completed from two letters, an owner and
// a tag; Cancel asks (the setting is on by default) and No keeps the edit; OK stores it, as the
// database shows once opened again. The new comic got the user-defined field's default, and Edit >
// Duplicate Comic gives a copy that keeps the owner, the tags and that value after a save and a
// reopen.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "editing/PersonTableModel.h"
#include "editing/widgets/CBAutocompleteTextField.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "ui/CBLazyComboBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
using model::Value;

class EditWindowJourneyTest : public DocumentWindowFixture
{
protected:
    model::Context& context() const { return *session.context(); }

    void clickToolbarButton(const QString& text)
    {
        QToolBar* toolbar = &parts.commands->toolbar();
        for (QAction* action : toolbar->actions()) {
            if (action->text() != text)
                continue;
            ASSERT_TRUE(action->isEnabled());
            QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
            return;
        }
        FAIL() << "the toolbar has no " << text.toStdString();
    }
    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }
    static void showTab(CBComicEditWindow& edit, const QString& name)
    {
        edit.tabView()->setCurrentWidget(edit.findChild<QWidget*>(name));
        QApplication::processEvents();
    }
    // A credit as the user adds one: the name typed into the creator box and Return, then the
    // role typed over the role cell that opens, and Return.
    static void addCredit(CBComicEditWindow& edit, const QString& name, const QString& role)
    {
        CBLazyComboBox* box = edit.creditBox();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(box->lineEdit(), name);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CBAutocompleteTextField* roleCell = nullptr;
        for (auto* editor :
             edit.creditsTable()->viewport()->findChildren<CBAutocompleteTextField*>())
            if (editor->isVisible())
                roleCell = editor;
        ASSERT_NE(roleCell, nullptr) << "the role cell opens for the new credit";
        roleCell->selectAll();
        QTest::keyClicks(roleCell, role);
        QTest::keyClick(roleCell, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Chooses the entry `row` of a pick-list field from its drop-down; answers its text.
    static QString chooseFromDropDown(CBClearableComboBox& box, int row)
    {
        box.showPopup();
        QAbstractItemView* list = box.view();
        const QModelIndex entry = list->model()->index(row, 0);
        list->setCurrentIndex(entry);
        QTest::keyClick(list, Qt::Key_Return);
        return entry.data().toString();
    }
    QList<model::CBComic*> comicsTitled(const QString& title) const
    {
        QList<model::CBComic*> found;
        for (model::Object* object : context().fetch({u"Comic"_s}).objects)
            if (object->valueForKey(u"Title").toString() == title)
                found.append(dynamic_cast<model::CBComic*>(object));
        return found;
    }
    static QList<qint64> roleIDs(const model::CBComic& comic)
    {
        QList<qint64> roles;
        for (model::Reflectable* credit : comic.valueForKey(u"Creators").toObjects())
            roles.append(credit->valueForKey(u"RoleID").toInt());
        std::sort(roles.begin(), roles.end());
        return roles;
    }
    static QStringList tagNames(const model::CBComic& comic)
    {
        QStringList names;
        for (model::Reflectable* tag : comic.valueForKey(u"Tags").toObjects())
            names.append(tag->valueForKey(u"DisplayName").toString());
        return names;
    }
    static QString shelfOf(model::CBComic& comic, const QString& metaKey)
    {
        const model::CBUserDefinedValue* value =
            comic.userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
        return value ? value->stringValue() : QString();
    }
};

TEST_F(EditWindowJourneyTest, AddManuallyWithRolesPickListsAndAQuestionOnCancelThenDuplicate)
{
    writeExample();
    openPackage(2);
    // A user-defined field with a default value, as the user defines one.
    model::CBUserDefinedField* shelf = model::UserDefinedFields::addUserDefinedField(
        session.document()->userDefinedFields(),
        model::CBUserDefinedField::generateMetaKey(context()), u"Shelf"_s,
        UserDefinedFieldType::Text, u"1"_s, 0, context());
    shelf->setDefaultValue(u"Long box 3"_s);
    session.document()->userDefinedFields().updateUserDefinedField(shelf->definition());
    const QString shelfKey = shelf->definition().metaKey;
    ASSERT_TRUE(context().save());

    clickToolbarButton(u"Add Manually"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
    CBComicEditWindow* edit = editWindow();
    const QString title = u"Journey of the Edit Window"_s;
    edit->titleField()->setFocus();
    QTest::keyClicks(edit->titleField(), title);

    // Three credits in three roles.
    showTab(*edit, u"tabCredits"_s);
    addCredit(*edit, u"Alan Moore"_s, u"Writer"_s);
    addCredit(*edit, u"Dave Gibbons"_s, u"Artist"_s);
    addCredit(*edit, u"John Higgins"_s, u"Colorist"_s);
    ASSERT_EQ(edit->creditsModel()->rowCount(), 3);
    EXPECT_EQ(edit->creditsModel()->index(1, 2).data().toString(), u"Artist"_s);

    // A series and a publisher from their drop-downs, an owner typed.
    edit->tabView()->setCurrentIndex(0);
    auto* seriesBox = qobject_cast<CBClearableComboBox*>(edit->control(u"seriesString"_s));
    auto* publisherBox = qobject_cast<CBClearableComboBox*>(edit->control(u"publisherString"_s));
    ASSERT_GT(seriesBox->count(), 1) << "the example's series are offered";
    ASSERT_GT(publisherBox->count(), 0) << "the example's publishers are offered";
    const QString series = chooseFromDropDown(*seriesBox, 1);
    const QString publisher = chooseFromDropDown(*publisherBox, 0);
    EXPECT_EQ(seriesBox->currentText(), series);
    auto* ownerBox = qobject_cast<CBClearableComboBox*>(edit->control(u"ownerString"_s));
    ownerBox->setEditText(u"Kim"_s);

    // A genre completed from its first two letters, and a tag.
    showTab(*edit, u"tabGenres"_s);
    ASSERT_GT(edit->genresView()->list()->count(), 0) << "the example's genres are listed";
    const QString genre = edit->genresView()->list()->item(0)->text();
    QLineEdit* genreField = edit->genresView()->newValueField();
    genreField->setFocus();
    QTest::keyClicks(genreField, genre.left(2));
    QAbstractItemView* popup = genreField->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    int offered = -1;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
        if (popup->model()->index(row, 0).data().toString() == genre)
            offered = row;
    ASSERT_GE(offered, 0) << "two letters offer the genre";
    for (int step = 0; step <= offered; ++step)
        QTest::keyClick(popup, Qt::Key_Down);
    std::cerr << "offered " << offered << " rows " << popup->model()->rowCount() << " current "
              << popup->currentIndex().row() << " "
              << popup->currentIndex().data().toString().toStdString() << std::endl;
    QTest::keyClick(popup, Qt::Key_Return);
    std::cerr << "text " << genreField->text().toStdString() << std::endl;
    QLineEdit* tagField = edit->tagsView()->newValueField();
    tagField->setText(u"Signed"_s);
    QTest::mouseClick(edit->tagsView()->addButton(), Qt::LeftButton);

    // Cancel asks; No keeps everything typed.
    alerts.answerNext(0);
    QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().last().message, u"Cancel edit and discard your changes?"_s);
    ASSERT_EQ(editWindow(), edit) << "No keeps the edit open";
    EXPECT_EQ(edit->titleField()->text(), title);

    QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    EXPECT_EQ(editWindow(), nullptr);
    EXPECT_FALSE(context().hasChanges());

    reopen(2);
    QList<model::CBComic*> stored = comicsTitled(title);
    ASSERT_EQ(stored.size(), 1) << "the comic is in the database";
    model::CBComic* comic = stored.first();
    EXPECT_EQ(roleIDs(*comic), (QList<qint64>{1, 2, 5})) << "Writer, Artist, Colorist";
    EXPECT_EQ(comic->valueForKeyPath(u"Series.DisplayName").toString(), series);
    EXPECT_EQ(comic->valueForKeyPath(u"Publisher.DisplayName").toString(), publisher);
    EXPECT_EQ(comic->valueForKeyPath(u"Owner.DisplayName").toString(), u"Kim"_s);
    QStringList genres;
    for (model::Reflectable* value : comic->valueForKey(u"Genres").toObjects())
        genres.append(value->valueForKey(u"DisplayName").toString());
    EXPECT_EQ(genres, QStringList{genre});
    EXPECT_EQ(tagNames(*comic), QStringList{u"Signed"_s});
    EXPECT_EQ(shelfOf(*comic, shelfKey), u"Long box 3"_s) << "the field's default";

    // Edit > Duplicate Comic on the comic, then the database opened again.
    lists().selectObjects({comic});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lists().selection().selectedItems() == model::ObjectList{comic}; }));
    QAction* duplicate = menuItem(u"Edit"_s, u"Duplicate Comic"_s);
    ASSERT_NE(duplicate, nullptr);
    duplicate->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comicsTitled(title).size() == 2; }));
    EXPECT_FALSE(context().hasChanges()) << "the duplicate is saved";

    reopen(2);
    stored = comicsTitled(title);
    ASSERT_EQ(stored.size(), 2);
    for (model::CBComic* each : stored) {
        SCOPED_TRACE(each->uniqueID());
        EXPECT_EQ(each->valueForKeyPath(u"Owner.DisplayName").toString(), u"Kim"_s);
        EXPECT_EQ(tagNames(*each), QStringList{u"Signed"_s});
        EXPECT_EQ(shelfOf(*each, shelfKey), u"Long box 3"_s);
    }
    EXPECT_NE(stored[0]->uniqueID(), stored[1]->uniqueID());
}

// The question on Cancel follows the user's setting as the preferences store it, read when the
// edit window opens.
TEST_F(EditWindowJourneyTest, TheCancelQuestionFollowsTheUsersSetting)
{
    writeExample();
    openPackage(2);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        defaults.setValue(u"kPreferencesConfirmOnCancel"_s, confirm);
        // The list is rebuilt after an edit ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 2; }));
        int row = 0;
        while (row < listModel().rowCount() &&
               !dynamic_cast<model::CBComic*>(listModel().objectAt(row)))
            ++row;
        ASSERT_LT(row, listModel().rowCount());
        auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
        const QString title = comic->Title();
        lists().selection().selectItemByIdx(row);
        clickToolbarButton(u"Edit"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        CBComicEditWindow* edit = editWindow();
        edit->titleField()->setFocus();
        QTest::keyClicks(edit->titleField(), u" (typed)"_s);
        const qsizetype asked = alerts.asked().size();
        if (confirm)
            alerts.answerNext(1); // Yes: discard
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(alerts.asked().size(), asked + (confirm ? 1 : 0));
        EXPECT_EQ(editWindow(), nullptr);
        EXPECT_EQ(comic->Title(), title) << "the typed change is discarded";
    }
}

} // namespace
} // namespace cv::app
