#include "folders/UserDefinedFieldRemoval.h"

#include "folders/FolderGroupSetStore.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "registry/UserDefinedFieldRegistry.h"

namespace cv::UserDefinedFieldRemoval
{

namespace
{

QString setsKey(CBTableColumnSet::Kind kind)
{
    return kind == CBTableColumnSet::Kind::Columns ? QString(SetPreferenceKeys::kColumnsSet)
                                                   : QString(SetPreferenceKeys::kSortFieldSet);
}

bool namesField(const CBFolderGroup& level, const UserDefinedFieldDefinition& field)
{
    // Levels made from the field's key keep the key as their group name and the label as their
    // folder key; older archives kept the key itself.
    return level.folderKey() == field.metaKey || level.groupName() == field.metaKey ||
           (!field.fieldName.isEmpty() &&
            (level.folderKey() == field.fieldName || level.displayName() == field.fieldName));
}

} // namespace

void removeFieldFromSet(const UserDefinedFieldDefinition& field, CBTableColumnSet::Kind kind,
                        PreferenceStore& document, const CBApplicationDelegate* tables)
{
    if (document.applicationPreferenceForKey(setsKey(kind)).toMap().isEmpty())
        return;
    for (CBTableColumnSet& set : CBTableColumnSet::setsInDocument(kind, document, tables)) {
        if (!set.tableColumnForKey(field.metaKey))
            continue;
        while (set.tableColumnForKey(field.metaKey))
            set.removeColumnForKey(field.metaKey);
        set.saveSetInDocument(document);
    }
}

void removeFieldFromFolderSets(const UserDefinedFieldDefinition& field, PreferenceStore& document,
                               const CBApplicationDelegate* tables)
{
    if (!document.applicationPreferenceForKey(SetPreferenceKeys::kFolderGroupSets).isValid())
        return;
    QList<CBFolderGroupSet> sets = FolderGroupSetStore::folderGroupSets(document, tables);
    // An archive that cannot be read is kept rather than replaced by an empty one.
    if (sets.isEmpty())
        return;
    for (CBFolderGroupSet& set : sets) {
        QList<CBFolderGroup>& levels = set.selectedFolders();
        levels.removeIf([&](const CBFolderGroup& level) { return namesField(level, field); });
    }
    FolderGroupSetStore::setFolderGroupSets(document, sets);
}

void removeUserDefinedField(UserDefinedFieldRegistry& registry,
                            const UserDefinedFieldDefinition& field, PreferenceStore& document,
                            const CBApplicationDelegate* tables)
{
    // The stored sets are read through the registry, which drops the columns of fields it does
    // not know: the field's column is found, and removed, only while the field is still there.
    removeFieldFromSet(field, CBTableColumnSet::Kind::Columns, document, tables);
    removeFieldFromSet(field, CBTableColumnSet::Kind::SortFields, document, tables);
    removeFieldFromFolderSets(field, document, tables);
    registry.removeUserDefinedField(field.metaKey);
}

} // namespace cv::UserDefinedFieldRemoval
