/*
 * Lets the user lend and return items by barcode and manage the outstanding loans and the loan
 * history. The widgets hold little state: edits and clicks go to CBLoanManagerController, and its
 * signals lead to showButtons(), showStatus() and showDueDate(), which read the controller again.
 * build() makes everything once, before the first of these runs, since they use the widgets
 * without testing most of them. Both tables come from buildTable() and keep their column widths in
 * step. Scanner, phone and website actions are hooks given by the owner and may be empty.
 */
#include "userfields/widgets/LoanManagerWindow.h"

#include "userfields/CBLoanManagerController.h"
#include "userfields/widgets/LoanTableModel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cv::userfields
{

namespace
{

using Table = CBLoanManagerController::Table;

// The phone link's icon: a dot filled as far as the link reaches.
QIcon phoneIcon(const QString& name)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1.2));
    // A name with "full" gives a green dot and one with "half" an amber one; with any other name
    // the fill stays transparent and just the outline shows.
    QColor fill = Qt::transparent;
    if (name.contains(QLatin1String("full")))
        fill = QColor(40, 170, 60);
    else if (name.contains(QLatin1String("half")))
        fill = QColor(235, 160, 30);
    painter.setBrush(fill);
    // The circle of 12 leaves 2 pixels on each side of the 16, so the pen and its smoothed edge
    // are not cut off.
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

// Auto-default is switched off because Qt lets such a button in a dialog be pressed by Return, the
// key that ends a scanned code and a typed name here. The object name identifies the button to
// code that searches for it.
QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

} // namespace

// The order matters: build() makes the widgets, the three show calls fill them from the
// controller, and then the signals are connected to keep them current.
LoanManagerWindow::LoanManagerWindow(CBLoanManagerController& controller, Hooks hooks,
                                     QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("LoanManager"));
    setWindowTitle(tr("Loan Manager"));
    build();
    showButtons();
    showStatus();
    showDueDate();
    connect(&m_controller, &CBLoanManagerController::buttonsChanged, this,
            &LoanManagerWindow::showButtons);
    // A reload can change what is selected in the tables, and the buttons below them depend on
    // that.
    connect(&m_controller, &CBLoanManagerController::tablesReloaded, this,
            &LoanManagerWindow::showButtons);
    connect(&m_controller, &CBLoanManagerController::scannerStatusChanged, this,
            &LoanManagerWindow::showStatus);
    connect(&m_controller, &CBLoanManagerController::dueDateChanged, this,
            &LoanManagerWindow::showDueDate);
    // Shows a code the controller changed itself. When the field already has that text it is left
    // alone, since setText() would move the cursor to the end and emit textChanged again.
    connect(&m_controller, &CBLoanManagerController::barcodeChanged, this, [this] {
        if (m_barcode->text() != m_controller.barcode())
            m_barcode->setText(m_controller.barcode());
    });
    resize(860, 620);
}

LoanManagerWindow::~LoanManagerWindow()
{
    // The loaner field loses the focus while the window goes, and its "editing finished" must
    // not reach a window that is half gone.
    m_loaner->lineEdit()->disconnect(this);
}

void LoanManagerWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTop());

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    // The controller gets the search text at every change, including the clear button's.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_controller.setCurrentSearchString(text); });
    layout->addWidget(m_search);

    // The extra height is shared 3 to 2 in favour of the outstanding loans. While this first table
    // is built the second does not exist yet, so its handlers look the other one up when they run.
    layout->addWidget(buildTable(true), 3);
    layout->addWidget(buildTable(false), 2);

    auto* bottom = new QHBoxLayout;
    // The status line is a flat button: it reads like a label, and a click opens the website when
    // there is a hook for it.
    m_scannerStatus = button(QString(), QStringLiteral("scannerStatus"), this);
    m_scannerStatus->setFlat(true);
    connect(m_scannerStatus, &QPushButton::clicked, this, [this] {
        if (m_hooks.visitWebsite)
            m_hooks.visitWebsite();
    });
    bottom->addWidget(m_scannerStatus);
    auto* find = button(tr("Find Scanner"), QStringLiteral("findScannerButton"), this);
    // The button shows just when its hook is set, which is why the click handler calls the hook
    // without testing it. The phone button below works the same way.
    find->setVisible(bool(m_hooks.findScanner));
    connect(find, &QPushButton::clicked, this, [this] {
        m_hooks.findScanner();
        // The search may have changed the scanner's state, so the status is asked for again once
        // the hook returns.
        m_controller.refreshScannerStatus();
    });
    bottom->addWidget(find);
    m_phoneButton = new QToolButton(this);
    m_phoneButton->setObjectName(QStringLiteral("skarpButton"));
    m_phoneButton->setToolTip(tr("Phone Scanner"));
    m_phoneButton->setVisible(bool(m_hooks.openPhoneLink));
    connect(m_phoneButton, &QToolButton::clicked, this, [this] { m_hooks.openPhoneLink(); });
    bottom->addWidget(m_phoneButton);
    bottom->addStretch(1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so its click arrives as rejected(); here it
    // commits the window.
    connect(close, &QDialogButtonBox::rejected, this, &LoanManagerWindow::commitWindow);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// Builds the barcode row and the loan controls below it. The widgets are filled first and
// connected at the end, so their starting values are not reported to the controller as the user's
// changes.
QWidget* LoanManagerWindow::buildTop()
{
    auto* box = new QGroupBox(this);
    auto* grid = new QVBoxLayout(box);

    auto* row = new QHBoxLayout;
    m_mode = new QComboBox(box);
    m_mode->setObjectName(QStringLiteral("modeSwitch"));
    // The order is fixed: the index goes to setScreenMode() as the mode, and the pages of
    // m_modeControls follow it, with 0 for loans and 1 for returns.
    m_mode->addItems({tr("Loan Mode"), tr("Return Mode")});
    row->addWidget(m_mode);
    row->addWidget(new QLabel(m_controller.barcodeTextFieldTitle(), box));
    m_barcode = new QLineEdit(box);
    m_barcode->setObjectName(QStringLiteral("barcodeField"));
    row->addWidget(m_barcode, 1);
    m_loanButton = button(m_controller.loanItemTitle(), QStringLiteral("loanButton"), box);
    m_returnButton = button(m_controller.returnItemTitle(), QStringLiteral("returnButton"), box);
    // The two titles share one place: it fits the longer.
    const int buttonWidth =
        std::max(m_loanButton->sizeHint().width(), m_returnButton->sizeHint().width());
    m_loanButton->setMinimumWidth(buttonWidth);
    m_returnButton->setMinimumWidth(buttonWidth);
    row->addWidget(m_loanButton);
    row->addWidget(m_returnButton);
    grid->addLayout(row);

    // Loan mode also chooses who borrows and until when; return mode needs neither.
    m_modeControls = new QStackedWidget(box);
    auto* loanControls = new QWidget(m_modeControls);
    auto* loanRow = new QHBoxLayout(loanControls);
    loanRow->setContentsMargins(0, 0, 0, 0);
    loanRow->addWidget(new QLabel(tr("Loaned To:"), loanControls));
    m_loaner = new QComboBox(loanControls);
    m_loaner->setObjectName(QStringLiteral("loanComboBox"));
    m_loaner->setEditable(true);
    m_loaner->setInsertPolicy(QComboBox::NoInsert);
    m_loaner->setMinimumWidth(200);
    m_loaner->addItems(m_controller.loanerNames());
    // Adding names selects the first one; the field must start without a borrower.
    m_loaner->setCurrentIndex(-1);
    loanRow->addWidget(m_loaner, 1);
    loanRow->addWidget(new QLabel(tr("Loan period (days):"), loanControls));
    m_days = new QSpinBox(loanControls);
    m_days->setObjectName(QStringLiteral("nrDays"));
    // Zero days is allowed, and 3650 is about ten years.
    m_days->setRange(0, 3650);
    m_days->setValue(m_controller.nrDays());
    loanRow->addWidget(m_days);
    loanRow->addWidget(new QLabel(tr("Due:"), loanControls));
    m_dueDate = button(QString(), QStringLiteral("dueDatePicker"), loanControls);
    loanRow->addWidget(m_dueDate);
    m_modeControls->addWidget(loanControls);
    // An empty page stands for return mode. The stack keeps the size of its largest page, so the
    // tables below do not jump when the mode changes.
    m_modeControls->addWidget(new QWidget(m_modeControls));
    grid->addWidget(m_modeControls);

    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int mode) {
        m_controller.setScreenMode(mode);
        // The page follows the mode the controller reports after the call, not the index that was
        // chosen.
        m_modeControls->setCurrentIndex(m_controller.screenMode());
    });
    // Spaces around a typed or scanned code are dropped before the controller sees it.
    connect(m_barcode, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_controller.setBarcode(text.trimmed()); });
    // A scanner ends every code with Return: the field handles it whole (see eventFilter).
    m_barcode->installEventFilter(this);
    // Both buttons start the same action and the controller's mode decides between lending and
    // returning; showButtons() shows one of them at a time.
    connect(m_loanButton, &QPushButton::clicked, this, [this] { m_controller.processItem(); });
    connect(m_returnButton, &QPushButton::clicked, this, [this] { m_controller.processItem(); });
    // A borrower is settled in two ways, by picking from the list or by finishing the typing with
    // Return or by leaving the field. One choice can therefore call chooseLoaner() twice.
    connect(m_loaner, &QComboBox::activated, this, &LoanManagerWindow::chooseLoaner);
    connect(m_loaner->lineEdit(), &QLineEdit::editingFinished, this,
            &LoanManagerWindow::chooseLoaner);
    // The controller also follows the name while it is being typed, before editing is finished.
    connect(m_loaner->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& name) { m_controller.setLoanerText(name); });
    connect(m_days, &QSpinBox::valueChanged, this,
            [this](int days) { m_controller.setNrDays(days); });
    connect(m_dueDate, &QPushButton::clicked, this, &LoanManagerWindow::runDatePanel);
    return box;
}

