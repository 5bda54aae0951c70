#pragma once

#include "ui/CBWindowController.h"

#include <QList>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace cv
{

class CropImageView;
class SearchImagesController;

// The cover image search window: keyword checkboxes and the search text, the thumbnails of the
// results, the selected picture with its crop selection, and Crop, Use and Cancel. It renders the
// controller's state and forwards what the user does; the rules are the controller's. Use ends the
// window committed; the opener then reads the controller's filePath().
class SearchImagesWindow : public CBWindowController
{
    Q_OBJECT
public:
    // The controller must outlive the window.
    explicit SearchImagesWindow(SearchImagesController& controller, QWidget* parent = nullptr);

    // Loads the controller's keywords into the window; starts the search when autoStart is on.
    void load(bool autoStart);

private:
    void buildCheckBoxes();
    void showSearchState();
    void showResults();
    void showThumbnail(int index);
    void showPicture();
    void selectCurrentResult();

    SearchImagesController& m_controller;
    QGroupBox* m_searchPanel;
    QGridLayout* m_checkBoxGrid;
    QList<QCheckBox*> m_checkBoxes;
    QLineEdit* m_searchField;
    QPushButton* m_searchButton;
    QListView* m_thumbnails;
    QStandardItemModel* m_model;
    QLabel* m_bottomLabel;
    QLabel* m_poweredLabel;
    CropImageView* m_imageView;
    QPushButton* m_cropButton;
    QPushButton* m_useButton;
    QPushButton* m_cancelButton;
};

} // namespace cv
