#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::exchange
{

class CBMobileExportWindowController;
class MobileExportChangesSheet;
class MobileExportProgressSheet;

// The "MobileExport" window: where the collection goes (a device found on the network or a
// folder), Replace or Update, all or the selected items, the status line, and the start button.
// It renders its controller's state and forwards every click; the progress and change sheets
// open over it.
class MobileExportDialog final : public QDialog
{
    Q_OBJECT
public:
    MobileExportDialog(CBMobileExportWindowController& controller,
                       const CBApplicationDelegate& metadata, QWidget* parent = nullptr);

    MobileExportProgressSheet* progressSheet() const { return m_progress; }
    MobileExportChangesSheet* changesSheet() const { return m_changes; }

    // Asks for the folder of the saved package; the product shows a folder dialog.
    void setFolderChooser(std::function<QString(const QString& current)> chooser)
    {
        m_chooseFolder = std::move(chooser);
    }

private:
    void refresh();
    void refreshDevices();
    void browse();

    CBMobileExportWindowController& m_controller;
    MobileExportProgressSheet* m_progress;
    MobileExportChangesSheet* m_changes;
    QButtonGroup* m_target;
    QButtonGroup* m_mode;
    QButtonGroup* m_items;
    QListWidget* m_devices;
    QLabel* m_cannotFindLabel;
    QPushButton* m_cannotFindButton;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QRadioButton* m_allItems;
    QRadioButton* m_selectedItems;
    QRadioButton* m_replace;
    QRadioButton* m_update;
    QLabel* m_itemsTitle;
    QLabel* m_message;
    QPushButton* m_start;
    std::function<QString(const QString&)> m_chooseFolder;
    bool m_refreshing = false;
};

} // namespace cv::exchange
