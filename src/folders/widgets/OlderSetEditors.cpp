/*
 * Runs one of the older set editors modally and supplies the menu text for each. Every run creates
 * its controller on the stack, configures it from the context, and then opens a dialog on it; the
 * controller is declared first so that it outlives the dialog referring to it. Column and
 * sort-field sets share one dialog through runColumnEditor(), while folder sets have their own.
 */
#include "folders/widgets/OlderSetEditors.h"

#include "folders/CBFolderEditController.h"
#include "folders/CBSortFieldWindowController.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/FolderEditDialog.h"
#include "folders/widgets/TableColumnEditorDialog.h"

#include <QCoreApplication>

namespace cv
{

namespace
{

int runColumnEditor(CBTableColumnEditor& editor, const OlderSetEditorContext& context)
{
    editor.setTableViewType(1);
    // Set before the dialog is constructed, so the dialog finds the editor fully configured.
    editor.setDocumentLocation(context.documentLocation);
    TableColumnEditorDialog dialog(editor, context.parent);
    dialog.centerOnMainWindow();
    return dialog.showModal();
}

} // namespace

int runOlderSetEditor(OlderSetEditor which, const OlderSetEditorContext& context)
{
    switch (which) {
    case OlderSetEditor::Columns: {
        CBTableColumnEditor editor(context.document, context.registry);
        editor.setCurrentSetPreferencePrefix(QString(SetPreferenceKeys::kCurrentColumnSet));
        return runColumnEditor(editor, context);
    }
    case OlderSetEditor::SortFields:
    case OlderSetEditor::SortFieldsForIndex: {
        CBSortFieldWindowController editor(context.document, context.registry);
        editor.setCurrentSetPreferencePrefix(QString(SetPreferenceKeys::kCurrentSortFieldSet));
        // Both sort-field entries run the same editor; only this one hands it the main list, which
        // may be null.
        if (which == OlderSetEditor::SortFieldsForIndex)
            editor.setOrderIndexes(context.mainList);
        return runColumnEditor(editor, context);
    }
    case OlderSetEditor::Folders: {
        CBFolderEditController editor(context.document, context.registry, context.folderTreeType,
                                      context.folderPanel);
        editor.setDocumentLocation(context.documentLocation);
        FolderEditDialog dialog(editor, context.parent);
        dialog.centerOnMainWindow();
        return dialog.showModal();
    }
    }
    // Reached only for a value outside the enumeration, as each case returns by itself.
    return 0;
}

QString olderSetEditorMenuTitle(OlderSetEditor editor)
{
    switch (editor) {
    case OlderSetEditor::Columns:
        // The context string is part of the key for looking up a translation, so it must stay the
        // same as in the translation files.
        return QCoreApplication::translate("OlderSetEditors", "Column Sets...");
    case OlderSetEditor::SortFields:
        return QCoreApplication::translate("OlderSetEditors", "Sort-Field Sets...");
    case OlderSetEditor::SortFieldsForIndex:
        return QCoreApplication::translate("OlderSetEditors", "Renumber Index by Sort Set...");
    case OlderSetEditor::Folders:
        return QCoreApplication::translate("OlderSetEditors", "Folder Sets...");
    }
    return {};
}

} // namespace cv