// Builds one table with its group box and buttons; `outstanding` picks the loans that are out or
// the history. The history has a sixth column for the return date, the outstanding table a Return
// button. The handlers capture `table`, so the controller knows which list a row number belongs
// to.
QWidget* LoanManagerWindow::buildTable(bool outstanding)
{
    const Table table = outstanding ? Table::Outstanding : Table::History;
    // The first text of each pair is the key that sorting passes to the controller, the second is
    // the heading.
    QList<LoanTableModel::Column> columns{
        {QStringLiteral("collectibleBarcode"), m_controller.barcodeColumnTitle()},
        {QStringLiteral("Title"), m_controller.itemColumnTitle()},
        {QStringLiteral("loanerString"), tr("Loaned To")},
        {QStringLiteral("LoanDate"), tr("Loan Date")},
        {QStringLiteral("DueDate"), tr("Due Date")},
    };
    if (!outstanding)
        columns.append({QStringLiteral("ReturnDate"), tr("Return Date")});
    auto* model = new LoanTableModel(m_controller, table, columns, this);
    auto* view = new QTableView(this);
    view->setObjectName(outstanding ? QStringLiteral("outstandingLoans")
                                    : QStringLiteral("loanHistory"));
    // The model must be set before the selection is connected further down, because setModel()
    // gives the view a new selection model.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionsClickable(true);
    view->setDragEnabled(outstanding);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::MoveAction);
    // Column 1, the title, gets 240 and the others 105: 660 in all for five columns, 765 for six.
    // The resize handler is connected later, so these first widths are not copied across.
    for (int column = 0; column < columns.size(); ++column)
        view->setColumnWidth(column, column == 1 ? 240 : 105);

    auto* box = new QGroupBox(outstanding ? tr("Outstanding Loans") : tr("Loan History"), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    auto* edit = button(tr("Edit..."),
                        outstanding ? QStringLiteral("editOutstandingLoan")
                                    : QStringLiteral("editLoanHistory"),
                        box);
    auto* remove = button(tr("Delete"),
                          outstanding ? QStringLiteral("removeOutstandingLoan")
                                      : QStringLiteral("removeLoanHistory"),
                          box);
    buttons->addWidget(edit);
    if (outstanding) {
        m_returnOutstanding = button(tr("Return"), QStringLiteral("returnOutstandingLoan"), box);
        buttons->addWidget(m_returnOutstanding);
        // m_outstanding is assigned at the end of this function; the handler reads it at the
        // click, when it is set.
        connect(m_returnOutstanding, &QPushButton::clicked, this,
                [this] { m_controller.returnOutstandingLoans(selectedRows(m_outstanding)); });
    }
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(edit, &QPushButton::clicked, this, [this, view, table] {
        const QList<int> rows = selectedRows(view);
        // Editing works on a single loan; with none or several selected the click does nothing.
        if (rows.size() == 1)
            m_controller.editLoanAt(table, rows.front());
    });
    connect(remove, &QPushButton::clicked, this,
            [this, view, table] { m_controller.removeLoans(table, selectedRows(view)); });
    connect(view, &QTableView::doubleClicked, this, [this, table](const QModelIndex& index) {
        if (index.isValid())
            m_controller.editLoanAt(table, index.row());
    });
    // A click on a heading sorts by the key of that column. The section number is checked against
    // the model's columns before it is used as an index.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, model, table](int section) {
                if (section >= 0 && section < model->columns().size())
                    m_controller.sortTable(table, model->columns()[section].key);
            });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LoanManagerWindow::showButtons);
    // The other table is worked out when a column is resized. While the first table is being built
    // it is still null, which syncColumnWidths() accepts.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this, view](int column, int, int width) {
                syncColumnWidths(view, view == m_outstanding ? m_history : m_outstanding, column,
                                 width);
            });

    if (outstanding) {
        m_outstanding = view;
        m_outstandingModel = model;
        m_editOutstanding = edit;
        m_removeOutstanding = remove;
    } else {
        m_history = view;
        m_historyModel = model;
        m_editHistory = edit;
        m_removeHistory = remove;
    }
    return box;
}

