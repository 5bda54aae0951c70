/*
 * Collects what an XML import needs: the source file, the cover folder and the target database.
 * Edits go straight into the XMLImportSettings member, which also answers whether Import may be
 * pressed. The Browse buttons only put text into the fields, and the fields' textChanged signals
 * carry it on, so typed and chosen paths take the same route. Import merely commits the window,
 * and the settings can then be read through settings().
 */
#include "exchange/widgets/CBXMLImportWindowController.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cv::exchange
{

namespace
{

// The panel used when the constructor is given none. Both Qt dialogs return an empty string on
// cancel, as OpenPanel requires.
QString askWithDialog(QWidget* parent, bool folder, const QString& start)
{
    if (folder)
        return QFileDialog::getExistingDirectory(parent, QObject::tr("Cover Folder"), start);
    return QFileDialog::getOpenFileName(parent, QObject::tr("Import from XML"), start,
                                        QObject::tr("XML files (*.xml)"));
}

} // namespace

// An empty openPanel is replaced by askWithDialog(), so the browse methods can call m_openPanel
// without testing it.
CBXMLImportWindowController::CBXMLImportWindowController(document::UserDefaults& defaults,
                                                         OpenPanel openPanel, QWidget* parent)
    : CBWindowController(parent)
    , m_settings(defaults)
    , m_openPanel(openPanel ? std::move(openPanel) : OpenPanel(&askWithDialog))
{
    setObjectName(QStringLiteral("XMLImport"));
    setWindowTitle(tr("Import from XML"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The field is taken by reference to the pointer, so the call sets m_file or m_covers itself.
    // The row is returned for the form and the button for its connection.
    const auto pathRow = [this](QLineEdit*& field, const QString& text, const char* name,
                                const char* buttonName) {
        auto* row = new QHBoxLayout;
        field = new QLineEdit(text, this);
        field->setObjectName(QLatin1String(name));
        field->setMinimumWidth(360);
        auto* browse = new QPushButton(tr("Browse..."), this);
        browse->setObjectName(QLatin1String(buttonName));
        row->addWidget(field);
        row->addWidget(browse);
        return std::pair{row, browse};
    };
    auto [fileRow, browseFile] =
        pathRow(m_file, m_settings.importFileName(), "importFileName", "browseButton");
    auto [coverRow, browseCovers] = pathRow(m_covers, m_settings.coverDirectory(), "coverDirectory",
                                            "coverDirectoryBrowseButton");
    form->addRow(tr("XML file:"), fileRow);
    form->addRow(tr("Cover folder:"), coverRow);
    layout->addLayout(form);

    auto* open = new QRadioButton(tr("Import into the open database"), this);
    open->setObjectName(QStringLiteral("openDatabase"));
    auto* fresh = new QRadioButton(tr("Import into a new database"), this);
    fresh->setObjectName(QStringLiteral("newDatabase"));
    auto* group = new QButtonGroup(this);
    // The ids are what setDatabaseSelection() receives: 0 for the open database, 1 for a new one.
    group->addButton(open, 0);
    group->addButton(fresh, 1);
    open->setChecked(true);
    layout->addWidget(open);
    layout->addWidget(fresh);

    auto* buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setDefault(true);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);

    connect(browseFile, &QPushButton::clicked, this,
            &CBXMLImportWindowController::browseButtonClicked);
    connect(browseCovers, &QPushButton::clicked, this,
            &CBXMLImportWindowController::coverDirectoryBrowseButtonClicked);
    // Follows each change of the text, typed or set from code, so the Import button is right while
    // the user is still typing.
    connect(m_file, &QLineEdit::textChanged, this, &CBXMLImportWindowController::fileChanged);
    connect(m_covers, &QLineEdit::textChanged, this,
            [this](const QString& path) { m_settings.setCoverDirectory(path); });
    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.setDatabaseSelection(id); });
    connect(m_import, &QPushButton::clicked, this, &CBWindowController::commitWindow);
    connect(close, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    // The first text was set before textChanged was connected, so the button needs its state from
    // here.
    m_import->setEnabled(m_settings.importButtonEnabled());
}

void CBXMLImportWindowController::fileChanged(const QString& path)
{
    // Stored first, because the question below must be answered for the new path.
    m_settings.setImportFileName(path);
    m_import->setEnabled(m_settings.importButtonEnabled());
}

void CBXMLImportWindowController::browseButtonClicked()
{
    const QString path = m_openPanel(this, false, m_settings.importFileName());
    // A cancelled panel keeps the old path. Otherwise setText() raises textChanged, and
    // fileChanged() stores the path and updates the button.
    if (!path.isEmpty())
        m_file->setText(path);
}

void CBXMLImportWindowController::coverDirectoryBrowseButtonClicked()
{
    const QString path = m_openPanel(this, true, m_settings.coverDirectory());
    // As with the file, the settings get the folder through the field's textChanged, not from
    // here.
    if (!path.isEmpty())
        m_covers->setText(path);
}

} // namespace cv::exchange

#include "moc_CBXMLImportWindowController.cpp"
