#pragma once

#include "exchange/OrphanImages.h"
#include "ui/CBWindowController.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace cv
{
class Alerts;
}

namespace cv::exchange
{

// The "OrphanImages" window: the image files of the database's image folder that no record
// uses, as a list and as thumbnails with their sizes; the checked ones go to the Trash.
class CBOrphanImagesController : public CBWindowController
{
    Q_OBJECT
public:
    CBOrphanImagesController(OrphanImages orphans, Alerts& alerts, QString databasePath,
                             QWidget* parent = nullptr);

    const std::vector<CBOrphanImageItem>& imagesToRemove() const { return m_items; }
    QString countLabel() const;
    QString sizeLabel() const;
    bool deleteEnabled() const;

    void scan();
    void setChecked(int row, bool checked);
    void selectAll(bool checked);
    void removeImages();

private:
    void reload();
    void updateLabels();

    OrphanImages m_orphans;
    Alerts& m_alerts;
    std::vector<CBOrphanImageItem> m_items;
    QTableWidget* m_table = nullptr;
    QListWidget* m_thumbnails = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_size = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_filling = false;
};

} // namespace cv::exchange
