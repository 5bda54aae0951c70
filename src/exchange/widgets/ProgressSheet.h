#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace cv::exchange
{

// The progress sheet of a long job: a bar from 0 to 100, one line of text and a Cancel button,
// shown window-modal on the window that started the job.
class ProgressSheet : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressSheet(QWidget* parent);

    // Sets the bar, and the text when one is given.
    void setProgress(double percent, const QString& message = {});
    // A moving bar while the length of the job is not known yet.
    void setIndeterminate(bool indeterminate);
    QString message() const;
    int value() const;

    // Esc asks the job to stop, as Cancel does; the sheet goes once the job has ended.
    void reject() override { emit cancelClicked(); }

signals:
    void cancelClicked();

private:
    QProgressBar* m_bar = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace cv::exchange
