/*
 * Builds the text import dialog, previews how the chosen file splits into columns, and runs the
 * import. The path field, m_delimiter and m_qualifier are the shared state: a change to one of
 * them ends in refreshPreview, which rebuilds the format text, the table and the state of the
 * Import button. The path goes to the user defaults as soon as it is set, the other choices only
 * when an import starts. The import blocks in importButtonClicked while its callbacks keep the
 * progress sheet alive, and only a successful run commits the window.
 */
#include "exchange/widgets/CBTxtImportWindowController.h"

#include "document/UserDefaults.h"
#include "exchange/widgets/ProgressSheet.h"
#include "foundation/Alerts.h"
#include "foundation/AppFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cv::exchange
{

CBTxtImportWindowController::CBTxtImportWindowController(document::UserDefaults& defaults,
                                                         CBTxtImport importer, Alerts& alerts,
                                                         QWidget* parent)
    : CBWindowController(parent)
    , m_defaults(defaults)
    , m_importer(std::move(importer))
    , m_alerts(alerts)
{
    setObjectName(QStringLiteral("TxtImport"));
    setWindowTitle(tr("Import from Text"));
    m_delimiter = defaults.intValue(QLatin1String(CBTxtImport::kDelimiterKey));
    m_qualifier = defaults.intValue(QLatin1String(CBTxtImport::kQualifierKey));
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(defaults.stringValue(QLatin1String(CBTxtImport::kFileKey)), this);
    m_path->setObjectName(QStringLiteral("importFileName"));
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);
    auto* form = new QFormLayout;
    auto* delimiter = new QComboBox(this);
    delimiter->setObjectName(QStringLiteral("delimiter"));
    // The position in this list is the code itself: it is kept in m_delimiter, passed to
    // CBTxtImport and saved in the defaults, so choosing Tab stores 2. Reordering the entries
    // would change the meaning of settings already saved. The qualifier list below works the same
    // way.
    delimiter->addItems({tr("Semicolon"), tr("Comma"), tr("Tab"), tr("Space")});
    delimiter->setCurrentIndex(m_delimiter >= 0 && m_delimiter < 4 ? m_delimiter : 1);
    auto* qualifier = new QComboBox(this);
    qualifier->setObjectName(QStringLiteral("qualifier"));
    qualifier->addItems({tr("Double quote"), tr("Apostrophe"), tr("None")});
    qualifier->setCurrentIndex(m_qualifier >= 0 && m_qualifier < 3 ? m_qualifier : 0);
    form->addRow(tr("Delimiter:"), delimiter);
    form->addRow(tr("Text qualifier:"), qualifier);
    m_format = new QLabel(this);
    m_format->setObjectName(QStringLiteral("dataFormatString"));
    form->addRow(tr("Each line holds:"), m_format);
    layout->addLayout(form);

    const QStringList columns = CBTxtImport::getColumns();
    m_table = new QTableWidget(0, int(columns.size()), this);
    m_table->setObjectName(QStringLiteral("previewTable"));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < columns.size(); ++i)
        m_table->setColumnWidth(i, 140);
    m_table->setMinimumSize(600, 260);
    layout->addWidget(m_table);

    auto* buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    m_sheet = new ProgressSheet(this);

    // Connected only after both boxes have their starting index. refreshPreview uses m_format,
    // m_table and m_import, which are still null while the boxes are being filled.
    connect(delimiter, &QComboBox::currentIndexChanged, this, [this](int code) {
        m_delimiter = code;
        refreshPreview();
    });
    connect(qualifier, &QComboBox::currentIndexChanged, this, [this](int code) {
        m_qualifier = code;
        refreshPreview();
    });
    // This signal comes on Enter or on loss of focus, not on each keystroke, so the file is not
    // read again for every typed character.
    connect(m_path, &QLineEdit::editingFinished, this,
            [this] { setImportFileName(m_path->text()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, tr("Import from Text"), AppFolders::desktopFolder(), tr("Text files (*.txt)"));
        if (!path.isEmpty())
            setImportFileName(path);
    });
    connect(m_import, &QPushButton::clicked, this,
            &CBTxtImportWindowController::importButtonClicked);
    connect(cancel, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    refreshPreview();
}

CBTxtImportWindowController::~CBTxtImportWindowController()
{
    // The path field loses the focus while the window goes, and its "editing finished" must not
    // reach a window that is half gone.
    m_path->disconnect(this);
}

QString CBTxtImportWindowController::dataFormatString() const
{
    return m_format->text();
}

void CBTxtImportWindowController::setImportFileName(const QString& path)
{
    // Setting the text again would move the cursor and drop the undo history when the call comes
    // from the field itself. setText does not emit editingFinished, so this cannot loop back here.
    if (m_path->text() != path)
        m_path->setText(path);
    m_defaults.setValue(QLatin1String(CBTxtImport::kFileKey), path);
    refreshPreview();
}

void CBTxtImportWindowController::refreshPreview()
{
    m_format->setText(CBTxtImport::dataFormatString(m_delimiter, m_qualifier));
    const QList<QStringList> records =
        CBTxtImport::previewRecords(m_path->text(), m_delimiter, m_qualifier);
    // A record may be shorter than the table: value() gives an empty string past its end, so 3
    // fields in a table of 5 columns leave the last two cells blank. Fields beyond the last column
    // are not shown.
    m_table->setRowCount(int(records.size()));
    for (int row = 0; row < records.size(); ++row)
        for (int column = 0; column < m_table->columnCount(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(records[row].value(column)));
    // An empty path, a missing file or a folder leaves Import disabled. This is worked out only on
    // a refresh, so a file that appears later is not noticed until the path or a choice is set
    // again.
    m_import->setEnabled(QFileInfo(m_path->text()).isFile());
}

void CBTxtImportWindowController::importButtonClicked()
{
    // Saved before the run, so the choices are remembered even when the import is cancelled or
    // fails.
    m_defaults.setValue(QLatin1String(CBTxtImport::kDelimiterKey), m_delimiter);
    m_defaults.setValue(QLatin1String(CBTxtImport::kQualifierKey), m_qualifier);
    m_defaults.setValue(QLatin1String(CBTxtImport::kLineBreakKey), m_lineBreak);
    m_sheet->setProgress(0, QString());
    m_sheet->open();
    // The import runs here, on the main thread: the events between its steps let the sheet
    // paint and hear its Cancel (or Esc).
    bool stop = false;
    // The lambda holds a reference to the local stop flag, so the connection must be cut before
    // this method returns; a later click on Cancel would otherwise write to a variable that no
    // longer exists.
    const QMetaObject::Connection cancel =
        connect(m_sheet, &ProgressSheet::cancelClicked, this, [&stop] { stop = true; });
    // The first callback shows the message and delivers pending events, which is when a click on
    // Cancel can set stop; the second lets the importer ask for that flag.
    const TxtImportOutcome outcome = m_importer.importFile(
        m_path->text(), m_delimiter, m_qualifier,
        [this](const QString& m) {
            m_sheet->setProgress(0, m);
            QCoreApplication::processEvents();
        },
        [&stop] { return stop; });
    disconnect(cancel);
    m_sheet->hide();
    m_created = outcome.created;
    // Tested before ok, so a cancelled run shows no message. Like a failed one, it leaves the
    // window open for another try.
    if (outcome.cancelled)
        return;
    if (!outcome.ok) {
        m_alerts.inform(tr("Import from Text"), outcome.message, AlertStyle::Warning);
        return;
    }
    commitWindow();
}

} // namespace cv::exchange

#include "moc_CBTxtImportWindowController.cpp"
