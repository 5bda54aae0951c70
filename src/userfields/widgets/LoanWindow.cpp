/*
 * Edits a single loan in a modal window. What the user enters goes to the CBLoanItemController
 * field by field, and the controller's changed signal brings its state back into the fields
 * through showState. While the code itself fills fields, m_showing is set so that the date and
 * note handlers don't take this for user input. LoanEditorDialog makes a new controller and window
 * for each run and turns the way the window ended into a return code.
 */
#include "userfields/widgets/LoanWindow.h"

#include "userfields/CBLoanItemController.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::userfields
{

namespace
{

// A date picked in the window, at the time of day the edited date had (or now's).
QDateTime withDate(const QDateTime& old, const QDate& date, const QDateTime& now)
{
    // The day is replaced in local time, since that is what the fields show, and a UTC date is
    // turned back to UTC. At UTC+2, 22:30 UTC on the 1st is 00:30 on the 2nd; picking the 10th
    // gives 00:30 local on the 10th, stored as 22:30 UTC on the 9th.
    const QDateTime base = old.isValid() ? old : now;
    QDateTime changed = base.toLocalTime();
    changed.setDate(date);
    return base.timeSpec() == Qt::UTC ? changed.toUTC() : changed;
}

// The return date picker shows this date as an empty field: the loan is not returned.
const QDate kNotReturned(100, 1, 1);

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    return edit;
}

} // namespace

