#pragma once

#include "scanners/ScannerDialog.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace cv::scanners
{

class CBScannerManager;

// "Scanners": the manager's finding in one line and an OK button. The text follows the manager
// while the dialog is open, so a reader plugged in meanwhile shows at once.
class ScannersDialog final : public QDialog, public ScannerDialog
{
    Q_OBJECT
public:
    explicit ScannersDialog(CBScannerManager& manager, QWidget* parent = nullptr);

    void runModal() override;
    void closeModal() override;
    void hide() override { QDialog::hide(); }

    QLabel* textLabel() const { return m_text; }
    QPushButton* closeButton() const { return m_close; }

private:
    QLabel* m_text;
    QPushButton* m_close;
};

} // namespace cv::scanners
