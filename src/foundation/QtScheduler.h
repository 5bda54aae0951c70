#pragma once

#include "foundation/Scheduler.h"

#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace cv
{

// The product's scheduler: one QTimer per task, on the thread that owns this object.
class QtScheduler final : public QObject, public Scheduler
{
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    Id schedule(std::chrono::milliseconds delay, bool repeat, Task task) override;
    void cancel(Id id) override;
    bool isPending(Id id) const override;

private:
    struct Entry {
        QTimer* timer; // owned; deleted later so that a task may cancel itself while it runs
        std::shared_ptr<Task> task;
        bool repeat;
    };

    void fire(Id id);

    std::map<Id, Entry> m_entries;
    Id m_nextId = 1;
};

} // namespace cv
