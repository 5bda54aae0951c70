#pragma once

#include "registry/UserDefinedFieldDefinition.h"
#include "registry/UserDefinedFieldSource.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cv
{

class CBApplicationDelegate;

// Preference keys of the saved sets a removed field is taken out of.
namespace UserDefinedSetKeys
{
inline constexpr QLatin1StringView ColumnsSet{"kPreferencesColumnsSet_1"};
inline constexpr QLatin1StringView CurrentColumnSet{"kPreferencesCurrentColumnSet_1"};
inline constexpr QLatin1StringView SortFieldSet{"kPreferencesSortFieldSet_1"};
inline constexpr QLatin1StringView CurrentSortFieldSet{"kPreferencesCurrentSortFieldSet_1"};
inline constexpr QLatin1StringView FolderGroupSets{"kPreferencesFolderGroupSets"};
} // namespace UserDefinedSetKeys

// The user-defined fields of the open database, in loading and adding order.
//
// The list is an immutable snapshot replaced as a whole under a mutex: an import thread may add
// the definitions it creates while the main thread and the list-column lookups read, and every
// reader works on the snapshot it took. Definitions are plain copies, so no thread ever touches
// another thread's stored objects through the registry.
class UserDefinedFieldRegistry : public UserDefinedFieldSource
{
public:
    using Definitions = std::vector<UserDefinedFieldDefinition>;

    static QString preferencesColumnsSet() { return UserDefinedSetKeys::ColumnsSet; }
    static QString preferencesCurrentColumnSet() { return UserDefinedSetKeys::CurrentColumnSet; }
    static QString preferencesSortFieldSet() { return UserDefinedSetKeys::SortFieldSet; }
    static QString preferencesCurrentSortFieldSet()
    {
        return UserDefinedSetKeys::CurrentSortFieldSet;
    }
    static QString preferencesFolderGroupSets() { return UserDefinedSetKeys::FolderGroupSets; }

    // The current list; it never changes once taken.
    std::shared_ptr<const Definitions> userDefinedFields() const;
    qsizetype count() const;

    // Replaces the whole list (a database opened, an import ended).
    void loadUserDefinedFields(Definitions definitions);
    // Appends a definition; one with the meta key of a registered one replaces it in place.
    void addUserDefinedField(const UserDefinedFieldDefinition& definition);
    // Replaces the registered definition with the same meta key (label, type or lists changed);
    // false when none has it.
    bool updateUserDefinedField(const UserDefinedFieldDefinition& definition);
    // Takes the definition with that meta key out; false when none has it.
    bool removeUserDefinedField(const QString& metaKey);

    std::optional<UserDefinedFieldDefinition>
    findUserDefinedFieldByMetaKey(const QString& metaKey) const;
    std::optional<UserDefinedFieldDefinition>
    findUserDefinedFieldByFieldName(const QString& fieldName) const;
    // The first with that label and type that is on every list type asked for (it may be on
    // more).
    std::optional<UserDefinedFieldDefinition>
    findUserDefinedFieldByFieldNameAndFieldTypeAndTableTypes(const QString& fieldName,
                                                             int fieldType,
                                                             const QString& tableViewTypes) const;
    // The fields shown in a list, by ascending `FieldIndex` (ties in registry order).
    Definitions getUDFFieldsForTableViewType(int tableViewType) const;
    // The keys followed by every field's meta key, whatever its lists.
    QStringList addUserDefinedFieldsToColumnsCollectibles(QStringList columnKeys,
                                                          int tableViewType) const;
    // The label of the user-defined field behind an editable pick list's metadata key, else the
    // key unchanged.
    QString lookupItemFieldNameFromUDF(const QString& metadataKey,
                                       const CBApplicationDelegate& tables) const;

    // --- UserDefinedFieldSource ------------------------------------------------------------------
    std::optional<UserDefinedFieldRows> findByMetaKey(const QString& metaKey) const override;
    std::optional<UserDefinedFieldRows> findByFieldName(const QString& fieldName) const override;
    std::vector<UserDefinedFieldRows> fields() const override;

private:
    std::shared_ptr<const Definitions> snapshot() const;
    void replace(std::shared_ptr<const Definitions> definitions);

    mutable std::mutex m_mutex;
    std::shared_ptr<const Definitions> m_definitions = std::make_shared<const Definitions>();
};

} // namespace cv
