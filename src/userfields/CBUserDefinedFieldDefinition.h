#pragma once

#include "registry/UserDefinedFieldDefinition.h"

#include <QString>

#include <optional>

namespace cv::userfields
{

// The working copy of one user-defined field in the fields window, or a group row of its
// outline (type 99). Nothing is stored while the window is open: every change lives here until
// OK hands the copies to the save step.
struct CBUserDefinedFieldDefinition {
    static constexpr int kGroupType = 99;

    // The stored field it copies, as it was when the window opened; none for a new field.
    std::optional<UserDefinedFieldDefinition> field;
    QString fieldName;
    int fieldType = UserDefinedFieldType::Text;
    QString tableViewTypes;
    QString defaultValue;
    QString metaKey;
    // Position among all copies in display order; a group row's group number (1, 2, 3).
    qint64 fieldIndex = -1;
    bool added = false;
    bool modified = false;
    bool deleted = false;

    bool isGroup() const { return fieldType == kGroupType; }
    bool isChanged() const { return added || modified || deleted; }
    QString fieldTypeString() const;
    // The default as shown: a date in the long style, a checkbox "yes" or "no".
    QString defaultStringValue() const;
    // Its list types differ from the stored field's.
    bool hasTableViewTypeChanges() const;
    bool hasTableViewType(int tableViewType) const;
    int listTypeCount() const;
};

} // namespace cv::userfields
