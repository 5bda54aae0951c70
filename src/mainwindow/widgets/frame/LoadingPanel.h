#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace cv::mainwindow
{

// The small panel that shows while a database opens, with a busy indicator and a text that says
// whether the database is being brought up to date.
class LoadingPanel : public QDialog
{
    Q_OBJECT
public:
    explicit LoadingPanel(QWidget* parent = nullptr);

    // Shows the panel in front with the loading text, or the migration text when `migrating`,
    // and paints it at once: the opening that follows blocks the event loop.
    void showLoadingPanel(bool migrating);
    void setLoadingText(const QString& text);
    QString loadingText() const;
    void hideLoadingPanel();

private:
    void paintNow();

    QLabel* m_text;
    QProgressBar* m_spinner;
};

} // namespace cv::mainwindow
