#pragma once

#include <QFrame>

class QLabel;

namespace cv::mainwindow
{

// Stands in a pane of the document window until the pane's real view is put there: a title and a
// line saying what the pane will show, on the window's base colour.
class PanePlaceholder : public QFrame
{
    Q_OBJECT
public:
    PanePlaceholder(const QString& title, const QString& note, QWidget* parent = nullptr);

    QString title() const;

private:
    QLabel* m_title;
};

} // namespace cv::mainwindow
