#pragma once

#include "mainwindow/drop/DropAssigner.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QDropEvent;

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::mainwindow
{
class DocumentLists;
}

namespace cv::app
{

// Items dragged from the item list onto a folder take the folder's value. The drag starts in
// the list's viewport and ends in the folder panel's; both are watched from here, so the views
// stay plain. The dragged rows are raw pointers into the store: they are forgotten whenever the
// folder tree or the list is rebuilt.
class ListFolderDrops final : public QObject
{
    Q_OBJECT
public:
    // `lists` must outlive this; `findField` answers the open database's user-defined field of a
    // meta key; `save` writes the database and answers whether it could.
    ListFolderDrops(mainwindow::DocumentLists& lists, const CBApplicationDelegate& registry,
                    decltype(mainwindow::DropServices::findField) findField,
                    std::function<bool()> save, QObject* parent = nullptr);

    mainwindow::DropAssigner& assigner() { return m_assigner; }
    // The outcome of the last drop on a folder; nothing when it was refused.
    const std::optional<mainwindow::DropAssigner::Result>& lastDrop() const { return m_lastDrop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool listViewportEvent(QEvent* event);
    bool folderViewportEvent(QEvent* event);
    void startDrag();
    bool acceptsAt(const QDropEvent& event) const;

    mainwindow::DocumentLists& m_lists;
    mainwindow::DropAssigner m_assigner;
    std::optional<QPoint> m_pressedAt;
    std::optional<mainwindow::DropAssigner::Result> m_lastDrop;
};

} // namespace cv::app