bool LoanManagerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the barcode field lends or returns that code and goes no further: passed on,
    // it would press the window's default button and close the manager in the middle of a
    // burst of scans.
    if (watched == m_barcode && event->type() == QEvent::KeyPress) {
        // Qt::Key_Return is the main key and Qt::Key_Enter the one on the number pad; a scanner or
        // a user may send either.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            // The code needs no passing on here: textChanged has already given the controller
            // every edit of the field.
            m_controller.processItem();
            return true;
        }
    }
    return CBWindowController::eventFilter(watched, event);
}

// Gives the selected row numbers in ascending order, whatever order they were clicked in: row 5
// and then row 2 gives 2, 5. Without a view or a selection model the list is empty.
QList<int> LoanManagerWindow::selectedRows(QTableView* table) const
{
    QList<int> rows;
    if (!table || !table->selectionModel())
        return rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives the same column of the other table the new width. A column the other table lacks is
// skipped: the return date has index 5 in the history, while the outstanding table ends at 4.
void LoanManagerWindow::syncColumnWidths(QTableView*, QTableView* to, int column, int width)
{
    if (m_ignoreResize || !to || column >= to->model()->columnCount())
        return;
    // Setting the width makes the other table report a resize of its own, which would come back
    // here; the flag ends the exchange after one step.
    m_ignoreResize = true;
    to->setColumnWidth(column, width);
    m_ignoreResize = false;
}

// Brings all the buttons in line with the mode, the controller's state and the number of selected
// rows. It runs after every change of selection as well as on the controller's signals, so it
// changes nothing but the buttons.
void LoanManagerWindow::showButtons()
{
    const bool loanMode = m_controller.inLoanMode();
    m_loanButton->setVisible(loanMode);
    m_returnButton->setVisible(!loanMode);
    m_loanButton->setEnabled(m_controller.loanButtonEnabled());
    m_returnButton->setEnabled(m_controller.returnButtonEnabled());
    // The tables are tested because a selection signal can be handled before both have been
    // assigned.
    if (m_outstanding) {
        const int selected = int(selectedRows(m_outstanding).size());
        m_editOutstanding->setEnabled(CBLoanManagerController::editEnabled(selected));
        // Return follows the same rule as Delete, since both act on all the selected rows, while
        // Edit has a rule of its own.
        m_returnOutstanding->setEnabled(CBLoanManagerController::removeEnabled(selected));
        m_removeOutstanding->setEnabled(CBLoanManagerController::removeEnabled(selected));
    }
    if (m_history) {
        const int selected = int(selectedRows(m_history).size());
        m_editHistory->setEnabled(CBLoanManagerController::editEnabled(selected));
        m_removeHistory->setEnabled(CBLoanManagerController::removeEnabled(selected));
    }
}

void LoanManagerWindow::showStatus()
{
    m_scannerStatus->setText(m_controller.scannerStatusTitle());
    // The status text varies in length, so the button is fitted to it again.
    m_scannerStatus->adjustSize();
    m_phoneButton->setIcon(phoneIcon(m_controller.phoneIconName()));
}

void LoanManagerWindow::showDueDate()
{
    m_dueDate->setText(m_controller.getDueDateString());
}

// Passes the trimmed name to the controller, an empty one included, and adds a new name to the
// list for the next loan. The search makes a second call for the same name harmless. It compares
// exactly and minds upper and lower case, so "anna" is added beside "Anna".
void LoanManagerWindow::chooseLoaner()
{
    const QString name = m_loaner->currentText().trimmed();
    m_controller.chooseLoanerNamed(name);
    if (!name.isEmpty() && m_loaner->findText(name) < 0)
        m_loaner->addItem(name);
}

// Asks for the due date in a modal calendar. Cancel or closing the panel leaves the date as it
// was; OK replaces the day and keeps the time.
void LoanManagerWindow::runDatePanel()
{
    QDialog panel(this);
    panel.setObjectName(QStringLiteral("dueDatePanel"));
    panel.setWindowTitle(tr("Due Date"));
    auto* calendar = new QCalendarWidget(&panel);
    // The day is taken in local time: 23:30 UTC on 3 May is already 4 May two hours further east.
    // Without a valid due date the calendar stays on its default, today.
    if (m_controller.dueDate().isValid())
        calendar->setSelectedDate(m_controller.dueDate().toLocalTime().date());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &panel);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &panel, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
    if (panel.exec() != QDialog::Accepted)
        return;
    // Starting from the present due date keeps its time of day: 4 May 18:00 with 10 May chosen
    // becomes 10 May 18:00. Without one, the current time is used.
    QDateTime due = m_controller.dueDate().isValid() ? m_controller.dueDate().toLocalTime()
                                                     : QDateTime::currentDateTime();
    due.setDate(calendar->selectedDate());
    // The button's text is not set here; it follows the controller's dueDateChanged signal through
    // showDueDate().
    m_controller.setDueDate(due);
}

} // namespace cv::userfields

#include "moc_LoanManagerWindow.cpp"
