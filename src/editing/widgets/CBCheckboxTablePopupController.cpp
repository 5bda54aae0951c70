/*
 * Shows a map of names to flags as a checkable list and writes every tick straight back into
 * m_rows. m_given holds the map as the caller passed it, and revert copies it over m_rows to drop
 * the user's changes. The list follows the map's ascending key order.
 */
#include "editing/widgets/CBCheckboxTablePopupController.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace cv
{

CBCheckboxTablePopupController::CBCheckboxTablePopupController(QWidget* parent)
    : CBValuePopup(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("CheckboxTablePopup"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_rows.insert(item->text(), item->checkState() == Qt::Checked);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CBValuePopup::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBValuePopup::cancelWindow);
}

void CBCheckboxTablePopupController::setDataSource(const QMap<QString, bool>& rows)
{
    m_given = rows;
    m_rows = rows;
    // Building the items changes their flags and check states, which would otherwise run the
    // itemChanged handler for half-built rows.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        auto* item = new QListWidgetItem(it.key(), m_list);
        // Without the editable flag the text cannot be changed in place, and the handler relies on
        // it as the key into m_rows.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Set for unticked rows too: an item without a check state shows no checkbox.
        item->setCheckState(it.value() ? Qt::Checked : Qt::Unchecked);
    }
}

void CBCheckboxTablePopupController::revert()
{
    m_rows = m_given;
}

} // namespace cv

#include "moc_CBCheckboxTablePopupController.cpp"
