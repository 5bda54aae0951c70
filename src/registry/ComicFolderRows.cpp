// Rows of the comic product: the folder groupings. Generated once from the field lists and
// reviewed; edit by hand.

#include "registry/ComicRows.h"

using namespace Qt::StringLiterals;

namespace cv::comic
{

namespace
{

// A grouping by one field of the item.
CBFolderMetadata fieldFolder(QString displayName, QString className, QString entityName,
                             QString folderTitleKeyPath, QString sortKeyPath,
                             QString lookupItemsKeyPath, QString collectiblesKeyPath,
                             QString unfolderedPredicate, QString categoryName, QString metadataKey,
                             QString valueTransformerClass = {}, QString firstLetterObject = {})
{
    // Ten strings are required and two are optional, all of one type, so the compiler cannot catch
    // a swapped pair. preFilter, editLookupKey and dropSelector are left at the defaults of the
    // row type; creatorFolder is the helper that sets them.
    CBFolderMetadata row;
    row.displayName = std::move(displayName);
    // Separates two kinds of grouping. A CB class means each folder stands for a stored object
    // such as a publisher; NSString or NSNumber means it stands for a bare value such as a year,
    // and then the entity, title, sort and collectibles arguments are passed as {}.
    row.className = std::move(className);
    // Tells apart the groupings that share CBLookupItemComic, for example Genre and Format. It is
    // null for bare values, which have no entity behind them.
    row.entityName = std::move(entityName);
    // Read from the folder's object, so the property must exist on that class: Series uses
    // titleString and Character uses DisplayNameOrFirstLastName, where the other object groupings
    // use DisplayName.
    row.folderTitleKeyPath = std::move(folderTitleKeyPath);
    // Kept apart from the title so that folders can sort by something other than what they show.
    // Series and Character sort by sortString, the other object groupings by theSortName.
    row.sortKeyPath = std::move(sortKeyPath);
    // Leads from an item to its folder object or value. It may cross other records, as in
    // LastLoan.Loaner or Series.Frequency; for a bare value it names the value itself, as in
    // PublicationYear.
    row.lookupItemsKeyPath = std::move(lookupItemsKeyPath);
    // The opposite direction, from the folder object back to its items. The two paths have to
    // describe the same link: Frequency goes out by Series.Frequency and returns by
    // Series.BaseBookCollectibles. Bare values have no object to start from and pass {}.
    row.collectiblesKeyPath = std::move(collectiblesKeyPath);
    // Matches the items that belong in no folder of this grouping, so its form follows the
    // relationship: a link to many is tested with @count == 0, as for Genres and Tags, and a
    // single link or value with == nil, as for Publisher. Rating passes {} and so has no such
    // condition.
    row.unfolderedPredicate = std::move(unfolderedPredicate);
    row.categoryName = std::move(categoryName);
    // Filled by the Rating row alone, whose folders stand for numbers. The other groupings leave
    // it null.
    row.valueTransformerClass = std::move(valueTransformerClass);
    // Identifies the grouping where the other fields do not: Series and Series First Letter share
    // class, entity and both relationship paths, but carry dfSeries and dfDynSerieLetter.
    row.metadataKey = std::move(metadataKey);
    // Set by Series First Letter alone. As the last parameter it can be reached only by passing
    // the transformer too, hence the {} before CBFirstLetter in that row.
    row.firstLetterObject = std::move(firstLetterObject);
    return row;
}

// A grouping by the persons credited in one creator role. Editing such a folder's value opens the
// pick list of credited persons, named by its metadata key.
CBFolderMetadata creatorFolder(QString displayName, QString folderTitleKeyPath, QString preFilter,
                               QString unfolderedPredicate, QString metadataKey,
                               QString dropSelector)
{
    // All creator roles group by the same persons over the same credits, so class, entity, sort
    // key, paths and category are fixed here. What makes a row a Writer or an Inker folder is its
    // two predicates, metadata key and drop selector, which must all mean the same role.
    CBFolderMetadata row;
    row.displayName = std::move(displayName);
    // Class and entity match those of the Creator pick list, whose entries are the same persons.
    row.className = u"CBCreditPerson"_s;
    row.entityName = u"CreditPerson"_s;
    // Differs by role: the rows for ids 1 to 10 show DisplayNameOrFirstLastName, those for 11 to
    // 23 show DisplayName.
    row.folderTitleKeyPath = std::move(folderTitleKeyPath);
    row.sortKeyPath = u"theSortName"_s;
    // Starts at the item, where the credits are called Creators; the path below starts at the
    // person, where they are called Creator. The predicates follow the same naming, so the
    // singular and plural forms are not interchangeable.
    row.lookupItemsKeyPath = u"Creators.CreditPerson"_s;
    // Crosses the person's credits without looking at the role, so by itself it also reaches
    // comics on which a writer is credited only as an inker. The role appears in the row's
    // predicates, not in this path.
    row.collectiblesKeyPath = u"Creator.BaseBookCollectible"_s;
    // Tested on items. For Writer it is ALL Creators.RoleID != 1: a comic with credits 1 and 2
    // fails it and has a writer folder, while one with only credit 2 passes. Under NSPredicate
    // rules ALL holds for an empty set, so a comic without credits passes as well.
    row.unfolderedPredicate = std::move(unfolderedPredicate);
    row.categoryName = u"Creators"_s;
    // Tested on persons, and keeps those with at least one credit in the role. With ANY
    // Creator.RoleID == 1, someone credited as writer and artist gets a Writer folder, and an
    // Artist folder too through the row for role 2.
    row.preFilter = std::move(preFilter);
    // Equals the entry of kRoleKeys for the id in the predicates: RoleID == 13 goes with
    // dfCoverPenciler, at index 12. Its spelling can differ from the display name, as with
    // Penciller and dfPenciler, so do not derive one from the other.
    row.metadataKey = std::move(metadataKey);
    // Role keys such as dfWriter belong to no pick list, so the row's own key could not find one.
    // Field groupings such as Genre need no such redirection, because their key is also that of
    // their pick list.
    row.editLookupKey = u"dfCredits"_s;
    // Written as an Objective-C selector with one argument, so the trailing colon is part of the
    // name. Each role has its own, such as updateInker:, which keeps a drop tied to the role of
    // the folder.
    row.dropSelector = std::move(dropSelector);
    return row;
}

} // namespace

// Returns a new vector on each call, owned by the caller. Field groupings come first and creator
// groupings follow in role id order, 1 to 23, which makes it easy to check the rows against
// kRoleKeys.
std::vector<CBFolderMetadata> folderRows()
{
    // A row for a further role would need its id in both predicates and a matching key in
    // kRoleKeys. Role 5 shows the pattern: ANY Creator.RoleID == 5, ALL Creators.RoleID != 5,
    // dfColorist and updateColorist:. The predicates are plain strings, so a wrong number still
    // compiles and would group by another role.
    return {
        fieldFolder(u"Genre"_s, u"CBLookupItemComic"_s, u"Genre"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Genres"_s, u"BaseBookCollectibles"_s,
                    u"Genres.@count == 0"_s, u"Main"_s, u"dfGenre"_s),
        fieldFolder(u"Character"_s, u"CBCharacterPerson"_s, u"CharacterPerson"_s,
                    u"DisplayNameOrFirstLastName"_s, u"sortString"_s,
                    u"Characters.CharacterPerson"_s, u"Character.BaseBookCollectible"_s,
                    u"Characters.@count == 0"_s, u"Main"_s, u"dfCharacters"_s),
        fieldFolder(u"Series"_s, u"CBSeries"_s, u"Series"_s, u"titleString"_s, u"sortString"_s,
                    u"Series"_s, u"BaseBookCollectibles"_s, u"Series == nil"_s, u"Main"_s,
                    u"dfSeries"_s),
        fieldFolder(u"Series First Letter"_s, u"CBSeries"_s, u"Series"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Series"_s, u"BaseBookCollectibles"_s, u"Series == nil"_s,
                    u"Main"_s, u"dfDynSerieLetter"_s, {}, u"CBFirstLetter"_s),
        fieldFolder(u"Read It"_s, u"NSString"_s, {}, {}, {}, u"readItYesNo"_s, {},
                    u"ReadIt == nil"_s, u"Main"_s, u"dfReadIt"_s),
        fieldFolder(u"Format"_s, u"CBLookupItemComic"_s, u"Format"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Format"_s, u"BaseBookCollectibles"_s, u"Format == nil"_s,
                    u"Main"_s, u"dfFormat"_s),
        fieldFolder(u"Publisher"_s, u"CBPublisher"_s, u"Publisher"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Publisher"_s, u"BaseBookCollectibles"_s,
                    u"Publisher == nil"_s, u"Main"_s, u"dfPublisher"_s),
        fieldFolder(u"Printed By"_s, u"CBLookupItemComic"_s, u"PrintedBy"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"PrintedBy"_s, u"BaseBookCollectibles"_s,
                    u"PrintedBy == nil"_s, u"Main"_s, u"dfPrintedBy"_s),
        fieldFolder(u"Country"_s, u"CBLookupItemComic"_s, u"Country"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Country"_s, u"BaseBookCollectibles"_s, u"Country == nil"_s,
                    u"Main"_s, u"dfCountry"_s),
        fieldFolder(u"Language"_s, u"CBLookupItemComic"_s, u"Language"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Language"_s, u"BaseBookCollectibles"_s,
                    u"Language == nil"_s, u"Main"_s, u"dfLanguage"_s),
        fieldFolder(u"Cover Year"_s, u"NSString"_s, {}, {}, {}, u"PublicationYear"_s, {},
                    u"PublicationYear == nil"_s, u"Main"_s, u"dfPublicationYear"_s),
        fieldFolder(u"Age"_s, u"CBLookupItemComic"_s, u"Age"_s, u"DisplayName"_s, u"theSortName"_s,
                    u"Age"_s, u"Comics"_s, u"Age == nil"_s, u"Main"_s, u"dfAge"_s),
        fieldFolder(u"Series Group"_s, u"CBLookupItemComic"_s, u"SeriesGroup"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"SeriesGroup"_s, u"Comics"_s, u"SeriesGroup == nil"_s,
                    u"Main"_s, u"dfSeriesGroup"_s),
        fieldFolder(u"Color"_s, u"CBLookupItemComic"_s, u"Color"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Color"_s, u"Comics"_s, u"Color == nil"_s, u"Main"_s,
                    u"dfColor"_s),
        fieldFolder(u"Edition"_s, u"CBLookupItemComic"_s, u"Edition"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Edition"_s, u"BaseBookCollectibles"_s, u"Edition == nil"_s,
                    u"Main"_s, u"dfEdition"_s),
        fieldFolder(u"Reading Year"_s, u"NSString"_s, {}, {}, {}, u"ReadYear"_s, {},
                    u"ReadYear == nil"_s, u"Main"_s, u"dfReadingYear"_s),
        fieldFolder(u"Crossover"_s, u"CBLookupItemComic"_s, u"Crossover"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Crossover"_s, u"Comics"_s, u"Crossover == nil"_s, u"Main"_s,
                    u"dfCrossover"_s),
        fieldFolder(u"Story Arc"_s, u"CBLookupItemComic"_s, u"StoryArc"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"StoryArc"_s, u"Comics"_s, u"StoryArc == nil"_s, u"Main"_s,
                    u"dfStoryArc"_s),
        fieldFolder(u"Imprint"_s, u"CBLookupItemComic"_s, u"Imprint"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Imprint"_s, u"Comics"_s, u"Imprint == nil"_s, u"Main"_s,
                    u"dfImprint"_s),
        fieldFolder(u"Release Year"_s, u"NSString"_s, {}, {}, {}, u"ReleaseYear"_s, {},
                    u"ReleaseYear == nil"_s, u"Main"_s, u"dfReleaseYear"_s),
        fieldFolder(u"Frequency"_s, u"CBFrequency"_s, u"Frequency"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Series.Frequency"_s, u"Series.BaseBookCollectibles"_s,
                    u"Series.Frequency == nil"_s, u"Main"_s, u"dfFrequency"_s),
        fieldFolder(u"Loaned To"_s, u"CBLoaner"_s, u"Loaner"_s, u"DisplayName"_s, u"theSortName"_s,
                    u"LastLoan.Loaner"_s, u"Loan.ComicLast"_s, u"LastLoan == nil"_s, u"Loan"_s,
                    u"dfLoaner"_s),
        fieldFolder(u"Tags"_s, u"CBLookupItemComic"_s, u"Tag"_s, u"DisplayName"_s, u"theSortName"_s,
                    u"Tags"_s, u"Collectibles"_s, u"Tags.@count == 0"_s, u"Personal"_s, u"dfTag"_s),
        fieldFolder(u"Store"_s, u"CBLookupItemComic"_s, u"Store"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Store"_s, u"BaseBookCollectibles"_s, u"Store == nil"_s,
                    u"Personal"_s, u"dfStore"_s),
        fieldFolder(u"Purchase Year"_s, u"NSString"_s, {}, {}, {}, u"PurchaseYear"_s, {},
                    u"PurchaseYear == nil"_s, u"Personal"_s, u"dfPurchaseYear"_s),
        fieldFolder(u"Condition"_s, u"CBLookupItemComic"_s, u"Condition"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Condition"_s, u"BaseBookCollectibles"_s,
                    u"Condition == nil"_s, u"Personal"_s, u"dfCondition"_s),
        fieldFolder(u"Owner"_s, u"CBOwner"_s, u"Owner"_s, u"DisplayName"_s, u"theSortName"_s,
                    u"Owner"_s, u"Collectibles"_s, u"Owner == nil"_s, u"Personal"_s, u"dfOwner"_s),
        fieldFolder(u"Rating"_s, u"NSNumber"_s, {}, {}, {}, u"MyRating"_s, {}, {}, u"Personal"_s,
                    u"dfMyRating"_s, u"CBRatingStringTranformer"_s),
        fieldFolder(u"Location"_s, u"CBLookupItemComic"_s, u"Location"_s, u"DisplayName"_s,
                    u"theSortName"_s, u"Location"_s, u"BaseBookCollectibles"_s,
                    u"Location == nil"_s, u"Personal"_s, u"dfLocation"_s),
        creatorFolder(u"Writer"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 1"_s,
                      u"ALL Creators.RoleID != 1"_s, u"dfWriter"_s, u"updateWriter:"_s),
        creatorFolder(u"Artist"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 2"_s,
                      u"ALL Creators.RoleID != 2"_s, u"dfArtist"_s, u"updateArtist:"_s),
        creatorFolder(u"Penciller"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 3"_s,
                      u"ALL Creators.RoleID != 3"_s, u"dfPenciler"_s, u"updatePenciler:"_s),
        creatorFolder(u"Inker"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 4"_s,
                      u"ALL Creators.RoleID != 4"_s, u"dfInker"_s, u"updateInker:"_s),
        creatorFolder(u"Colorist"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 5"_s,
                      u"ALL Creators.RoleID != 5"_s, u"dfColorist"_s, u"updateColorist:"_s),
        creatorFolder(u"Letterer"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 6"_s,
                      u"ALL Creators.RoleID != 6"_s, u"dfLetterer"_s, u"updateLetterer:"_s),
        creatorFolder(u"Plotter"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 7"_s,
                      u"ALL Creators.RoleID != 7"_s, u"dfPlotter"_s, u"updatePlotter:"_s),
        creatorFolder(u"Scripter"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 8"_s,
                      u"ALL Creators.RoleID != 8"_s, u"dfScripter"_s, u"updateScripter:"_s),
        creatorFolder(u"Layouts"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 9"_s,
                      u"ALL Creators.RoleID != 9"_s, u"dfLayouts"_s, u"updateLayouts:"_s),
        creatorFolder(u"Painter"_s, u"DisplayNameOrFirstLastName"_s, u"ANY Creator.RoleID == 10"_s,
                      u"ALL Creators.RoleID != 10"_s, u"dfPainter"_s, u"updatePainter:"_s),
        creatorFolder(u"Separator"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 11"_s,
                      u"ALL Creators.RoleID != 11"_s, u"dfSeparator"_s, u"updateSeparator:"_s),
        creatorFolder(u"Cover Artist"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 12"_s,
                      u"ALL Creators.RoleID != 12"_s, u"dfCoverArtist"_s, u"updateCoverArtist:"_s),
        creatorFolder(u"Cover Penciller"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 13"_s,
                      u"ALL Creators.RoleID != 13"_s, u"dfCoverPenciler"_s,
                      u"updateCoverPenciler:"_s),
        creatorFolder(u"Cover Painter"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 14"_s,
                      u"ALL Creators.RoleID != 14"_s, u"dfCoverPainter"_s,
                      u"updateCoverPainter:"_s),
        creatorFolder(u"Cover Inker"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 15"_s,
                      u"ALL Creators.RoleID != 15"_s, u"dfCoverInker"_s, u"updateCoverInker:"_s),
        creatorFolder(u"Cover Colorist"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 16"_s,
                      u"ALL Creators.RoleID != 16"_s, u"dfCoverColorist"_s,
                      u"updateCoverColorist:"_s),
        creatorFolder(u"Cover Separator"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 17"_s,
                      u"ALL Creators.RoleID != 17"_s, u"dfCoverSeparator"_s,
                      u"updateCoverSeparator:"_s),
        creatorFolder(u"Translator"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 18"_s,
                      u"ALL Creators.RoleID != 18"_s, u"dfTranslator"_s, u"updateTranslator:"_s),
        creatorFolder(u"Editor"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 19"_s,
                      u"ALL Creators.RoleID != 19"_s, u"dfEditor"_s, u"updateEditor:"_s),
        creatorFolder(u"Editor In Chief"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 20"_s,
                      u"ALL Creators.RoleID != 20"_s, u"dfEditorInChief"_s,
                      u"updateEditorInChief:"_s),
        creatorFolder(u"User Role 1"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 21"_s,
                      u"ALL Creators.RoleID != 21"_s, u"dfUserRole1"_s, u"updateUserRole1:"_s),
        creatorFolder(u"User Role 2"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 22"_s,
                      u"ALL Creators.RoleID != 22"_s, u"dfUserRole2"_s, u"updateUserRole2:"_s),
        creatorFolder(u"User Role 3"_s, u"DisplayName"_s, u"ANY Creator.RoleID == 23"_s,
                      u"ALL Creators.RoleID != 23"_s, u"dfUserRole3"_s, u"updateUserRole3:"_s),
    };
}

} // namespace cv::comic
