#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace cv::model
{

// A context's mailbox on its own thread: another context's save posts a note from any thread, and
// the merge runs here when the thread's event loop gets to it. The note's hand-over is marked for
// the thread checks, which cannot see the event queue's own lock.
class MergeReceiver final : public QObject
{
public:
    explicit MergeReceiver(std::function<void()> merge)
        : m_merge(std::move(merge))
    {
    }

    // Queues one merge; callable from any thread.
    void post();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_merge;
};

} // namespace cv::model
