// The "UserDefinedFields" window through its real widgets, offscreen: the outline groups the
// fields, the Add Field menu adds into the selected group, a name typed into the outline is kept,
// a field dropped on another group moves there, the preview shows the fields of its list, and OK
// stores the fields.

#include "document/UserDefaults.h"
#include "editing/EditStoreFixture.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/UserDefinedFields.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/ui/ScriptedAlerts.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace cv::userfields
{
namespace
{

using namespace Qt::StringLiterals;
using namespace UserDefinedFieldType;

// Each test starts with the window open on three fields, one for each group: Both on lists 1 and
// 9, Price on 1 and Pages on 9. The window edits through the controller, and the tests read the
// result from the outline, the preview or the store's own fields.
class UserDefinedFieldsWindowWidgetTest : public testing::Test
{
protected:
    UserDefinedFieldsWindowWidgetTest()
        : defaults(QString(), {{CBUserDefinedFieldsController::kDeleteWarningKey, true}})
    {
        // The fields are defined before the controller is built, so the outline has them from the
        // start.
        field(u"Both"_s, Text, u"1;9"_s);
        field(u"Price"_s, DecimalNumber, u"1"_s);
        field(u"Pages"_s, WholeNumber, u"9"_s);
        CBUserDefinedFieldsController::Setup setup{store.main(), store.environment.userFields,
                                                   alerts, defaults, preferences};
        // The question with a checkbox is answered at once, so removing a field opens no dialog
        // that would hold up the test.
        setup.askWithCheckbox = [](const QString&, const QString&) {
            return CheckboxAnswer{true, false};
        };
        setup.saveDocument = [this] { return store.main().save(); };
        // The callbacks are filled in before this line, since the controller is handed the setup
        // here.
        controller = std::make_unique<CBUserDefinedFieldsController>(setup);
        window = std::make_unique<CBUserDefinedFieldsWindowController>(*controller, defaults);
        window->show();
        // Runs the pending layout, so that clicks and the positions read from the preview are
        // right.
        QApplication::processEvents();
    }

    void field(const QString& name, int type, const QString& lists)
    {
        model::UserDefinedFields::addUserDefinedField(
            store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
            name, type, lists, store.environment.userFields.count(), store.main());
    }
    // Walks the whole tree, groups and fields alike, and returns the first entry with this text in
    // column 0. Null means there is none, which is how a removal is checked. The tests look an
    // item up again after a change instead of keeping the pointer.
    QTreeWidgetItem* itemNamed(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(window->outline()); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }

    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    document::UserDefaults defaults;
    folders::test::MapPreferenceStore preferences;
    std::unique_ptr<CBUserDefinedFieldsController> controller;
    // Declared last and so destroyed first: the window refers to the controller, and the
    // controller to the store, alerts and settings above it.
    std::unique_ptr<CBUserDefinedFieldsWindowController> window;
};

TEST_F(UserDefinedFieldsWindowWidgetTest, TheOutlineGroupsAddsRenamesMovesAndSaves)
{
    QTreeWidget* outline = window->outline();
    // The groups stand in a fixed order: both lists, comics, stories. The indexes 0, 1 and 2 below
    // rely on it.
    ASSERT_EQ(outline->topLevelItemCount(), 3);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), u"Comic + Story"_s);
    EXPECT_EQ(outline->topLevelItem(1)->child(0)->text(0), u"Price"_s);
    EXPECT_EQ(outline->topLevelItem(1)->child(0)->text(1), u"Number (decimals)"_s);
    // There are three groups but two previews, as a field on both lists shows in each of them.
    EXPECT_EQ(window->previewTabs()->count(), 2);
    EXPECT_EQ(window->previewTabs()->tabText(1), u"Story"_s);

    // Added into the selected field's group, then named in the outline.
    outline->setCurrentItem(itemNamed(u"Pages"_s));
    // The type constant serves as the position in the menu, so the entries have to stay in the
    // order of the type numbers.
    window->addButton()->menu()->actions().at(Checkbox)->trigger();
    QTreeWidgetItem* added = outline->currentItem();
    ASSERT_NE(added, nullptr);
    // Pages was selected, so the new field becomes its neighbour in the story group.
    EXPECT_EQ(added->parent(), outline->topLevelItem(2));
    // The editor on the new row is closed first, and setting the item's text then stands for the
    // name typed there.
    outline->closePersistentEditor(added, 0);
    added->setText(0, u"Reprint"_s);
    // Runs the event loop for a moment so that work queued by the rename is done. The field is
    // then looked up anew, not through the pointer from before.
    QTest::qWait(20);
    EXPECT_NE(itemNamed(u"Reprint"_s), nullptr);

    // Dropped on the combined group.
    const int priceRow = itemNamed(u"Price"_s)->data(0, Qt::UserRole + 1).toInt();
    // The item's data gives its row in the controller, and that row's copy is what gets dropped.
    // Group 0 is the combined one.
    window->dropCopyOnGroup(controller->rows()[size_t(priceRow)].copy, 0, -1);
    EXPECT_EQ(itemNamed(u"Price"_s)->parent(), outline->topLevelItem(0));

    // The comics' preview shows the fields on the comic list.
    auto* preview = qobject_cast<QScrollArea*>(window->previewTabs()->widget(0));
    ASSERT_NE(preview, nullptr);
    // Reprint adds no line here: it is a checkbox, and it is on the story list only.
    EXPECT_EQ(preview->widget()->findChildren<QLineEdit*>().size(), 2); // Both, Price

    // The answer has to be queued before the click, since the question comes up while the click is
    // handled.
    alerts.answerNext(0); // "Changes found": Yes
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    const auto reprint = store.environment.userFields.findUserDefinedFieldByFieldName(u"Reprint"_s);
    ASSERT_TRUE(reprint);
    // The lists follow from the group: Reprint was added among the stories and gets "9", and Price
    // went from "1" to "1;9" by being dropped on the combined group.
    EXPECT_EQ(reprint->tableViewTypes, u"9"_s);
    EXPECT_EQ(
        store.environment.userFields.findUserDefinedFieldByFieldName(u"Price"_s)->tableViewTypes,
        u"1;9"_s);
}

