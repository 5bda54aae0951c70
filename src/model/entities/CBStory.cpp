/*
 * Holds what the sections of an item share: their stored fields, their ranked credit and character
 * records, and the reading of a section from XML. parseStory() takes the simple values first,
 * hands credits, characters and the series to their own parsers, and ends by refreshing the
 * transient texts. Persons and series are shared objects found through lookups, while each credit
 * or character is a record belonging to one story. New records are made through RankedRecords,
 * both when reading and when duplicating. Parsing credits, characters and the series needs a
 * context and does nothing without one.
 */
#include "model/entities/CBStory.h"

#include "foundation/CBDebugger.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"
#include "model/entities/CBSeries.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/RankedRecords.h"
#include "registry/CBApplicationDelegate.h"

#include <QHash>

#include <tuple>

namespace cv::model
{

// Abstract: concrete kinds of story inherit these properties. Creators and Characters are ordered
// by Rank and deleted along with the story, whereas Series has no such rule here. The transient
// strings are filled by loadTransients(); the derived ones are computed from the relation they
// name.
const ClassInfo& CBStory::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBStory>(QStringLiteral("CBStory"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("Title"), &CBStory::m_title)
            .attr(QStringLiteral("TitleSort"), &CBStory::m_titleSort)
            .attr(QStringLiteral("SubTitle"), &CBStory::m_subTitle)
            .attr(QStringLiteral("Plot"), &CBStory::m_plot)
            .attr(QStringLiteral("Notes"), &CBStory::m_notes)
            .attr(QStringLiteral("Rank"), &CBStory::m_rank)
            .attr(QStringLiteral("StartPage"), &CBStory::m_startPage)
            .attr(QStringLiteral("NumberOfPages"), &CBStory::m_numberOfPages)
            .attr(QStringLiteral("MyRating"), &CBStory::m_myRating)
            .attr(QStringLiteral("UserText1"), &CBStory::m_userText1)
            .attr(QStringLiteral("UserText2"), &CBStory::m_userText2)
            .attr(QStringLiteral("userDefinedValuesXML"), &CBStory::m_userDefinedValuesXML)
            .toOne(QStringLiteral("Series"), &CBStory::m_series, QStringLiteral("Series"),
                   QStringLiteral("Stories"))
            .foreignKey(QStringLiteral("series_id"))
            .toMany(QStringLiteral("Creators"), &CBStory::m_creators, QStringLiteral("Creator"),
                    QStringLiteral("Story"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("Characters"), &CBStory::m_characters,
                    QStringLiteral("Character"), QStringLiteral("Story"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .transient(QStringLiteral("seriesString"), &CBStory::m_seriesString)
            .transient(QStringLiteral("userLookup1String"), &CBStory::m_userLookup1String)
            .transient(QStringLiteral("userLookup2String"), &CBStory::m_userLookup2String)
            .derived(QStringLiteral("charactersString"), &CBStory::charactersString,
                     {QStringLiteral("Characters")})
            .derived(QStringLiteral("creatorsString"), &CBStory::creatorsString,
                     {QStringLiteral("Creators")})
            .derived(QStringLiteral("getTableViewType"), &CBStory::getTableViewType)
            .toMany(QStringLiteral("UserDefinedLookupItem"), &CBStory::m_userDefinedLookupItems,
                    QStringLiteral("UserDefinedLookupItem"), QStringLiteral("Stories"))
            .manyToMany(QStringLiteral("story_udf_value"))
            .build();
    return *info;
}

void CBStory::setRank(qint64 rank)
{
    assign(&CBStory::m_rank, rank);
}

const ObjectSet& CBStory::Creators() const
{
    return toMany(*propertyNamed(u"Creators"));
}

const ObjectSet& CBStory::Characters() const
{
    return toMany(*propertyNamed(u"Characters"));
}

// Gives nullptr when no series is set.
CBSeries* CBStory::Series() const
{
    return dynamic_cast<CBSeries*>(valueForKey(u"Series").toObject());
}

void CBStory::loadTransients()
{
    // Loading is no edit: filled without change reports or undo steps.
    const CBSeries* series = Series();
    m_seriesString = series ? series->valueForKey(u"DisplayName").toString() : QString();
    // The two lookup texts are only emptied here; parseStory() files values of that kind under the
    // user defined values instead.
    m_userLookup1String.clear();
    m_userLookup2String.clear();
}

void CBStory::unloadTransients()
{
    m_seriesString.clear();
    m_userLookup1String.clear();
    m_userLookup2String.clear();
}

// Computed from the records on each call. "CharacterPerson" is the key leading from a record to
// its person, and "DisplayName" is the text taken from that person.
QString CBStory::charactersString() const
{
    return RankedRecords::joinedPersonTexts(Characters(), QStringLiteral("CharacterPerson"),
                                            QStringLiteral("DisplayName"));
}

QString CBStory::creatorsString() const
{
    return RankedRecords::joinedPersonTexts(Creators(), QStringLiteral("CreditPerson"),
                                            QStringLiteral("DisplayName"));
}

Object* CBStory::addCredit(Object* person, qint64 roleID)
{
    return RankedRecords::appendCredit(*this, person, roleID);
}

Object* CBStory::addCharacter(Object* person)
{
    return RankedRecords::appendCharacter(*this, person);
}

// Gives the copy records of its own that point at the same persons. A record belongs to one story
// and is deleted with it, so sharing the source's records would tie the two stories together.
void CBStory::didDuplicateFrom(const CBItem& source)
{
    CBItem::didDuplicateFrom(source);
    const auto* story = dynamic_cast<const CBStory*>(&source);
    // A source that is not a story, or a copy outside a context, keeps just what the base class
    // copied; the series is not carried over either.
    if (!story || !context())
        return;
    // Ranks are carried over rather than counted anew, so records ranked 1, 2, 4 stay 1, 2, 4 in
    // the copy. That is why addCharacter(), which ranks by count, is not used.
    for (const Object* character : RankedRecords::byRank(story->Characters())) {
        if (Object* record = RankedRecords::newCharacter(
                *context(),
                dynamic_cast<Object*>(character->valueForKey(u"CharacterPerson").toObject()),
                character->valueForKey(u"Rank").toInt()))
            addToMany(*propertyNamed(u"Characters"), record);
    }
    // Works like the characters, with the role carried over too: a person credited in two roles
    // gets two records in the copy.
    for (const Object* credit : RankedRecords::byRank(story->Creators())) {
        if (Object* record = RankedRecords::newCredit(
                *context(), dynamic_cast<Object*>(credit->valueForKey(u"CreditPerson").toObject()),
                credit->valueForKey(u"RoleID").toInt(), credit->valueForKey(u"Rank").toInt()))
            addToMany(*propertyNamed(u"Creators"), record);
    }
    // The series is shared, not duplicated. A source without one passes on its empty value.
    setValueForKey(u"Series", story->valueForKey(u"Series"));
}

// --- Reading a section ---------------------------------------------------------------------

namespace
{

// Turns entities left in the node's text into characters, so a text holding "R&amp;B" is stored as
// "R&B".
QString decodedText(const XmlNode& node)
{
    return EscapedStrings::stringByDecodingHTMLEntities(node.text());
}

// Compares object pointers, not names: two persons who share a display name count as different.
bool hasPerson(const ObjectSet& records, const char* personKey, const Object* person)
{
    for (const Object* record : records)
        if (record->valueForKey(QString::fromLatin1(personKey)).toObject() == person)
            return true;
    return false;
}

// Whether one of the credits names `person` in the role `roleID`: the same person may hold
// several roles in one section, each a credit of its own.
bool hasCredit(const ObjectSet& credits, const Object* person, qint64 roleID)
{
    for (const Object* credit : credits)
        if (credit->valueForKey(u"CreditPerson").toObject() == person &&
            credit->valueForKey(u"RoleID").toInt() == roleID)
            return true;
    return false;
}

} // namespace

// Elements that are absent leave their property as it was, so a partial section can be read. The
// series comes after the credits and characters, and the transients come last because they copy
// from it.
void CBStory::parseStory(const XmlNode& element, const CBApplicationDelegate& metadata)
{
    if (const XmlNode values = element.selectLast(QStringLiteral("userdefinedvalues")))
        userDefinedValues().parseUserDefinedValues(values);
    for (const char* key : {"title", "titlesort", "subtitle", "plot", "notes"}) {
        // Maps element names to property keys. It is static, so it is built once and not on every
        // pass or call.
        static const QHash<QString, QString> attributes{
            {QStringLiteral("title"), QStringLiteral("Title")},
            {QStringLiteral("titlesort"), QStringLiteral("TitleSort")},
            {QStringLiteral("subtitle"), QStringLiteral("SubTitle")},
            {QStringLiteral("plot"), QStringLiteral("Plot")},
            {QStringLiteral("notes"), QStringLiteral("Notes")}};
        const QString name = QString::fromLatin1(key);
        // Presence decides, not content: an empty element still overwrites the property, a missing
        // one does not.
        if (const XmlNode node = element.selectLast(name))
            setValueForKey(attributes.value(name), Value(decodedText(node)));
    }
    // The inner Value converts the decoded text to a number and the outer one wraps that number,
    // so "24" in pagecount is stored as the integer 24, not as text.
    const auto number = [&](const XmlNode& node, const char* attribute) {
        if (node)
            setValueForKey(QString::fromLatin1(attribute), Value(Value(decodedText(node)).toInt()));
    };
    // The rating comes from the first matching element, while the other values here come from the
    // last. With no match, an empty node makes `number` do nothing.
    const std::vector<XmlNode> ratings = element.select(QStringLiteral("myrating"));
    number(ratings.empty() ? XmlNode() : ratings.front(), "MyRating");
    number(element.selectLast(QStringLiteral("startpage")), "StartPage");
    number(element.selectLast(QStringLiteral("pagecount")), "NumberOfPages");
    // The old fixed user fields of a record become values of the section list's fields (9).
    for (const auto& [path, field, type] :
         {std::tuple{"usertext1", "UserText1", 0}, std::tuple{"usertext2", "UserText2", 0},
          std::tuple{"userlookup1/displayname", "UserLookup1", 1},
          std::tuple{"userlookup2/displayname", "UserLookup2", 1}}) {
        // The text goes to a named field with the type from the tuple: "Signed" in usertext1
        // becomes a value of the field "UserText1" with type 0. The UserText1 property itself is
        // not written. The "9" has to agree with getTableViewType(), which ties the field to
        // sections.
        if (const XmlNode node = element.selectLast(QString::fromLatin1(path)))
            userDefinedValues().addUserDefinedValueForFieldName(
                decodedText(node), QString::fromLatin1(field), type, QStringLiteral("9"));
    }
    // Only the last credits element is read, and its credits are added in document order, which
    // gives them their ranks.
    if (const XmlNode credits = element.selectLast(QStringLiteral("credits")))
        for (const XmlNode& credit : credits.children("credit"))
            parseCredit(credit, metadata);
    if (const XmlNode characters = element.selectLast(QStringLiteral("characters")))
        for (const XmlNode& character : characters.children("character"))
            parseCharacter(character, metadata);
    if (const XmlNode series = element.selectLast(QStringLiteral("series")))
        parseSeries(series);
    // Must follow parseSeries(): the series text is copied from the relation, so an earlier call
    // would keep the name of the previous series.
    loadTransients();
}

// The role is settled before the person is looked up, so a credit without a known role is logged
// and dropped without touching any person.
void CBStory::parseCredit(const XmlNode& element, const CBApplicationDelegate& metadata)
{
    if (!context())
        return;
    const XmlNode role = element.selectLast(QStringLiteral("roleid"));
    // A missing role element and a role unknown to the metadata both end as nullopt and are
    // treated alike.
    const std::optional<int> roleID = role ? metadata.roleIDForRole(role.text()) : std::nullopt;
    if (!roleID) {
        CV_DEBUG(QStringLiteral("Unknown role: %1").arg(element.text()));
        return;
    }
    CBItem* person = objectWithEntityNameFromXMLElement(
        QStringLiteral("CreditPerson"), element.selectLast(QStringLiteral("person")), 34,
        *context(), metadata);
    // Without override, a repeat is skipped only if person and role both match: the same writer
    // listed twice gives one credit, but a writer who also inks gives two. With override, the
    // credit is appended without this check.
    if (!person || (!shouldOverrideExistingValues() && hasCredit(Creators(), person, *roleID)))
        return;
    addCredit(person, *roleID);
}

// The character element itself describes the person; a credit instead wraps its person in a child
// element.
void CBStory::parseCharacter(const XmlNode& element, const CBApplicationDelegate& metadata)
{
    if (!context())
        return;
    CBItem* person = objectWithEntityNameFromXMLElement(QStringLiteral("CharacterPerson"), element,
                                                        32, *context(), metadata);
    // Characters have no role, so without override the person alone decides whether this one is a
    // repeat.
    if (!person ||
        (!shouldOverrideExistingValues() && hasPerson(Characters(), "CharacterPerson", person)))
        return;
    addCharacter(person);
}

// Finds the series by its display name, fills in what the element supplies and then links it. The
// number and frequency are written to the series object itself, so other stories and comics of
// that series see them too.
void CBStory::parseSeries(const XmlNode& element)
{
    // The name is the lookup key; without it nothing changes and the story keeps the series it
    // had.
    const XmlNode name = element.selectLast(QStringLiteral("displayname"));
    if (!name || !context())
        return;
    CBItem* series =
        objectWithEntityNameAndProperty(QStringLiteral("Series"), QStringLiteral("DisplayName"),
                                        Value(decodedText(name)), *context());
    if (!series)
        return;
    // Written only if the element is present, so a section that omits the number does not unlink a
    // series that already has one.
    if (const XmlNode id = element.selectLast(QStringLiteral("bpseriesid")))
        series->setValueForKey(u"TavID", Value(Value(decodedText(id)).toInt()));
    // The frequency is itself a shared object looked up by display name; if the lookup yields
    // none, the series keeps its current one.
    if (const XmlNode frequency = element.selectLast(QStringLiteral("frequency")))
        if (CBItem* value = objectWithEntityNameAndProperty(
                QStringLiteral("Frequency"), QStringLiteral("DisplayName"),
                Value(decodedText(frequency)), *context()))
            series->setValueForKey(u"Frequency", Value(static_cast<Reflectable*>(value)));
    setValueForKey(u"Series", Value(static_cast<Reflectable*>(series)));
}

} // namespace cv::model
