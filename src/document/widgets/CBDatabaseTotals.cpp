/*
 * Shows a list of name and value rows in a modal window that is read-only. The command object asks
 * its source for the rows, fills a new window, centres it and runs it modally. Pressing OK runs
 * the save callback and then closes the window. The window lives only as long as the call that
 * shows it, and a guarded pointer to it keeps a second one from opening meanwhile.
 */
#include "document/widgets/CBDatabaseTotals.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace cv::document
{

CBDatabaseTotals::CBDatabaseTotals(QWidget* parent)
    : CBWindowController(parent)
{
    setWindowTitle(tr("Database Totals"));
    setObjectName(QStringLiteral("DatabaseTotals"));

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("mainTableView"));
    m_table->setHorizontalHeaderLabels({tr("Total"), tr("Value")});
    m_table->verticalHeader()->hide();
    // fitTableToRows multiplies this height by the row count, so rows must keep the default size
    // for the result to fit. The header supplies it even while hidden.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("mainOKButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CBDatabaseTotals::mainOKButtonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void CBDatabaseTotals::setKeyValuePairArray(const QList<CBKeyValuePair>& rows)
{
    m_rows = rows;
    // The rows must exist before setItem can fill them. A shorter list also drops the surplus
    // rows. The table owns the items it is given.
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(rows.at(row).keyString));
        auto* value = new QTableWidgetItem(rows.at(row).valueString);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 1, value);
    }
    fitTableToRows();
}

void CBDatabaseTotals::fitTableToRows()
{
    // A handful of rows: show them all rather than a scroll bar.
    const QHeaderView* rows = m_table->verticalHeader();
    // With a header of 24, rows of 20, five rows and a frame of 1, this gives 24 + 100 + 2 = 126
    // pixels.
    const int height = m_table->horizontalHeader()->sizeHint().height() +
                       rows->defaultSectionSize() * m_table->rowCount() + 2 * m_table->frameWidth();
    m_table->setMinimumHeight(height);
    adjustSize();
}

void CBDatabaseTotals::mainOKButtonClicked()
{
    // Calling an empty std::function would throw, so the callback is optional. It returns nothing,
    // so its outcome cannot keep the window open.
    if (m_saveDocument)
        m_saveDocument();
    commitWindow();
}

DatabaseTotalsCommand::DatabaseTotalsCommand(QWidget* mainWindow, RowsSource rows,
                                             std::function<void()> saveDocument)
    : m_mainWindow(mainWindow)
    , m_rows(std::move(rows))
    , m_saveDocument(std::move(saveDocument))
{
}

bool DatabaseTotalsCommand::showDatabaseTotals()
{
    // Set while an earlier call is still inside showModal. The QPointer clears itself when that
    // window is destroyed.
    if (m_window)
        return false;
    auto window = std::make_unique<CBDatabaseTotals>(m_mainWindow.data());
    m_window = window.get();
    window->setSaveDocument(m_saveDocument);
    // A snapshot: later changes to the collection do not reach an open window.
    window->setKeyValuePairArray(m_rows ? m_rows() : QList<CBKeyValuePair>());
    window->centerOnMainWindow();
    // The callback and rows must be in place by now, since this returns only after the window has
    // closed. The unique_ptr then deletes it, which also detaches it from its parent.
    window->showModal();
    return true;
}

} // namespace cv::document

#include "moc_CBDatabaseTotals.cpp"