LoanWindow::LoanWindow(CBLoanItemController& controller, std::function<void()> editLoaners,
                       QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
    , m_editLoaners(std::move(editLoaners))
{
    setObjectName(QStringLiteral("Loan"));
    setWindowTitle(m_controller.windowTitle());
    // The fields must exist before showState fills them and before the lines below use m_loaner.
    build();
    showState();
    connect(&m_controller, &CBLoanItemController::changed, this, &LoanWindow::showState);
    // Who borrows the item is what a new loan needs first.
    m_loaner->setFocus();
}

LoanWindow::~LoanWindow()
{
    // The loaner field loses the focus while the window goes, and its "editing finished" must
    // not reach a window that is half gone.
    m_loaner->lineEdit()->disconnect(this);
}

void LoanWindow::build()
{
    auto* form = new QFormLayout;
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("itemTitle"));
    form->addRow(m_controller.itemTitle() + QLatin1Char(':'), m_title);

    m_loaner = new QComboBox(this);
    m_loaner->setObjectName(QStringLiteral("loanerComboBox"));
    m_loaner->setEditable(true);
    // A typed name must not add itself to the list, which showState compares with the controller's
    // names.
    m_loaner->setInsertPolicy(QComboBox::NoInsert);
    m_loaner->setMinimumWidth(220);
    auto* loanerRow = new QHBoxLayout;
    loanerRow->addWidget(m_loaner, 1);
    auto* editLoaners = new QPushButton(tr("Edit..."), this);
    editLoaners->setObjectName(QStringLiteral("editLoanersButton"));
    editLoaners->setVisible(bool(m_editLoaners));
    loanerRow->addWidget(editLoaners);
    form->addRow(tr("Loaned To:"), loanerRow);
    m_email = new QLabel(this);
    m_email->setObjectName(QStringLiteral("loanerEmail"));
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("E-mail:"), m_email);

    m_loanDate = dateEdit(this, QStringLiteral("loanDatePicker"));
    form->addRow(tr("Loan Date:"), m_loanDate);
    m_dueDate = dateEdit(this, QStringLiteral("dueDatePicker"));
    form->addRow(tr("Due Date:"), m_dueDate);
    m_returnDate = dateEdit(this, QStringLiteral("returnDatePicker"));
    // QDateEdit shows its special text only at the minimum date, so the minimum has to be
    // kNotReturned. The text is a blank because an empty one would turn this feature off.
    m_returnDate->setMinimumDate(kNotReturned);
    m_returnDate->setSpecialValueText(QStringLiteral(" "));
    m_returnDate->installEventFilter(this);
    auto* clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName(QStringLiteral("clearReturnDateButton"));
    m_notReturned = new QLabel(tr("(not returned)"), this);
    m_notReturned->setObjectName(QStringLiteral("notReturnedLabel"));
    auto* returnRow = new QHBoxLayout;
    returnRow->addWidget(m_returnDate);
    returnRow->addWidget(clear);
    returnRow->addWidget(m_notReturned, 1);
    form->addRow(tr("Return Date:"), returnRow);

    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("loanNote"));
    m_note->setMaximumHeight(90);
    form->addRow(tr("Note:"), m_note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &LoanWindow::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &LoanWindow::cancelWindow);
    connect(editLoaners, &QPushButton::clicked, this, [this] {
        if (m_editLoaners)
            m_editLoaners();
        // The names may differ once the pick list has been open, so the fields are read anew.
        showState();
    });
    // A name can be picked from the list or typed, and one choice may be reported by both signals;
    // chooseLoaner skips a name that the controller already has.
    connect(m_loaner, &QComboBox::activated, this, &LoanWindow::chooseLoaner);
    connect(m_loaner->lineEdit(), &QLineEdit::editingFinished, this, &LoanWindow::chooseLoaner);
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller.setTitle(text); });
    // Unlike textEdited on the title, textChanged also fires when showState sets the text, hence
    // the check.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_controller.setNote(m_note->toPlainText());
    });
    // Connects a date field to its getter and setter in the controller. The old date is read at
    // the moment of the change, so its time of day is kept; a loan without that date takes the
    // time from returnDatePickerDate.
    const auto dateChanged = [this](QDateEdit* edit, auto read, auto write) {
        connect(edit, &QDateEdit::dateChanged, this, [this, read, write](const QDate& date) {
            if (m_showing)
                return;
            (m_controller.*
             write)(withDate((m_controller.*read)(), date, m_controller.returnDatePickerDate()));
        });
    };
    dateChanged(m_loanDate, &CBLoanItemController::loanDate, &CBLoanItemController::setLoanDate);
    dateChanged(m_dueDate, &CBLoanItemController::dueDate, &CBLoanItemController::setDueDate);
    dateChanged(m_returnDate, &CBLoanItemController::returnDate,
                &CBLoanItemController::setReturnDate);
    connect(clear, &QPushButton::clicked, this, [this] { m_controller.clearReturnDate(); });
    // Today is offered first while the loan is out; choosing it in the calendar changes no date
    // in the field, so the choice itself returns the loan.
    connect(m_returnDate->calendarWidget(), &QCalendarWidget::clicked, this,
            [this](const QDate& date) {
                // Acts only while the loan has no return date, so a pick that already came in
                // through dateChanged is not written again. The invalid old date makes withDate
                // take the time of day from returnDatePickerDate.
                if (!m_controller.returnDate().isValid())
                    m_controller.setReturnDate(
                        withDate(QDateTime(), date, m_controller.returnDatePickerDate()));
            });
}

// Only watches the return date field: the events still go on to it, by then with a starting date
// in place of the blank.
bool LoanWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_returnDate) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
            beginPickingReturnDate();
            break;
        case QEvent::FocusOut:
            // Opening the calendar takes the focus with the popup reason, and going back to the
            // blank then would lose the starting date. Leaving the field in another way restores
            // what the controller holds, so a date that was merely offered disappears.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                showReturnDate();
            break;
        default:
            break;
        }
    }
    return CBWindowController::eventFilter(watched, event);
}

void LoanWindow::beginPickingReturnDate()
{
    // The picker starts from today rather than from the empty field's placeholder date; the
    // loan stays out until a date is chosen.
    if (m_controller.returnDate().isValid() || m_returnDate->date() != kNotReturned)
        return;
    // Without the flag, dateChanged would store the offered date and so return the loan.
    m_showing = true;
    m_returnDate->setDate(m_controller.returnDatePickerDate().toLocalTime().date());
    m_showing = false;
}

