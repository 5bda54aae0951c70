/*
 * Shows how far an export has got in a window-modal sheet that its owner drives through
 * setProgress(). Cancel and reject() both only emit cancelClicked and leave the sheet open, so
 * whoever handles that signal has to stop the work and close the sheet.
 */
#include "exchange/widgets/MobileExportProgressSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::exchange
{

MobileExportProgressSheet::MobileExportProgressSheet(QWidget* parent)
    : QDialog(parent)
    , m_text(new QLabel)
    , m_bar(new QProgressBar)
{
    setObjectName(QStringLiteral("progressPanel"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Exporting"));
    m_text->setObjectName(QStringLiteral("progressTextField"));
    m_text->setMinimumWidth(360);
    m_bar->setObjectName(QStringLiteral("progressIndicator"));
    m_bar->setRange(0, 100);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("exportSheetCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &MobileExportProgressSheet::cancelClicked);
    // The label, bar and button box were made without a parent; adding them to this installed
    // layout makes the sheet their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
}

void MobileExportProgressSheet::setProgress(float percent, const QString& message,
                                            bool indeterminate)
{
    // An empty message keeps the last text just as a null one does.
    if (!message.isEmpty())
        m_text->setText(message);
    if (indeterminate) {
        m_bar->setRange(0, 0);
        return;
    }
    // Ends a busy state left by an earlier report. The cast drops the fraction and the bound
    // limits the rest: 99.9 shows 99, 130 shows 100.
    m_bar->setRange(0, 100);
    m_bar->setValue(qBound(0, int(percent), 100));
}

QString MobileExportProgressSheet::text() const
{
    return m_text->text();
}

int MobileExportProgressSheet::value() const
{
    return m_bar->value();
}

} // namespace cv::exchange

#include "moc_MobileExportProgressSheet.cpp"
