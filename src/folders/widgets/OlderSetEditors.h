#pragma once

#include <QString>

class QWidget;

namespace cv
{

class CBApplicationDelegate;
class FolderPanelHost;
class MainListIndexing;
class PreferenceStore;

// The older set editors, offered beside the field-set dialog under the main window's
// "Older Set Editors" submenu.
enum class OlderSetEditor {
    Columns,            // the main list's column sets
    SortFields,         // the main list's sort-field sets
    SortFieldsForIndex, // sort-field sets, then index numbers given out in the chosen order
    Folders,            // the folder sets of the main window's folder tree
};

// What an editor works on. The references must outlive the run; the hosts may be null when the
// caller has no main window (the index sequence then only stores the sets).
struct OlderSetEditorContext {
    PreferenceStore& document;
    const CBApplicationDelegate* registry = nullptr;
    // The database's file: drags stay within the windows of one database.
    QString documentLocation;
    int folderTreeType = 0;
    MainListIndexing* mainList = nullptr;
    FolderPanelHost* folderPanel = nullptr;
    QWidget* parent = nullptr;
};

// The menu's entry point: runs the editor modally and answers its result code (committed,
// cancelled, or closed after Apply).
int runOlderSetEditor(OlderSetEditor editor, const OlderSetEditorContext& context);

// The menu texts of the submenu's entries.
QString olderSetEditorMenuTitle(OlderSetEditor editor);

} // namespace cv
