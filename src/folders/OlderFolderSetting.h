#pragma once

namespace cv
{

class CBApplicationDelegate;
class PreferenceStore;

// Versions before folder sets kept the folder panel's levels as a plain list of folder keys
// ("kPreferencesFolderArray_<tree>"; a list of just "No folders" meant none). When no set is
// current yet, the stored set with exactly those levels becomes the current one (the last of
// several). The list is forgotten once a set is current or when it names no levels; a list that
// no set holds is kept, so the user's older levels are never thrown away.
void convertOlderFolderSetting(PreferenceStore& document, const CBApplicationDelegate* registry,
                               int treeType = 0);

} // namespace cv
