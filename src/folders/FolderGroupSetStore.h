#pragma once

#include "folders/CBFolderGroupSet.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace cv
{

class CBApplicationDelegate;
class PreferenceStore;

// The folder sets of one folder tree, stored together as one archive whose root is the array of
// all sets in the user's order, and the UUID of the tree's current set. Tree type 0 is the
// folder panel.
namespace FolderGroupSetStore
{

// Every readable stored set, in the stored order. Entries that are not sets are left out with a
// debug line; nothing stored, or an unreadable archive, gives no sets.
QList<CBFolderGroupSet> folderGroupSets(const PreferenceStore& document,
                                        const CBApplicationDelegate* registry, int treeType = 0);

// The same for the archive under `key`, for trees whose key carries a postfix of its own.
QList<CBFolderGroupSet> folderGroupSetsUnderKey(const PreferenceStore& document,
                                                const CBApplicationDelegate* registry,
                                                const QString& key);

// Replaces the stored sets with `sets`; a set without a UUID gets one here. False, with a debug
// line, when they cannot be archived (the stored sets then stay as they were).
bool setFolderGroupSets(PreferenceStore& document, QList<CBFolderGroupSet>& sets, int treeType = 0);
bool setFolderGroupSetsUnderKey(PreferenceStore& document, QList<CBFolderGroupSet>& sets,
                                const QString& key);

// The set whose UUID is stored as the tree's current one; nothing for "0" (no grouping), a
// missing value or a UUID no stored set has.
std::optional<CBFolderGroupSet> currentFolderGroupSet(const PreferenceStore& document,
                                                      const CBApplicationDelegate* registry,
                                                      int treeType = 0);

// The folder keys the tree groups by: the current set's levels, or none without a current set.
QStringList currentFolderStructure(const PreferenceStore& document,
                                   const CBApplicationDelegate* registry, int treeType = 0);

} // namespace FolderGroupSetStore

} // namespace cv
