/*
 * Takes covers dropped anywhere on the details page by filtering the events of the page and its
 * child widgets. A drag is accepted only while an item is shown and the data holds an image file
 * or an image. A drop then goes to m_drop, and a file for which it has no stored choice opens a
 * popover whose answer is passed back to it.
 */
#include "app/window/DetailsCoverDrops.h"

#include "mainwindow/widgets/drop/CoverDropPopover.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QWidget>

namespace cv::app
{

DetailsCoverDrops::DetailsCoverDrops(QWidget& page, document::UserDefaults& defaults, Hooks hooks,
                                     QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_hooks(std::move(hooks))
    , m_drop(defaults, m_hooks.drop)
{
    // Only the children that exist now are watched; a widget added to the page later gets no
    // filter.
    QList<QWidget*> watched = page.findChildren<QWidget*>();
    watched.prepend(&page);
    for (QWidget* widget : watched) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(this);
    }
}

DetailsCoverDrops::~DetailsCoverDrops()
{
    // The popover is a child of the page and could outlive this object, with nobody left to take
    // its answer.
    delete m_popover.data();
}

bool DetailsCoverDrops::accepts(const QMimeData* data) const
{
    if (!data || !m_hooks.shownItem || !m_hooks.shownItem())
        return false;
    return mainwindow::CoverDrop::droppedImageFile(data).has_value() || data->hasImage();
}

bool DetailsCoverDrops::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!accepts(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        // Returning true keeps the event from the widget itself; false leaves data that is not a
        // cover to the widget's own handling.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!accepts(drop->mimeData()))
            return false;
        drop->acceptProposedAction();
        dropped(drop->mimeData());
        return true;
    }
    default:
        return false;
    }
}

void DetailsCoverDrops::dropped(const QMimeData* data)
{
    model::CBCollectible* item = m_hooks.shownItem();
    // A file takes precedence when the data carries both a file and an image.
    if (const auto file = mainwindow::CoverDrop::droppedImageFile(data)) {
        if (m_drop.dropFile(item, *file))
            return;
        // No stored choice: the popover asks, and its answer goes to the item shown at the drop.
        delete m_popover.data();
        m_popover = new mainwindow::CoverDropPopover(&m_page);
        connect(m_popover, &mainwindow::CoverDropPopover::chosen, this,
                [this, item](int tag, bool remember) {
                    // The page moved on to another comic meanwhile: the file is not its cover.
                    if (m_hooks.shownItem() == item)
                        m_drop.choose(item, static_cast<mainwindow::CoverDrop::Action>(tag),
                                      remember);
                    // Deleted later because the popover is still emitting the signal that called
                    // this.
                    m_popover->deleteLater();
                });
        m_popover->openBelowCentreOf(m_page);
        return;
    }
    // Reached only without a usable file, so accepts has already found image data here.
    m_drop.dropImage(item, qvariant_cast<QImage>(data->imageData()));
}

} // namespace cv::app

#include "moc_DetailsCoverDrops.cpp"
