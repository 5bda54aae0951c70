#pragma once

#include "model/core/Predicate.h"
#include "model/core/ValueFwd.h"
#include "registry/MetadataRows.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace cv
{

// Everything the folder tree asks of the application delegate, the open document and the main
// window, in one place, so the tree is built and tested without either. The application answers
// from the field registry, the document's preferences and the main window; tests use a fake.
class FolderEnvironment
{
public:
    virtual ~FolderEnvironment() = default;

    // The registry's row for a folder key; the all-zero row for an unknown key.
    virtual CBFolderMetadata folderMetadataForKey(const QString& folderKey) const = 0;
    // The entity the root fetches ("Comic").
    virtual QString collectibleEntityName() const = 0;
    // The document's application preference: user defaults first, then the database's own.
    virtual QVariant applicationPreference(const QString& key) const = 0;
    // A plain user default.
    virtual QVariant userDefault(const QString& key) const = 0;
    // The quick-search predicate for a non-empty text; empty when the product has none.
    virtual model::Predicate searchPredicateForString(const QString& text) const = 0;
    // The alphabet bar's filter; empty when no letter is selected.
    virtual model::Predicate alphabetBarPredicate() const = 0;
    // Hands the unfiltered root items to the alphabet bar.
    virtual void setAlphabetBarCollectibles(const model::ObjectList& items) = 0;
    // The predicate that keeps first-letter folders of a letter, tested on "folderSortName";
    // empty for an empty letter.
    virtual model::Predicate folderFirstLetterPredicate(const QString& letter) const = 0;
    // The folder keys of the alphabet bar's field and of its first-letter level.
    virtual QString fieldMetaKeyForFirstLetter() const = 0;
    virtual QString firstLetterFieldMetaKey() const = 0;
    // The character code selected in the alphabet bar; 0 or less for none.
    virtual int currentAlphabetSelection() const = 0;
    // The last path component of the open document's file.
    virtual QString documentFileName() const = 0;
    // A value's display name through a named value transformer; nullopt for an unknown one.
    virtual std::optional<QString> transformValue(const QString& transformerClass,
                                                  const model::Value& value) const = 0;
    // One line for the debug log (timings, looked-up identifiers).
    virtual void addDebug(const QString& line) const = 0;
};

// The preference keys the tree reads.
inline constexpr char kPreferencesCollectionStatusGroup[] = "kPreferencesCollectionStatusGroup";
inline constexpr char kPreferencesSearchString[] = "kPreferencesSearchString";
inline constexpr char kPreferencesCounterInTreeFolders[] = "kPreferencesCounterInTreeFolders";
inline constexpr char kPreferencesFoldersAsc[] = "kPreferencesFoldersAsc";
inline constexpr char kPreferencesFirstLetterField[] = "kPreferencesFirstLetterField";

} // namespace cv
