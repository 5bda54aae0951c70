/*
 * Drives a table view, a capitalising text field and the editors for person names and field names
 * through real key, focus and mouse events. Pure rules, such as which action a key stands for or
 * how text is capitalised, are checked first through static functions with tables of cases; later
 * tests repeat the important paths on live widgets. The table reports to callbacks in a host
 * structure, while the person combo boxes post to a notification center on which a recorder
 * listens. Live tests wait until their window is exposed before they set focus or start editing,
 * because key events go to whatever has the focus.
 */
#include "document/UserDefaults.h"
#include "model/core/NotificationCenter.h"
#include "ui/CBLazyComboBox.h"
#include "ui/CBLazyComboBoxCell.h"
#include "ui/CBNotEmptyTextFieldCell.h"
#include "ui/CBTableView.h"
#include "ui/CBTitleTextField.h"
#include "ui/PersonComboNotifications.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using Action = CBTableView::KeyAction;

// --- CBTableView ---------------------------------------------------------------------------

TEST(CBTableViewKeys, routesKeysByWindowModeAndSearchQueue)
{
    // The four flags are, in order: main window, edit mode, current search table, search queue in
    // front. The last two matter together: a search table on another tab has the third set but not
    // the fourth.
    const CBTableView::KeyContext plain{};
    const CBTableView::KeyContext main{true, false, false, false};
    const CBTableView::KeyContext editing{true, true, false, false};
    const CBTableView::KeyContext searchTable{false, false, true, false};
    const CBTableView::KeyContext queue{false, false, true, true};
    const auto none = Qt::NoModifier;
    const auto ctrl = Qt::ControlModifier;

    struct Case {
        const char* what;
        CBTableView::KeyContext context;
        int key;
        Qt::KeyboardModifiers modifiers;
        Action expected;
    };
    // In these rows Backspace is called Delete and Key_Delete is Forward Delete, and both remove a
    // queued search. Away from the queue tab Backspace is swallowed, not passed on, so the table
    // never acts on it itself. Escape and Tab outside edit mode are swallowed too, but only in the
    // main window.
    const Case cases[] = {
        {"Escape outside edit mode is swallowed", main, Qt::Key_Escape, none, Action::Swallow},
        {"Tab outside edit mode is swallowed", main, Qt::Key_Tab, none, Action::Swallow},
        {"Escape in edit mode cancels", editing, Qt::Key_Escape, none, Action::CancelEditing},
        {"Tab in edit mode cancels", editing, Qt::Key_Tab, none, Action::CancelEditing},
        {"Return edits the selection", main, Qt::Key_Return, none, Action::EditSelected},
        {"Enter edits the selection", main, Qt::Key_Enter, none, Action::EditSelected},
        {"Return in edit mode commits", editing, Qt::Key_Return, none, Action::CommitEditingPopup},
        {"Ctrl+F focuses search", main, Qt::Key_F, ctrl, Action::FocusQuickSearch},
        {"Ctrl+R selects at random", main, Qt::Key_R, ctrl, Action::SelectRandom},
        {"plain F types", main, Qt::Key_F, none, Action::PassOn},
        {"other windows keep Return", plain, Qt::Key_Return, none, Action::PassOn},
        {"other windows keep Escape", plain, Qt::Key_Escape, none, Action::PassOn},
        {"other windows keep Ctrl+F", plain, Qt::Key_F, ctrl, Action::PassOn},
        {"Delete in the queue removes", queue, Qt::Key_Backspace, none, Action::RemoveSearch},
        {"Forward Delete in the queue removes", queue, Qt::Key_Delete, none, Action::RemoveSearch},
        {"Clear in the queue is swallowed", queue, Qt::Key_Clear, none, Action::Swallow},
        {"Delete on another tab is swallowed", searchTable, Qt::Key_Backspace, none,
         Action::Swallow},
        {"letters in the queue type-select", queue, Qt::Key_A, none, Action::PassOn},
        {"arrows in the queue move", queue, Qt::Key_Down, none, Action::PassOn},
        {"Delete in a plain table is the view's", plain, Qt::Key_Backspace, none, Action::PassOn},
    };
    // The case text is streamed so that a failure names its row; without it the loop would report
    // the same line for each.
    for (const Case& c : cases)
        EXPECT_EQ(CBTableView::keyAction(c.context, c.key, c.modifiers), c.expected) << c.what;
}

