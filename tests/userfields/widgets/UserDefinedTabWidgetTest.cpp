// The edit window's user-defined tab through its real widgets, offscreen: the groups stand in
// two columns, typed values, a date and a checkbox list reach the comic on OK, several comics
// show mixed checkboxes, and a narrower window never shortens the tab.

#include "editing/EditStoreFixture.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "support/ui/ScriptedAlerts.h"
#include "userfields/widgets/CBUserDefinedTabView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::userfields
{
namespace
{

using namespace Qt::StringLiterals;
using namespace UserDefinedFieldType;

// Each test creates its fields with field(), then its comics, and only then calls open() and
// drives the real widgets. The pick-list callback set up in open() talks to the tests through two
// members: it reads managerAdds and writes opened.
class UserDefinedTabWidgetTest : public testing::Test
{
protected:
    // Returns the new field's meta key, which the tests use to find its group, its control and its
    // stored value.
    QString field(const QString& name, int type, const QString& lists = u"1"_s)
    {
        // Counted before the add, so fields are numbered in the order of the calls: the first gets
        // 0, the second 1. The layout tests rely on creation order to know which group stands in
        // which column.
        const int index = int(store.environment.userFields.count());
        return model::UserDefinedFields::addUserDefinedField(
                   store.environment.userFields,
                   model::CBUserDefinedField::generateMetaKey(store.main()), name, type, lists,
                   index, store.main())
            ->MetaKey();
    }

    // The callbacks capture the fixture, so the window must not outlive it. The tests hold it in a
    // local, which is destroyed before the fixture's members.
    std::unique_ptr<CBComicEditWindow> open(const QList<model::CBComic*>& comics)
    {
        CBEditItemWindow::Host host;
        host.saveDocument = [this] { store.main().save(); };
        CBComicEditWindow::Settings settings;
        settings.imageFolder = store.environment.images;
        settings.temporaryRoot = temporaryRoot.path();
        settings.udfHeaderTitle = u"Extras"_s;
        // Stands in for the manager dialog. It records the request as list key, bar, current text,
        // and adds a lookup value only when a test has set managerAdds.
        settings.openPickList = [this](const QString& list, const QString& chosen) {
            opened = list + u'|' + chosen;
            if (managerAdds.isEmpty())
                return;
            // What the pick-list manager would do: a new value in the field's list.
            model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
                u"UserDefinedLookupItem"_s,
                {{u"Delegate.DisplayName"_s, model::Value(managerAdds)},
                 {u"FieldMetaKey"_s, model::Value(list)}},
                store.main());
        };
        auto window = std::make_unique<CBComicEditWindow>(comics, store.main(), store.stack, alerts,
                                                          host, settings);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would
        // not compile in a function that returns the window.
        EXPECT_TRUE(window->prepareItemForBeginEdit());
        window->resize(900, 640);
        window->show();
        window->tabView()->setCurrentWidget(window->userDefinedTab());
        // Lets the pending show, resize and layout events run, so positions read by the tests are
        // settled.
        QApplication::processEvents();
        return window;
    }
    // Gives an empty string both for a missing value and for a stored empty one, so a comparison
    // with QString() cannot tell the two apart.
    QString stored(model::CBComic* comic, const QString& metaKey)
    {
        const model::CBUserDefinedValue* v =
            comic->userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
        return v ? v->strValue() : QString();
    }

    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    QTemporaryDir temporaryRoot;
    QString opened;
    // Read when the list button is clicked, not when the window opens, so a test can change it
    // between clicks.
    QString managerAdds;
};

TEST_F(UserDefinedTabWidgetTest, TypedValuesReachTheComicOnOK)
{
    const QString note = field(u"Note"_s, Text);
    const QString moods = field(u"Moods"_s, CheckboxList);
    const QString bought = field(u"Bought"_s, Date);
    const QString price = field(u"Price"_s, DecimalNumber);
    const QString publisher = field(u"Label"_s, PickList);
    // Differs from the other fields only in its list, "9" instead of the default "1", and gets no
    // group: six fields are created, five groups are expected below.
    field(u"Story only"_s, Text, u"9"_s);
    model::CBComic* comic = store.comic(u"One"_s);
    auto window = open({comic});
    CBUserDefinedTabView* tab = window->userDefinedTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(window->tabView()->tabText(window->tabView()->indexOf(tab)), u"Extras"_s);
    ASSERT_EQ(tab->groups().size(), 5u);
    // Two columns: the second group stands right of the first, the third below both.
    const QWidget* first = tab->controlFor(note);
    const QWidget* second = tab->controlFor(moods);
    const QWidget* third = tab->controlFor(bought);
    EXPECT_GT(second->x(), first->x());
    EXPECT_EQ(third->x(), first->x());
    // Measured from the control in the other column, so the next row has to clear both columns.
    // With the second control at y 20, the third must start at 175 or lower.
    EXPECT_GE(third->y(), second->y() + 155);

    auto* noteLine = qobject_cast<QLineEdit*>(tab->controlFor(note));
    ASSERT_NE(noteLine, nullptr);
    QTest::keyClicks(noteLine, u"signed copy"_s);
    qobject_cast<QComboBox*>(tab->controlFor(bought))->setEditText(u"1999"_s);
    // Typed with a decimal comma, but expected in the store with a point: "1,5" becomes "1.5".
    QTest::keyClicks(qobject_cast<QLineEdit*>(tab->controlFor(price)), u"1,5"_s);
    const CBUserDefinedTabView::Group* list = tab->groupFor(moods);
    QTest::keyClicks(list->addField, u"Grim"_s);
    QTest::mouseClick(list->addButton, Qt::LeftButton);
    EXPECT_EQ(list->addField->text(), QString());
    // Fatal, because item() returns null for a row that is not there and the next lines
    // dereference it. Column 0 holds the check mark, column 1 the text.
    ASSERT_EQ(list->table->rowCount(), 1);
    EXPECT_EQ(list->table->item(0, 1)->text(), u"Grim"_s);
    EXPECT_EQ(list->table->item(0, 0)->checkState(), Qt::Checked);
    // Return in the add field adds too, and leaves the window open.
    list->addField->setFocus();
    QTest::keyClicks(list->addField, u"Sad"_s);
    QTest::keyClick(list->addField, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(list->table->rowCount(), 2);

    // The list button opens the pick-list manager on the field's list with the current text.
    qobject_cast<QComboBox*>(tab->controlFor(publisher))->setEditText(u"Indie"_s);
    QTest::mouseClick(tab->groupFor(publisher)->listButton, Qt::LeftButton);
    EXPECT_EQ(opened, publisher + u"|Indie"_s);

    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(stored(comic, note), u"signed copy"_s);
    EXPECT_EQ(stored(comic, price), u"1.5"_s);
    // Both added rows are checked, so their texts come back joined by a semicolon in the order
    // they were added.
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValueForMetaKey(moods)->stringValue(),
              u"Grim;Sad"_s);
    QString d, m, y;
    comic->userDefinedValues().getUserDefinedValueForMetaKey(bought)->getDateStringParts(d, m, y);
    EXPECT_EQ(y, u"1999"_s);
}

// Neither comic has a value for the checkbox field, yet the box starts partially checked. Left
// alone, it must write nothing on OK, and the text field, blank because the comics differ, must
// not erase either text.
TEST_F(UserDefinedTabWidgetTest, SeveralComicsShowMixedCheckboxesAndKeepWhatIsLeft)
{
    const QString flag = field(u"Signed"_s, Checkbox);
    const QString note = field(u"Note"_s, Text);
    model::CBComic* a = store.comic(u"A"_s);
    model::CBComic* b = store.comic(u"B"_s);
    const auto def = *store.environment.userFields.findUserDefinedFieldByMetaKey(note);
    a->userDefinedValues().addUserDefinedValue(model::Value(u"kept a"_s), def);
    b->userDefinedValues().addUserDefinedValue(model::Value(u"kept b"_s), def);
    store.main().save();
    auto window = open({a, b});
    auto* box = qobject_cast<QCheckBox*>(window->userDefinedTab()->controlFor(flag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(qobject_cast<QLineEdit*>(window->userDefinedTab()->controlFor(note))->text(),
              QString());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(stored(a, note), u"kept a"_s);
    EXPECT_EQ(stored(b, note), u"kept b"_s);
    EXPECT_EQ(stored(a, flag), QString());
}

TEST_F(UserDefinedTabWidgetTest, CancelLeavesACheckboxListAsItWas)
{
    const QString moods = field(u"Moods"_s, CheckboxList);
    model::CBComic* comic = store.comic(u"One"_s);
    comic->userDefinedValues().addUserDefinedValue(
        model::Value(u"Dark"_s),
        *store.environment.userFields.findUserDefinedFieldByMetaKey(moods));
    store.main().save();
    // Empties the stack that is handed to the window, so nothing from the setup is on it when
    // editing begins.
    store.stack.clear();
    auto window = open({comic});
    const CBUserDefinedTabView::Group* list = window->userDefinedTab()->groupFor(moods);
    ASSERT_EQ(list->table->rowCount(), 1);
    list->table->item(0, 0)->setCheckState(Qt::Unchecked);
    QTest::keyClicks(list->addField, u"Light"_s);
    QTest::mouseClick(list->addButton, Qt::LeftButton);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValueForMetaKey(moods)->stringValue(),
              u"Dark"_s);
    // The joined string alone would not reveal a lookup item left behind for "Light". One object
    // remains, matching the single stored value "Dark".
    EXPECT_EQ(comic->valueForKey(u"UserDefinedLookupItem").toObjects().size(), 1);
}

TEST_F(UserDefinedTabWidgetTest, ValuesTheManagerAddsShowWhenItCloses)
{
    const QString moods = field(u"Moods"_s, CheckboxList);
    const QString label = field(u"Label"_s, PickList);
    auto window = open({store.comic(u"One"_s)});
    CBUserDefinedTabView* tab = window->userDefinedTab();
    managerAdds = u"Wistful"_s;
    QTest::mouseClick(tab->groupFor(moods)->listButton, Qt::LeftButton);
    ASSERT_EQ(tab->groupFor(moods)->table->rowCount(), 1);
    EXPECT_EQ(tab->groupFor(moods)->table->item(0, 1)->text(), u"Wistful"_s);
    managerAdds = u"Indie"_s;
    QTest::mouseClick(tab->groupFor(label)->listButton, Qt::LeftButton);
    // findText gives -1 when the text is absent, so 0 means "Indie" is the first entry. "Wistful",
    // added under the other field's key, must not appear ahead of it.
    EXPECT_EQ(tab->groupFor(label)->combo->findText(u"Indie"_s), 0);
}

TEST_F(UserDefinedTabWidgetTest, ANarrowerWindowNeverShortensTheTab)
{
    for (int i = 0; i < 6; ++i)
        field(u"List %1"_s.arg(i), CheckboxList);
    auto window = open({store.comic(u"One"_s)});
    CBUserDefinedTabView* tab = window->userDefinedTab();
    const int tall = tab->documentView()->height();
    // Six groups in two columns make three rows, so the tab must be at least 3 * 165 = 495 high.
    EXPECT_GE(tall, 3 * 165);
    // Group 1 is the second one and stands in the right column, so its x depends on the width of
    // the left column.
    const int left = tab->controlFor(tab->controller().groups()[1].field.metaKey)->x();
    window->resize(600, 640);
    QApplication::processEvents();
    EXPECT_GE(tab->documentView()->height(), tall);
    // Shows that the layout did follow the narrower window. Without this, the height check would
    // also pass if the resize had no effect.
    EXPECT_LT(tab->controlFor(tab->controller().groups()[1].field.metaKey)->x(), left);
}

} // namespace
} // namespace cv::userfields