void LoanWindow::showReturnDate()
{
    // showState calls this with the flag already set, while a focus change calls it with the flag
    // clear, so the earlier value is put back instead of false.
    const bool showingBefore = m_showing;
    m_showing = true;
    const QDateTime returned = m_controller.returnDate();
    m_returnDate->setDate(returned.isValid() ? returned.toLocalTime().date() : kNotReturned);
    m_notReturned->setVisible(!returned.isValid());
    m_showing = showingBefore;
}

void LoanWindow::showState()
{
    m_showing = true;
    const QStringList names = m_controller.loanerNames();
    // The list is rebuilt only when the names or their order differ, as this runs on each changed
    // signal.
    if (names != QStringList([this] {
            QStringList shown;
            for (int i = 0; i < m_loaner->count(); ++i)
                shown << m_loaner->itemText(i);
            return shown;
        }())) {
        m_loaner->clear();
        m_loaner->addItems(names);
    }
    // The field is editable, so a loaner's name is shown even if the list lacks it.
    m_loaner->setCurrentText(m_controller.loanerName());
    m_email->setText(m_controller.loanerEmail());
    // Setting a text moves the cursor, which would disturb typing when the user's own edit leads
    // back here. The note is compared for the same reason.
    if (m_title->text() != m_controller.title())
        m_title->setText(m_controller.title());
    if (m_note->toPlainText() != m_controller.note())
        m_note->setPlainText(m_controller.note());
    const auto showDate = [](QDateEdit* edit, const QDateTime& date) {
        // A missing date is shown as today but not stored, because m_showing holds back the
        // handler.
        edit->setDate(date.isValid() ? date.toLocalTime().date() : QDate::currentDate());
    };
    showDate(m_loanDate, m_controller.loanDate());
    showDate(m_dueDate, m_controller.dueDate());
    showReturnDate();
    m_showing = false;
}

void LoanWindow::chooseLoaner()
{
    // The line edit also reports when it merely loses the focus, so an unchanged name is common
    // here. Blanks typed around it don't count as a change, but a different name is passed on as
    // typed.
    if (m_loaner->currentText().trimmed() != m_controller.loanerName())
        m_controller.chooseLoanerNamed(m_loaner->currentText());
}

void LoanWindow::commitWindow()
{
    // A name still sitting in the field is taken over before the controller commits. The
    // controller goes ahead of the base class, so its return code is settled when run reads it.
    chooseLoaner();
    m_controller.commitWindow();
    CBWindowController::commitWindow();
}

void LoanWindow::cancelWindow()
{
    // When the controller answers false the base class is not called, and the window stays open
    // with the edit as it was.
    if (m_controller.cancelWindow())
        CBWindowController::cancelWindow();
}

LoanEditorDialog::LoanEditorDialog(Services services)
    : m_services(std::move(services))
{
}

int LoanEditorDialog::run(model::CBLoan& loan)
{
    // Counts the editor when it starts, so cancelled runs are included.
    ++m_runs;
    // Declared before the window and therefore destroyed after it, as the window keeps a reference
    // to the controller.
    CBLoanItemController controller(m_services.context, m_services.defaults, m_services.alerts,
                                    m_services.now);
    controller.setCurrentLoan(&loan);
    // The permission is asked anew for each run; an empty function hides the Edit button.
    LoanWindow window(
        controller, m_services.canEditLoaners() ? m_services.editLoaners : std::function<void()>(),
        m_services.parent());
    window.centerOnMainWindow();
    // Blocks until the window ends. Only a committed window passes on the controller's own return
    // code.
    const int code = window.showModal();
    // Closing the window is a cancel.
    return code == CBWindowController::kCommitted ? controller.returnCode()
                                                  : CBLoanItemController::kCancelled;
}

} // namespace cv::userfields

#include "moc_LoanWindow.cpp"
