/*
 * Gives each model property that the item XML reads one named member, so that a writer looks it up
 * through a kept key instead of a fresh text. The struct has no logic: a writer holds one and
 * passes the items it writes to the members.
 */
#pragma once

#include "model/xml/ResolvedKey.h"

namespace cv::model
{

// The keys the item XML reads of a comic and its sections, each resolved once per class for the
// writer that holds them (one export, one page).
struct ItemXmlKeys {
    // The texts must match the model's property names exactly. They are plain strings, so a
    // misspelled one still compiles.
    ResolvedKey titleSort{u"TitleSort"};
    ResolvedKey subTitle{u"SubTitle"};
    ResolvedKey plot{u"Plot"};
    ResolvedKey notes{u"Notes"};
    ResolvedKey myRating{u"MyRating"};
    ResolvedKey numberOfPages{u"NumberOfPages"};
    ResolvedKey startPage{u"StartPage"};
    ResolvedKey userText1{u"UserText1"};
    ResolvedKey userText2{u"UserText2"};
    ResolvedKey userLookup1{u"UserLookup1"};
    ResolvedKey userLookup2{u"UserLookup2"};
    ResolvedKey color{u"Color"};
    ResolvedKey creators{u"Creators"};
    ResolvedKey characters{u"Characters"};
    // This key, the display name and the series items are also held by ItemXmlElements in members
    // of its own; a renamed property must be changed in both places.
    ResolvedKey characterPerson{u"CharacterPerson"};
    ResolvedKey displayName{u"DisplayName"};
    ResolvedKey uniqueID{u"UniqueID"};
    ResolvedKey issueNumber{u"IssueNumber"};
    // The member's name differs from the property it reads, as it does for the last revision
    // below.
    ResolvedKey seriesItems{u"BaseBookCollectibles"};
    ResolvedKey rare{u"Rare"};
    ResolvedKey format{u"Format"};
    ResolvedKey publisher{u"Publisher"};
    ResolvedKey printedBy{u"PrintedBy"};
    ResolvedKey country{u"Country"};
    ResolvedKey language{u"Language"};
    ResolvedKey store{u"Store"};
    ResolvedKey purchasePrice{u"PurchasePrice"};
    ResolvedKey currentValue{u"CurrentValue"};
    ResolvedKey coverPrice{u"CoverPrice"};
    // A date is three separate keys, matching the year, month and day that
    // ItemXmlElements::dateElement takes. The publication, release and read dates follow the same
    // pattern.
    ResolvedKey purchaseYear{u"PurchaseYear"};
    ResolvedKey purchaseMonth{u"PurchaseMonth"};
    ResolvedKey purchaseDay{u"PurchaseDay"};
    ResolvedKey condition{u"Condition"};
    ResolvedKey owner{u"Owner"};
    ResolvedKey publicationYear{u"PublicationYear"};
    ResolvedKey publicationMonth{u"PublicationMonth"};
    ResolvedKey publicationDay{u"PublicationDay"};
    ResolvedKey location{u"Location"};
    ResolvedKey genres{u"Genres"};
    ResolvedKey tags{u"Tags"};
    ResolvedKey onlineLinks{u"OnlineLinks"};
    ResolvedKey localLinks{u"LocalLinks"};
    ResolvedKey lastEditDate{u"LastEditDate"};
    ResolvedKey age{u"Age"};
    ResolvedKey seriesGroup{u"SeriesGroup"};
    ResolvedKey edition{u"Edition"};
    ResolvedKey quantity{u"Quantity"};
    ResolvedKey lastRevision{u"TAVLastRevision"};
    ResolvedKey wraparoundCover{u"WraparoundCover"};
    ResolvedKey crossover{u"Crossover"};
    ResolvedKey storyArc{u"StoryArc"};
    ResolvedKey imprint{u"Imprint"};
    ResolvedKey lastSubmissionDate{u"LastSubmissionDate"};
    ResolvedKey releaseYear{u"ReleaseYear"};
    ResolvedKey releaseMonth{u"ReleaseMonth"};
    ResolvedKey releaseDay{u"ReleaseDay"};
    ResolvedKey readYear{u"ReadYear"};
    ResolvedKey readMonth{u"ReadMonth"};
    ResolvedKey readDay{u"ReadDay"};
    // Separate properties from the read date above, so nothing here ties their values to it.
    ResolvedKey readIt{u"ReadIt"};
    ResolvedKey readTimes{u"ReadTimes"};
};

} // namespace cv::model
