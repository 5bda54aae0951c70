#pragma once

// Answers the modal window a command is about to open: the command blocks in the window's own
// event loop, so the answer comes from a timer.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace cv::test
{

// Waits for the first modal window that shows and runs the answer on it (the answer must close
// it). Waiting ends when the object goes, so an answer never reaches a later test's window.
class ModalAnswer
{
public:
    ModalAnswer(std::function<void(QWidget&)> answer, int timeoutMs)
        : m_timer(new QTimer(QApplication::instance()))
    {
        auto elapsed = std::make_shared<int>(0);
        QObject::connect(
            m_timer, &QTimer::timeout, m_timer,
            [timer = m_timer.data(), ran = m_ran, elapsed, timeoutMs, answer = std::move(answer)] {
                *elapsed += timer->interval();
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal->isVisible()) {
                    timer->stop();
                    *ran = true;
                    answer(*modal);
                } else if (*elapsed > timeoutMs) {
                    timer->stop();
                }
            });
        m_timer->start(20);
    }
    ~ModalAnswer() { delete m_timer.data(); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // Whether a modal window showed and was answered.
    bool ran() const { return *m_ran; }
    explicit operator bool() const { return ran(); }

private:
    std::shared_ptr<bool> m_ran = std::make_shared<bool>(false);
    QPointer<QTimer> m_timer;
};

// The window of type W that the modal belongs to: the modal itself, or the window whose sheet it
// is. A window that opens with a sheet up (a scan behind a progress bar) can show either first
// when the machine is busy.
template <class W>
W* modalWindowOf(QWidget& modal)
{
    for (QWidget* widget = &modal; widget; widget = widget->parentWidget())
        if (auto* window = qobject_cast<W*>(widget))
            return window;
    return nullptr;
}

// Answers the next modal window within `timeoutMs` with `answer`.
inline std::unique_ptr<ModalAnswer> onNextModal(std::function<void(QWidget&)> answer,
                                                int timeoutMs = 10000)
{
    return std::make_unique<ModalAnswer>(std::move(answer), timeoutMs);
}

} // namespace cv::test