struct TableFixture : ::testing::Test {
    void SetUp() override
    {
        for (const char* name : {"Amazing", "Batman", "Conan", "Daredevil"})
            model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        // The window is the parent of both widgets and deletes them; the members are only for
        // reaching them.
        table = new CBTableView(&window);
        search = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        layout->addWidget(search);
        // A view does not take ownership of its model, so the model is a fixture member and stays
        // alive for the test.
        table->setModel(&model);
        window.resize(300, 300);
        window.show();
        // Waits until the window is on screen, since focus and the row rectangles used for clicks
        // depend on a laid-out, visible table.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        table->setFocus();
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model promises no row order, so the rows are sorted before being compared
        // with a literal list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Clears first and then adds row by row without a Clear flag, so {0, 1} ends with both rows
    // selected. The Rows flag matters because selectedRows() counts only rows that are selected
    // whole.
    void select(std::initializer_list<int> rows)
    {
        table->clearSelection();
        for (const int row : rows) {
            table->selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select |
                                                                     QItemSelectionModel::Rows);
        }
    }

    QWidget window;
    QStandardItemModel model;
    CBTableView* table = nullptr;
    QLineEdit* search = nullptr;
};

TEST_F(TableFixture, mainWindowKeysReachTheHost)
{
    QStringList calls;
    CBTableViewHost host;
    // Naming the table's own window as the main window is what turns on the Return, Escape and
    // Ctrl+F handling below.
    host.mainWindow = &window;
    host.editSelectedItems = [&] { calls << "edit"; };
    host.commitEditingPopup = [&] { calls << "commit"; };
    host.cancelEditingPopup = [&] { calls << "cancel"; };
    host.focusQuickSearch = [&] {
        calls << "search";
        search->setFocus();
    };
    table->setHost(host);

    QTest::keyClick(table, Qt::Key_Return);
    // The same Return key now reports "commit" where it reported "edit" a moment ago; only the
    // mode has changed.
    table->setEditingListMode(1);
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_FALSE(table->hasFocus()); // edit mode drops the focus
    // The focus has to come back first, so that the final check shows Ctrl+F moving it to the
    // search field.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(calls, (QStringList{"edit", "commit", "cancel", "search"}));
    EXPECT_TRUE(search->hasFocus());
}

TEST_F(TableFixture, searchQueueDeleteRemovesOnlyOnTheQueueTab)
{
    int removals = 0;
    bool queueCurrent = false;
    // No main window is set, so only the search callbacks decide what happens to a key.
    CBTableViewHost host;
    host.isCurrentSearchTable = [] { return true; };
    // Reads a variable that changes after setHost, so the table has to ask at each key press.
    // Remembering the first answer would leave the removals at 0.
    host.isSearchQueueCurrent = [&] { return queueCurrent; };
    host.removeSelectedSearch = [&] { ++removals; };
    table->setHost(host);
    // Starts on row 0 so that type selection has somewhere to move from: "con" must reach Conan in
    // row 2.
    table->setCurrentIndex(model.index(0, 0));

    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_EQ(removals, 0);
    queueCurrent = true;
    QTest::keyClick(table, Qt::Key_Backspace);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(removals, 2);

    // Other characters still select by typing.
    QTest::keyClicks(table, QStringLiteral("con"));
    EXPECT_EQ(table->currentIndex().row(), 2);
}

TEST_F(TableFixture, rightClickKeepsAMultipleSelectionItLandsIn)
{
    const auto rightClick = [&](int row) {
        const QPoint at = table->visualRect(model.index(row, 0)).center();
        // The position is given in viewport coordinates, the same system visualRect uses, and the
        // event goes to the viewport because that is where a scroll area receives its mouse input.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
    };
    select({0, 1});
    // Row 1 lies inside the selection {0, 1}, so both rows stay selected.
    rightClick(1);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1}));
    // Row 3 lies outside it, so it replaces the selection instead of joining it.
    rightClick(3);
    EXPECT_EQ(selectedRows(), (QList<int>{3}));
}

