#pragma once

#include "exchange/XMLImportSettings.h"
#include "ui/CBWindowController.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace cv::exchange
{

// The "XMLImport" window: the file to import and the cover folder with their Browse buttons,
// the open or a new database, Import and Close. Import commits the window; the import itself
// runs on the database afterwards, behind its progress sheet.
class CBXMLImportWindowController : public CBWindowController
{
    Q_OBJECT
public:
    // Asks for a file (folder false) or a folder; empty when the user cancels.
    using OpenPanel = std::function<QString(QWidget* parent, bool folder, const QString& start)>;

    CBXMLImportWindowController(document::UserDefaults& defaults, OpenPanel openPanel = {},
                                QWidget* parent = nullptr);

    XMLImportSettings& settings() { return m_settings; }

    void browseButtonClicked();
    void coverDirectoryBrowseButtonClicked();

private:
    void fileChanged(const QString& path);

    XMLImportSettings m_settings;
    OpenPanel m_openPanel;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_covers = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace cv::exchange
