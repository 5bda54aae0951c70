/*
 * Shows a row of stars in a popup and reports the chosen rating when it is hidden. Clicks and keys
 * change only the rating held here and repaint it; closing by any route leads to the hide event,
 * which sends the result once. The rating at opening is kept so that Escape can bring it back.
 */
#include "app/window/RatingPopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace cv::app
{

namespace
{

constexpr int kStarWidth = 18;
// Added on all four sides of the row of stars.
constexpr int kMargin = 8;
// A click this close to the row's left edge clears the rating.
constexpr int kClearWidth = 5;

} // namespace

RatingPopup::RatingPopup(int rating, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_opening(std::clamp(rating, 0, kMaxRating))
    , m_rating(m_opening)
{
    setObjectName(QStringLiteral("ratingPopup"));
    // Closing also deletes the popup, so whoever opened it must not keep a plain pointer beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(tr("Click a star to rate; the left edge clears the rating"));
    // Gives the popup its size before it is shown, which popupAt needs to keep it on the screen.
    resize(sizeHint());
}

RatingPopup::~RatingPopup() = default;

QSize RatingPopup::sizeHint() const
{
    return {kMaxRating * kStarWidth + 2 * kMargin, kStarWidth + 2 * kMargin};
}

QRect RatingPopup::starsRect() const
{
    return {kMargin, kMargin, kMaxRating * kStarWidth, kStarWidth};
}

// Takes any number, so the arrow keys can step past either end without a check of their own.
void RatingPopup::setRating(int rating)
{
    rating = std::clamp(rating, 0, kMaxRating);
    if (rating == m_rating)
        return;
    m_rating = rating;
    update();
}

// The stars start at x = 8: x below 13 gives 0, 13 to 25 the first star, 26 the second. Beyond the
// last star the result stays at the maximum.
int RatingPopup::ratingAt(int x) const
{
    const QRect stars = starsRect();
    if (x < stars.left() + kClearWidth)
        return 0;
    return std::clamp((x - stars.left()) / kStarWidth + 1, 0, kMaxRating);
}

void RatingPopup::popupAt(const QPoint& globalPos)
{
    QPoint at = globalPos;
    // If no screen contains the point, the position is used as it is.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen area, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);
}

void RatingPopup::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(kStarWidth - 2);
    painter.setFont(font);
    const QRect stars = starsRect();
    for (int star = 0; star < kMaxRating; ++star) {
        const QRect cell(stars.left() + star * kStarWidth, stars.top(), kStarWidth, kStarWidth);
        // Stars count from 0, so a rating of 3 fills stars 0, 1 and 2.
        const bool on = star < m_rating;
        painter.setPen(on ? QColor(0xe0, 0xa0, 0x10) : QColor(0x8a, 0x8a, 0x8a));
        painter.drawText(cell, Qt::AlignCenter,
                         on ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
    }
}

void RatingPopup::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A click outside closes the popup, as the platform does for every popup.
    if (!rect().contains(at)) {
        QFrame::mousePressEvent(event);
        return;
    }
    // A click sets the rating but leaves the popup open, so it can still be changed or undone.
    setRating(ratingAt(at.x()));
    event->accept();
}

void RatingPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setRating(m_rating - 1);
        return;
    case Qt::Key_Right:
        setRating(m_rating + 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    case Qt::Key_Escape:
        // The hide event still sends a rating after Escape, but it is the one from the opening.
        setRating(m_opening);
        close();
        return;
    default:
        // Digits above the highest rating are cut down to it by setRating.
        if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
            setRating(event->key() - Qt::Key_0);
            return;
        }
        QFrame::keyPressEvent(event);
    }
}

void RatingPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_committed)
        return;
    // Set before the signal, so a slot that hides the popup again cannot cause a second one.
    m_committed = true;
    emit committed(m_rating);
}

} // namespace cv::app

#include "moc_RatingPopup.cpp"
