// The cells of the edit windows' tables that are not typed into: a date cell runs the calendar
// below the pointer with the stored date (OK stores the chosen date, Clear removes it, Cancel
// leaves it), and a button cell reports its click instead of opening an editor.

#include "editing/widgets/CBCalendarPopupController.h"
#include "editing/widgets/CBClearableTableView.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace cv
{
namespace
{

// Puts a real table over a model of one row, with a date in column 0 and a button in column 1, and
// works it with the mouse. editDate() double-clicks the date cell, catches the calendar from the
// calendarOpened signal and queues the given answer to close it; the tests then read the model to
// see what was stored. This date is the one each calendar case starts from.
const QDate kStored(2020, 5, 6);

class EditableTableCellsTest : public testing::Test
{
protected:
    EditableTableCellsTest()
        : model(1, 2)
    {
        model.setData(model.index(0, 0), kStored, Qt::EditRole);
        table.setModel(&model);
        // The column alone decides the kind of cell; the second argument is ignored.
        table.setEditTypeProvider([](int column, int) {
            return column == 0 ? CBEditableTableView::editableDateField()
                               : CBEditableTableView::editableButton();
        });
        table.show();
        QApplication::setActiveWindow(&table);
    }

    // Double-clicks the date cell and lets `answer` close the calendar; false when none ran.
    bool editDate(const std::function<void(CBCalendarPopupController&)>& answer)
    {
        bool ran = false;
        const auto connection =
            QObject::connect(&table, &CBEditableTableView::calendarOpened, &table,
                             [&](CBCalendarPopupController* calendar) {
                                 // Read as the calendar opens, before the answer can select
                                 // another date.
                                 shownDate = calendar->calendar()->selectedDate();
                                 clearShown = !calendar->clearHidden();
                                 // The answer is queued so that it runs after the signal's handler
                                 // has returned, with the calendar up. The calendar is the timer's
                                 // context, so the call is dropped if it is destroyed first.
                                 QTimer::singleShot(0, calendar, [&answer, calendar, &ran] {
                                     answer(*calendar);
                                     ran = true;
                                 });
                             });
        const QRect cell = table.visualRect(model.index(0, 0));
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        // Waits at most 50 times 10 ms, about half a second, and not at all if the answer ran
        // during the double-click.
        for (int wait = 0; wait < 50 && !ran; ++wait)
            QTest::qWait(10);
        // The handler refers to locals of this call, so it must not stay connected for the next
        // one.
        QObject::disconnect(connection);
        return ran;
    }

    QVariant stored() const { return model.data(model.index(0, 0), Qt::EditRole); }

    // The model is declared before the table, so the table that uses it is destroyed first.
    QStandardItemModel model;
    CBEditableTableView table;
    QDate shownDate;
    bool clearShown = false;
};

TEST_F(EditableTableCellsTest, TheCalendarStoresClearsOrLeavesTheDate)
{
    struct Case {
        const char* name;
        std::function<void(CBCalendarPopupController&)> answer;
        QVariant expected;
    };
    const Case cases[] = {
        {"OK stores the chosen date",
         [](CBCalendarPopupController& c) {
             c.calendar()->setSelectedDate(QDate(2021, 1, 2));
             c.commitWindow();
         },
         QDate(2021, 1, 2)},
        {"Cancel leaves the date",
         [](CBCalendarPopupController& c) {
             // Another date is selected before the cancel, so a calendar that stored its selection
             // anyway would be caught.
             c.calendar()->setSelectedDate(QDate(1999, 9, 9));
             c.cancelWindow();
         },
         kStored},
        {"Clear removes the date", [](CBCalendarPopupController& c) { c.clearDate(); }, QVariant()},
    };
    for (const Case& c : cases) {
        // Each case may change the cell, the first to 2 January 2021, so the stored date is put
        // back first.
        model.setData(model.index(0, 0), kStored, Qt::EditRole);
        ASSERT_TRUE(editDate(c.answer)) << c.name;
        EXPECT_EQ(shownDate, kStored) << c.name << ": opens on the stored date";
        EXPECT_TRUE(clearShown) << c.name;
        EXPECT_EQ(stored(), c.expected) << c.name;
        // A double-click is also a usual way to open a text editor in a cell, so its absence is
        // checked.
        EXPECT_EQ(table.viewport()->findChild<QLineEdit*>(), nullptr) << "no editor in the cell";
    }
}

TEST_F(EditableTableCellsTest, AButtonCellReportsItsClickAndOpensNoEditor)
{
    QSignalSpy clicked(&table, &CBEditableTableView::buttonCellClicked);
    const QModelIndex button = model.index(0, 1);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(button).center());
    ASSERT_EQ(clicked.count(), 1);
    // The first argument of the first signal is the clicked cell.
    EXPECT_EQ(clicked.first().first().toModelIndex(), button);
    // Asks for an editor directly, without the mouse, so the refusal does not depend on how the
    // click is handled.
    table.edit(button);
    EXPECT_EQ(table.viewport()->findChild<QLineEdit*>(), nullptr) << "no editor opened";
}

} // namespace
} // namespace cv
