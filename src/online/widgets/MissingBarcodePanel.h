#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cv
{

class OnlineEnvironment;

// The small sheet offered when one scanned barcode of a search pass found nothing: the user may
// name the series and issue it belongs to and send that to the online database, or let it be.
class MissingBarcodePanel : public QDialog
{
    Q_OBJECT

public:
    // The environment must outlive the panel.
    MissingBarcodePanel(OnlineEnvironment& environment, const QString& barcode,
                        QWidget* parent = nullptr);

    QString barcode() const { return m_barcode; }
    QLineEdit* seriesField() const { return m_series; }
    QLineEdit* issueNumberField() const { return m_issueNumber; }
    QLineEdit* issueExtensionField() const { return m_issueExtension; }
    QPushButton* submitButton() const { return m_submit; }

private:
    void submit();
    void updateSubmitButton();

    OnlineEnvironment& m_environment;
    QString m_barcode;
    QLineEdit* m_series = nullptr;
    QLineEdit* m_issueNumber = nullptr;
    QLineEdit* m_issueExtension = nullptr;
    QPushButton* m_submit = nullptr;
};

} // namespace cv
