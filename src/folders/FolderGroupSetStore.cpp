/*
 * Loads and saves lists of folder group sets in the document's preferences and finds the current
 * one. The functions taking a tree type turn it into a preference key and leave the work to those
 * taking a key. The choice of the current set is stored apart from the list, as a UUID, and is
 * looked up in the freshly loaded list each time.
 */
#include "folders/FolderGroupSetStore.h"

#include "folders/ArchiveCoding.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/CBDebugger.h"

namespace cv::FolderGroupSetStore
{

QList<CBFolderGroupSet> folderGroupSets(const PreferenceStore& document,
                                        const CBApplicationDelegate* registry, int treeType)
{
    return folderGroupSetsUnderKey(document, registry,
                                   SetPreferenceKeys::folderGroupSetsKey(treeType));
}

QList<CBFolderGroupSet> folderGroupSetsUnderKey(const PreferenceStore& document,
                                                const CBApplicationDelegate* registry,
                                                const QString& key)
{
    const QVariant stored = document.applicationPreferenceForKey(key);
    // A preference that was never set gives an empty list, the same answer as data that cannot be
    // decoded, so callers cannot tell the two apart.
    if (!stored.isValid())
        return {};
    const auto root = ArchiveCoding::rootOfStoredData(stored, QStringLiteral("folder sets"));
    if (!root)
        return {};
    if (root->typeId() != QMetaType::QVariantList) {
        CV_DEBUG(QStringLiteral("Stored folder sets dropped: \"%1\" is not an array").arg(key));
        return {};
    }
    QList<CBFolderGroupSet> sets;
    for (const QVariant& entry : root->toList()) {
        // An entry that does not decode is left out, and the others keep their order.
        if (auto set = CBFolderGroupSet::initWithCoder(entry, registry))
            sets.append(std::move(*set));
    }
    return sets;
}

bool setFolderGroupSets(PreferenceStore& document, QList<CBFolderGroupSet>& sets, int treeType)
{
    return setFolderGroupSetsUnderKey(document, sets,
                                      SetPreferenceKeys::folderGroupSetsKey(treeType));
}

bool setFolderGroupSetsUnderKey(PreferenceStore& document, QList<CBFolderGroupSet>& sets,
                                const QString& key)
{
    QVariantList archives;
    archives.reserve(sets.size());
    for (CBFolderGroupSet& set : sets)
        archives.append(set.encodeWithCoder());
    const auto data = ArchiveCoding::toStoredData(archives);
    // Leaving before the preference is touched keeps the previously stored sets when encoding
    // fails.
    if (!data)
        return false;
    document.setApplicationPreference(*data, key);
    return true;
}

std::optional<CBFolderGroupSet> currentFolderGroupSet(const PreferenceStore& document,
                                                      const CBApplicationDelegate* registry,
                                                      int treeType)
{
    const QString current =
        document.applicationPreferenceForKey(SetPreferenceKeys::currentFolderSetKey(treeType))
            .toString();
    // Either value means no grouping, and testing it first spares decoding the whole list.
    if (current.isEmpty() || current == SetPreferenceKeys::kNoFolderGrouping)
        return std::nullopt;
    for (CBFolderGroupSet& set : folderGroupSets(document, registry, treeType)) {
        // The list is a temporary that lives until the loop ends, so the match can be moved out of
        // it without changing what is stored. The first match wins, and a UUID that matches no set
        // ends up like no grouping.
        if (set.UUID() == current)
            return std::move(set);
    }
    return std::nullopt;
}

QStringList currentFolderStructure(const PreferenceStore& document,
                                   const CBApplicationDelegate* registry, int treeType)
{
    const auto set = currentFolderGroupSet(document, registry, treeType);
    return set ? set->folderStructure() : QStringList();
}

} // namespace cv::FolderGroupSetStore
