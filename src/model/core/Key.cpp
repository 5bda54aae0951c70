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
    // A name keeps its id for the life of the process, so each thread keeps the ids it has been
    // given: a link's inverse, a list's order key, a key read by its text are found again without
    // the process-wide lock, which an edit of many comics took a few times for each link it made
    // or undid. A name not interned yet is not kept; it may be interned later.
    thread_local std::unordered_map<QString, KeyId, TextHash, std::equal_to<>> known;
    if (const auto it = known.find(name); it != known.end())
        return it->second;
    Table& t = table();
    std::shared_lock lock(t.mutex);
    const auto it = t.ids.find(name);
    if (it == t.ids.end())
        return kNoKey;
    // The table's own text, shared: no copy of the name is made.
    known.emplace(it->first, it->second);
    return it->second;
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
    // Kept for each thread as the ids are (a key a class does not bind is named by its text).
    thread_local std::vector<QString> known;
    if (id < known.size() && !known[id].isNull())
        return known[id];
    Table& t = table();
    std::shared_lock lock(t.mutex);
    if (id >= t.names.size())
        return QString();
    if (known.size() <= id)
        known.resize(std::size_t(id) + 1);
    known[id] = t.names[id];
    return known[id];
}

} // namespace cv::model::Keys
