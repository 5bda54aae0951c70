#pragma once

#include "folders/CBFolder.h"

#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace cv::mainwindow
{

// The path of the selected folder from the root down, one flat button a folder; a click on a
// button asks for that folder (by its cell's URL, whose last component is its identifier).
class PathBar final : public QWidget
{
    Q_OBJECT
public:
    explicit PathBar(QWidget* parent = nullptr);

    void setCells(const QList<CBFolder::PathCell>& cells);
    QList<QToolButton*> buttons() const;

signals:
    void cellClicked(const QString& url);

private:
    QHBoxLayout* m_layout = nullptr;
};

} // namespace cv::mainwindow
