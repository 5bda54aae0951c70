#pragma once

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace cv::model
{

// Where observers are registered; a handle ends its registration through it.
class ObserverRegistry
{
public:
    virtual ~ObserverRegistry() = default;
    virtual void unregister(quint64 token) = 0;
};

// One observer's registration, tied to the owner's lifetime: destroying (or resetting) the handle
// unregisters, so an observer whose owner is gone is never called. It holds the registry weakly,
// so a handle that outlives its context or notification center does nothing when it goes.
class [[nodiscard]] ObserverHandle
{
public:
    ObserverHandle() = default;
    ObserverHandle(std::weak_ptr<ObserverRegistry> registry, quint64 token)
        : m_registry(std::move(registry))
        , m_token(token)
    {
    }
    ~ObserverHandle() { reset(); }
    ObserverHandle(ObserverHandle&& other) noexcept
        : m_registry(std::move(other.m_registry))
        , m_token(std::exchange(other.m_token, 0))
    {
    }
    ObserverHandle& operator=(ObserverHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_registry = std::move(other.m_registry);
            m_token = std::exchange(other.m_token, 0);
        }
        return *this;
    }
    ObserverHandle(const ObserverHandle&) = delete;
    ObserverHandle& operator=(const ObserverHandle&) = delete;

    void reset()
    {
        if (const std::shared_ptr<ObserverRegistry> registry = m_registry.lock())
            registry->unregister(m_token);
        m_registry.reset();
        m_token = 0;
    }
    // Registered, with its registry still alive.
    bool isActive() const { return m_token != 0 && !m_registry.expired(); }

private:
    std::weak_ptr<ObserverRegistry> m_registry;
    quint64 m_token = 0;
};

// Observers in registration order. Safe to change from any thread, also from inside a delivery:
// forEach works on a snapshot and skips an entry unregistered before its turn. Unregistering waits
// for the entry's calls in progress on other threads, so once a handle's reset() has returned its
// observer is not running anywhere and its owner may go (a call on the resetting thread itself,
// an observer that resets its own handle, is not waited for). Made only as a shared object, which
// the handles watch.
template <class Entry>
class ObserverList final : public ObserverRegistry,
                           public std::enable_shared_from_this<ObserverList<Entry>>
{
public:
    static std::shared_ptr<ObserverList> create()
    {
        return std::shared_ptr<ObserverList>(new ObserverList);
    }

    ObserverHandle add(Entry entry)
    {
        std::lock_guard lock(m_mutex);
        const quint64 token = m_nextToken++;
        m_entries.emplace(token, std::make_shared<const Entry>(std::move(entry)));
        return ObserverHandle(this->weak_from_this(), token);
    }
    void unregister(quint64 token) override
    {
        std::shared_ptr<const Entry> removed; // released outside the lock
        std::unique_lock lock(m_mutex);
        if (auto it = m_entries.find(token); it != m_entries.end()) {
            removed = std::move(it->second);
            m_entries.erase(it);
        }
        const std::thread::id self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            const auto [first, last] = m_running.equal_range(token);
            return std::all_of(first, last, [&](const auto& call) { return call.second == self; });
        });
    }
    // Entries added during the round wait for the next one.
    template <class F>
    void forEach(F&& call) const
    {
        std::vector<std::pair<quint64, std::shared_ptr<const Entry>>> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot.assign(m_entries.begin(), m_entries.end());
        }
        const std::thread::id self = std::this_thread::get_id();
        for (const auto& [token, entry] : snapshot) {
            std::multimap<quint64, std::thread::id>::iterator running;
            {
                std::lock_guard lock(m_mutex);
                if (!m_entries.count(token))
                    continue;
                running = m_running.emplace(token, self);
            }
            // Ended however the call ends, so an unregistering thread is never left waiting.
            struct Finish {
                const ObserverList& list;
                std::multimap<quint64, std::thread::id>::iterator running;
                ~Finish()
                {
                    std::lock_guard lock(list.m_mutex);
                    list.m_running.erase(running);
                    list.m_idle.notify_all();
                }
            } const finish{*this, running};
            call(*entry);
        }
    }

private:
    ObserverList() = default;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_idle;
    // The calls in progress: entry and calling thread.
    mutable std::multimap<quint64, std::thread::id> m_running;
    std::map<quint64, std::shared_ptr<const Entry>> m_entries; // tokens grow: registration order
    quint64 m_nextToken = 1;
};

} // namespace cv::model
