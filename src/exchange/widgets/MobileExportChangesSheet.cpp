/*
 * Shows the controller's changes as tickable rows and lets the user choose which of them to
 * export. Row n of the table stands for entry n of changes(), so reload() has to run when that
 * list is replaced. A tick goes from the table item to its record, and on changesChosen the table,
 * the group boxes and the Export button are brought back into line with the controller. m_filling
 * marks the sheet's own writes, so that they are not taken for the user's. Export and Cancel go to
 * the controller, and the sheet does not close itself.
 */
#include "exchange/widgets/MobileExportChangesSheet.h"

#include "exchange/CBMobileExportWindowController.h"
#include "registry/CBApplicationDelegate.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace cv::exchange
{

MobileExportChangesSheet::MobileExportChangesSheet(CBMobileExportWindowController& controller,
                                                   const CBApplicationDelegate& metadata,
                                                   QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_table(new QTableWidget)
{
    setObjectName(QStringLiteral("changesPanel"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Changes to export"));
    // The first column holds the ticks and has no title, so the key at position k is shown in
    // column k + 1.
    QStringList headers{QString()};
    for (const QString& title : metadata.syncItemDisplayColumnTitles()) {
        headers << title;
        m_keys << metadata.syncItemMetadataForKey(title).key;
    }
    m_table->setObjectName(QStringLiteral("changesTableView"));
    m_table->setColumnCount(int(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // The filter sees the space bar before the table does, which would otherwise handle the key by
    // itself.
    m_table->installEventFilter(this);
    // The signal also comes for changes made from code, hence the test of m_filling. Only column 0
    // carries a tick.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0)
            return;
        const auto& changes = m_controller.changes();
        // A row beyond the end of the list is ignored: with three changes left, a tick in row 4
        // does nothing.
        if (item->row() < int(changes.size()))
            changes[size_t(item->row())]->setToProcess(item->checkState() == Qt::Checked);
    });

    auto* groups = new QGridLayout;
    const char* names[] = {"additionsCheckbox", "updatesCheckbox", "removalsCheckbox"};
    const QString titles[] = {tr("Additions"), tr("Updates"), tr("Removals")};
    // The controller counts groups from 1, the arrays from 0. Status 2, the updates, uses slot 1
    // and grid row 1.
    for (unsigned status = 1; status <= 3; ++status) {
        auto* box = new QCheckBox(titles[status - 1]);
        box->setObjectName(QString::fromLatin1(names[status - 1]));
        box->setTristate(true);
        auto* label = new QLabel;
        m_boxes[status - 1] = box;
        m_labels[status - 1] = label;
        groups->addWidget(box, int(status) - 1, 0);
        groups->addWidget(label, int(status) - 1, 1);
        // Qt has already moved the box on when this runs, so its state is not read and the
        // controller is asked instead. A group value of 1 becomes 0, while 0 and -1 (mixed) become
        // 1.
        connect(box, &QCheckBox::clicked, this, [this, status] {
            // A click on a mixed or empty box ticks the whole group; on a full one it clears it.
            m_controller.setGroupCheckbox(status, m_controller.groupCheckbox(status) == 1 ? 0 : 1);
        });
    }

    auto* buttons = new QDialogButtonBox;
    m_export = buttons->addButton(tr("Export"), QDialogButtonBox::AcceptRole);
    m_export->setObjectName(QStringLiteral("changesExportButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("changesCancelButton"));
    // Connected to the controller and not to accept(), so the sheet stays until the controller has
    // it hidden.
    connect(m_export, &QPushButton::clicked, &m_controller,
            &CBMobileExportWindowController::changesExportButtonClicked);
    connect(cancel, &QPushButton::clicked, &m_controller,
            &CBMobileExportWindowController::changesCancelButtonClicked);
    connect(&m_controller, &CBMobileExportWindowController::changesChosen, this,
            &MobileExportChangesSheet::syncTicks);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    resize(640, 420);
}

void MobileExportChangesSheet::reject()
{
    // QDialog::reject() is left out on purpose: hiding the sheet is up to the controller, through
    // its changeSheetEnded signal.
    m_controller.changesCancelButtonClicked();
}

void MobileExportChangesSheet::reload()
{
    // Each setItem() below raises itemChanged, which would otherwise write the ticks back to the
    // records while the table is being filled.
    m_filling = true;
    const auto& changes = m_controller.changes();
    // Surplus rows go with their items. In the rows that stay, setItem() deletes the old item and
    // takes ownership of the new one.
    m_table->setRowCount(int(changes.size()));
    for (int row = 0; row < int(changes.size()); ++row) {
        const SyncRecord& change = changes[size_t(row)];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(change->toProcess() ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, 0, tick);
        for (int column = 0; column < int(m_keys.size()); ++column) {
            auto* cell = new QTableWidgetItem(change->valueForRecordKey(m_keys[column]));
            cell->setForeground(change->textColor());
            m_table->setItem(row, column + 1, cell);
        }
    }
    m_filling = false;
    refreshGroups();
}

void MobileExportChangesSheet::syncTicks()
{
    // The items stay: this may run from inside the table's own item-changed signal.
    m_filling = true;
    const auto& changes = m_controller.changes();
    // Both lengths are checked, because the list may no longer have as many entries as the table
    // has rows.
    for (int row = 0; row < m_table->rowCount() && row < int(changes.size()); ++row) {
        const Qt::CheckState state =
            changes[size_t(row)]->toProcess() ? Qt::Checked : Qt::Unchecked;
        // Only ticks that differ are written, so unchanged rows cause no signals or repaints.
        if (QTableWidgetItem* tick = m_table->item(row, 0); tick && tick->checkState() != state)
            tick->setCheckState(state);
    }
    m_filling = false;
    refreshGroups();
}

void MobileExportChangesSheet::refreshGroups()
{
    for (unsigned status = 1; status <= 3; ++status) {
        m_labels[status - 1]->setText(m_controller.groupMessage(status));
        const int state = m_controller.groupCheckbox(status);
        // 1 is a full group, -1 a mixed one, and other values show an empty box. Setting the state
        // raises no clicked signal, so this does not start the click handler.
        m_boxes[status - 1]->setCheckState(state == 1    ? Qt::Checked
                                           : state == -1 ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
        m_boxes[status - 1]->setEnabled(m_controller.groupCheckboxEnabled(status));
    }
    m_export->setEnabled(m_controller.changesExportButtonEnabled());
}

bool MobileExportChangesSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // The selection lists cells, not rows: rows 0 and 2 of a table with three columns give six
        // indexes. The set reduces them to 0 and 2, in ascending order.
        std::set<int> rows;
        for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes())
            rows.insert(index.row());
        m_controller.spaceBarPressed({rows.begin(), rows.end()});
        // Ends the event here, so the table does not toggle the current row a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cv::exchange

#include "moc_MobileExportChangesSheet.cpp"
