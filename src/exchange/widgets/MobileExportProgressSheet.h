#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace cv::exchange
{

// The sheet over the export window while changes are worked out or a package is built and
// delivered: a text, a bar and Cancel.
class MobileExportProgressSheet final : public QDialog
{
    Q_OBJECT
public:
    explicit MobileExportProgressSheet(QWidget* parent);

    // A null message keeps the text; an indeterminate report makes the bar a busy one.
    void setProgress(float percent, const QString& message, bool indeterminate);
    QString text() const;
    int value() const;

    // Escape, or closing the sheet, is Cancel: the work stops, not only the sheet.
    void reject() override { emit cancelClicked(); }

signals:
    void cancelClicked();

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};

} // namespace cv::exchange
