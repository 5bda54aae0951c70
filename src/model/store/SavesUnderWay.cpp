#include "model/store/SavesUnderWay.h"

#include <mutex>
#include <unordered_map>

namespace cv::model::SavesUnderWay
{
namespace
{

// Few stores are open at once and a save asks twice: a map under one lock costs nothing that
// shows beside the save.
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const Store*, int>& counts()
{
    static std::unordered_map<const Store*, int> map;
    return map;
}

} // namespace

Scope::Scope(const Store& store)
    : m_store(store)
{
    const std::lock_guard guard(lock());
    ++counts()[&m_store];
}

Scope::~Scope()
{
    const std::lock_guard guard(lock());
    const auto it = counts().find(&m_store);
    if (it != counts().end() && --it->second <= 0)
        counts().erase(it);
}

bool any(const Store& store)
{
    const std::lock_guard guard(lock());
    return counts().count(&store) > 0;
}

} // namespace cv::model::SavesUnderWay
