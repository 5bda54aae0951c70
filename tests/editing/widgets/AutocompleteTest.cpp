/*
 * Sends real key events to the autocompleting text field and combo box in shown windows, and to
 * the field as the editor of a table cell. A counting source wraps a fixed list and records the
 * texts it is asked about, so a test can tell when the list was requested as well as whether the
 * popup is visible. Focus starts an edit, so the tests show and activate the window, move the
 * focus and process events before they type.
 */
#include "editing/CompletionSource.h"
#include "editing/widgets/CBAutocompleteComboBox.h"
#include "editing/widgets/CBAutocompleteTextField.h"
#include "editing/widgets/CBClearableTableView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

// Counts how often the list was asked for, and for which texts.
class CountingSource final : public CompletionSource
{
public:
    QStringList completions(const QString& partial) const override
    {
        // Recorded ahead of the lookup, so a request counts even when nothing matches.
        asked.append(partial);
        return inner.completions(partial);
    }
    StringListCompletionSource inner{{"Stan Lee", "Steve Ditko", "Jack Kirby"}};
    // Mutable because completions() is const but has to record. The entry "" stands for the
    // request made when an edit starts.
    mutable QStringList asked;
};

struct Field {
    // Declared first because the two fields are built as its children, which needs a constructed
    // parent; it also deletes them.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    CBAutocompleteTextField* field;
    CountingSource source;

    explicit Field(bool filter)
        : field(new CBAutocompleteTextField(filter, &window))
    {
        field->move(0, 40);
        field->setCompletionSource(&source);
        window.resize(300, 120);
        window.show();
        window.activateWindow();
        // The focus begins in the other box, so that the test's own setFocus() on the field is
        // what starts the edit and nothing has been asked before it.
        before->setFocus();
        QApplication::processEvents();
    }
    bool listShown() const { return field->completer()->popup()->isVisible(); }
};

TEST(AutocompleteTextFieldTest, OpensAtEditStartAndAfterLettersInFilterMode)
{
    Field f(true);
    f.field->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.source.asked, QStringList{""});
    EXPECT_TRUE(f.listShown());

    QTest::keyClick(f.field, Qt::Key_S);
    EXPECT_EQ(f.source.asked, (QStringList{"", "s"}));
    // Backspace does change the text, from "s" to "", and still no third request may follow: only
    // typed characters ask again.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Delete})
        QTest::keyClick(f.field, key);
    EXPECT_EQ(f.source.asked.size(), 2) << "arrows and deletes do not reopen the list";
}

TEST(AutocompleteTextFieldTest, WithoutFilterOnlyTheStartOpensTheList)
{
    Field f(false);
    f.field->setFocus();
    QApplication::processEvents();
    // Two letters are typed and the record still holds just the request from the start of the
    // edit.
    QTest::keyClicks(f.field, "St");
    EXPECT_EQ(f.source.asked, QStringList{""});
}

TEST(AutocompleteTextFieldTest, BrowsingInFilterModeLeavesTheTextAlone)
{
    Field f(true);
    f.field->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f.field, Qt::Key_S);
    ASSERT_TRUE(f.listShown());
    // A plain QLineEdit puts the highlighted candidate of its completer into the text. Here the
    // typed "s" has to stay until a candidate is picked.
    QTest::keyClick(f.field->completer()->popup(), Qt::Key_Down);
    EXPECT_EQ(f.field->text(), "s");
    // Return picks the highlighted candidate and ends the edit.
    QTest::keyClick(f.field->completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(f.field->text(), "Stan Lee");
    EXPECT_FALSE(f.field->hasFocus());
}

TEST(AutocompleteTextFieldTest, ReturnAndTabEndTheEditWithoutInserting)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        // Built anew for each key, since the first key has already ended the edit of its field.
        Field f(true);
        // With no entries there is no candidate that Return or Tab could put in place of the typed
        // name.
        f.source.inner.setEntries({});
        f.field->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(f.field, "Kirby");
        QTest::keyClick(f.field, key);
        EXPECT_EQ(f.field->text(), "Kirby");
        EXPECT_FALSE(f.field->hasFocus());
        EXPECT_FALSE(f.before->hasFocus()) << "Tab does not move to the next field " << key;
    }
}

