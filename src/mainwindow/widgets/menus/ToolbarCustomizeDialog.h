#pragma once

#include "ui/CBWindowController.h"

#include <QStringList>

class QListWidget;

namespace cv::mainwindow
{

// Lets the user arrange the toolbar: the palette lists every item the toolbar may hold, in its
// fixed order; items are added to, removed from and moved within the arrangement on the right.
// The space and the separator may be added any number of times, every other item once.
class ToolbarCustomizeDialog : public CBWindowController
{
    Q_OBJECT
public:
    ToolbarCustomizeDialog(const QStringList& current, QWidget* parent = nullptr);

    // The arrangement as the user left it.
    QStringList identifiers() const;

    QListWidget* palette() const { return m_palette; }
    QListWidget* arrangement() const { return m_arrangement; }

    // The buttons' work, also reachable by double clicks.
    void addSelected();
    void removeSelected();
    void moveSelected(int delta);
    void useDefaults();

private:
    void setArrangement(const QStringList& identifiers);
    bool canAdd(const QString& identifier) const;

    QListWidget* m_palette = nullptr;
    QListWidget* m_arrangement = nullptr;
};

} // namespace cv::mainwindow
