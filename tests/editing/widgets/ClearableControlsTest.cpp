/*
 * Checks the controls that edit several items at once by sending keys to real widgets. In that
 * mode a delete key in an empty control sets a clear-all flag, another delete key takes it off,
 * and so does a typed character in the text controls; fieldInput() hands the flag on together with
 * the text. Text, number, combo, multi-line and table controls go through this flow, each with its
 * own idea of empty. Further tests cover refused input, stepping through table cells and switching
 * a whole widget tree. The mode has to be on before the delete key is sent, or the key just edits.
 */
#include "editing/CBTextFormatters.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBClearableTextView.h"
#include "editing/widgets/ClearableLook.h"
#include "editing/widgets/EditModeWalk.h"
#include "model/core/Value.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

// Shows a control in a window of its own with the keyboard focus, as a user would meet it.
template <class Control>
struct Shown {
    // Declared ahead of the control, which is built as its child and is deleted by it.
    QWidget window;
    Control* control = new Control(&window);
    Shown()
    {
        window.resize(300, 200);
        control->resize(280, control->sizeHint().height());
        window.show();
        window.activateWindow();
        control->setFocus();
        // Lets the show, activation and focus events run now, so that they do not arrive between
        // the keys of a test.
        QApplication::processEvents();
    }
};

TEST(ClearableTextFieldTest, DeleteInAnEmptyFieldClearsAllAndAgainTurnsItOff)
{
    Shown<CBClearableTextField> field;
    field.control->setIsEditingMultipleValues(true);
    // Backspace sets the flag here and Delete takes it off below; the two keys are interchangeable
    // for this.
    QTest::keyClick(field.control, Qt::Key_Backspace);
    EXPECT_TRUE(field.control->isClearMultipleValuesSet());
    EXPECT_TRUE(ClearableLook::isGrey(field.control));
    // This is the form in which the flag leaves the control: the text alone is empty both with and
    // without it.
    EXPECT_TRUE(field.control->fieldInput().clearAll);
    QTest::keyClick(field.control, Qt::Key_Delete);
    EXPECT_FALSE(field.control->isClearMultipleValuesSet());
    EXPECT_FALSE(ClearableLook::isGrey(field.control));
    EXPECT_EQ(field.control->text(), "");
}

TEST(ClearableTextFieldTest, ATypedLetterEndsClearAllAndLeavesTheFieldEmpty)
{
    Shown<CBClearableTextField> field;
    field.control->setIsEditingMultipleValues(true);
    QTest::keyClick(field.control, Qt::Key_Backspace);
    // This letter is used up by ending clear-all and does not reach the text. The next ones do, so
    // the field then reads "Batman" without a stray "b" in front.
    QTest::keyClick(field.control, Qt::Key_B);
    EXPECT_FALSE(field.control->isClearMultipleValuesSet());
    EXPECT_EQ(field.control->text(), "");
    QTest::keyClicks(field.control, "Batman");
    EXPECT_EQ(field.control->text(), "Batman");
}

