/*
 * Shows a linked person's names as the record's own: name getters read from the person, and name
 * setters write to it, so every record linked to that person sees the change. The record itself
 * keeps its rank, its links and a transient text with the person's shown name. That text is marked
 * as a fault on fetch, built by makeTransient when first needed, and rebuilt or emptied by the two
 * transient hooks.
 */
#include "model/entities/PersonOnItem.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBPerson.h"

namespace cv::model
{

QString PersonOnItem::draggingIcon(const PersonOnItem&)
{
    return QStringLiteral(":/bundle/Images/drag-icon.png");
}

QString PersonOnItem::editIcon(const PersonOnItem&)
{
    return QStringLiteral(":/bundle/Images/edit-inlist-16x16.png");
}

CBPerson* PersonOnItem::person() const
{
    // Null also when the linked object is not a CBPerson, so each caller tests the result.
    return dynamic_cast<CBPerson*>(toOne(*propertyNamed(u"Person")));
}

QString PersonOnItem::DisplayName() const
{
    return valueOf(person(), &CBPerson::DisplayName);
}
QString PersonOnItem::FirstName() const
{
    return valueOf(person(), &CBPerson::FirstName);
}
QString PersonOnItem::LastName() const
{
    return valueOf(person(), &CBPerson::LastName);
}
QString PersonOnItem::SortName() const
{
    return valueOf(person(), &CBPerson::SortName);
}
QString PersonOnItem::PersonUniqueID() const
{
    const CBPerson* p = person();
    return p ? QString::number(p->uniqueID()) : QString();
}

void PersonOnItem::setDisplayName(const QString& text)
{
    if (CBPerson* p = person())
        p->setDisplayName(text);
}
void PersonOnItem::setFirstName(const QString& text)
{
    if (CBPerson* p = person()) {
        p->setFirstName(text);
        // The sort name depends on the parts, so it is recomputed after the new first name is in
        // place.
        p->updateSortName();
    }
}
void PersonOnItem::setLastName(const QString& text)
{
    if (CBPerson* p = person()) {
        p->setLastName(text);
        p->updateSortName();
    }
}

void PersonOnItem::setRank(qint64 rank)
{
    assign(&PersonOnItem::m_rank, rank);
}

bool PersonOnItem::samePersonAndOwner(const PersonOnItem& other) const
{
    if (person() != other.person())
        return false;
    // Two null owners must not count as a match: without these tests, two credits on different
    // sections, both with a null m_comic, would compare as being on the same item.
    const bool bothOnItem = m_comic && other.m_comic;
    const bool bothOnSection = m_story && other.m_story;
    return (bothOnItem && m_comic == other.m_comic) || (bothOnSection && m_story == other.m_story);
}

const PropertyInfo& PersonOnItem::personStringProperty() const
{
    return *classInfo().attributeForMember(memberKey(&PersonOnItem::m_personString));
}

QString PersonOnItem::shownPersonName() const
{
    const CBPerson* p = person();
    return p ? p->DisplayNameOrFirstLastName() : QString();
}

void PersonOnItem::loadTransients()
{
    // The fault is cleared before the text is set, so a later read takes this value instead of
    // building it again.
    setFault(personStringProperty(), false);
    m_personString = shownPersonName();
    CBItem::loadTransients();
}

void PersonOnItem::unloadTransients()
{
    setFault(personStringProperty(), false);
    m_personString = QString();
    CBItem::unloadTransients();
}

void PersonOnItem::awakeFromFetch()
{
    // Loading every comic's credits (a search text rebuilt, a list cleared) reads none of their
    // shown texts: each is made when first read, rather than the name order being read and the
    // name built for each of hundreds of thousands of records.
    setFault(personStringProperty(), true);
}

void PersonOnItem::makeTransient(const PropertyInfo& property)
{
    if (&property == &personStringProperty())
        m_personString = shownPersonName();
    else
        CBItem::makeTransient(property);
}

QString PersonOnItem::savePersonString() const
{
    // The member is read directly below, so a text still pending after a fetch has to be made
    // first; otherwise the name would come out empty.
    willRead(personStringProperty());
    const bool lastFirst =
        userDefault(QStringLiteral("kPreferencesShowLastFirstName")).toInt() == 1;
    return lastFirst ? reverseBack(m_personString) : m_personString;
}

Object* PersonOnItem::collectible() const
{
    return toOne(*propertyNamed(u"Comic"));
}

void PersonOnItem::copyPersonAndOwners(const PersonOnItem& source)
{
    // The "Person" alias leads to each kind's own person key, so one copy routine serves both
    // credits and characters.
    setToOne(*propertyNamed(u"Person"), source.person());
    setToOne(*propertyNamed(u"Comic"), source.toOne(*propertyNamed(u"Comic")));
    setToOne(*propertyNamed(u"Story"), source.toOne(*propertyNamed(u"Story")));
}

QString PersonOnItem::personXml() const
{
    const CBPerson* p = person();
    // The id element is written even without a person, with 0 as its value; the name elements are
    // left out when there is nothing to put in them.
    QString xml = QStringLiteral("<id>%1</id>").arg(p ? p->uniqueID() : 0);
    if (p && !p->DisplayName().isEmpty())
        xml += QStringLiteral("<displayname>%1</displayname>")
                   .arg(EscapedStrings::escapedXMLString(p->DisplayName()));
    if (p && !p->theSortName().isEmpty())
        xml += QStringLiteral("<sortname>%1</sortname>")
                   .arg(EscapedStrings::escapedXMLString(p->theSortName()));
    return xml;
}

} // namespace cv::model
