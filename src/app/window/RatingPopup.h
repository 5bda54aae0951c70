#pragma once

#include <QFrame>

namespace cv::app
{

// The details pane's rating editor: a row of ten stars in a small window that pops up at the
// pointer, on the list's scale (0 to 10). A click on a star chooses that many, a click at the
// row's left edge none; the keys Left and Right step by one. However the window closes (a click
// elsewhere, Return, Escape), the rating shown then is committed, once; Escape first puts back
// the rating it opened with.
class RatingPopup final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxRating = 10;

    // `rating` outside 0 to 10 shows as its nearest end.
    explicit RatingPopup(int rating, QWidget* parent = nullptr);
    ~RatingPopup() override;

    int rating() const { return m_rating; }
    void setRating(int rating);
    // The rating a click at `x` (in the popup's coordinates) chooses.
    int ratingAt(int x) const;

    // Opens at `globalPos`, kept on the screen.
    void popupAt(const QPoint& globalPos);

signals:
    void committed(int rating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    QSize sizeHint() const override;

private:
    QRect starsRect() const;

    const int m_opening;
    int m_rating;
    bool m_committed = false;
};

} // namespace cv::app
