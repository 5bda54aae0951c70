/*
 * Ties a credited person to a role and translates between the stored role id and the name shown to
 * the user. The role and XML methods take the metadata tables as an argument; variants without
 * that argument use the application's shared tables, which lets them be registered as properties
 * and operations. Storing, comparing and exporting the person is left to the base class.
 */
#include "model/entities/CBCreator.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "registry/CBApplicationDelegate.h"

namespace cv::model
{

const ClassInfo& CBCreator::staticClassInfo()
{
    // The builder is a named variable because `declarePersonRecord` needs it before the chain
    // below continues. The callback adds the role attribute from within that shared declaration.
    static const auto info = [] {
        ClassBuilder<CBCreator> builder(QStringLiteral("CBCreator"), QStringLiteral("Creator"),
                                        &CBItem::staticClassInfo());
        declarePersonRecord(builder,
                            {QStringLiteral("credit"), QStringLiteral("Creators"),
                             QStringLiteral("CreditPerson"), QStringLiteral("Creator"),
                             QStringLiteral("creditPersonString")},
                            &CBCreator::m_person, [](ClassBuilder<CBCreator>& b) {
                                b.attr(QStringLiteral("RoleID"), &CBCreator::m_roleID);
                            });
        return builder
            .derived(QStringLiteral("role"), &CBCreator::roleByShared, &CBCreator::setRoleByShared,
                     {QStringLiteral("RoleID")})
            .derived(QStringLiteral("saveCreditString"), &CBCreator::saveCreditString)
            .op(QStringLiteral("compareForMerge:"), &CBCreator::compareForMergeWith)
            .op(QStringLiteral("toXML:"),
                static_cast<QString (CBCreator::*)(const QString&) const>(&CBCreator::toXML))
            .build();
    }();
    return *info;
}

CBCreditPerson* CBCreator::Person() const
{
    return dynamic_cast<CBCreditPerson*>(person());
}

QString CBCreator::role(const CBApplicationDelegate& metadata) const
{
    if (!m_roleID)
        return {};
    const QString key = metadata.roleIdentifierForRoleID(int(*m_roleID));
    const QString name = metadata.fieldNameMetadataForMetaDataKey(key).fieldName;
    // The key must map back to a role id before its name is returned. Otherwise an unknown id
    // could show whatever field name the tables answer for its key.
    return metadata.roleIDForRole(key) ? name : QString();
}

void CBCreator::setRole(const QString& displayName, const CBApplicationDelegate& metadata)
{
    const QString key = metadata.fieldNameMetadataForFieldName(displayName).metadataKey;
    // Text that matches no role field clears the role; the earlier one is not kept.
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
    // Without shared tables the name can't be resolved, so the role stays unchanged instead of
    // being cleared.
    if (const CBApplicationDelegate* metadata = CBApplicationDelegate::shared())
        setRole(displayName, *metadata);
}

bool CBCreator::compareForMerge(const CBCreator& other) const
{
    // A missing role compares as 0, so a credit without a role matches one with role id 0, given
    // the same person and owner.
    return samePersonAndOwner(other) && m_roleID.value_or(0) == other.m_roleID.value_or(0);
}

bool CBCreator::compareForMergeWith(CBCreator* other) const
{
    return other && compareForMerge(*other);
}

QStringList CBCreator::keyPathsNeedsObserving() const
{
    return {QStringLiteral("creditPersonString")};
}

QString CBCreator::saveCreditString() const
{
    return savePersonString();
}

void CBCreator::didDuplicateFrom(const CBItem& source)
{
    if (const auto* credit = dynamic_cast<const CBCreator*>(&source))
        copyPersonAndOwners(*credit);
    // Runs after the person has been copied, so the display text is loaded for that person.
    loadTransients();
}

// An empty element name leaves out the enclosing element and yields just the role, role key and
// person, for a caller that supplies its own wrapper.
QString CBCreator::toXML(const QString& elementName, const CBApplicationDelegate& metadata) const
{
    QString xml;
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    // A credit without a role is exported under role id 0. The key is written twice, as the role's
    // id attribute and as the role id element, while the role's name is escaped as text.
    const int roleID = int(m_roleID.value_or(0));
    const QString key = metadata.roleIdentifierForRoleID(roleID);
    xml += QStringLiteral("<role id=\"%1\">%2</role>")
               .arg(key, EscapedStrings::escapedXMLString(metadata.roleForRoleID(roleID)));
    xml += QStringLiteral("<roleid>%1</roleid>").arg(key);
    xml += QStringLiteral("<person>");
    xml += personXml();
    xml += QStringLiteral("</person>");
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

QString CBCreator::toXML(const QString& elementName) const
{
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    // Without the shared tables the role can't be named, so the base class's export is used
    // instead.
    return metadata ? toXML(elementName, *metadata) : CBItem::toXML(elementName);
}

} // namespace cv::model
