#pragma once

#include "exchange/CBAddFilesControllerBase.h"
#include "ui/CBWindowController.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace cv::exchange
{

// The "AddLinkFiles" window over an add-files controller: the folder to scan, the files found
// one by one or grouped by folder with check boxes, and Add Checked. Nothing in this product
// opens it, since the product accepts no files; a product layer would.
class CBAddFilesWindow : public CBWindowController
{
    Q_OBJECT
public:
    CBAddFilesWindow(CBAddFilesControllerBase& controller, QWidget* parent = nullptr);

    QTreeWidget* outline() const { return m_outline; }
    QString filesFound() const;

    void scan(const QString& folder);
    void setFromFileName(bool fromFileName);
    void addCheckedFiles();

private:
    void reload();

    CBAddFilesControllerBase& m_controller;
    QLineEdit* m_path = nullptr;
    QLabel* m_found = nullptr;
    QTreeWidget* m_outline = nullptr;
    QButtonGroup* m_titles = nullptr;
};

} // namespace cv::exchange