TEST_F(TableFixture, deleteRemovesTheSelectedRowsWhenAllowed)
{
    select({1, 3});
    // Removing rows is off until it is switched on. The command is then unavailable, and calling
    // the method directly also changes nothing.
    EXPECT_FALSE(table->validateCommand(CBTableView::Command::Delete));
    table->removeSelectedRows();
    EXPECT_EQ(model.rowCount(), 4);

    table->setRemovesRows(true);
    EXPECT_TRUE(table->validateCommand(CBTableView::Command::Delete));
    EXPECT_TRUE(table->validateCommand(CBTableView::Command::SelectAll));
    EXPECT_FALSE(table->validateCommand(CBTableView::Command::Other));
    // Rows 1 and 3 are not adjacent, which makes the order of removal matter: once row 1 is gone,
    // Daredevil moves from 3 to 2. Checking the two names left, not just the count, catches a
    // removal that used stale row numbers.
    table->removeSelectedRows();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.item(0)->text(), QStringLiteral("Amazing"));
    EXPECT_EQ(model.item(1)->text(), QStringLiteral("Conan"));

    // With removing still allowed, the command also needs a selection.
    table->clearSelection();
    EXPECT_FALSE(table->validateCommand(CBTableView::Command::Delete));
}

// --- CBTitleTextField ----------------------------------------------------------------------

TEST(CBTitleTextFieldTest, capitalisesWhileTypingByTheChosenMethod)
{
    const QStringList exceptions{QStringLiteral("of"), QStringLiteral("the")};
    struct Case {
        bool on;
        int method;
        QString typed;
        QString expected;
    };
    // Method 1 gives capitals, 2 small letters and 3 a capital at the start of the text. Method 6
    // works word by word and leaves the exceptions small, so "tales of the " becomes "Tales of the
    // ". Leading, trailing and lone spaces must come through unchanged, because the function sees
    // unfinished text after each key.
    const Case cases[] = {
        {false, 1, "the amazing", "the amazing"},
        {true, 1, "the amazing", "THE AMAZING"},
        {true, 2, "The AMAZING", "the amazing"},
        {true, 3, "the amazing", "The amazing"},
        // The space typed after a word survives, so the next word can follow.
        {true, 3, "the ", "The "},
        {true, 6, "tales of the ", "Tales of the "},
        {true, 6, " x-men", " X-men"},
        {true, 6, "   ", "   "},
        {true, 6, "", ""},
        // A method the settings cannot name leaves the text as typed, rather than emptying it.
        {true, 0, "anything", "anything"},
        {true, 99, "anything", "anything"},
    };
    for (const Case& c : cases) {
        const CBTitleTextField::Capitalization settings{c.on, c.method, exceptions};
        EXPECT_EQ(CBTitleTextField::capitalizedWhileTyping(c.typed, settings), c.expected)
            << c.method << " " << c.typed.toStdString();
    }
}

TEST(CBTitleTextFieldTest, storesEachKeystrokeAndKeepsTheCaret)
{
    document::UserDefaults defaults{QString()};
    defaults.setValue(QStringLiteral("kPreferencesAutoCapTyping"), true);
    defaults.setValue(QStringLiteral("kPreferencesCapitalizationMethod"), 1);
    CBTitleTextField field(defaults);
    field.show();
    // Watches the signal that carries the text to be stored, so the test sees each intermediate
    // value and not just the final one.
    QSignalSpy stored(&field, &CBTitleTextField::valueEdited);

    QTest::keyClicks(&field, QStringLiteral("spawn"));
    ASSERT_EQ(stored.size(), 5);
    // The first value is already "S", so capitalising happens before the signal is sent.
    EXPECT_EQ(stored.at(0).at(0).toString(), QStringLiteral("S"));
    EXPECT_EQ(stored.last().at(0).toString(), QStringLiteral("SPAWN"));
    EXPECT_EQ(field.text(), QStringLiteral("SPAWN"));
    EXPECT_EQ(field.cursorPosition(), 5);

    // Typing in the middle keeps the caret after the typed letter.
    field.setCursorPosition(2);
    QTest::keyClicks(&field, QStringLiteral("x"));
    // From SPAWN with the caret at 2, the letter lands between SP and AWN. The caret must end at
    // 3; replacing the text of a line edit would by itself send it to the end, at 6.
    EXPECT_EQ(field.text(), QStringLiteral("SPXAWN"));
    EXPECT_EQ(field.cursorPosition(), 3);

    // Switched off, each keystroke is stored as typed.
    defaults.setValue(QStringLiteral("kPreferencesAutoCapTyping"), false);
    QTest::keyClicks(&field, QStringLiteral("y"));
    // The field was built while the setting was on, so it has to read the setting at each key.
    // Only the new y stays small; the letters capitalised earlier are not turned back.
    EXPECT_EQ(stored.last().at(0).toString(), QStringLiteral("SPXyAWN"));
}

