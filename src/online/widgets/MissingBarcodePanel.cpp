/*
 * Shows a small form for a barcode without a match and sends what the user typed as a report. Each
 * change to the series or issue number repeats the completeness check, which decides whether
 * Submit is enabled; submitting starts the request and closes the dialog as accepted.
 */
#include "online/widgets/MissingBarcodePanel.h"

#include "online/MissingBarcodeReport.h"
#include "online/OnlineEnvironment.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{

MissingBarcodePanel::MissingBarcodePanel(OnlineEnvironment& environment, const QString& barcode,
                                         QWidget* parent)
    : QDialog(parent)
    , m_environment(environment)
    , m_barcode(barcode)
{
    setWindowTitle(tr("Report Missing Barcode"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("No comic was found for the barcode %1. If you know which issue "
                                "it belongs to, you can report it so that it can be added.")
                                 .arg(barcode.toHtmlEscaped()),
                             this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    m_series = new QLineEdit(this);
    m_issueNumber = new QLineEdit(this);
    m_issueExtension = new QLineEdit(this);
    form->addRow(tr("Series:"), m_series);
    form->addRow(tr("Issue number:"), m_issueNumber);
    form->addRow(tr("Issue extension:"), m_issueExtension);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The accept role makes a click raise the box's accepted signal, which is connected to
    // submit() and not directly to accept().
    m_submit = buttons->addButton(tr("Submit"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &MissingBarcodePanel::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The extension is not watched: the completeness check is passed an empty one, so its text
    // cannot change the answer.
    for (QLineEdit* field : {m_series, m_issueNumber})
        connect(field, &QLineEdit::textChanged, this, &MissingBarcodePanel::updateSubmitButton);
    // No textChanged has fired yet, so the button's first state has to be set here.
    updateSubmitButton();
}

void MissingBarcodePanel::updateSubmitButton()
{
    m_submit->setEnabled(
        MissingBarcodeReport::isComplete({m_series->text(), m_issueNumber->text(), {}, m_barcode}));
}

void MissingBarcodePanel::submit()
{
    // The request outlives the panel; it ends on its own.
    MissingBarcodeReport::send(
        m_environment,
        {m_series->text(), m_issueNumber->text(), m_issueExtension->text(), m_barcode},
        &m_environment.network());
    // Closes without waiting for the reply, so an accepted result does not mean the report
    // arrived.
    accept();
}

} // namespace cv

#include "moc_MissingBarcodePanel.cpp"
