/*
 * Keeps a named list of folder levels: creates and duplicates it, archives and restores it, and
 * lists its folder keys. Encoding hands each level to CBFolderGroup in list order, and decoding
 * reverses this, filtering the levels through the registry. The UUID is filled in late where
 * needed, which is why encoding may change the set and is not const.
 */
#include "folders/CBFolderGroupSet.h"

#include "folders/ArchiveCoding.h"
#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "registry/CBApplicationDelegate.h"

namespace cv
{

namespace
{

const QLatin1StringView kSelectedFolders{"selectedFolders"};
const QLatin1StringView kFolderSetName{"folderSetName"};
const QLatin1StringView kUUID{"UUID"};

// Without a registry every key counts as unknown, so a set decoded that way has no levels.
bool knowsFolder(const CBApplicationDelegate* registry, const QString& folderKey)
{
    return registry && !CBFolderMetadataIsNull(registry->folderMetadataForKey(folderKey));
}

} // namespace

CBFolderGroupSet::CBFolderGroupSet()
    : m_folderSetName(QStringLiteral("New Group"))
    , m_UUID(CBString::UUID())
{
}

CBFolderGroupSet CBFolderGroupSet::initWithFolderGroupSet(const CBFolderGroupSet& set)
{
    CBFolderGroupSet duplicate;
    duplicate.m_folderSetName = QStringLiteral("%1 copy").arg(set.m_folderSetName);
    duplicate.m_selectedFolders = set.m_selectedFolders;
    // The constructor has already made a UUID, so it has to be cleared for the copy to go without
    // one.
    duplicate.m_UUID.clear();
    return duplicate;
}

QVariantMap CBFolderGroupSet::encodeWithCoder()
{
    // The new UUID is kept in the member too, so encoding the same set again writes the same
    // identity.
    if (m_UUID.isEmpty())
        m_UUID = CBString::UUID();
    QVariantMap archive = ArchiveCoding::objectOfClass(kClassName);
    QVariantList groups;
    groups.reserve(m_selectedFolders.size());
    for (const CBFolderGroup& group : m_selectedFolders)
        groups.append(group.encodeWithCoder());
    archive.insert(QString(kSelectedFolders), groups);
    archive.insert(QString(kFolderSetName), m_folderSetName);
    archive.insert(QString(kUUID), m_UUID);
    return archive;
}

std::optional<CBFolderGroupSet>
CBFolderGroupSet::initWithCoder(const QVariant& archived, const CBApplicationDelegate* registry)
{
    const auto reader = ArchiveCoding::ObjectReader::open(archived, kClassName);
    if (!reader)
        return std::nullopt;
    // The constructor's values serve as defaults: an archive without a name stays "New Group", and
    // one without a usable UUID keeps the fresh one.
    CBFolderGroupSet set;
    if (const auto name = reader->string(kFolderSetName))
        set.m_folderSetName = *name;
    for (const QVariant& entry : reader->array(kSelectedFolders).value_or(QVariantList())) {
        auto group = CBFolderGroup::initWithCoder(entry, registry);
        if (group && knowsFolder(registry, group->folderKey()))
            set.m_selectedFolders.append(std::move(*group));
    }
    if (const auto uuid = reader->string(kUUID); uuid && !uuid->isEmpty())
        set.m_UUID = *uuid;
    return set;
}

QStringList CBFolderGroupSet::folderStructure() const
{
    QStringList keys;
    keys.reserve(m_selectedFolders.size());
    for (const CBFolderGroup& group : m_selectedFolders)
        keys.append(group.folderKey());
    return keys;
}

} // namespace cv
