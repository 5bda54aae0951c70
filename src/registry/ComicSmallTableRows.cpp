// Rows of the comic product: the small tables. Generated once from the field lists and reviewed;
// edit by hand.

#include "registry/ComicRows.h"

using namespace Qt::StringLiterals;

namespace cv::comic
{

// Each call builds a new vector and hands it over by value, so a caller that changes its copy does
// not affect later calls. The texts are _s literals, which wrap static character data, so the
// strings themselves need no heap allocation.
std::vector<CBTransientMetadata> transientRows()
{
    // Values are matched to members by position: className, transientKey, relationshipKey,
    // lookupClassName, entityName, indirect, valueKey. All but indirect are QString, so two
    // swapped texts still compile. seriesString and colorString each occur under both CBComic and
    // CBComicStory, so transientKey alone does not identify a row; className and transientKey
    // together do. The lookup class can differ too: seriesString goes with CBSeries for CBComic
    // but with CBLookupItemComic for CBComicStory. A closing {} is a nil valueKey; only the
    // CBCreator and CBCharacter rows name one.
    return {
        {u"CBComic"_s, u"seriesString"_s, u"Series"_s, u"CBSeries"_s, u"Series"_s, 0, {}},
        {u"CBComic"_s,
         u"seriesGroupString"_s,
         u"SeriesGroup"_s,
         u"CBLookupItemComic"_s,
         u"SeriesGroup"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"editionString"_s,
         u"Edition"_s,
         u"CBLookupItemComic"_s,
         u"Edition"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"crossoverString"_s,
         u"Crossover"_s,
         u"CBLookupItemComic"_s,
         u"Crossover"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"storyArcString"_s,
         u"StoryArc"_s,
         u"CBLookupItemComic"_s,
         u"StoryArc"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"publisherString"_s,
         u"Publisher"_s,
         u"CBPublisher"_s,
         u"Publisher"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"imprintString"_s,
         u"Imprint"_s,
         u"CBLookupItemComic"_s,
         u"Imprint"_s,
         0,
         {}},
        {u"CBComic"_s, u"formatString"_s, u"Format"_s, u"CBLookupItemComic"_s, u"Format"_s, 0, {}},
        {u"CBComic"_s, u"colorString"_s, u"Color"_s, u"CBLookupItemComic"_s, u"Color"_s, 0, {}},
        {u"CBComic"_s,
         u"printedbyString"_s,
         u"PrintedBy"_s,
         u"CBLookupItemComic"_s,
         u"PrintedBy"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"countryString"_s,
         u"Country"_s,
         u"CBLookupItemComic"_s,
         u"Country"_s,
         0,
         {}},
        {u"CBComic"_s,
         u"languageString"_s,
         u"Language"_s,
         u"CBLookupItemComic"_s,
         u"Language"_s,
         0,
         {}},
        {u"CBComic"_s, u"ageString"_s, u"Age"_s, u"CBLookupItemComic"_s, u"Age"_s, 0, {}},
        {u"CBComic"_s, u"ownerString"_s, u"Owner"_s, u"CBOwner"_s, u"Owner"_s, 0, {}},
        {u"CBComic"_s,
         u"locationString"_s,
         u"Location"_s,
         u"CBLookupItemComic"_s,
         u"Location"_s,
         0,
         {}},
        {u"CBComic"_s, u"storeString"_s, u"Store"_s, u"CBLookupItemComic"_s, u"Store"_s, 0, {}},
        {u"CBComic"_s,
         u"conditionString"_s,
         u"Condition"_s,
         u"CBLookupItemComic"_s,
         u"Condition"_s,
         0,
         {}},
        {u"CBCreator"_s, u"creditPersonString"_s, u"CreditPerson"_s, u"CBCreditPerson"_s,
         u"CreditPerson"_s, 0, u"saveCreditString"_s},
        {u"CBCharacter"_s, u"characterPersonString"_s, u"CharacterPerson"_s, u"CBCharacterPerson"_s,
         u"CharacterPerson"_s, 0, u"saveCharacterString"_s},
        {u"CBComicStory"_s,
         u"colorString"_s,
         u"Color"_s,
         u"CBLookupItemComic"_s,
         u"Color"_s,
         0,
         {}},
        {u"CBComicStory"_s,
         u"seriesString"_s,
         u"Series"_s,
         u"CBLookupItemComic"_s,
         u"Series"_s,
         0,
         {}},
        {u"CBSeries"_s,
         u"frequencyString"_s,
         u"Frequency"_s,
         u"CBFrequency"_s,
         u"Frequency"_s,
         0,
         {}},
        {u"CBLoan"_s, u"loanerString"_s, u"Loaner"_s, u"CBLoaner"_s, u"Loaner"_s, 0, {}},
    };
}

// An entity may have more than one row here, so entityName cannot serve as a unique key; proxyKey
// can.
std::vector<CBProxyMetadata> proxyRows()
{
    // Genre and Tag each have a plain row and a MultipleEdit row. The pair shares entityName and
    // displayKey and differs in proxyKey, proxy class and documentKey: Genre leads to genresProxy,
    // GenreMultipleEdit to genresMultipleEditProxy. A new variant of an entity needs its own
    // proxyKey and documentKey to stay distinct.
    return {
        {u"Genre"_s, u"Genre"_s, u"DisplayName"_s, u"CBComicProxyGenre"_s, u"genresProxy"_s},
        {u"Genre"_s, u"GenreMultipleEdit"_s, u"DisplayName"_s, u"CBComicProxyGenreMultipleEdit"_s,
         u"genresMultipleEditProxy"_s},
        {u"Tag"_s, u"Tag"_s, u"DisplayName"_s, u"CBComicProxyTag"_s, u"tagsProxy"_s},
        {u"Tag"_s, u"TagMultipleEdit"_s, u"DisplayName"_s, u"CBComicProxyTagMultipleEdit"_s,
         u"tagsMultipleEditProxy"_s},
    };
}

// Ties a defaults key to the property it fills, the operation that stores the value and, where the
// value is a lookup item, the entity it belongs to.
std::vector<CBFieldDefaultMetadata> fieldDefaultRows()
{
    // A nil lookupEntity marks the rows that name no entity: ReadTimes, MyRating, ReadIt and
    // CollectionStatus. Genres is the one row whose operation adds an object (addGenresObject:)
    // instead of setting the property. The property cannot be derived by cutting the prefix off
    // the defaults key: kFieldDefaultRating goes with MyRating and kFieldDefaultGenre with Genres,
    // so both texts are spelled out.
    return {
        {u"kFieldDefaultGenre"_s, u"Genres"_s, u"addGenresObject:"_s, u"Genre"_s},
        {u"kFieldDefaultFormat"_s, u"Format"_s, u"setFormat:"_s, u"Format"_s},
        {u"kFieldDefaultCountry"_s, u"Country"_s, u"setCountry:"_s, u"Country"_s},
        {u"kFieldDefaultLanguage"_s, u"Language"_s, u"setLanguage:"_s, u"Language"_s},
        {u"kFieldDefaultStore"_s, u"Store"_s, u"setStore:"_s, u"Store"_s},
        {u"kFieldDefaultOwner"_s, u"Owner"_s, u"setOwner:"_s, u"Owner"_s},
        {u"kFieldDefaultLocation"_s, u"Location"_s, u"setLocation:"_s, u"Location"_s},
        {u"kFieldDefaultPublisher"_s, u"Publisher"_s, u"setPublisher:"_s, u"Publisher"_s},
        {u"kFieldDefaultSeries"_s, u"Series"_s, u"setSeries:"_s, u"Series"_s},
        {u"kFieldDefaultAge"_s, u"Age"_s, u"setAge:"_s, u"Age"_s},
        {u"kFieldDefaultCondition"_s, u"Condition"_s, u"setCondition:"_s, u"Condition"_s},
        {u"kFieldDefaultReadTimes"_s, u"ReadTimes"_s, u"setReadTimes:"_s, {}},
        {u"kFieldDefaultColor"_s, u"Color"_s, u"setColor:"_s, u"Color"_s},
        {u"kFieldDefaultRating"_s, u"MyRating"_s, u"setMyRating:"_s, {}},
        {u"kFieldDefaultReadIt"_s, u"ReadIt"_s, u"setReadIt:"_s, {}},
        {u"kFieldDefaultCollectionStatus"_s, u"CollectionStatus"_s, u"setCollectionStatus:"_s, {}},
    };
}

// The name is the identifying field: CBXMLImportImageMetadataIsNull looks at nothing else, so a
// row without a name counts as null even with a getter and a type.
std::vector<CBXMLImportImageMetadata> xmlImportImageRows()
{
    // The last value is an explicit imageType, not a row position. It runs 1, 2, 3, 5, so
    // Backdrop, the fourth row, has 5; do not renumber it or compute it from the order.
    return {
        {u"Front"_s, u"coverFront"_s, 1},
        {u"Back"_s, u"coverBack"_s, 2},
        {u"Preview"_s, u"coverPreview"_s, 3},
        {u"Backdrop"_s, u"coverBackdrop"_s, 5},
    };
}

// Describes, per kind of linked file, where the file path and the title are read, on which entity,
// and which operation stores a new path.
std::vector<CBUpdateFilesMetadata> updateFilesRows()
{
    // The four image rows have isImage 1, sit on Collectible and take their title from
    // outlineTitle. The local link differs in each of these: isImage 0, entity LocalLink, title
    // from Description. In each row the setter matches fileKeyPath, as with FrontCover and
    // setFrontCover:, so change the two together.
    return {
        {u"comicFront"_s, u"FrontCover"_s, u"outlineTitle"_s, u"Front Cover"_s, u"Collectible"_s, 1,
         u"setFrontCover:"_s},
        {u"comicBack"_s, u"BackCover"_s, u"outlineTitle"_s, u"Back Cover"_s, u"Collectible"_s, 1,
         u"setBackCover:"_s},
        {u"comicBackdrop"_s, u"Backdrop"_s, u"outlineTitle"_s, u"Backdrop"_s, u"Collectible"_s, 1,
         u"setBackdrop:"_s},
        {u"previewArtBackdrop"_s, u"PreviewArt"_s, u"outlineTitle"_s, u"Preview Art"_s,
         u"Collectible"_s, 1, u"setPreviewArt:"_s},
        {u"localLink"_s, u"URL"_s, u"Description"_s, u"Local Link"_s, u"LocalLink"_s, 0,
         u"setURL:"_s},
    };
}

// Width and index are plain integers next to each other, so swapping them compiles; the width
// comes first.
std::vector<CBUpdateFilesColumnMetadata> updateFilesColumnRows()
{
    // The index repeats the row's place in the list, 0 to 4, so a column inserted in the middle
    // means raising the index of those after it. The null row has index -1, which keeps a missing
    // column apart from itemTitle at 0.
    return {
        {u"itemTitle"_s, u"Comic"_s, 200, 0},
        {u"typeString"_s, u"Type"_s, 75, 1},
        {u"currentFileName"_s, u"Filename"_s, 150, 2},
        {u"currentFolder"_s, u"Old Folder"_s, 350, 3},
        {u"newFolder"_s, u"New Folder"_s, 350, 4},
    };
}

// Rows here leave predicateFormat nil, and identifier and entityName hold the same text.
std::vector<CBLookupExportMetadata> lookupExportRows()
{
    // The third and fourth texts are groupTag and tag, and they differ in each row. That is why
    // Series has the tag serie: series is already its group tag. Neither can be derived from the
    // entity name by a plural rule, so both are written out.
    return {
        {u"CharacterPerson"_s,
         u"CharacterPerson"_s,
         u"characters"_s,
         u"character"_s,
         u"toXML:"_s,
         {}},
        {u"CreditPerson"_s, u"CreditPerson"_s, u"credits"_s, u"credit"_s, u"toXML:"_s, {}},
        {u"Format"_s, u"Format"_s, u"formats"_s, u"format"_s, u"toXML:"_s, {}},
        {u"Edition"_s, u"Edition"_s, u"editions"_s, u"edition"_s, u"toXML:"_s, {}},
        {u"Location"_s, u"Location"_s, u"locations"_s, u"location"_s, u"toXML:"_s, {}},
        {u"Series"_s, u"Series"_s, u"series"_s, u"serie"_s, u"toXML:"_s, {}},
        {u"Publisher"_s, u"Publisher"_s, u"publishers"_s, u"publisher"_s, u"toXML:"_s, {}},
        {u"Tag"_s, u"Tag"_s, u"tags"_s, u"tag"_s, u"toXML:"_s, {}},
        {u"Condition"_s, u"Condition"_s, u"conditions"_s, u"condition"_s, u"toXML:"_s, {}},
        {u"Imprint"_s, u"Imprint"_s, u"imprints"_s, u"imprint"_s, u"toXML:"_s, {}},
        {u"StoryArc"_s, u"StoryArc"_s, u"storyarcs"_s, u"storyarc"_s, u"toXML:"_s, {}},
        {u"Crossover"_s, u"Crossover"_s, u"crossovers"_s, u"crossover"_s, u"toXML:"_s, {}},
        {u"Age"_s, u"Age"_s, u"ages"_s, u"age"_s, u"toXML:"_s, {}},
        {u"Owner"_s, u"Owner"_s, u"owners"_s, u"owner"_s, u"toXML:"_s, {}},
        {u"Store"_s, u"Store"_s, u"stores"_s, u"store"_s, u"toXML:"_s, {}},
    };
}

// Tells how one collectible's fields map to tags; keyPath is the text that is unique per row,
// since a tag may occur twice.
std::vector<CBCollectibleExportMetadata> collectibleExportRows()
{
    // A groupTag is given only for the rows with several values: Genres, Creators, Characters and
    // Tags. Of these, Creators and Characters also name Rank as sortKey; elsewhere it is nil. The
    // selector follows the value: the three prices use toXMLDecimal:, ReadIt uses
    // toXMLYesNoWithBool:, and the three xml...Date rows have none. The tag publicationdate
    // belongs to both pubDate and xmlPublicationDate, so a lookup by tag would be ambiguous.
    return {
        {u"checkedTavID"_s, {}, {}, u"tavcomicid"_s, u"toXML:"_s},
        {u"ISBN"_s, {}, {}, u"isbn"_s, u"toXML:"_s},
        {u"Format"_s, {}, {}, u"format"_s, u"toXML:"_s},
        {u"Language"_s, {}, {}, u"language"_s, u"toXML:"_s},
        {u"Publisher"_s, {}, {}, u"publisher"_s, u"toXML:"_s},
        {u"Location"_s, {}, {}, u"location"_s, u"toXML:"_s},
        {u"PublicationYear"_s, {}, {}, u"publicationyear"_s, u"toXML:"_s},
        {u"Genres"_s, {}, u"genres"_s, u"genre"_s, u"toXML:"_s},
        {u"Plot"_s, {}, {}, u"plot"_s, u"toXML:"_s},
        {u"fullTitleString"_s, {}, {}, u"fulltitle"_s, u"toXML:"_s},
        {u"IssueNumber"_s, {}, {}, u"issuenr"_s, u"toXML:"_s},
        {u"IssueExtension"_s, {}, {}, u"issueext"_s, u"toXML:"_s},
        {u"issueFull"_s, {}, {}, u"fullissuenr"_s, u"toXML:"_s},
        {u"CoverPrice"_s, {}, {}, u"coverprice"_s, u"toXMLDecimal:"_s},
        {u"PurchasePrice"_s, {}, {}, u"purchaseprice"_s, u"toXMLDecimal:"_s},
        {u"CurrentValue"_s, {}, {}, u"currentprice"_s, u"toXMLDecimal:"_s},
        {u"Condition"_s, {}, {}, u"condition"_s, u"toXML:"_s},
        {u"Edition"_s, {}, {}, u"edition"_s, u"toXML:"_s},
        {u"Series"_s, {}, {}, u"series"_s, u"toXML:"_s},
        {u"Imprint"_s, {}, {}, u"imprint"_s, u"toXML:"_s},
        {u"pubDate"_s, {}, {}, u"publicationdate"_s, u"toXML:"_s},
        {u"Creators"_s, u"Rank"_s, u"creators"_s, u"creator"_s, u"toXML:"_s},
        {u"Characters"_s, u"Rank"_s, u"characters"_s, u"character"_s, u"toXML:"_s},
        {u"SubTitle"_s, {}, {}, u"subtitle"_s, u"toXML:"_s},
        {u"Crossover"_s, {}, {}, u"crossover"_s, u"toXML:"_s},
        {u"StoryArc"_s, {}, {}, u"storyarc"_s, u"toXML:"_s},
        {u"Age"_s, {}, {}, u"age"_s, u"toXML:"_s},
        {u"Store"_s, {}, {}, u"store"_s, u"toXML:"_s},
        {u"Owner"_s, {}, {}, u"owner"_s, u"toXML:"_s},
        {u"Tags"_s, {}, u"tags"_s, u"tag"_s, u"toXML:"_s},
        {u"MyRating"_s, {}, {}, u"myrating"_s, u"toXML:"_s},
        {u"xmlPublicationDate"_s, {}, {}, u"publicationdate"_s, {}},
        {u"xmlReadingDate"_s, {}, {}, u"readingdate"_s, {}},
        {u"ReadIt"_s, {}, {}, u"readit"_s, u"toXMLYesNoWithBool:"_s},
        {u"xmlPurchaseDate"_s, {}, {}, u"purchasedate"_s, {}},
    };
}

// Pairs the key path a value is read from with the setter and key it goes by on the other side of
// a sync.
std::vector<CBSyncItemMetadata> syncItemRows()
{
    // Series and Publisher are read through DisplayName, so the item gets a text and not the
    // related object. Keys mix cases, UniqueID and Year beside seriesName, issue and publisher;
    // QString comparison is case-sensitive by default, so keep the spelling exact.
    return {
        {u"ID"_s, u"UniqueID"_s, u"setUniqueID:"_s, u"UniqueID"_s},
        {u"Series"_s, u"Series.DisplayName"_s, u"setSeriesName:"_s, u"seriesName"_s},
        {u"Issue"_s, u"issueFull"_s, u"setIssue:"_s, u"issue"_s},
        {u"Year"_s, u"PublicationYear"_s, u"setYear:"_s, u"Year"_s},
        {u"Publisher"_s, u"Publisher.DisplayName"_s, u"setPublisher:"_s, u"publisher"_s},
    };
}

} // namespace cv::comic