// A delegate whose editors are the autocompleting field, as the edit tables' cells are.
class AutocompleteDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference, so the source has to outlive the delegate and the editors it creates.
    explicit AutocompleteDelegate(const CompletionSource& source)
        : m_source(source)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* editor = new CBAutocompleteTextField(true, parent);
        editor->setCompletionSource(&m_source);
        return editor;
    }

private:
    const CompletionSource& m_source;
};

TEST(AutocompleteTextFieldTest, ReturnInATableCellMovesToTheNextColumn)
{
    QWidget window;
    auto* table = new CBEditableTableView(&window);
    table->resize(400, 200);
    QStandardItemModel model(1, 3);
    table->setModel(&model);
    StringListCompletionSource source({"Stan Lee"});
    AutocompleteDelegate delegate(source);
    table->setItemDelegate(&delegate);
    // The same kind for each cell, so the column after the edited one is editable too and can open
    // its own editor.
    table->setEditTypeProvider(
        [](int, int) { return QStringLiteral("editableComboBoxWithFilter"); });
    window.show();
    window.activateWindow();
    QApplication::processEvents();

    table->setCurrentIndex(model.index(0, 0));
    table->edit(model.index(0, 0));
    QApplication::processEvents();
    auto* editor = qobject_cast<CBAutocompleteTextField*>(table->indexWidget(model.index(0, 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(table->keyDownResignsFocus());
    QTest::keyClicks(editor, "Jack");
    // The list is closed first, so that Return ends the cell edit and is not taken as a choice
    // from the list.
    editor->completer()->popup()->hide();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Jack");
    // The step to the next column comes some time after the key event, so the column is polled and
    // not read once.
    QTRY_COMPARE(table->currentIndex().column(), 1);
    EXPECT_NE(table->indexWidget(model.index(0, 1)), nullptr);
}

TEST(AutocompleteComboBoxTest, UpperCasesTheFirstLetterAndDropsTheListOnce)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* combo = new CBAutocompleteComboBox(&window);
    combo->move(0, 40);
    combo->addItems({"X-Men", "Xenozoic Tales"});
    // Adding items to an empty QComboBox makes the first one current, so the text has to be
    // emptied again before typing.
    combo->setCurrentText("");
    window.show();
    window.activateWindow();
    before->setFocus();
    QApplication::processEvents();

    combo->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(combo->firstType());
    QTest::keyClick(combo->lineEdit(), Qt::Key_X);
    // Just the first letter is compared, because completion may fill in the rest of an item behind
    // it.
    EXPECT_EQ(combo->lineEdit()->text().left(1), "X");
    EXPECT_TRUE(combo->view()->isVisible()) << "the list drops open on the first keystroke";
    EXPECT_FALSE(combo->firstType());
    // Closed by hand, so that a second opening on the next key would show.
    combo->hidePopup();
    QApplication::processEvents();
    QTest::keyClick(combo->lineEdit(), Qt::Key_E);
    EXPECT_FALSE(combo->view()->isVisible()) << "only once per edit";
}

TEST(AutocompleteComboBoxTest, ASingleCharacterLeftIsUpperCasedAgain)
{
    QWidget window;
    auto* combo = new CBAutocompleteComboBox(&window);
    window.show();
    combo->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(combo->lineEdit(), "ab");
    EXPECT_EQ(combo->lineEdit()->text(), "Ab");
    // The text goes from "Ab" to "A" to "", and the next "a" is upper-cased again. Unlike the
    // dropping of the list, this is not limited to the first keystroke of an edit.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(combo->lineEdit(), Qt::Key_A);
    EXPECT_EQ(combo->lineEdit()->text(), "A");
}

} // namespace
} // namespace cv
