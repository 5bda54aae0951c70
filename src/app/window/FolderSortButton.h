#pragma once

#include <QObject>
#include <QPointer>

class QToolButton;

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

// The folder panel's sort-direction button, beside the folder-set pull-down of the status line:
// a click turns the user default "kPreferencesFoldersAsc" over (1 A to Z, 0 Z to A), shows the
// direction now in force and rebuilds the folder tree, which reads the setting as it orders the
// folders. It shows while the collection is grouped into folders. Made once the window's lists
// and commands are bound; the window keeps it as a document part.
class FolderSortButton final : public QObject
{
    Q_OBJECT
public:
    // `defaults` must outlive this object.
    FolderSortButton(mainwindow::CBLayoutWindowController& window,
                     document::UserDefaults& defaults);
    ~FolderSortButton() override;

    QToolButton* button() const;
    bool ascending() const;
    // The button's command.
    void updateFoldersAsc();

private:
    void showDirection();
    void showWhileGrouped();

    mainwindow::CBLayoutWindowController& m_window;
    document::UserDefaults& m_defaults;
    QPointer<QToolButton> m_button;
};

} // namespace cv::app
