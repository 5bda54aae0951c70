#pragma once

#include "mainwindow/drop/CoverDrop.h"
#include "mainwindow/widgets/drop/CoverDropPopover.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace cv::app
{

// An image dropped on the details page becomes the front cover of the comic shown there. The
// page's widget and its inner widgets (the web view draws in a child) are watched from here;
// without a stored choice a popover below the page asks whether to copy or to link the file.
class DetailsCoverDrops final : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        // The comic the page shows; none leaves a drop refused.
        std::function<model::CBCollectible*()> shownItem;
        mainwindow::CoverDrop::Services drop;
    };

    // `page` is the details page's widget; `defaults` must outlive this.
    DetailsCoverDrops(QWidget& page, document::UserDefaults& defaults, Hooks hooks,
                      QObject* parent = nullptr);
    ~DetailsCoverDrops() override;

    mainwindow::CoverDrop& coverDrop() { return m_drop; }
    // The popover of the drop that waits for the user's choice; nullptr otherwise.
    mainwindow::CoverDropPopover* popover() const { return m_popover; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool accepts(const QMimeData* data) const;
    void dropped(const QMimeData* data);

    QWidget& m_page;
    Hooks m_hooks;
    mainwindow::CoverDrop m_drop;
    QPointer<mainwindow::CoverDropPopover> m_popover;
};

} // namespace cv::app
