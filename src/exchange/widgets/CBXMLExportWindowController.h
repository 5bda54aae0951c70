#pragma once

#include "exchange/XMLExportController.h"
#include "ui/CBWindowController.h"

class QLineEdit;
class QRadioButton;

namespace cv
{
class Alerts;
}

namespace cv::exchange
{

class ProgressSheet;

// The "XMLExport" window: the file to write with a Browse button, all or the selected items,
// Export and Cancel. The export runs behind a progress sheet whose Cancel stops it; the window
// closes once the file is written.
class CBXMLExportWindowController : public CBWindowController
{
    Q_OBJECT
public:
    // Asks where the file goes: the chosen path, or empty when the user cancels.
    using SavePanel = std::function<QString(QWidget* parent, const QString& folder)>;

    CBXMLExportWindowController(XMLExportController::Services services, Alerts& alerts,
                                SavePanel savePanel = {}, QWidget* parent = nullptr);
    ~CBXMLExportWindowController() override;

    XMLExportController& controller() { return m_controller; }
    ProgressSheet* progressSheet() const { return m_sheet; }

    void browseButtonClicked();
    void exportButtonClicked();

private:
    void exportEnded(const ExportOutcome& outcome);

    XMLExportController m_controller;
    Alerts& m_alerts;
    SavePanel m_savePanel;
    QLineEdit* m_path = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_selected = nullptr;
    ProgressSheet* m_sheet = nullptr;
};

} // namespace cv::exchange
