#include "model/core/Key.h"

#include <QHash>

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace cv::model::Keys
{
namespace
{

// The process-wide name table. Names are only added (when classes are described and key paths
// compiled), never removed, so ids stay valid for the life of the process.
struct Table {
    std::shared_mutex mutex;
    QHash<QString, KeyId> ids;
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
    return t.ids.value(name.toString(), kNoKey);
}

KeyId intern(QStringView name)
{
    if (name.isEmpty())
        return kNoKey;
    if (KeyId id = find(name))
        return id;
    Table& t = table();
    std::unique_lock lock(t.mutex);
    const QString key = name.toString();
    if (auto it = t.ids.constFind(key); it != t.ids.cend())
        return it.value();
    const auto id = static_cast<KeyId>(t.names.size());
    t.names.push_back(key);
    t.ids.insert(key, id);
    return id;
}

QString name(KeyId id)
{
    Table& t = table();
    std::shared_lock lock(t.mutex);
    return id < t.names.size() ? t.names[id] : QString();
}

} // namespace cv::model::Keys
