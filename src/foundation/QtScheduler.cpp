/*
 * Keeps one QTimer per scheduled task in a map keyed by id. A timeout carries only its id to
 * fire(), which looks the entry up again, so a task cancelled meanwhile is simply not found.
 */
#include "foundation/QtScheduler.h"

#include <QTimer>

namespace cv
{

QtScheduler::QtScheduler(QObject* parent)
    : QObject(parent)
{
}

QtScheduler::~QtScheduler()
{
    for (auto& [id, entry] : m_entries)
        delete entry.timer;
}

Scheduler::Id QtScheduler::schedule(std::chrono::milliseconds delay, bool repeat, Task task)
{
    // Ids count up from 1 and are not reused, so cancelling an old id cannot hit a newer task.
    const Id id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    timer->setInterval(delay);
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    m_entries.emplace(id, Entry{timer, std::make_shared<Task>(std::move(task)), repeat});
    timer->start();
    return id;
}

void QtScheduler::cancel(Id id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    it->second.timer->stop();
    it->second.timer->deleteLater();
    m_entries.erase(it);
}

bool QtScheduler::isPending(Id id) const
{
    return m_entries.contains(id);
}

void QtScheduler::fire(Id id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    // Keep the task alive on our own: it may cancel itself, which drops its entry.
    const std::shared_ptr<Task> task = it->second.task;
    // Dropped before the task runs, so isPending() is already false inside it.
    if (!it->second.repeat)
        cancel(id);
    (*task)();
}

} // namespace cv
