#pragma once

#include <QLatin1StringView>
#include <QString>

// Keys of the saved column, sort-field and folder sets in the application preferences. Stored
// settings of earlier versions use the same texts, so they must not change.
namespace cv::SetPreferenceKeys
{

inline constexpr QLatin1StringView kColumnsSet{"kPreferencesColumnsSet_1"};
inline constexpr QLatin1StringView kCurrentColumnSet{"kPreferencesCurrentColumnSet_1"};
inline constexpr QLatin1StringView kSortFieldSet{"kPreferencesSortFieldSet_1"};
inline constexpr QLatin1StringView kCurrentSortFieldSet{"kPreferencesCurrentSortFieldSet_1"};
inline constexpr QLatin1StringView kFolderGroupSets{"kPreferencesFolderGroupSets"};

// The current-set value that switches grouping off; no set carries this identity.
inline constexpr QLatin1StringView kNoFolderGrouping{"0"};

// The folder panel (tree type 0) keeps its sets under the plain key; other trees add their type.
inline QString folderGroupSetsKey(int treeType)
{
    return treeType == 0 ? QString(kFolderGroupSets)
                         : QStringLiteral("%1_%2").arg(kFolderGroupSets).arg(treeType);
}

inline QString currentFolderSetKey(int treeType)
{
    return QStringLiteral("kPreferencesCurrentFolderSet_%1").arg(treeType);
}

} // namespace cv::SetPreferenceKeys
