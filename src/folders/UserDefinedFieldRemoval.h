#pragma once

#include "folders/CBTableColumnSet.h"
#include "registry/UserDefinedFieldDefinition.h"

namespace cv
{

class CBApplicationDelegate;
class PreferenceStore;
class UserDefinedFieldRegistry;

// Taking a removed user-defined field out of the registry and out of the saved column, sort and
// folder sets, so that no saved set names a column or grouping that no longer exists. It lives
// here because the sets are this subsystem's; the field's pick-list values are deleted by the
// caller beforehand (CBUserDefinedField::removeUserDefinedLookupItems, then a save), as are the
// items' values of it.
namespace UserDefinedFieldRemoval
{

// Removes the field's column from every readable set stored under the column (or sort-field)
// key. Nothing is written when no set is stored; unreadable entries stay as they are.
void removeFieldFromSet(const UserDefinedFieldDefinition& field, CBTableColumnSet::Kind kind,
                        PreferenceStore& document, const CBApplicationDelegate* tables);

// Removes every grouping level of the folder panel's sets that names the field by meta key or
// label, wherever it stands (per-tree sets of other folder trees are left as they are). Nothing is
// written when no sets are stored or none can be read.
void removeFieldFromFolderSets(const UserDefinedFieldDefinition& field, PreferenceStore& document,
                               const CBApplicationDelegate* tables);

// The registry forgets the field, then the column, sort-field and folder sets do.
void removeUserDefinedField(UserDefinedFieldRegistry& registry,
                            const UserDefinedFieldDefinition& field, PreferenceStore& document,
                            const CBApplicationDelegate* tables);

} // namespace UserDefinedFieldRemoval

} // namespace cv
