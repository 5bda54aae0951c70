/*
 * Shows the scanner manager's text in a modal dialog and keeps it current through a signal.
 * runModal() blocks until the dialog ends, and closeModal() is how other code ends it.
 */
#include "scanners/widgets/ScannersDialog.h"

#include "scanners/CBScannerManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cv::scanners
{

ScannersDialog::ScannersDialog(CBScannerManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_text(new QLabel(manager.scannerDialogText(), this))
    , m_close(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("Scanners"));
    setWindowTitle(tr("Scanners"));
    setModal(true);
    m_text->setObjectName(QStringLiteral("scannerDialogText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(260);
    m_close->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    connect(&manager, &CBScannerManager::scannerDialogTextChanged, m_text, &QLabel::setText);
    // The click goes to the manager rather than to accept(), so the manager decides about closing.
    // It is captured by reference and must outlive the dialog.
    connect(m_close, &QPushButton::clicked, this, [&manager] { manager.closeScannerDialog(); });
}

void ScannersDialog::runModal()
{
    // The size must be final before centring, as rect().center() depends on it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void ScannersDialog::closeModal()
{
    accept();
}

} // namespace cv::scanners

#include "moc_ScannersDialog.cpp"
