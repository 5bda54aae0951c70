#pragma once

#include "registry/MetadataRows.h"

#include <QString>

#include <optional>
#include <vector>

namespace cv
{

// What the folder, list-column and pick-list lookups need to know of one user-defined field.
struct UserDefinedFieldRows {
    QString metaKey;
    QString fieldName;
    int fieldType = 0;
    CBFolderMetadata folder;
    CBTableColumnMetadata column;
    CBEditLookupMetadata editLookup;

    // Pick lists (1) and multiple-choice lists (6) can group folders and be edited as pick lists.
    bool isListKind() const { return fieldType == 1 || fieldType == 6; }
};

// The user-defined fields of the open database as the registry's lookups see them. The
// user-defined-field registry implements it; without one, the built-in tables answer alone.
class UserDefinedFieldSource
{
public:
    virtual ~UserDefinedFieldSource() = default;

    virtual std::optional<UserDefinedFieldRows> findByMetaKey(const QString& metaKey) const = 0;
    virtual std::optional<UserDefinedFieldRows> findByFieldName(const QString& fieldName) const = 0;
    // Every field, in the registry's order.
    virtual std::vector<UserDefinedFieldRows> fields() const = 0;
};

} // namespace cv
