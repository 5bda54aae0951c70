#pragma once

#include "exchange/OrphanImages.h"
#include "exchange/widgets/OrphanImagesModel.h"
#include "ui/CBWindowController.h"

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QTableView;

namespace cv
{
class Alerts;
}

namespace cv::exchange
{

// The "OrphanImages" window: the image files of the database's image folder that no record
// uses, as a list and as thumbnails with their sizes; the checked ones go to the Trash. Rows and
// thumbnails are filled as they come into view, so the window opens at once over thousands of
// images (a benchmark may build it over any document the same way).
class CBOrphanImagesController : public CBWindowController
{
    Q_OBJECT
public:
    CBOrphanImagesController(OrphanImages orphans, Alerts& alerts, QString databasePath,
                             QWidget* parent = nullptr);

    const std::vector<CBOrphanImageItem>& imagesToRemove() const;
    const OrphanImagesModel& model() const { return *m_model; }
    QString countLabel() const;
    QString sizeLabel() const;
    bool deleteEnabled() const;

    void scan();
    // Sets the flag of `row` and of every selected row, as a click on a row's box does.
    void setChecked(int row, bool checked);
    void selectAll(bool checked);
    void removeImages();

private:
    void updateLabels();

    OrphanImages m_orphans;
    Alerts& m_alerts;
    OrphanImagesModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QListView* m_thumbnails = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_size = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace cv::exchange
