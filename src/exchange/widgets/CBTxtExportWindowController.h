#pragma once

#include "exchange/TxtExportController.h"
#include "ui/CBWindowController.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace cv
{
class Alerts;
}

namespace cv::exchange
{

class ProgressSheet;

// The "TxtExport" window: the file, the delimiter, qualifier and line-break choices, the title
// line, all or the selected items, their order, a preview of the first lines, Export and Cancel.
class CBTxtExportWindowController : public CBWindowController
{
    Q_OBJECT
public:
    CBTxtExportWindowController(TxtExportController::Services services, Alerts& alerts,
                                QWidget* parent = nullptr);
    ~CBTxtExportWindowController() override;

    TxtExportController& controller() { return m_controller; }
    ProgressSheet* progressSheet() const { return m_sheet; }
    QString previewText() const;

    void updatePreviewString();
    void browseButtonClicked();
    void exportButtonClicked();

private:
    void exportEnded(const ExportOutcome& outcome);
    // The two order choices name the column each sorts on first.
    void updateSortTitles();

    TxtExportController m_controller;
    Alerts& m_alerts;
    QLineEdit* m_path = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QRadioButton* m_customSort = nullptr;
    QRadioButton* m_mainSort = nullptr;
    ProgressSheet* m_sheet = nullptr;
};

} // namespace cv::exchange
