// Rows of the comic product: the pick lists the manager edits. Generated once from the field lists
// and reviewed; edit by hand.

#include "registry/ComicRows.h"

using namespace Qt::StringLiterals;

namespace cv::comic
{

namespace
{

// Sets the fields that all pick lists have in common. The four strings from entityName to
// metadataKey are neighbours of the same type, as are the two merge lists, so swapped arguments
// still compile; check their order when adding a row.
CBEditLookupMetadata pickList(QString displayName, std::int32_t editorType,
                              QStringList getMergeKeyPaths, QStringList setMergeSelectors,
                              QString entityName, QString className, QString categoryName,
                              QString metadataKey, QStringList getCollectibleKeyPath)
{
    // duplicateKeyPath, itemKeyPaths and mergeSortDescriptor are not touched here. They keep the
    // defaults of the row type unless withLinkRecords fills them afterwards.
    CBEditLookupMetadata row;
    row.displayName = std::move(displayName);
    // Picks the editing panel through editLookupItemPanelKeyPathForEditorType: 1 is the plain
    // lookupPanel used by Age, while Creator and Owner pass 5 and get personsPanel.
    row.editorType = editorType;
    // Read together with setMergeSelectors, position by position. Series has two pairs:
    // BaseBookCollectibles goes with addBaseBookCollectibles: and Stories with addStories:, so an
    // entry added to one list needs its partner in the other.
    row.getMergeKeyPaths = std::move(getMergeKeyPaths);
    row.setMergeSelectors = std::move(setMergeSelectors);
    // Needed beside className because many lists share the class CBLookupItemComic; Age and Color
    // differ by entity, not by class.
    row.entityName = std::move(entityName);
    row.className = std::move(className);
    row.categoryName = std::move(categoryName);
    // Other tables refer to a pick list by this key. The creator folders, for example, name the
    // Creator list as dfCredits in their editLookupKey, so renaming it here means renaming it
    // there.
    row.metadataKey = std::move(metadataKey);
    // Leads from a list entry to the items that use it, if necessary through a record in between:
    // Creator.BaseBookCollectible passes through the credit, Series.BaseBookCollectibles through
    // the series. The Loaned To row passes an empty list.
    row.getCollectibleKeyPath = std::move(getCollectibleKeyPath);
    return row;
}

// Persons linked through credit or appearance records: after a merge, two records of the kept
// person that belong to the same item or story (and, when given, agree on `sortDescriptor`) are
// duplicates.
CBEditLookupMetadata withLinkRecords(CBEditLookupMetadata row, QString duplicateKeyPath,
                                     QString mergeSortDescriptor)
{
    // Names the same relationship as the row's getMergeKeyPaths, Character or Creator, because the
    // records moved by the merge are the ones to be checked for duplicates.
    row.duplicateKeyPath = std::move(duplicateKeyPath);
    row.itemKeyPaths = {u"BaseBookCollectible"_s, u"Story"_s};
    // Creator passes RoleID, so a person credited on one comic as writer (1) and as artist (2)
    // keeps both credits, while two writer credits on it count as duplicates. Character passes a
    // null string, so sharing the item or story is enough.
    row.mergeSortDescriptor = std::move(mergeSortDescriptor);
    return row;
}

} // namespace

// Returns a new vector on each call, which the caller owns. Character and Creator are the two rows
// wrapped in withLinkRecords, since their persons reach items through linking records rather than
// directly.
std::vector<CBEditLookupMetadata> editLookupRows()
{
    // The braces form an initializer list, whose elements are copied into the vector, not moved.
    // That stays cheap because QString and QStringList share their data on copy.
    return {
        pickList(u"Age"_s, 1, {u"Comics"_s}, {u"addComics:"_s}, u"Age"_s, u"CBLookupItemComic"_s,
                 u"Main"_s, u"dfAge"_s, {u"Comics"_s}),
        withLinkRecords(pickList(u"Character"_s, 7, {u"Character"_s}, {u"addCharacter:"_s},
                                 u"CharacterPerson"_s, u"CBCharacterPerson"_s, u"Main"_s,
                                 u"dfCharacters"_s, {u"Character.BaseBookCollectible"_s}),
                        u"Character"_s, {}),
        pickList(u"Color"_s, 1, {u"Comics"_s}, {u"addComics:"_s}, u"Color"_s,
                 u"CBLookupItemComic"_s, u"Main"_s, u"dfColor"_s, {u"Comics"_s}),
        pickList(u"Country"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Country"_s, u"CBLookupItemComic"_s, u"Main"_s, u"dfCountry"_s, {u"Comics"_s}),
        pickList(u"Condition"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Condition"_s, u"CBLookupItemComic"_s, u"Personal"_s, u"dfCondition"_s,
                 {u"Comics"_s}),
        withLinkRecords(pickList(u"Creator"_s, 5, {u"Creator"_s}, {u"addCreator:"_s},
                                 u"CreditPerson"_s, u"CBCreditPerson"_s, u"Creators"_s,
                                 u"dfCredits"_s, {u"Creator.BaseBookCollectible"_s}),
                        u"Creator"_s, u"RoleID"_s),
        pickList(u"Crossover"_s, 1, {u"Comics"_s}, {u"addComics:"_s}, u"Crossover"_s,
                 u"CBLookupItemComic"_s, u"Main"_s, u"dfCrossover"_s, {u"Comics"_s}),
        pickList(u"Edition"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Edition"_s, u"CBLookupItemComic"_s, u"Main"_s, u"dfEdition"_s, {u"Comics"_s}),
        pickList(u"Format"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Format"_s, u"CBLookupItemComic"_s, u"Main"_s, u"dfFormat"_s,
                 {u"BaseBookCollectibles"_s}),
        // Merged frequencies pool their series; setting them would orphan the kept ones.
        pickList(u"Frequency"_s, 1, {u"Series"_s}, {u"addSeries:"_s}, u"Frequency"_s,
                 u"CBFrequency"_s, u"Main"_s, u"dfFrequency"_s, {u"Series.BaseBookCollectibles"_s}),
        pickList(u"Genre"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Genre"_s, u"CBLookupItemComic"_s, u"Main"_s, u"dfGenre"_s, {u"Comics"_s}),
        pickList(u"Imprint"_s, 1, {u"Comics"_s}, {u"addComics:"_s}, u"Imprint"_s,
                 u"CBLookupItemComic"_s, u"Main"_s, u"dfImprint"_s, {u"Comics"_s}),
        pickList(u"Language"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Language"_s, u"CBLookupItemComic"_s, u"Main"_s, u"dfLanguage"_s, {u"Comics"_s}),
        pickList(u"Loaned To"_s, 4, {u"Loan"_s}, {u"addLoan:"_s}, u"Loaner"_s, u"CBLoaner"_s,
                 u"Personal"_s, u"dfLoaner"_s, {}),
        pickList(u"Location"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Location"_s, u"CBLookupItemComic"_s, u"Personal"_s, u"dfLocation"_s,
                 {u"BaseBookCollectibles"_s}),
        pickList(u"Owner"_s, 5, {u"Collectibles"_s}, {u"addCollectibles:"_s}, u"Owner"_s,
                 u"CBOwner"_s, u"Personal"_s, u"dfOwner"_s, {u"Collectibles"_s}),
        pickList(u"Printed By"_s, 1, {u"BaseBookCollectibles"_s}, {u"addComics:"_s}, u"PrintedBy"_s,
                 u"CBLookupItemComic"_s, u"Mainl"_s, u"dfPrintedBy"_s, {u"Comics"_s}),
        pickList(u"Publisher"_s, 3, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Publisher"_s, u"CBPublisher"_s, u"Main"_s, u"dfPublisher"_s,
                 {u"BaseBookCollectibles"_s}),
        pickList(u"Series"_s, 2, {u"BaseBookCollectibles"_s, u"Stories"_s},
                 {u"addBaseBookCollectibles:"_s, u"addStories:"_s}, u"Series"_s, u"CBSeries"_s,
                 u"Main"_s, u"dfSeries"_s, {u"BaseBookCollectibles"_s}),
        pickList(u"Series Group"_s, 1, {u"Comics"_s}, {u"addComics:"_s}, u"SeriesGroup"_s,
                 u"CBLookupItemComic"_s, u"Main"_s, u"dfSeriesGroup"_s, {u"Comics"_s}),
        pickList(u"Store"_s, 1, {u"BaseBookCollectibles"_s}, {u"addBaseBookCollectibles:"_s},
                 u"Store"_s, u"CBLookupItemComic"_s, u"Personal"_s, u"dfStore"_s, {u"Comics"_s}),
        pickList(u"Story Arc"_s, 1, {u"Comics"_s}, {u"addBaseBookCollectibles:"_s}, u"StoryArc"_s,
                 u"CBLookupItemComic"_s, u"Main"_s, u"dfStoryArc"_s, {u"Comics"_s}),
        pickList(u"Tags"_s, 1, {u"Collectibles"_s}, {u"addCollectibles:"_s}, u"Tag"_s,
                 u"CBLookupItemComic"_s, u"Personal"_s, u"dfTag"_s, {u"Collectibles"_s}),
    };
}

} // namespace cv::comic
