#include "model/entities/CBStory.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBSeries.h"
#include "model/entities/RankedRecords.h"

namespace cv::model
{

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

CBSeries* CBStory::Series() const
{
    return dynamic_cast<CBSeries*>(valueForKey(u"Series").toObject());
}

void CBStory::loadTransients()
{
    // Loading is no edit: filled without change reports or undo steps.
    const CBSeries* series = Series();
    m_seriesString = series ? series->valueForKey(u"DisplayName").toString() : QString();
    m_userLookup1String.clear();
    m_userLookup2String.clear();
}

void CBStory::unloadTransients()
{
    m_seriesString.clear();
    m_userLookup1String.clear();
    m_userLookup2String.clear();
}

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
    if (!context())
        return nullptr;
    Object* record = RankedRecords::newCredit(*context(), person, roleID, Creators().size() + 1);
    if (record)
        addToMany(*propertyNamed(u"Creators"), record);
    return record;
}

Object* CBStory::addCharacter(Object* person)
{
    if (!context())
        return nullptr;
    Object* record = RankedRecords::newCharacter(*context(), person, Characters().size() + 1);
    if (record)
        addToMany(*propertyNamed(u"Characters"), record);
    return record;
}

void CBStory::didDuplicateFrom(const CBItem& source)
{
    CBItem::didDuplicateFrom(source);
    const auto* story = dynamic_cast<const CBStory*>(&source);
    if (!story || !context())
        return;
    for (const Object* character : RankedRecords::byRank(story->Characters())) {
        if (Object* record = RankedRecords::newCharacter(
                *context(),
                dynamic_cast<Object*>(character->valueForKey(u"CharacterPerson").toObject()),
                character->valueForKey(u"Rank").toInt()))
            addToMany(*propertyNamed(u"Characters"), record);
    }
    for (const Object* credit : RankedRecords::byRank(story->Creators())) {
        if (Object* record = RankedRecords::newCredit(
                *context(), dynamic_cast<Object*>(credit->valueForKey(u"CreditPerson").toObject()),
                credit->valueForKey(u"RoleID").toInt(), credit->valueForKey(u"Rank").toInt()))
            addToMany(*propertyNamed(u"Creators"), record);
    }
    setValueForKey(u"Series", story->valueForKey(u"Series"));
}

} // namespace cv::model
