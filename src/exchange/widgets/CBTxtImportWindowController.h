#pragma once

#include "exchange/CBTxtImport.h"
#include "ui/CBWindowController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cv
{
class Alerts;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::exchange
{

class ProgressSheet;

// The "TxtImport" window: the file, the delimiter and qualifier, the expected line format, a
// preview of the first 25 records, Import and Cancel. Import reads the whole file into new
// comics, saves them and closes the window; a problem is shown and nothing is created.
class CBTxtImportWindowController : public CBWindowController
{
    Q_OBJECT
public:
    CBTxtImportWindowController(document::UserDefaults& defaults, CBTxtImport importer,
                                Alerts& alerts, QWidget* parent = nullptr);
    ~CBTxtImportWindowController() override;

    QTableWidget* previewTable() const { return m_table; }
    QString dataFormatString() const;
    int created() const { return m_created; }

    void setImportFileName(const QString& path);
    void importButtonClicked();

private:
    void refreshPreview();

    document::UserDefaults& m_defaults;
    CBTxtImport m_importer;
    Alerts& m_alerts;
    int m_delimiter = 0;
    int m_qualifier = 0;
    int m_lineBreak = 0;
    int m_created = 0;
    QLineEdit* m_path = nullptr;
    QLabel* m_format = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_import = nullptr;
    ProgressSheet* m_sheet = nullptr;
};

} // namespace cv::exchange
