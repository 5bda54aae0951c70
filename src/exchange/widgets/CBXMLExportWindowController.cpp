/*
 * Lets the user name an XML file and choose all or the selected items, then runs the export
 * through an XMLExportController that the window owns. The controller holds the file name and the
 * choice, and the widgets hand their changes to it. While an export runs, its progress goes
 * straight to the sheet, and its end comes back to exportEnded(). That outcome decides whether the
 * window commits or stays open.
 */
#include "exchange/widgets/CBXMLExportWindowController.h"

#include "exchange/widgets/ProgressSheet.h"
#include "foundation/Alerts.h"
#include "foundation/AppFolders.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cv::exchange
{

CBXMLExportWindowController::CBXMLExportWindowController(XMLExportController::Services services,
                                                         Alerts& alerts, SavePanel savePanel,
                                                         QWidget* parent)
    : CBWindowController(parent)
    , m_controller(std::move(services))
    , m_alerts(alerts)
    , m_savePanel(std::move(savePanel))
{
    setObjectName(QStringLiteral("XMLExport"));
    setWindowTitle(tr("Export to XML"));
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(m_controller.exportFileName(), this);
    m_path->setObjectName(QStringLiteral("exportFileName"));
    m_path->setMinimumWidth(360);
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(tr("Export to:"), pathRow);
    layout->addLayout(form);

    m_all = new QRadioButton(m_controller.allItemsString(), this);
    m_all->setObjectName(QStringLiteral("allItems"));
    m_selected = new QRadioButton(m_controller.selectedItemsString(), this);
    m_selected->setObjectName(QStringLiteral("selectedItems"));
    m_selected->setEnabled(m_controller.selectedItemsEnabled());
    auto* group = new QButtonGroup(this);
    // These ids reach setAllSelectedRadioStatus() as they are: 0 for all items, 1 for the selected
    // ones.
    group->addButton(m_all, 0);
    group->addButton(m_selected, 1);
    // Checking from code does not raise idClicked, so this sets only what is shown.
    m_all->setChecked(true);
    layout->addWidget(m_all);
    layout->addWidget(m_selected);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(tr("Export"), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);

    m_sheet = new ProgressSheet(this);

    connect(browse, &QPushButton::clicked, this, &CBXMLExportWindowController::browseButtonClicked);
    // The signal comes on Return or when the focus leaves, not for each key, and setText() does
    // not raise it.
    connect(m_path, &QLineEdit::editingFinished, this,
            [this] { m_controller.setExportFileName(m_path->text()); });
    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { m_controller.setAllSelectedRadioStatus(id); });
    connect(exportButton, &QPushButton::clicked, this,
            &CBXMLExportWindowController::exportButtonClicked);
    connect(cancel, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    connect(m_sheet, &ProgressSheet::cancelClicked, this,
            [this] { m_controller.progressCancelButtonClicked(); });
    connect(&m_controller, &XMLExportController::progress, m_sheet, &ProgressSheet::setProgress);
    connect(&m_controller, &XMLExportController::exportEnded, this,
            &CBXMLExportWindowController::exportEnded);
}

// Members such as m_controller are destroyed before the QWidget base deletes the child widgets. A
// late signal from the field would therefore run its lambda on a controller that no longer exists.
CBXMLExportWindowController::~CBXMLExportWindowController()
{
    // The path field loses the focus while the window goes, and its "editing finished" must not
    // reach a window that is half gone.
    m_path->disconnect(this);
}

void CBXMLExportWindowController::browseButtonClicked()
{
    // The panel opens where the file named now would go, or where a new one is proposed.
    const QString named = QFileInfo(m_controller.exportFileName()).absolutePath();
    // With /data/out/list.xml named, the panel opens in /data/out if that folder exists, otherwise
    // in the proposed one.
    const QString start = QFileInfo(named).isDir() ? named : AppFolders::proposedFolder();
    const QString path = m_savePanel ? m_savePanel(this, start)
                                     : QFileDialog::getSaveFileName(this, tr("Export to XML"),
                                                                    start, tr("XML files (*.xml)"));
    if (path.isEmpty())
        return;
    // The controller is told directly, because setText() below raises no editingFinished.
    m_controller.setExportFileName(path);
    m_path->setText(path);
}

void CBXMLExportWindowController::exportButtonClicked()
{
    // Text that the field has not reported yet is handed over here, so the export uses the path
    // the user sees.
    if (m_path->text() != m_controller.exportFileName())
        m_controller.setExportFileName(m_path->text());
    // The sheet is reset and opened before the export starts. An export that ended within the call
    // below would otherwise have its sheet opened after exportEnded() had hidden it.
    m_sheet->setProgress(0, QString());
    m_sheet->open();
    m_controller.exportButtonClicked();
}

void CBXMLExportWindowController::exportEnded(const ExportOutcome& outcome)
{
    // Hidden first for every outcome, so that neither the closing window nor the alert has the
    // sheet in front of it.
    m_sheet->hide();
    // A written file is the window's end: left open, it would hold the program (and its Quit)
    // for nothing. A stopped or failed export leaves it open for another try.
    if (outcome.kind == ExportOutcome::Kind::Written) {
        commitWindow();
        return;
    }
    const QString problem =
        XMLExportController::failureMessage(outcome, m_controller.exportFileName());
    // An empty message means there is nothing to report, and the window just stays open.
    if (!problem.isEmpty())
        m_alerts.inform(tr("Export to XML"), problem, AlertStyle::Warning);
}

} // namespace cv::exchange

#include "moc_CBXMLExportWindowController.cpp"
