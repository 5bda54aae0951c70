#include "model/entities/CBCreator.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "registry/CBApplicationDelegate.h"

namespace cv::model
{

namespace
{

// The bundle images of the persons tables of the item editor.
QString creatorDraggingIcon(const CBCreator&)
{
    return QStringLiteral(":/bundle/Images/drag-icon.png");
}

QString creatorEditIcon(const CBCreator&)
{
    return QStringLiteral(":/bundle/Images/edit-inlist-16x16.png");
}

} // namespace

const ClassInfo& CBCreator::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBCreator>(QStringLiteral("CBCreator"), QStringLiteral("Creator"),
                                &CBItem::staticClassInfo())
            .table(QStringLiteral("credit"))
            .attr(QStringLiteral("Rank"), &CBCreator::m_rank)
            .attr(QStringLiteral("RoleID"), &CBCreator::m_roleID)
            .toOne(QStringLiteral("Comic"), &CBCreator::m_comic, QStringLiteral("Comic"),
                   QStringLiteral("Creators"))
            .foreignKey(QStringLiteral("comic_id"))
            .toOne(QStringLiteral("Story"), &CBCreator::m_story, QStringLiteral("ComicStory"),
                   QStringLiteral("Creators"))
            .foreignKey(QStringLiteral("story_id"))
            .toOne(QStringLiteral("CreditPerson"), &CBCreator::m_person,
                   QStringLiteral("CreditPerson"), QStringLiteral("Creator"))
            .foreignKey(QStringLiteral("person_id"))
            .alias(QStringLiteral("BaseBookCollectible"), QStringLiteral("Comic"))
            .alias(QStringLiteral("Person"), QStringLiteral("CreditPerson"))
            .transient(QStringLiteral("creditPersonString"), &CBCreator::m_creditPersonString)
            .derived(QStringLiteral("DisplayName"), &CBCreator::DisplayName,
                     &CBCreator::setDisplayName)
            .derived(QStringLiteral("FirstName"), &CBCreator::FirstName, &CBCreator::setFirstName)
            .derived(QStringLiteral("LastName"), &CBCreator::LastName, &CBCreator::setLastName)
            .derived(QStringLiteral("SortName"), &CBCreator::SortName)
            .derived(QStringLiteral("PersonUniqueID"), &CBCreator::PersonUniqueID)
            .derived(QStringLiteral("role"), &CBCreator::roleByShared, &CBCreator::setRoleByShared,
                     {QStringLiteral("RoleID")})
            .derived(QStringLiteral("saveCreditString"), &CBCreator::saveCreditString)
            .derived(QStringLiteral("DraggingIcon"), &creatorDraggingIcon)
            .derived(QStringLiteral("EditIcon"), &creatorEditIcon)
            .op(QStringLiteral("compareForMerge:"), &CBCreator::compareForMergeWith)
            .op(QStringLiteral("toXML:"),
                static_cast<QString (CBCreator::*)(const QString&) const>(&CBCreator::toXML))
            .build();
    return *info;
}

CBCreditPerson* CBCreator::Person() const
{
    return dynamic_cast<CBCreditPerson*>(toOne(*propertyNamed(u"CreditPerson")));
}

QString CBCreator::DisplayName() const
{
    const CBCreditPerson* p = Person();
    return p ? p->DisplayName() : QString();
}
QString CBCreator::FirstName() const
{
    const CBCreditPerson* p = Person();
    return p ? p->FirstName() : QString();
}
QString CBCreator::LastName() const
{
    const CBCreditPerson* p = Person();
    return p ? p->LastName() : QString();
}
QString CBCreator::SortName() const
{
    const CBCreditPerson* p = Person();
    return p ? p->SortName() : QString();
}
QString CBCreator::PersonUniqueID() const
{
    const CBCreditPerson* p = Person();
    return p ? QString::number(p->uniqueID()) : QString();
}

void CBCreator::setDisplayName(const QString& text)
{
    if (CBCreditPerson* p = Person())
        p->setDisplayName(text);
}
void CBCreator::setFirstName(const QString& text)
{
    if (CBCreditPerson* p = Person()) {
        p->setFirstName(text);
        p->updateSortName();
    }
}
void CBCreator::setLastName(const QString& text)
{
    if (CBCreditPerson* p = Person()) {
        p->setLastName(text);
        p->updateSortName();
    }
}

