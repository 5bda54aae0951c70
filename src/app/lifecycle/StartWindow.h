#pragma once

#include <QMainWindow>

namespace cv::app
{

struct FileCommands;

// The window shown while no database is open: the File menu and the two ways to begin. Closing
// it quits the application.
class StartWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit StartWindow(const FileCommands& commands, QWidget* parent = nullptr);

signals:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace cv::app
