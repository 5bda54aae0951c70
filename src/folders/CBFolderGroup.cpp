/*
 * Builds one folder level from a registry key and carries it to and from a dictionary archive. The
 * group name is the key for registry lookups, while the folder key is what a level cannot do
 * without. Decoding therefore works in a fixed order: it settles the folder key first, then the
 * group name, which can fall back on it, and last the display name, which is looked up by the
 * group name.
 */
#include "folders/CBFolderGroup.h"

#include "folders/ArchiveCoding.h"
#include "foundation/CBDebugger.h"
#include "registry/CBApplicationDelegate.h"

namespace cv
{

namespace
{

const QLatin1StringView kDisplayName{"displayName"};
const QLatin1StringView kGroupName{"groupName"};
const QLatin1StringView kFolderKey{"folderKey"};

// The name the user sees for a level chosen with `groupName`: the folder row's name, or the
// user's label of the row's field when the field names know it.
QString currentDisplayName(const CBApplicationDelegate* registry, const QString& groupName)
{
    if (!registry)
        return {};
    const CBFolderMetadata row = registry->folderMetadataForKey(groupName);
    // A row without a metadata key has no field to ask about, so its own display name is used, as
    // it is for a field whose label is empty.
    if (!row.metadataKey.isEmpty()) {
        const QString label = registry->fieldNameMetadataForMetaDataKey(row.metadataKey).fieldName;
        if (!label.isEmpty())
            return label;
    }
    return row.displayName;
}

} // namespace

CBFolderGroup CBFolderGroup::folderGroupWithKey(const QString& key,
                                                const CBApplicationDelegate* registry)
{
    CBFolderGroup group;
    if (registry) {
        const QString name = registry->folderMetadataForKey(key).displayName;
        // Label and grouping key start out equal. They can part later, since decoding renews the
        // label but keeps the folder key.
        group.m_displayName = name;
        group.m_folderKey = name;
    }
    group.m_groupName = key;
    return group;
}

QVariantMap CBFolderGroup::encodeWithCoder() const
{
    QVariantMap archive = ArchiveCoding::objectOfClass(kClassName);
    archive.insert(QString(kDisplayName), m_displayName);
    archive.insert(QString(kGroupName), m_groupName);
    archive.insert(QString(kFolderKey), m_folderKey);
    return archive;
}

std::optional<CBFolderGroup> CBFolderGroup::initWithCoder(const QVariant& archived,
                                                          const CBApplicationDelegate* registry)
{
    const auto reader = ArchiveCoding::ObjectReader::open(archived, kClassName);
    if (!reader)
        return std::nullopt;
    CBFolderGroup group;
    // Only a fallback for the next step: "displayName" = "Artist" alone gives the folder key
    // "Artist", but a non-empty "folderKey" beside it wins.
    group.m_folderKey = reader->string(kDisplayName).value_or(QString());
    if (const auto folderKey = reader->string(kFolderKey); folderKey && !folderKey->isEmpty())
        group.m_folderKey = *folderKey;
    if (group.m_folderKey.isEmpty()) {
        CV_DEBUG(QStringLiteral("Archived CBFolderGroup dropped: it has no folder key"));
        return std::nullopt;
    }
    // Levels of older archives were created with their folder key and did not record it.
    group.m_groupName = reader->string(kGroupName).value_or(QString());
    if (group.m_groupName.isEmpty())
        group.m_groupName = group.m_folderKey;
    group.m_displayName = currentDisplayName(registry, group.m_groupName);
    return group;
}

} // namespace cv