// --- Person combo boxes -------------------------------------------------------------------

// Records the person notifications, and every key event delivered while it listens.
struct PersonEvents : QObject {
    // Subscribes to both notifications with one recording function, so notes holds them in the
    // order they were posted and a test can check the sequence.
    explicit PersonEvents(model::NotificationCenter& center)
    {
        const auto record = [this](const model::Notification& n) { notes.append(n); };
        handles.push_back(
            center.addObserver(QString::fromLatin1(PersonComboNotifications::kTyped), record));
        handles.push_back(
            center.addObserver(QString::fromLatin1(PersonComboNotifications::kEndEditing), record));
        // A filter on the application sees the events of each object in it, not just one widget. A
        // single key press may be delivered more than once, for instance to a parent when a child
        // ignores it, so the count is useful only as a before and after comparison.
        qApp->installEventFilter(this);
    }
    ~PersonEvents() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++keyEvents;
        // False lets the event go on to its receiver; the recorder only counts.
        return false;
    }

    QStringList names() const
    {
        QStringList list;
        for (const auto& n : notes)
            list.append(n.name);
        return list;
    }
    // The index must be in range, so tests assert the number of notes before they read one.
    QString text(qsizetype i) const
    {
        return notes.at(i).userInfo.value(PersonComboNotifications::kTypedText).toString();
    }

    std::vector<model::ObserverHandle> handles;
    QList<model::Notification> notes;
    int keyEvents = 0;
};

struct ComboFixture : ::testing::Test {
    void SetUp() override
    {
        box = new CBLazyComboBox(center, &dialog);
        next = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // A default button wired to accept() is the trap here: a Return that escapes the combo box
        // would press it and close the dialog.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addWidget(next);
        layout->addWidget(ok);
        dialog.show();
        // A fatal failure in SetUp makes the framework skip the test body, which would otherwise
        // type into a window that is not there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Without an active window the application has no focus widget, and the helpers below send
        // their keys to exactly that widget.
        QApplication::setActiveWindow(&dialog);
        box->setFocus(Qt::OtherFocusReason);
    }

    // Keys go where the application would send them: to the focus widget.
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // The focus widget is looked up at each call, so keys follow the focus when an earlier key has
    // moved it.
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    // Order matters: the recorder needs the center when it is built, and members are destroyed in
    // reverse, so the dialog and its combo box go before the recorder and the center they post to.
    model::NotificationCenter center;
    PersonEvents events{center};
    QDialog dialog;
    CBLazyComboBox* box = nullptr;
    QLineEdit* next = nullptr;
};

TEST_F(ComboFixture, typingPostsTheWholeTextEachTime)
{
    type(QStringLiteral("Ann"));
    // Three keys give three notes, "A", "An" and "Ann": each carries the whole text so far, not
    // the single letter.
    ASSERT_EQ(events.notes.size(), 3);
    EXPECT_EQ(events.notes.at(0).name, QString::fromLatin1(PersonComboNotifications::kTyped));
    EXPECT_EQ(events.text(0), QStringLiteral("A"));
    EXPECT_EQ(events.text(2), QStringLiteral("Ann"));
    // The box is stored as a plain QObject pointer, so it must be read back as that type; asking
    // for the derived class would not match the stored one.
    EXPECT_EQ(
        events.notes.at(2).userInfo.value(PersonComboNotifications::kComboBox).value<QObject*>(),
        box);
    EXPECT_EQ(events.notes.at(2).sender, box);
}

