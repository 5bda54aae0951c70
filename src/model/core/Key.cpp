#include "model/core/Key.h"

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace cv::model::Keys
{
namespace
{

// The process-wide name table. Names are only added (when classes are described and key paths
// compiled), never removed, so ids stay valid for the life of the process.
struct Table {
    std::shared_mutex mutex;
    std::unordered_map<QString, KeyId, TextHash, std::equal_to<>> ids;
    std::vector<QString> names{QString()};
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

KeyId find(QStringView name)
{
    if (name.isEmpty())
        return kNoKey;
    Table& t = table();
    std::shared_lock lock(t.mutex);
    const auto it = t.ids.find(name);
    return it == t.ids.end() ? kNoKey : it->second;
}

KeyId intern(QStringView name)
{
    if (name.isEmpty())
        return kNoKey;
    if (KeyId id = find(name))
        return id;
    Table& t = table();
    std::unique_lock lock(t.mutex);
    if (const auto it = t.ids.find(name); it != t.ids.end())
        return it->second;
    const auto id = static_cast<KeyId>(t.names.size());
    const QString key = name.toString();
    t.names.push_back(key);
    t.ids.emplace(key, id);
    return id;
}

QString name(KeyId id)
{
    Table& t = table();
    std::shared_lock lock(t.mutex);
    return id < t.names.size() ? t.names[id] : QString();
}

} // namespace cv::model::Keys