TEST(ClearableTextFieldTest, WhatCountsAsEmptyForDelete)
{
    struct Case {
        const char* text;
        bool multiple;
        bool clears;
        const char* after;
    };
    // Two spaces count as empty: they are dropped and the flag is set. A tab does not, so it is
    // deleted like a letter and leaves an empty field without the flag. Outside multiple edit the
    // flag stays off even when the field is empty.
    const Case cases[] = {
        {"  ", true, true, ""}, {"\t", true, false, ""},   {"ab", true, false, "a"},
        {"", false, false, ""}, {"ab", false, false, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new control for each case, so that a flag set by one does not carry over to the next.
        Shown<CBClearableTextField> field;
        field.control->setIsEditingMultipleValues(c.multiple);
        field.control->setText(c.text);
        QTest::keyClick(field.control, Qt::Key_Backspace);
        EXPECT_EQ(field.control->isClearMultipleValuesSet(), c.clears);
        EXPECT_EQ(field.control->text(), QString::fromUtf8(c.after));
    }
}

TEST(ClearableTextFieldTest, DecimalFieldClearsFromZeroOnly)
{
    Shown<CBClearableTextValueField> zero;
    zero.control->setIsEditingMultipleValues(true);
    // The decimal field judges emptiness by value, so "0.00" clears like a blank. The key sets the
    // flag without deleting a character, which is why the text is unchanged.
    zero.control->setText("0.00");
    QTest::keyClick(zero.control, Qt::Key_Backspace);
    EXPECT_TRUE(zero.control->isClearMultipleValuesSet());
    EXPECT_EQ(zero.control->text(), "0.00");

    Shown<CBClearableTextValueField> price;
    price.control->setIsEditingMultipleValues(true);
    price.control->setText("1.50");
    // A value above zero is edited normally: "1.50" loses its last character and becomes "1.5",
    // which is still the number 1.5.
    QTest::keyClick(price.control, Qt::Key_Backspace);
    EXPECT_FALSE(price.control->isClearMultipleValuesSet());
    EXPECT_EQ(price.control->text(), "1.5");
    EXPECT_EQ(price.control->number(), 1.5);
}

TEST(ClearableTextFieldTest, IntegerFieldStepsAndRefusesNonDigits)
{
    Shown<CBClearableTextIntField> field;
    field.control->setCurrentValue(0);
    // Down stops at 0 until negative values are allowed. After that it gives -1, and two steps up
    // lead over 0 to 1.
    QTest::keyClick(field.control, Qt::Key_Down);
    EXPECT_EQ(field.control->text(), "0") << "no negatives by default";
    field.control->setAllowNegativeValues(true);
    QTest::keyClick(field.control, Qt::Key_Down);
    EXPECT_EQ(field.control->text(), "-1");
    QTest::keyClick(field.control, Qt::Key_Up);
    QTest::keyClick(field.control, Qt::Key_Up);
    EXPECT_EQ(field.control->currentNumber(), 1);

    field.control->setIsEditingMultipleValues(true);
    // Selected so that "12" replaces the 1 left by the steps above and is not added to it.
    field.control->selectAll();
    QTest::keyClicks(field.control, "12");
    EXPECT_EQ(field.control->currentNumber(), 12);
    QTest::keyClicks(field.control, "a");
    EXPECT_EQ(field.control->text(), "12") << "a non-digit brings the last good number back";
}

TEST(ClearableTextFieldTest, AnEmptiedTitleIsRefusedWhenLeft)
{
    // Built by hand and not with Shown, because a second field is needed to take the focus away
    // from the title.
    QWidget window;
    auto* title = new CBClearableTextField(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    title->setValidator(new CBNoEmptyTextFormatter(title));
    title->setText("Batman");
    window.show();
    window.activateWindow();
    title->setFocus();
    QApplication::processEvents();
    // Attached after the title has the focus, so it records only what follows from emptying and
    // leaving it.
    QSignalSpy refused(title, &CBClearableTextField::inputRefused);
    title->selectAll();
    // Emptying the field is accepted while the edit lasts. The refusal comes when the focus moves
    // on: the signal carries the message, and the title from before the edit is put back.
    QTest::keyClick(title, Qt::Key_Backspace);
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().first().toString(), "Title can't be empty.");
    EXPECT_EQ(title->text(), "Batman");
}

TEST(ClearableComboBoxTest, DeleteInAnEmptyComboClearsAllWithoutAFrame)
{
    Shown<CBClearableComboBox> combo;
    combo.control->addItems({"DC", "Marvel"});
    // Adding items makes the first one current, so the text is emptied to let the delete key find
    // an empty combo.
    combo.control->setCurrentText("");
    combo.control->setIsEditingMultipleValues(true);
    // Keys go to the line edit inside the combo, which is where typing in an editable QComboBox
    // arrives.
    QTest::keyClick(combo.control->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(combo.control->isClearMultipleValuesSet());
    EXPECT_FALSE(combo.control->hasFrame());
    const FieldInput input = combo.control->fieldInput();
    EXPECT_TRUE(input.clearAll);
    // Sets this input apart from a text field's: under the transfer rules a cleared combo gives
    // nothing, while a cleared text gives an empty string.
    EXPECT_TRUE(input.isCombo);
    QTest::keyClick(combo.control->lineEdit(), Qt::Key_M);
    EXPECT_FALSE(combo.control->isClearMultipleValuesSet());
    EXPECT_TRUE(combo.control->hasFrame());
    EXPECT_EQ(combo.control->currentText(), "");
}

TEST(ClearableTextViewTest, DeleteAndTypingInMultipleEdit)
{
    Shown<CBClearableTextView> view;
    view.control->setIsEditingMultipleValues(true);
    QTest::keyClick(view.control, Qt::Key_Backspace);
    EXPECT_TRUE(view.control->isClearMultipleValuesSet());
    // As in the one-line field, the first letter only ends clear-all and is lost; "story" then
    // arrives whole.
    QTest::keyClick(view.control, Qt::Key_X);
    EXPECT_FALSE(view.control->isClearMultipleValuesSet());
    EXPECT_EQ(view.control->toPlainText(), "");
    QTest::keyClicks(view.control, "story");
    EXPECT_EQ(view.control->toPlainText(), "story");
}

TEST(ClearableTableViewTest, DeleteTogglesClearAllInMultipleEditOnly)
{
    Shown<CBClearableTableView> table;
    // Two rows are present and do not stop the toggle: unlike the text controls, the table needs
    // no empty content for clear-all.
    QStandardItemModel model(2, 2);
    table.control->setModel(&model);
    QTest::keyClick(table.control, Qt::Key_Delete);
    EXPECT_FALSE(table.control->isClearMultipleValuesSet());
    table.control->setIsEditingMultipleValues(true);
    QTest::keyClick(table.control, Qt::Key_Delete);
    EXPECT_TRUE(table.control->isClearMultipleValuesSet());
    // The flag shows in the table through its striped rows, which go off while it is set and come
    // back with the second key.
    EXPECT_FALSE(table.control->alternatingRowColors());
    QTest::keyClick(table.control, Qt::Key_Backspace);
    EXPECT_FALSE(table.control->isClearMultipleValuesSet());
    EXPECT_TRUE(table.control->alternatingRowColors());
}

TEST(EditableTableViewTest, TabSkipsAButtonColumnAndStopsAtTheLast)
{
    Shown<CBEditableTableView> table;
    QStandardItemModel model(1, 4);
    table.control->setModel(&model);
    const QStringList kinds{"editableTextField", "editableButton", "editableComboBox",
                            "editableTextField"};
    // value() gives an empty string for a column outside the list, where indexing would assert.
    table.control->setEditTypeProvider([&](int column, int) { return kinds.value(column); });
    QSignalSpy entry(table.control, &CBEditableTableView::entryControlRequested);

    const QModelIndex first = model.index(0, 0);
    table.control->setCurrentIndex(first);
    table.control->edit(first);
    QApplication::processEvents();
    QWidget* editor = table.control->indexWidget(first);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Stan");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Stan");
    // Tab commits "Stan" at once but moves on only after a delay, so the current cell is still the
    // first one here.
    EXPECT_EQ(table.control->currentIndex().column(), 0) << "not before the delay";
    QTRY_COMPARE(table.control->currentIndex().column(), 2);
    // Column 1 is a button and gets no cell editor. It is reported once through the signal, with
    // its column as the first argument, and the edit goes on in column 2.
    EXPECT_EQ(entry.size(), 1);
    EXPECT_EQ(entry.first().first().toInt(), 1);
    ASSERT_NE(table.control->indexWidget(model.index(0, 2)), nullptr) << "the cell is edited";

    // From the last column Tab goes nowhere.
    QWidget* second = table.control->indexWidget(model.index(0, 2));
    // This Tab still leads on, from column 2 to the last one, 3. The one that must go nowhere is
    // sent to the editor of column 3.
    QTest::keyClick(second, Qt::Key_Tab);
    QTRY_COMPARE(table.control->currentIndex().column(), 3);
    QWidget* last = table.control->indexWidget(model.index(0, 3));
    ASSERT_NE(last, nullptr);
    QTest::keyClick(last, Qt::Key_Tab);
    // Column 3 is current already, so polling would succeed at once. Waiting twice the delay gives
    // a wrong step the time to happen.
    QTest::qWait(2 * CBEditableTableView::kNextColumnDelayMs);
    EXPECT_EQ(table.control->currentIndex().column(), 3);
}

TEST(EditModeWalkTest, SwitchesEveryClearableControlAndShowsMixedValuesAsPlaceholder)
{
    QWidget content;
    // Some controls sit in this inner widget and others directly in the content, so the walk has
    // to descend to reach them all.
    auto* inner = new QWidget(&content);
    auto* title = new CBClearableTextField(inner);
    auto* price = new CBClearableTextValueField(inner);
    auto* publisher = new CBClearableComboBox(&content);
    auto* notes = new CBClearableTextView(inner);
    auto* credits = new CBEditableTableView(&content);
    EditModeWalk::apply(&content, true);
    EXPECT_TRUE(title->isEditingMultipleValues());
    EXPECT_TRUE(price->isEditingMultipleValues());
    EXPECT_TRUE(publisher->isEditingMultipleValues());
    EXPECT_TRUE(notes->isEditingMultipleValues());
    EXPECT_TRUE(credits->isEditingMultipleValues());
    EditModeWalk::apply(&content, false);
    EXPECT_FALSE(title->isEditingMultipleValues());

    // Two different values give the placeholder "[var]" over an empty text. Since a blank text
    // means keep, both items hold on to their own publisher if the field is left alone.
    EditModeWalk::show(
        publisher, EditViewPresenter::fieldDisplay({model::Value("DC"), model::Value("Marvel")}));
    EXPECT_EQ(publisher->currentText(), "");
    EXPECT_EQ(publisher->lineEdit()->placeholderText(), "[var]");
    EXPECT_EQ(publisher->fieldInput().text, "") << "an untouched mixed field keeps the values";
}

TEST(ClearableTextFieldTest, CapitalisesWhileTypingWhenAsked)
{
    Shown<CBClearableTextField> field;
    // Setting the function is not enough: the text stays "ab" until capitalising is switched on as
    // well.
    field.control->setCapitaliser([](const QString& text) { return text.toUpper(); });
    QTest::keyClicks(field.control, "ab");
    EXPECT_EQ(field.control->text(), "ab") << "off unless the field capitalises";
    field.control->setIsAutoCapitalisating(true);
    // The function gets the whole text and not just the new letter, so "abc" becomes "ABC" and the
    // two letters typed earlier change too.
    QTest::keyClicks(field.control, "c");
    EXPECT_EQ(field.control->text(), "ABC");
    // The text is replaced as a whole, and the cursor has to end up behind the typed letter or the
    // next key would land in the wrong place.
    EXPECT_EQ(field.control->cursorPosition(), 3);
}

} // namespace
} // namespace cv