TEST_F(ComboFixture, tabEndsEditingWithTheTextAndMovesOn)
{
    type(QStringLiteral("Ann"));
    box->addItems({QStringLiteral("Ann Nocenti"), QStringLiteral("Anna Smith")});
    EXPECT_EQ(box->currentText(), QStringLiteral("Ann")); // the offers leave the typing alone
    press(Qt::Key_Tab);

    // Three notes for the letters plus one for the end of editing, which carries the final text as
    // well.
    ASSERT_EQ(events.names().size(), 4);
    EXPECT_EQ(events.names().last(), QString::fromLatin1(PersonComboNotifications::kEndEditing));
    EXPECT_EQ(events.text(3), QStringLiteral("Ann"));
    // Ending the edit throws the offers away but keeps the typed text, and Tab still moves the
    // focus to the next field.
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("Ann"));
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(ComboFixture, returnEndsEditingWithoutReachingTheDefaultButton)
{
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    type(QStringLiteral("Bo"));
    press(Qt::Key_Return);
    // Two letters and one end, so three notes. Return is used up by the box and does not go on to
    // the OK button.
    ASSERT_EQ(events.names().size(), 3);
    EXPECT_EQ(events.names().last(), QString::fromLatin1(PersonComboNotifications::kEndEditing));
    EXPECT_EQ(events.text(2), QStringLiteral("Bo"));

    // Escape would normally reject a dialog. The checks below cover both keys: the dialog stays
    // open and no further note is posted.
    press(Qt::Key_Escape);
    EXPECT_EQ(accepted.size(), 0);
    EXPECT_EQ(rejected.size(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(events.names().size(), 3);

    // The box kept the focus and edits again: a click away now ends that edit silently.
    EXPECT_EQ(box->currentText(), QStringLiteral("Bo"));
    // The focus reason is what tells a click away from a Tab, so it is passed here without any
    // mouse event. This way of leaving empties the text and posts no end.
    next->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(events.names().size(), 3);
}

TEST_F(ComboFixture, aClickAwayClearsSilentlyAndSendsNoKeys)
{
    type(QStringLiteral("Jim"));
    box->addItem(QStringLiteral("Jim Lee"));
    // Taken after typing, so any key event counted later must have been made by the box itself.
    const int keysTyped = events.keyEvents;
    next->setFocus(Qt::MouseFocusReason);
    // Lets queued events arrive, so that a key event posted for later would be counted too.
    QApplication::processEvents();

    EXPECT_EQ(events.names().size(), 3); // the three keystrokes, no end
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(events.keyEvents, keysTyped); // nothing synthesised anywhere
}

TEST(CBLazyComboBoxCellTest, typingPostsTheEditorAndAClickElsewhereCommits)
{
    model::NotificationCenter center;
    PersonEvents events{center};
    QStandardItemModel model(2, 1);
    QTableView table;
    auto* cell = new CBLazyComboBoxCell(center, &table);
    cell->setTableView(&table);
    // The view does not own its delegate; the table passed as parent when the cell was made is
    // what deletes it.
    table.setItemDelegateForColumn(0, cell);
    table.setModel(&model);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QApplication::setActiveWindow(&table);

    table.setCurrentIndex(model.index(0, 0));
    table.edit(model.index(0, 0));
    // An editable combo box may hold the focus itself or hand it to the line edit inside it, so
    // the parent of the focus widget is tried first and then the widget itself.
    auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget()->parentWidget());
    if (!editor)
        editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bo"));
    ASSERT_EQ(events.notes.size(), 2);
    // In a table the note names the editor under a key of its own, not the one used by the
    // free-standing box.
    EXPECT_EQ(events.notes.at(1)
                  .userInfo.value(PersonComboNotifications::kComboBoxCell)
                  .value<QObject*>(),
              editor);
    EXPECT_EQ(events.text(1), QStringLiteral("Bo"));
    EXPECT_EQ(cell->tableView(), &table);

    // Clicking row 1 takes the focus from the editor in row 0. Unlike the free-standing box, which
    // drops its text on a click away, the cell must write "Bo" to the model.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(model.index(1, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Bo"));
}

// --- CBNotEmptyTextFieldCell ---------------------------------------------------------------

TEST(CBNotEmptyTextFieldCellTest, anEmptyNameBecomesNewField)
{
    struct Case {
        QString typed;
        QString stored;
    };
    // The cell starts as "Old", so an empty entry has three possible outcomes: the old name kept,
    // an empty name stored, or the expected "New Field".
    const Case cases[] = {{"", "New Field"}, {"Grade", "Grade"}};
    for (const Case& c : cases) {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("Old"));
        QTableView table;
        // The delegate has to be in place before editing starts, because the view asks it to
        // create the editor.
        table.setItemDelegate(new CBNotEmptyTextFieldCell(&table));
        table.setModel(&model);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        QApplication::setActiveWindow(&table);
        table.setCurrentIndex(model.index(0, 0));
        table.edit(model.index(0, 0));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Selecting all and pressing Backspace empties the editor. For the first case the next
        // call then types nothing, so Return commits an empty text.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view commits a returned editor on the next turn
        EXPECT_EQ(model.index(0, 0).data().toString(), c.stored);
    }
}

} // namespace
} // namespace cv
