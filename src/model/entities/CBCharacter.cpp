#include "model/entities/CBCharacter.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"

namespace cv::model
{

namespace
{

// The bundle images of the persons tables of the item editor.
QString personRecordDraggingIcon(const CBCharacter&)
{
    return QStringLiteral(":/bundle/Images/drag-icon.png");
}

QString personRecordEditIcon(const CBCharacter&)
{
    return QStringLiteral(":/bundle/Images/edit-inlist-16x16.png");
}

} // namespace

const ClassInfo& CBCharacter::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBCharacter>(QStringLiteral("CBCharacter"), QStringLiteral("Character"),
                                  &CBItem::staticClassInfo())
            .table(QStringLiteral("appearance"))
            .attr(QStringLiteral("Rank"), &CBCharacter::m_rank)
            .toOne(QStringLiteral("Comic"), &CBCharacter::m_comic, QStringLiteral("Comic"),
                   QStringLiteral("Characters"))
            .foreignKey(QStringLiteral("comic_id"))
            .toOne(QStringLiteral("Story"), &CBCharacter::m_story, QStringLiteral("ComicStory"),
                   QStringLiteral("Characters"))
            .foreignKey(QStringLiteral("story_id"))
            .toOne(QStringLiteral("CharacterPerson"), &CBCharacter::m_person,
                   QStringLiteral("CharacterPerson"), QStringLiteral("Character"))
            .foreignKey(QStringLiteral("person_id"))
            .alias(QStringLiteral("BaseBookCollectible"), QStringLiteral("Comic"))
            .alias(QStringLiteral("Person"), QStringLiteral("CharacterPerson"))
            .transient(QStringLiteral("characterPersonString"),
                       &CBCharacter::m_characterPersonString)
            .derived(QStringLiteral("DisplayName"), &CBCharacter::DisplayName,
                     &CBCharacter::setDisplayName)
            .derived(QStringLiteral("FirstName"), &CBCharacter::FirstName,
                     &CBCharacter::setFirstName)
            .derived(QStringLiteral("LastName"), &CBCharacter::LastName, &CBCharacter::setLastName)
            .derived(QStringLiteral("SortName"), &CBCharacter::SortName)
            .derived(QStringLiteral("Alias"), &CBCharacter::Alias, &CBCharacter::setAlias)
            .derived(QStringLiteral("The"), &CBCharacter::The, &CBCharacter::setThe)
            .derived(QStringLiteral("PersonUniqueID"), &CBCharacter::PersonUniqueID)
            .derived(QStringLiteral("saveCharacterString"), &CBCharacter::saveCharacterString)
            .derived(QStringLiteral("DraggingIcon"), &personRecordDraggingIcon)
            .derived(QStringLiteral("EditIcon"), &personRecordEditIcon)
            .op(QStringLiteral("compareForMerge:"), &CBCharacter::compareForMergeWith)
            .op(QStringLiteral("toXML:"), &CBCharacter::toXML)
            .build();
    return *info;
}

CBCharacterPerson* CBCharacter::Person() const
{
    return dynamic_cast<CBCharacterPerson*>(toOne(*propertyNamed(u"CharacterPerson")));
}

#define CV_PERSON_VALUE(getter)                                                                    \
    QString CBCharacter::getter() const                                                            \
    {                                                                                              \
        const CBCharacterPerson* p = Person();                                                     \
        return p ? p->getter() : QString();                                                        \
    }
CV_PERSON_VALUE(DisplayName)
CV_PERSON_VALUE(FirstName)
CV_PERSON_VALUE(LastName)
CV_PERSON_VALUE(SortName)
CV_PERSON_VALUE(Alias)
CV_PERSON_VALUE(The)
#undef CV_PERSON_VALUE

QString CBCharacter::PersonUniqueID() const
{
    const CBCharacterPerson* p = Person();
    return p ? QString::number(p->uniqueID()) : QString();
}

void CBCharacter::setDisplayName(const QString& text)
{
    if (CBCharacterPerson* p = Person())
        p->setDisplayName(text);
}
void CBCharacter::setFirstName(const QString& text)
{
    if (CBCharacterPerson* p = Person()) {
        p->setFirstName(text);
        p->updateSortName();
    }
}
void CBCharacter::setLastName(const QString& text)
{
    if (CBCharacterPerson* p = Person()) {
        p->setLastName(text);
        p->updateSortName();
    }
}
void CBCharacter::setAlias(const QString& text)
{
    if (CBCharacterPerson* p = Person())
        p->setAlias(text);
}
void CBCharacter::setThe(const QString& text)
{
    if (CBCharacterPerson* p = Person())
        p->setThe(text);
}

void CBCharacter::setRank(qint64 rank)
{
    assign(&CBCharacter::m_rank, rank);
}

bool CBCharacter::compareForMerge(const CBCharacter& other) const
{
    if (Person() != other.Person())
        return false;
    const bool bothOnItem = m_comic && other.m_comic;
    const bool bothOnSection = m_story && other.m_story;
    return (bothOnItem && m_comic == other.m_comic) || (bothOnSection && m_story == other.m_story);
}

bool CBCharacter::compareForMergeWith(CBCharacter* other) const
{
    return other && compareForMerge(*other);
}

void CBCharacter::loadTransients()
{
    const CBCharacterPerson* p = Person();
    m_characterPersonString = p ? p->DisplayNameOrFirstLastName() : QString();
    CBItem::loadTransients();
}

void CBCharacter::unloadTransients()
{
    m_characterPersonString = QString();
    CBItem::unloadTransients();
}

QStringList CBCharacter::keyPathsNeedsObserving() const
{
    return {QStringLiteral("characterPersonString")};
}

QString CBCharacter::saveCharacterString() const
{
    const bool lastFirst =
        userDefault(QStringLiteral("kPreferencesShowLastFirstName")).toInt() == 1;
    return lastFirst ? reverseBack(m_characterPersonString) : m_characterPersonString;
}

Object* CBCharacter::collectible() const
{
    return toOne(*propertyNamed(u"Comic"));
}

void CBCharacter::didDuplicateFrom(const CBItem& source)
{
    if (const auto* appearance = dynamic_cast<const CBCharacter*>(&source)) {
        setToOne(*propertyNamed(u"CharacterPerson"), appearance->Person());
        setToOne(*propertyNamed(u"Comic"), appearance->toOne(*propertyNamed(u"Comic")));
        setToOne(*propertyNamed(u"Story"), appearance->toOne(*propertyNamed(u"Story")));
    }
    loadTransients();
}

QString CBCharacter::toXML(const QString& elementName) const
{
    QString xml;
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    const CBCharacterPerson* p = Person();
    xml += QStringLiteral("<id>%1</id>").arg(p ? p->uniqueID() : 0);
    if (p && !p->DisplayName().isEmpty())
        xml += QStringLiteral("<displayname>%1</displayname>")
                   .arg(EscapedStrings::escapedXMLString(p->DisplayName()));
    if (p && !p->theSortName().isEmpty())
        xml += QStringLiteral("<sortname>%1</sortname>")
                   .arg(EscapedStrings::escapedXMLString(p->theSortName()));
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

} // namespace cv::model
