/*
 * Edits a toolbar arrangement held entirely in the rows of the right-hand list, with no second
 * copy to keep in step. Each row shows a label and carries its identifier as item data, so the
 * edits work on rows and identifiers() reads the result back. Adding goes through canAdd, which
 * limits duplicates, while setArrangement replaces the whole list for the starting state and for
 * the defaults. The button and double-click handlers act on the current row of a list.
 */
#include "mainwindow/widgets/menus/ToolbarCustomizeDialog.h"

#include "mainwindow/covers/ToolbarItems.h"
#include "mainwindow/menus/ToolbarLayout.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::mainwindow
{

namespace
{

// The identifier travels under Qt::UserRole because the label is display text and is not used to
// find the item again. The list the item is added to takes ownership.
QListWidgetItem* makeItem(const QString& identifier)
{
    auto* item = new QListWidgetItem(toolbarItemLabel(identifier));
    item->setData(Qt::UserRole, identifier);
    return item;
}

// A null item, as when a list has no current row, gives an empty string, which canAdd refuses.
QString identifierOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace

ToolbarCustomizeDialog::ToolbarCustomizeDialog(const QStringList& current, QWidget* parent)
    : CBWindowController(parent)
{
    setWindowTitle(tr("Customize Toolbar"));
    m_palette = new QListWidget;
    m_palette->setObjectName(QStringLiteral("palette"));
    for (const QLatin1String& identifier : ToolbarItems::allowedIdentifiers())
        m_palette->addItem(makeItem(identifier));
    // Tall enough to show the whole palette without scrolling.
    m_palette->setMinimumHeight(m_palette->sizeHintForRow(0) * m_palette->count() +
                                2 * m_palette->frameWidth() + 4);
    m_arrangement = new QListWidget;
    m_arrangement->setObjectName(QStringLiteral("arrangement"));
    setArrangement(current);

    auto* add = new QPushButton(tr("Add"));
    auto* remove = new QPushButton(tr("Remove"));
    auto* up = new QPushButton(tr("Move Up"));
    auto* down = new QPushButton(tr("Move Down"));
    auto* defaults = new QPushButton(tr("Use Defaults"));
    add->setObjectName(QStringLiteral("add"));
    remove->setObjectName(QStringLiteral("remove"));
    connect(add, &QPushButton::clicked, this, &ToolbarCustomizeDialog::addSelected);
    connect(remove, &QPushButton::clicked, this, &ToolbarCustomizeDialog::removeSelected);
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(defaults, &QPushButton::clicked, this, &ToolbarCustomizeDialog::useDefaults);
    connect(m_palette, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizeDialog::addSelected);
    connect(m_arrangement, &QListWidget::itemDoubleClicked, this,
            &ToolbarCustomizeDialog::removeSelected);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, remove, up, down, defaults})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Items:")), 0, 0);
    grid->addWidget(new QLabel(tr("Toolbar:")), 0, 2);
    grid->addWidget(m_palette, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_arrangement, 1, 2);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CBWindowController::commitWindow);
    connect(box, &QDialogButtonBox::rejected, this, &CBWindowController::cancelWindow);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
}

QStringList ToolbarCustomizeDialog::identifiers() const
{
    QStringList identifiers;
    for (int row = 0; row < m_arrangement->count(); ++row)
        identifiers.append(identifierOf(m_arrangement->item(row)));
    return identifiers;
}

// Takes the identifiers as given, without asking canAdd. clear() deletes the old items, so
// pointers to them must not be kept across this call.
void ToolbarCustomizeDialog::setArrangement(const QStringList& identifiers)
{
    m_arrangement->clear();
    for (const QString& identifier : identifiers)
        m_arrangement->addItem(makeItem(identifier));
}

// Compares with the identifiers now in the arrangement, so an item that was removed can be added
// again.
bool ToolbarCustomizeDialog::canAdd(const QString& identifier) const
{
    if (identifier.isEmpty())
        return false;
    if (identifier == ToolbarItems::kFlexibleSpace || identifier == ToolbarItems::kSeparator)
        return true;
    return !identifiers().contains(identifier);
}

void ToolbarCustomizeDialog::addSelected()
{
    const QString identifier = identifierOf(m_palette->currentItem());
    if (!canAdd(identifier))
        return;
    // A new item goes after the chosen one, or at the end.
    const int at =
        m_arrangement->currentRow() >= 0 ? m_arrangement->currentRow() + 1 : m_arrangement->count();
    m_arrangement->insertItem(at, makeItem(identifier));
    // Selecting the new row makes repeated adds line up in order: with row 1 current, the next two
    // items land in rows 2 and 3.
    m_arrangement->setCurrentRow(at);
}

void ToolbarCustomizeDialog::removeSelected()
{
    // takeItem gives up ownership, hence the delete. With no current row it returns null, and
    // deleting null does nothing.
    delete m_arrangement->takeItem(m_arrangement->currentRow());
}

void ToolbarCustomizeDialog::moveSelected(int delta)
{
    const int row = m_arrangement->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_arrangement->count())
        return;
    // The target also holds once the row is taken out: moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C.
    QListWidgetItem* item = m_arrangement->takeItem(row);
    m_arrangement->insertItem(target, item);
    // Keeps the moved item current, so pressing the button again moves the same item further.
    m_arrangement->setCurrentRow(target);
}

void ToolbarCustomizeDialog::useDefaults()
{
    setArrangement(defaultToolbarIdentifiers());
}

} // namespace cv::mainwindow

#include "moc_ToolbarCustomizeDialog.cpp"
