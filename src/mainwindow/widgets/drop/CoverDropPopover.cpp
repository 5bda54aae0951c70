/*
 * Asks once how a dropped image is to be used and reports the answer through chosen. Closing
 * deletes the frame, so it must be created with new and serves a single question.
 */
#include "mainwindow/widgets/drop/CoverDropPopover.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::mainwindow
{

namespace
{

constexpr int kBelowAnchor = 8;

} // namespace

CoverDropPopover::CoverDropPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_copy(new QPushButton(tr("Copy to Image Folder"), this))
    , m_link(new QPushButton(tr("Link to File"), this))
    , m_dontAsk(new QCheckBox(tr("Don't ask again"), this))
{
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_link);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Use the dropped image as the front cover:"), this));
    layout->addLayout(buttons);
    layout->addWidget(m_dontAsk);

    // The check box is read before closing; close() only schedules the deletion, so the clicked
    // button outlives its own signal.
    auto choose = [this](int tag) {
        emit chosen(tag, m_dontAsk->isChecked());
        close();
    };
    connect(m_copy, &QPushButton::clicked, this, [choose] { choose(1); });
    connect(m_link, &QPushButton::clicked, this, [choose] { choose(2); });
}

void CoverDropPopover::openBelowCentreOf(const QWidget& anchor)
{
    // Sizing first makes width() right for centring: a centre at (500, 400) and a width of 300 put
    // the top left corner at (350, 408).
    adjustSize();
    show();
    const QPoint centre = anchor.mapToGlobal(anchor.rect().center());
    move(centre.x() - width() / 2, centre.y() + kBelowAnchor);
}

} // namespace cv::mainwindow

#include "moc_CoverDropPopover.cpp"