// A whole number shows in the preview as the edit window builds it: its field with the stepper
// beside it.
TEST_F(UserDefinedFieldsWindowWidgetTest, AWholeNumbersPreviewHasItsStepper)
{
    auto* stories = qobject_cast<QScrollArea*>(window->previewTabs()->widget(1));
    ASSERT_NE(stories, nullptr);
    // Only direct children are counted, because a spin box has a line edit of its own inside; a
    // full search would find three lines and not two.
    const QList<QLineEdit*> lines =
        stories->widget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const QList<QSpinBox*> steppers =
        stories->widget()->findChildren<QSpinBox*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(lines.size(), 2); // Both, Pages
    ASSERT_EQ(steppers.size(), 1);
    // The whole number's line is told from the text's by its width of 155, not by its place in the
    // list.
    const auto pages = std::find_if(lines.begin(), lines.end(),
                                    [](const QLineEdit* line) { return line->width() == 155; });
    ASSERT_NE(pages, lines.end());
    // The stepper starts 3 pixels after the line's right edge, so 158 to the right of where the
    // line starts, and level with its top.
    EXPECT_EQ(steppers.front()->x(), (*pages)->x() + (*pages)->width() + 3);
    EXPECT_EQ(steppers.front()->y(), (*pages)->y());
    EXPECT_EQ(steppers.front()->size(), QSize(19, 22));
}

TEST_F(UserDefinedFieldsWindowWidgetTest, RemovingAskedAndCancelAsksBeforeDiscarding)
{
    window->outline()->setCurrentItem(itemNamed(u"Price"_s));
    // This question goes to the fixture's own callback, so it uses up none of the scripted alert
    // answers.
    QTest::mouseClick(window->removeButton(), Qt::LeftButton);
    EXPECT_EQ(itemNamed(u"Price"_s), nullptr);
    // The number is the position of the button and not a fixed yes or no: here 0 is "No", while in
    // the question about saving 0 is "Yes".
    alerts.answerNext(0); // "No": stay
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    alerts.answerNext(1); // "Yes": discard
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // The removal had only reached the window's working state, so the store still has Price after
    // the changes are dropped.
    EXPECT_TRUE(store.environment.userFields.findUserDefinedFieldByFieldName(u"Price"_s));
}

TEST_F(UserDefinedFieldsWindowWidgetTest, TheHeaderTitleIsStoredAndNamesThePreview)
{
    auto* title = window->findChild<QLabel*>(u"previewTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Preview of \"User Defined\" tab"_s);
    window->headerTitleField()->setText(u"Extras"_s);
    // The title follows the field as it changes, and the default is written at the same moment,
    // without waiting for OK.
    EXPECT_EQ(title->text(), u"Preview of \"Extras\" tab"_s);
    EXPECT_EQ(defaults.stringValue(CBUserDefinedFieldsController::kHeaderTitleKey), u"Extras"_s);
}

TEST_F(UserDefinedFieldsWindowWidgetTest, ADatesDefaultIsChosenInACalendar)
{
    window->addButton()->menu()->actions().at(Date)->trigger();
    // Adding a field selects it, so the selected row is the new date's.
    const int row = window->selectedRow();
    ASSERT_GE(row, 0);
    // runDatePanel does not return until its dialog is closed, so the step that fills it in is
    // queued beforehand; a timer of 0 fires as soon as the dialog's event loop runs.
    QTimer::singleShot(0, [] {
        auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        panel->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2010, 3, 5));
        panel->accept();
    });
    window->runDatePanel(row);
    // The default is kept as day, month and year with leading zeros: 5 March 2010 becomes
    // 05-03-2010.
    EXPECT_EQ(controller->definitionAt(row)->defaultValue, u"05-03-2010"_s);
    EXPECT_FALSE(controller->definitionAt(row)->defaultStringValue().isEmpty());
}

} // namespace
} // namespace cv::userfields
