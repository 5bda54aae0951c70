/*
 * Asks for the folder that is to replace a base folder and gives it back through newBase(). The
 * field starts with the folder found by startFolder(). Browse and OK both store their folder under
 * kReplacePathKey, the first key startFolder() looks at, so it is offered again next time. The
 * defaults are held by reference and must outlive the panel.
 */
#include "exchange/widgets/ManualRepairPanel.h"

#include "document/UserDefaults.h"
#include "foundation/AppFolders.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::exchange
{

namespace
{

// The folder offered first: the last one chosen, else the external image folder, else the
// Desktop.
QString startFolder(const document::UserDefaults& defaults)
{
    // The order is the priority: with the first key empty and the second holding /pics, the result
    // is /pics.
    for (const char* key : {ManualRepairPanel::kReplacePathKey, "kPreferencesSaveImageFolder"})
        if (const QString folder = defaults.stringValue(QLatin1String(key)); !folder.isEmpty())
            return folder;
    return AppFolders::desktopFolder();
}

} // namespace

ManualRepairPanel::ManualRepairPanel(const QString& currentBase, document::UserDefaults& defaults,
                                     FolderPanel folderPanel, QWidget* parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_folderPanel(std::move(folderPanel))
{
    setObjectName(QStringLiteral("manualPanel"));
    setWindowTitle(tr("Replace Base Folder"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* current = new QLabel(currentBase, this);
    current->setObjectName(QStringLiteral("manualCurrentBaseFolder"));
    // Lets the user copy the old path, although it cannot be edited.
    current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Replace:"), current);
    auto* row = new QHBoxLayout;
    m_newBase = new QLineEdit(startFolder(defaults), this);
    m_newBase->setObjectName(QStringLiteral("manualNewBaseFolder"));
    m_newBase->setMinimumWidth(360);
    auto* browseButton = new QPushButton(tr("Browse..."), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    row->addWidget(m_newBase);
    row->addWidget(browseButton);
    form->addRow(tr("With:"), row);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("manualOKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("manualCancelButton"));
    layout->addWidget(buttons);
    connect(browseButton, &QPushButton::clicked, this, &ManualRepairPanel::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &ManualRepairPanel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ManualRepairPanel::reject);
    // Spaces alone count as no folder. With the button as the receiver, the connection ends when
    // the button does, so the captured pointer cannot be used after that.
    connect(m_newBase, &QLineEdit::textChanged, buttons->button(QDialogButtonBox::Ok),
            [ok = buttons->button(QDialogButtonBox::Ok)](const QString& text) {
                ok->setEnabled(!text.trimmed().isEmpty());
            });
    m_newBase->setFocus();
}

QString ManualRepairPanel::newBase() const
{
    // Both the check and the stored value go through this trimming, so " /a/b " is stored as /a/b.
    return m_newBase->text().trimmed();
}

void ManualRepairPanel::browse()
{
    // Called without a test, so the constructor must be given a callable panel.
    const QString folder = m_folderPanel(this, newBase());
    if (folder.isEmpty())
        return;
    m_newBase->setText(folder);
    // Stored at once, so the folder is remembered even if the panel is then cancelled.
    m_defaults.setValue(QLatin1String(kReplacePathKey), folder);
}

void ManualRepairPanel::accept()
{
    // A blank field keeps the panel open, whichever way accept() was reached.
    if (newBase().isEmpty())
        return;
    // Stored before the base class closes the dialog, so whoever reacts to the acceptance finds
    // the new value in the defaults.
    m_defaults.setValue(QLatin1String(kReplacePathKey), newBase());
    QDialog::accept();
}

} // namespace cv::exchange

#include "moc_ManualRepairPanel.cpp"