void CBCreator::setRank(qint64 rank)
{
    assign(&CBCreator::m_rank, rank);
}

QString CBCreator::role(const CBApplicationDelegate& metadata) const
{
    if (!m_roleID)
        return {};
    const QString key = metadata.roleIdentifierForRoleID(int(*m_roleID));
    const QString name = metadata.fieldNameMetadataForMetaDataKey(key).fieldName;
    return metadata.roleIDForRole(key) ? name : QString();
}

void CBCreator::setRole(const QString& displayName, const CBApplicationDelegate& metadata)
{
    const QString key = metadata.fieldNameMetadataForFieldName(displayName).metadataKey;
    const std::optional<int> id = key.isEmpty() ? std::nullopt : metadata.roleIDForRole(key);
    // Through the funnel, so observers of "RoleID" and the undo learn of it.
    assign(&CBCreator::m_roleID, id ? std::optional<qint64>(*id) : std::nullopt);
}

QString CBCreator::roleByShared() const
{
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    return metadata ? role(*metadata) : QString();
}

void CBCreator::setRoleByShared(const QString& displayName)
{
    if (const CBApplicationDelegate* metadata = CBApplicationDelegate::shared())
        setRole(displayName, *metadata);
}

bool CBCreator::compareForMerge(const CBCreator& other) const
{
    if (Person() != other.Person() || m_roleID.value_or(0) != other.m_roleID.value_or(0))
        return false;
    const bool bothOnItem = m_comic && other.m_comic;
    const bool bothOnSection = m_story && other.m_story;
    return (bothOnItem && m_comic == other.m_comic) || (bothOnSection && m_story == other.m_story);
}

bool CBCreator::compareForMergeWith(CBCreator* other) const
{
    return other && compareForMerge(*other);
}

bool CBCreator::showsLastFirstName() const
{
    return userDefault(QStringLiteral("kPreferencesShowLastFirstName")).toInt() == 1;
}

void CBCreator::loadTransients()
{
    const CBCreditPerson* p = Person();
    m_creditPersonString = p ? p->DisplayNameOrFirstLastName() : QString();
    CBItem::loadTransients();
}

void CBCreator::unloadTransients()
{
    m_creditPersonString = QString();
    CBItem::unloadTransients();
}

QStringList CBCreator::keyPathsNeedsObserving() const
{
    return {QStringLiteral("creditPersonString")};
}

QString CBCreator::saveCreditString() const
{
    return showsLastFirstName() ? reverseBack(m_creditPersonString) : m_creditPersonString;
}

Object* CBCreator::collectible() const
{
    return toOne(*propertyNamed(u"Comic"));
}

void CBCreator::didDuplicateFrom(const CBItem& source)
{
    if (const auto* credit = dynamic_cast<const CBCreator*>(&source)) {
        setToOne(*propertyNamed(u"CreditPerson"), credit->Person());
        setToOne(*propertyNamed(u"Comic"), credit->toOne(*propertyNamed(u"Comic")));
        setToOne(*propertyNamed(u"Story"), credit->toOne(*propertyNamed(u"Story")));
    }
    loadTransients();
}

QString CBCreator::toXML(const QString& elementName, const CBApplicationDelegate& metadata) const
{
    QString xml;
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    const int roleID = int(m_roleID.value_or(0));
    const QString key = metadata.roleIdentifierForRoleID(roleID);
    xml += QStringLiteral("<role id=\"%1\">%2</role>")
               .arg(key, EscapedStrings::escapedXMLString(metadata.roleForRoleID(roleID)));
    xml += QStringLiteral("<roleid>%1</roleid>").arg(key);
    xml += QStringLiteral("<person>");
    const CBCreditPerson* p = Person();
    xml += QStringLiteral("<id>%1</id>").arg(p ? p->uniqueID() : 0);
    if (p && !p->DisplayName().isEmpty())
        xml += QStringLiteral("<displayname>%1</displayname>")
                   .arg(EscapedStrings::escapedXMLString(p->DisplayName()));
    if (p && !p->theSortName().isEmpty())
        xml += QStringLiteral("<sortname>%1</sortname>")
                   .arg(EscapedStrings::escapedXMLString(p->theSortName()));
    xml += QStringLiteral("</person>");
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

QString CBCreator::toXML(const QString& elementName) const
{
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    return metadata ? toXML(elementName, *metadata) : CBItem::toXML(elementName);
}

} // namespace cv::model
