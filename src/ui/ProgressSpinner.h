#pragma once

#include <QTimer>
#include <QWidget>

namespace cv
{

// A small indeterminate spinning indicator. It shows only while it spins: stopping hides it.
class ProgressSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kSpokes = 12;

    QTimer m_timer;
    int m_step = 0;
};

} // namespace cv
