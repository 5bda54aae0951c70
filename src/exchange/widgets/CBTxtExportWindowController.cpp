/*
 * Edits the options of a text export, shows a live preview and runs the export behind a progress
 * sheet. The controller holds the options, the file name and the export itself; the option widgets
 * write a change into it at once, and the preview is then built anew from it. exportButtonClicked
 * opens the sheet and starts the controller, whose progress signal drives the sheet and whose
 * exportEnded signal hides it. The path field is handed over apart from the options: when editing
 * ends, after browsing or just before the export.
 */
#include "exchange/widgets/CBTxtExportWindowController.h"

#include "exchange/widgets/ProgressSheet.h"
#include "foundation/Alerts.h"
#include "foundation/AppFolders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cv::exchange
{

namespace
{

// Makes a combo box whose index is the option's code, so the order of the titles must match the
// codes: for the delimiter 0 is the semicolon and 3 the space. A code outside the list selects
// entry 0, as 7 would with four titles.
QComboBox* codeChoice(QWidget* parent, const char* name, const QStringList& titles, int code)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(titles);
    box->setCurrentIndex(code >= 0 && code < titles.size() ? code : 0);
    return box;
}

} // namespace

CBTxtExportWindowController::CBTxtExportWindowController(TxtExportController::Services services,
                                                         Alerts& alerts, QWidget* parent)
    : CBWindowController(parent)
    , m_controller(std::move(services))
    , m_alerts(alerts)
{
    setObjectName(QStringLiteral("TxtExport"));
    setWindowTitle(tr("Export to Text"));
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(m_controller.exportFileName(), this);
    m_path->setObjectName(QStringLiteral("exportFileName"));
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);

    TxtExportOptions& options = m_controller.options;
    auto* form = new QFormLayout;
    QComboBox* delimiter =
        codeChoice(this, "delimiter", {tr("Semicolon"), tr("Comma"), tr("Tab"), tr("Space")},
                   options.delimiter);
    QComboBox* qualifier = codeChoice(
        this, "qualifier", {tr("Double quote"), tr("Apostrophe"), tr("None")}, options.qualifier);
    QComboBox* lineBreak =
        codeChoice(this, "lineBreakReplacement", {tr("A space"), tr("A line feed")},
                   options.lineBreakReplacement);
    form->addRow(tr("Delimiter:"), delimiter);
    form->addRow(tr("Text qualifier:"), qualifier);
    form->addRow(tr("Line breaks become:"), lineBreak);
    auto* titles = new QCheckBox(tr("Field names on the first line"), this);
    titles->setObjectName(QStringLiteral("includeFieldNames"));
    titles->setChecked(options.includeFieldNames);
    form->addRow(QString(), titles);
    layout->addLayout(form);

    auto* what = new QGroupBox(m_controller.whatToExportString(), this);
    auto* whatLayout = new QVBoxLayout(what);
    auto* all = new QRadioButton(m_controller.allItemsString(), what);
    all->setObjectName(QStringLiteral("allItems"));
    auto* selected = new QRadioButton(m_controller.selectedItemsString(), what);
    selected->setObjectName(QStringLiteral("selectedItems"));
    selected->setEnabled(m_controller.selectedItemsEnabled());
    all->setChecked(true);
    // The four radio buttons share one parent and would exclude one another as a single set; the
    // two groups make them two independent choices. The ids 0 and 1 are the values stored in the
    // controller.
    auto* itemGroup = new QButtonGroup(this);
    itemGroup->addButton(all, 0);
    itemGroup->addButton(selected, 1);
    auto* custom = new QRadioButton(what);
    custom->setObjectName(QStringLiteral("customSorting"));
    auto* mainOrder = new QRadioButton(what);
    mainOrder->setObjectName(QStringLiteral("mainSorting"));
    m_customSort = custom;
    m_mainSort = mainOrder;
    updateSortTitles();
    auto* sortGroup = new QButtonGroup(this);
    sortGroup->addButton(custom, 0);
    sortGroup->addButton(mainOrder, 1);
    (m_controller.useCustomSortingRadioIndex == 0 ? custom : mainOrder)->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(all), static_cast<QWidget*>(selected),
                       static_cast<QWidget*>(custom), static_cast<QWidget*>(mainOrder)})
        whatLayout->addWidget(w);
    auto* setButtons = new QHBoxLayout;
    auto* columns = new QPushButton(tr("Columns..."), what);
    columns->setObjectName(QStringLiteral("showTableColumnEditor"));
    auto* sortFields = new QPushButton(tr("Sort Fields..."), what);
    sortFields->setObjectName(QStringLiteral("editCustomSortFieldsButton"));
    sortFields->setEnabled(m_controller.useCustomSortingRadioIndex == 0);
    setButtons->addWidget(columns);
    setButtons->addWidget(sortFields);
    setButtons->addStretch();
    whatLayout->addLayout(setButtons);
    // Wraps an editing service as a slot. The function is captured by value because the slot
    // outlives this call, and an empty one is skipped. Titles and preview are refreshed
    // afterwards, since an edit can change the columns or the sort order they show.
    const auto editor = [this](const std::function<void()>& edit) {
        return [this, edit] {
            if (edit)
                edit();
            updateSortTitles();
            updatePreviewString();
        };
    };
    connect(columns, &QPushButton::clicked, this, editor(m_controller.services().editColumns));
    connect(sortFields, &QPushButton::clicked, this,
            editor(m_controller.services().editSortFields));
    connect(sortGroup, &QButtonGroup::idClicked, sortFields,
            [sortFields](int id) { sortFields->setEnabled(id == 0); });
    layout->addWidget(what);

    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("txtExportPreview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setMinimumSize(560, 200);
    layout->addWidget(m_preview);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(tr("Export"), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    m_sheet = new ProgressSheet(this);

    // Wraps a setter as a slot that stores the value and only then rebuilds the preview, which
    // reads the controller. The slot takes an int, so the check box's bool arrives as 0 or 1 and
    // is turned back by v != 0.
    const auto changed = [this](auto apply) {
        return [this, apply](int value) {
            apply(value);
            updatePreviewString();
        };
    };
    // The widgets have their starting values by now, so setting them up does not write to the
    // controller or rebuild the preview; the call at the end of the constructor fills it once.
    connect(delimiter, &QComboBox::currentIndexChanged, this,
            changed([this](int v) { m_controller.options.delimiter = v; }));
    connect(qualifier, &QComboBox::currentIndexChanged, this,
            changed([this](int v) { m_controller.options.qualifier = v; }));
    connect(lineBreak, &QComboBox::currentIndexChanged, this,
            changed([this](int v) { m_controller.options.lineBreakReplacement = v; }));
    connect(titles, &QCheckBox::toggled, this,
            changed([this](int v) { m_controller.options.includeFieldNames = v != 0; }));
    connect(itemGroup, &QButtonGroup::idClicked, this,
            changed([this](int v) { m_controller.allSelectedRadioStatus = v; }));
    connect(sortGroup, &QButtonGroup::idClicked, this,
            changed([this](int v) { m_controller.useCustomSortingRadioIndex = v; }));
    connect(browse, &QPushButton::clicked, this, &CBTxtExportWindowController::browseButtonClicked);
    connect(m_path, &QLineEdit::editingFinished, this,
            [this] { m_controller.setExportFileName(m_path->text()); });
    connect(exportButton, &QPushButton::clicked, this,
            &CBTxtExportWindowController::exportButtonClicked);
    connect(cancel, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    connect(m_sheet, &ProgressSheet::cancelClicked, this,
            [this] { m_controller.progressCancelButtonClicked(); });
    connect(&m_controller, &TxtExportController::progress, m_sheet, &ProgressSheet::setProgress);
    connect(&m_controller, &TxtExportController::exportEnded, this,
            &CBTxtExportWindowController::exportEnded);
    updatePreviewString();
}

// The base class deletes the child widgets only after m_controller has been destroyed, and the
// field's slot writes to m_controller. The link must therefore be cut here, while the members
// still exist.
CBTxtExportWindowController::~CBTxtExportWindowController()
{
    // The path field loses the focus while the window goes, and its "editing finished" must not
    // reach a window that is half gone.
    m_path->disconnect(this);
}

QString CBTxtExportWindowController::previewText() const
{
    return m_preview->toPlainText();
}

void CBTxtExportWindowController::updatePreviewString()
{
    m_preview->setPlainText(m_controller.previewString());
}

void CBTxtExportWindowController::updateSortTitles()
{
    m_customSort->setText(m_controller.customSortDescriptionString());
    const QString main = m_controller.mainSortDescriptionString();
    m_mainSort->setText(main.isEmpty() ? tr("In the order of the main window") : main);
}

void CBTxtExportWindowController::browseButtonClicked()
{
    // The dialog starts in the folder of the present file name: for list.txt in /data/out it opens
    // /data/out. A cancelled dialog gives an empty path and changes nothing.
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export to Text"), QFileInfo(m_controller.exportFileName()).absolutePath(),
        tr("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    // setText does not raise editingFinished, so the controller has to be told directly.
    m_controller.setExportFileName(path);
    m_path->setText(path);
}

void CBTxtExportWindowController::exportButtonClicked()
{
    // The button can be pressed while the field still has the focus, before editingFinished has
    // passed the text on; without this the export could go to the previous name.
    if (m_path->text() != m_controller.exportFileName())
        m_controller.setExportFileName(m_path->text());
    m_sheet->setProgress(0, QStringLiteral("Exporting to Text: 0/0"));
    // Opened before the controller starts, so that an end reported during the call below finds the
    // sheet open and hides it.
    m_sheet->open();
    m_controller.exportButtonClicked();
}

// Only a failure is reported; other outcomes just hide the sheet, and the window stays open in
// either case. Both arguments go to a single arg call, so a file name that contains %2 is not
// itself replaced by the error text.
void CBTxtExportWindowController::exportEnded(const ExportOutcome& outcome)
{
    m_sheet->hide();
    if (outcome.kind == ExportOutcome::Kind::Failed)
        m_alerts.inform(
            tr("Export to Text"),
            QStringLiteral("The file %1 could not be written: %2")
                .arg(QDir::toNativeSeparators(m_controller.exportFileName()), outcome.error),
            AlertStyle::Warning);
}

} // namespace cv::exchange

#include "moc_CBTxtExportWindowController.cpp"
