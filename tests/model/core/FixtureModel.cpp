/*
 * Describes a small comic collection model for the tests: class infos for items, lookups, people,
 * loans and comics, plus two classes without an entity. Each staticClassInfo builds its
 * description on the first call and keeps it in a function-local static. A subclass passes its
 * parent's info to the builder, so parents are built first whichever class is asked for. Relations
 * name their target entity and inverse as text, which lets two classes refer to each other without
 * needing each other's info during the build. Calls such as column, foreignKey or lazy apply to
 * the property declared just before them, so their place in a chain matters.
 */
#include "FixtureModel.h"

#include "model/core/ClassBuilder.h"

namespace cv::model::fixture
{

// Root of the stored classes. UniqueID is declared first and thus has index 0, which a test relies
// on. Being abstract, the class cannot be created by name.
const ClassInfo& FxItem::staticClassInfo()
{
    static const auto ci = ClassBuilder<FxItem>("FxItem", "Item")
                               .attr("UniqueID", &FxItem::m_uniqueID)
                               .selfAlias("ItemDelegate")
                               .abstract()
                               .build();
    return *ci;
}

// One class for three entities, Genre, Tag and Frequency, that share the table lookup_value. The
// inverse of Comics depends on the entity: Genres by default, Tags for a Tag. The aliases give
// Comics further names with their own add and remove selectors, and the Tags relation of FxComic
// names one of them, Collectibles, as its inverse.
const ClassInfo& FxLookup::staticClassInfo()
{
    static const auto ci = ClassBuilder<FxLookup>("FxLookup", "Genre", &FxItem::staticClassInfo())
                               .entities({"Tag", "Frequency"})
                               .table("lookup_value", true)
                               .attr("DisplayName", &FxLookup::m_displayName)
                               .column("display_name")
                               .toMany("Comics", &FxLookup::m_comics, "Comic", "Genres")
                               .inverseForEntity("Tag", "Tags")
                               .manyToMany("comic_genre")
                               .alias("Collectibles", "Comics")
                               .alias("BaseBookCollectibles", "Comics")
                               .toMany("Series", &FxLookup::m_series, "Series", "Frequency")
                               .selfAlias("Delegate")
                               .build();
    return *ci;
}

// Frequency points at the FxLookup class through its Frequency entity; the inverse there is
// Series, so both names must be changed together.
const ClassInfo& FxSeries::staticClassInfo()
{
    static const auto ci = ClassBuilder<FxSeries>("FxSeries", "Series", &FxItem::staticClassInfo())
                               .table("series")
                               .attr("DisplayName", &FxSeries::m_displayName)
                               .column("display_name")
                               .toMany("Comics", &FxSeries::m_comics, "Comic", "Series")
                               .toOne("Frequency", &FxSeries::m_frequency, "Frequency", "Series")
                               .foreignKey("frequency_id")
                               .selfAlias("Delegate")
                               .build();
    return *ci;
}

// Serves CreditPerson and CharacterPerson from one shared table. The keys Creator and Character
// are to-many in spite of their singular names, and each matches the to-one relation of the class
// it leads to.
const ClassInfo& FxPerson::staticClassInfo()
{
    static const auto ci =
        ClassBuilder<FxPerson>("FxPerson", "CreditPerson", &FxItem::staticClassInfo())
            .entities({"CharacterPerson"})
            .table("person", true)
            .attr("DisplayName", &FxPerson::m_displayName)
            .column("display_name")
            .toMany("Creator", &FxPerson::m_credits, "Creator", "CreditPerson")
            .toMany("Character", &FxPerson::m_appearances, "Character", "CharacterPerson")
            .selfAlias("Delegate")
            .build();
    return *ci;
}

// Links one person to one comic and carries the role, with a foreign key for either end. The
// comic's side has the cascade rule, so these records go when their comic is deleted.
const ClassInfo& FxCreator::staticClassInfo()
{
    static const auto ci =
        ClassBuilder<FxCreator>("FxCreator", "Creator", &FxItem::staticClassInfo())
            .table("credit")
            .attr("RoleID", &FxCreator::m_roleID)
            .toOne("CreditPerson", &FxCreator::m_person, "CreditPerson", "Creator")
            .foreignKey("person_id")
            .toOne("Comic", &FxCreator::m_comic, "Comic", "Creators")
            .foreignKey("comic_id")
            .build();
    return *ci;
}

// Same shape as FxCreator, but without a role, table or foreign key hints.
const ClassInfo& FxCharacter::staticClassInfo()
{
    static const auto ci =
        ClassBuilder<FxCharacter>("FxCharacter", "Character", &FxItem::staticClassInfo())
            .toOne("CharacterPerson", &FxCharacter::m_person, "CharacterPerson", "Character")
            .toOne("Comic", &FxCharacter::m_comic, "Comic", "Characters")
            .build();
    return *ci;
}

// Both ends of this relation are to-one. The column last_loan_id is named on the comic's side, so
// this side passes an empty foreign key. The alias ComicLast brings a setter selector of its own,
// setComicLast:.
const ClassInfo& FxLoan::staticClassInfo()
{
    static const auto ci = ClassBuilder<FxLoan>("FxLoan", "Loan", &FxItem::staticClassInfo())
                               .attr("Note", &FxLoan::m_note)
                               .toOne("CollectibleLast", &FxLoan::m_lastOf, "Comic", "LastLoan")
                               .foreignKey({})
                               .alias("ComicLast", "CollectibleLast")
                               .build();
    return *ci;
}

// Built without an entity or parent. SearchString gets a getter and a setter, which makes the
// derived key writable, unlike issueFull in FxComic, which has no setter and so does not respond
// to setIssueFull:.
const ClassInfo& FxSearchRecord::staticClassInfo()
{
    static const auto ci =
        ClassBuilder<FxSearchRecord>("FxSearchRecord")
            .derived("SearchString", &FxSearchRecord::searchText, &FxSearchRecord::setSearchText)
            .build();
    return *ci;
}

QString FxSearchRecord::searchText() const
{
    // Through key-value access, so that a text not loaded yet is loaded first.
    return m_owner.valueForKey(u"searchText").toString();
}

// Writes to the owner's searchText attribute, the same one the getter reads, so the record needs
// no copy of the text that could go stale.
void FxSearchRecord::setSearchText(const QString& text)
{
    m_owner.setValueForKey(u"searchText", text);
}

// Adds no properties. It puts an abstract level between Item and Comic, which gives the tests a
// three-level parent chain and an entity whose only concrete subentity is Comic.
const ClassInfo& FxCollectible::staticClassInfo()
{
    static const auto ci =
        ClassBuilder<FxCollectible>("FxCollectible", "Collectible", &FxItem::staticClassInfo())
            .abstract()
            .build();
    return *ci;
}

// The richest description, with nearly every kind of property. Genres and Tags both lead to
// FxLookup objects but use different entities, inverses and join tables. Creators and Characters
// cascade, while Genres and Tags set no delete rule, as lookups are shared between comics.
// searchText is lazy, so it should be read by key rather than from the member, as FxSearchRecord
// does.
const ClassInfo& FxComic::staticClassInfo()
{
    static const auto ci =
        ClassBuilder<FxComic>("FxComic", "Comic", &FxCollectible::staticClassInfo())
            .table("comic")
            .attr("Title", &FxComic::m_title)
            .column("title")
            .attr("IssueNumber", &FxComic::m_issue)
            .attr("IssueExtension", &FxComic::m_issueExtension)
            .attr("TAVID", &FxComic::m_tavid)
            .column("tavid")
            .attr("searchText", &FxComic::m_searchText)
            .lazy()
            .attr("CollectionStatus", &FxComic::m_collectionStatus)
            .column("collection_status")
            .attr("ReadIt", &FxComic::m_readIt)
            .attr("Price", &FxComic::m_price)
            .transient("seriesString", &FxComic::m_seriesString)
            .toOne("Series", &FxComic::m_series, "Series", "Comics")
            .foreignKey("series_id")
            .toOne("LastLoan", &FxComic::m_lastLoan, "Loan", "CollectibleLast")
            .foreignKey("last_loan_id")
            .toMany("Genres", &FxComic::m_genres, "Genre", "Comics")
            .manyToMany("comic_genre")
            .toMany("Tags", &FxComic::m_tags, "Tag", "Collectibles")
            .manyToMany("comic_tag")
            .toMany("Creators", &FxComic::m_creators, "Creator", "Comic")
            .deleteRule(DeleteRule::Cascade)
            .toMany("Characters", &FxComic::m_characters, "Character", "Comic")
            .deleteRule(DeleteRule::Cascade)
            .derived("issueFull", &FxComic::issueFull)
            .derived("SearchString", &FxComic::searchRecord)
            .op("updateWriter:", &FxComic::updateWriter)
            .build();
    return *ci;
}

// Has a class name but no entity, so it can be created by class name and is still not a stored
// class.
const ClassInfo& FxResult::staticClassInfo()
{
    static const auto ci = ClassBuilder<FxResult>("FxResult")
                               .attr("Title", &FxResult::m_title)
                               .attr("Score", &FxResult::m_score)
                               .derived("displayTitle", &FxResult::displayTitle)
                               .build();
    return *ci;
}

// Registry shared by the tests, built once on first use. A new fixture class has to be added to
// this list to be found by its names. The order does not matter for building the infos, since each
// fetches its parent itself.
const ClassRegistry& fixtureClasses()
{
    static const ClassRegistry registry{
        &FxItem::staticClassInfo(),        &FxLookup::staticClassInfo(),
        &FxSeries::staticClassInfo(),      &FxPerson::staticClassInfo(),
        &FxCreator::staticClassInfo(),     &FxCharacter::staticClassInfo(),
        &FxLoan::staticClassInfo(),        &FxCollectible::staticClassInfo(),
        &FxComic::staticClassInfo(),       &FxResult::staticClassInfo(),
        &FxSearchRecord::staticClassInfo()};
    return registry;
}

} // namespace cv::model::fixture
