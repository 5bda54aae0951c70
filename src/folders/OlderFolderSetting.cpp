/*
 * Turns an old list of folder keys into a choice of current folder set. The list is compared with
 * the levels of the stored sets, the UUID of a match is stored as the current one, and the old
 * list is then removed if it is no longer needed. Once the list is gone, further calls return at
 * once.
 */
#include "folders/OlderFolderSetting.h"

#include "folders/FolderGroupSetStore.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/CBDebugger.h"

#include <QStringList>

namespace cv
{

namespace
{

QString olderFolderArrayKey(int treeType)
{
    return QStringLiteral("kPreferencesFolderArray_%1").arg(treeType);
}

QStringList olderFolderKeys(const PreferenceStore& document, int treeType)
{
    const QStringList keys =
        document.applicationPreferenceForKey(olderFolderArrayKey(treeType)).toStringList();
    return keys == QStringList{QStringLiteral("No folders")} ? QStringList() : keys;
}

} // namespace

void convertOlderFolderSetting(PreferenceStore& document, const CBApplicationDelegate* registry,
                               int treeType)
{
    const QString olderKey = olderFolderArrayKey(treeType);
    if (!document.applicationPreferenceForKey(olderKey).isValid())
        return;
    const QStringList older = olderFolderKeys(document, treeType);
    const QString currentKey = SetPreferenceKeys::currentFolderSetKey(treeType);
    // Any stored current value wins over the old list, including "0", which stands for no
    // grouping.
    if (!older.isEmpty() && document.applicationPreferenceForKey(currentKey).toString().isEmpty()) {
        QList<CBFolderGroupSet> sets =
            FolderGroupSetStore::folderGroupSets(document, registry, treeType);
        QString matched;
        for (const CBFolderGroupSet& set : std::as_const(sets)) {
            // The comparison depends on order: levels {a, b} do not match a list {b, a}. The loop
            // runs on after a match, so a later one replaces it.
            if (!set.selectedFolders().isEmpty() && set.folderStructure() == older) {
                CV_DEBUG(QStringLiteral("selected UUID %1").arg(set.UUID()));
                matched = set.UUID();
            }
        }
        if (!matched.isEmpty()) {
            document.setApplicationPreference(matched, currentKey);
            // Written back: a set read without an identity keeps the one it was given here.
            FolderGroupSetStore::setFolderGroupSets(document, sets, treeType);
        }
    }
    // This reads the preferences again, so it must follow the writes above. A UUID that no stored
    // set has does not count as current, and the old list then stays.
    if (older.isEmpty() || FolderGroupSetStore::currentFolderGroupSet(document, registry, treeType))
        document.setApplicationPreference(QVariant(), olderKey);
}

} // namespace cv
