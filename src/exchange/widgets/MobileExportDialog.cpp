/*
 * Shows the state of a CBMobileExportWindowController and sends the user's choices back to it. The
 * dialog keeps no export settings of its own: its widgets call the controller's setters, and on
 * stateChanged refresh() reads everything again. The two child sheets, for the progress and for
 * the change list, are opened and hidden on the controller's signals. m_refreshing keeps a refresh
 * from being taken for a choice in the device list. The controller is held by reference and must
 * outlive the dialog.
 */
#include "exchange/widgets/MobileExportDialog.h"

#include "exchange/CBMobileExportWindowController.h"
#include "exchange/widgets/MobileExportChangesSheet.h"
#include "exchange/widgets/MobileExportProgressSheet.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cv::exchange
{

namespace
{

// The id is what the group's idClicked sends and what refresh() uses to find the button again. The
// group does not own the button, which gets its parent when it is added to a layout.
QRadioButton* radio(const QString& text, const char* name, QButtonGroup* group, int id)
{
    auto* button = new QRadioButton(text);
    button->setObjectName(QString::fromLatin1(name));
    group->addButton(button, id);
    return button;
}

} // namespace

// Only the sheets and the button groups get the dialog as parent here. The other widgets start
// without one and are adopted when the layouts below take them in.
MobileExportDialog::MobileExportDialog(CBMobileExportWindowController& controller,
                                       const CBApplicationDelegate& metadata, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_progress(new MobileExportProgressSheet(this))
    , m_changes(new MobileExportChangesSheet(controller, metadata, this))
    , m_target(new QButtonGroup(this))
    , m_mode(new QButtonGroup(this))
    , m_items(new QButtonGroup(this))
    , m_devices(new QListWidget)
    , m_cannotFindLabel(new QLabel(tr("Your device is not in the list?")))
    , m_cannotFindButton(new QPushButton(tr("Help me find it")))
    , m_folder(new QLineEdit)
    , m_browse(new QPushButton(tr("Browse...")))
    , m_itemsTitle(new QLabel)
    , m_message(new QLabel)
    , m_start(new QPushButton(tr("Start export")))
{
    setObjectName(QStringLiteral("MobileExport"));
    setWindowTitle(tr("Export to TAV Comics Mobile Application"));

    // Where to.
    auto* targetBox = new QGroupBox(tr("Export to"));
    auto* targetLayout = new QVBoxLayout(targetBox);
    // Id 0 stands for a device and id 1, further down, for a file. refresh() relies on the same
    // numbers.
    targetLayout->addWidget(radio(tr("Mobile device on the network"), "deviceRadio", m_target, 0));
    m_devices->setObjectName(QStringLiteral("deviceList"));
    m_devices->setMinimumHeight(100);
    targetLayout->addWidget(m_devices);
    QFont underlined = m_cannotFindLabel->font();
    underlined.setUnderline(true);
    m_cannotFindLabel->setFont(underlined);
    m_cannotFindLabel->setObjectName(QStringLiteral("cannotFindDeviceLabel"));
    m_cannotFindButton->setObjectName(QStringLiteral("cannotFindDeviceButton"));
    m_cannotFindButton->setFlat(true);
    auto* cannotFind = new QHBoxLayout;
    cannotFind->addWidget(m_cannotFindLabel);
    cannotFind->addWidget(m_cannotFindButton);
    cannotFind->addStretch();
    targetLayout->addLayout(cannotFind);
    targetLayout->addWidget(radio(tr("File in a folder"), "fileRadio", m_target, 1));
    m_folder->setObjectName(QStringLiteral("exportZipFileDirectory"));
    // The folder can be changed only with Browse. The text shown is the controller's, written by
    // refresh().
    m_folder->setReadOnly(true);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    targetLayout->addLayout(folderRow);

    // How.
    auto* modeBox = new QGroupBox(tr("Export"));
    auto* modeLayout = new QHBoxLayout(modeBox);
    // Both buttons are kept in members because refresh() enables or disables them. The ids are 0
    // for replace and 1 for update.
    m_replace = radio(tr("Replace collection"), "replaceRadio", m_mode, 0);
    m_update = radio(tr("Update changes"), "updateRadio", m_mode, 1);
    modeLayout->addWidget(m_replace);
    modeLayout->addWidget(m_update);
    modeLayout->addStretch();

    // What.
    auto* itemsBox = new QGroupBox;
    auto* itemsLayout = new QVBoxLayout(itemsBox);
    itemsLayout->addWidget(m_itemsTitle);
    // The texts stay empty here, since they come from the controller and refresh() fills them in.
    m_allItems = radio(QString(), "allRadio", m_items, 0);
    m_selectedItems = radio(QString(), "selectedRadio", m_items, 1);
    itemsLayout->addWidget(m_allItems);
    itemsLayout->addWidget(m_selectedItems);

    m_message->setObjectName(QStringLiteral("statusMessage"));
    m_message->setWordWrap(true);
    // Keeps room for the message, so the layout does not jump when a text comes or goes.
    m_message->setMinimumHeight(36);

    auto* website = new QPushButton(tr("What is TAV Comics?"));
    website->setObjectName(QStringLiteral("visitWebsiteButton"));
    website->setFlat(true);
    auto* buttons = new QDialogButtonBox;
    m_start->setObjectName(QStringLiteral("startExportButton"));
    // A button with ActionRole makes the box emit neither accepted nor rejected, so starting an
    // export does not close the dialog.
    buttons->addButton(m_start, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("mainwindowCloseButton"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(website);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(targetBox);
    layout->addWidget(modeBox);
    layout->addWidget(itemsBox);
    layout->addWidget(m_message);
    layout->addLayout(bottom);
    resize(520, 560);

    // idClicked comes from clicks and not from setChecked(), so refresh() can check buttons
    // without calling these setters. The three groups need no guard for that reason.
    connect(m_target, &QButtonGroup::idClicked, &m_controller,
            &CBMobileExportWindowController::setSelectedDeviceFileRadio);
    connect(m_mode, &QButtonGroup::idClicked, &m_controller,
            &CBMobileExportWindowController::setSelectedReplaceUpdateRadio);
    connect(m_items, &QButtonGroup::idClicked, &m_controller,
            &CBMobileExportWindowController::setSelectedAllSelectedRadio);
    // Unlike idClicked, this signal also comes when code moves the current row or removes items.
    // Without the guard, a refresh would send passing rows to the controller as the user's choice.
    connect(m_devices, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            m_controller.setSelectedServiceIndex(row);
    });
    connect(m_cannotFindButton, &QPushButton::clicked, &m_controller,
            &CBMobileExportWindowController::cannotFindDevice);
    connect(website, &QPushButton::clicked, &m_controller,
            &CBMobileExportWindowController::visitWebsite);
    connect(m_browse, &QPushButton::clicked, this, &MobileExportDialog::browse);
    connect(m_start, &QPushButton::clicked, &m_controller,
            &CBMobileExportWindowController::startExportClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    connect(&m_controller, &CBMobileExportWindowController::stateChanged, this,
            &MobileExportDialog::refresh);
    // The sheet is used again for each export, so its bar and text are reset before it is shown.
    // Otherwise it would open with what the last run left.
    connect(&m_controller, &CBMobileExportWindowController::progressSheetShown, this, [this] {
        m_progress->setProgress(0, tr("Processing changes"), false);
        m_progress->open();
    });
    connect(&m_controller, &CBMobileExportWindowController::progressChanged, m_progress,
            &MobileExportProgressSheet::setProgress);
    connect(&m_controller, &CBMobileExportWindowController::progressSheetEnded, m_progress,
            &QDialog::hide);
    // Cancel only asks the controller to stop. The sheet goes away when progressSheetEnded
    // arrives.
    connect(m_progress, &MobileExportProgressSheet::cancelClicked, &m_controller,
            &CBMobileExportWindowController::exportSheetCancelButtonClicked);
    // The table is filled before the sheet opens, because it does not follow the controller's list
    // by itself.
    connect(&m_controller, &CBMobileExportWindowController::changeSheetShown, this, [this] {
        m_changes->reload();
        m_changes->open();
    });
    connect(&m_controller, &CBMobileExportWindowController::changeSheetEnded, m_changes,
            &QDialog::hide);
    m_chooseFolder = [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, tr("Choose a folder"), current);
    };
    // Shows the state the controller already has, for which no stateChanged will come.
    refresh();
}

void MobileExportDialog::browse()
{
    // An empty m_chooseFolder counts as a cancelled choice, and in both cases the folder stays as
    // it was.
    const QString folder =
        m_chooseFolder ? m_chooseFolder(m_controller.exportZipFileDirectory()) : QString();
    // The field is not written here, as refresh() takes its text from the controller.
    if (!folder.isEmpty())
        m_controller.setExportZipFileDirectory(folder);
}

// Changes the rows in place instead of clearing the list, so rows that remain keep their items. It
// must run with m_refreshing set, as refresh() does, because removing rows and setting the current
// one raise currentRowChanged.
void MobileExportDialog::refreshDevices()
{
    const auto& devices = m_controller.serviceBrowser().services();
    // Rows are removed from the end: with four rows and two devices, rows 3 and 2 go. takeItem()
    // hands over ownership, so the item has to be deleted here.
    while (m_devices->count() > int(devices.size()))
        delete m_devices->takeItem(m_devices->count() - 1);
    for (int row = 0; row < int(devices.size()); ++row) {
        const QString text = devices[size_t(row)]->displayName();
        // Existing rows get the new name and missing ones are added. Going from one device to
        // three rewrites row 0 and adds rows 1 and 2.
        if (row < m_devices->count())
            m_devices->item(row)->setText(text);
        else
            m_devices->addItem(text);
    }
    // Set last, when the rows match the devices and the index refers to the right one. An index of
    // -1 leaves no row current.
    m_devices->setCurrentRow(m_controller.selectedServiceIndex());
}

void MobileExportDialog::refresh()
{
    // Covers the whole refresh, since the device list reports changes made from code as well.
    m_refreshing = true;
    refreshDevices();
    // Any value other than 1 is shown as the device choice. The device list and the folder row are
    // then enabled in turn, never both.
    const bool toFile = m_controller.selectedDeviceFileRadio() == 1;
    m_target->button(toFile ? 1 : 0)->setChecked(true);
    m_devices->setEnabled(!toFile);
    m_folder->setText(m_controller.exportZipFileDirectory());
    m_folder->setEnabled(toFile);
    m_browse->setEnabled(toFile);
    const bool helpShown = m_controller.cannotFindDeviceVisible();
    m_cannotFindLabel->setVisible(helpShown);
    m_cannotFindButton->setVisible(helpShown);
    // The value must be an id given in the constructor, 0 or 1. For another one button() returns
    // null, which is used here without a test. The same holds for the item choice below.
    m_mode->button(m_controller.selectedReplaceUpdateRadio())->setChecked(true);
    m_replace->setEnabled(m_controller.replaceUpdateEnabled());
    m_update->setEnabled(m_controller.replaceUpdateEnabled());
    m_itemsTitle->setText(m_controller.itemsToExportMessage());
    m_allItems->setText(m_controller.allItemsMessage());
    m_selectedItems->setText(m_controller.selectedItemsMessage());
    m_selectedItems->setEnabled(m_controller.allSelectedRadioEnabled());
    m_items->button(m_controller.selectedAllSelectedRadio())->setChecked(true);
    m_message->setText(m_controller.message());
    // Asked again on each refresh, so the button follows the controller's state and not single
    // widgets.
    m_start->setEnabled(m_controller.exportButtonEnabled());
    // There must be no early return before this line. With the flag left set, selections in the
    // device list would no longer reach the controller.
    m_refreshing = false;
}

} // namespace cv::exchange

#include "moc_MobileExportDialog.cpp"
