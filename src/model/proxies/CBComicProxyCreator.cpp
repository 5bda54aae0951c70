/*
 * Represents one person in one role over several credit records and keeps its own copy of role
 * number, person text and rank. Setters for these copies pass through writeThrough, which reaches
 * the credits only while the proxy is prepared. A role chosen by display name takes another path:
 * it is looked up in the metadata and given to each credit through CBCreator::setRole, prepared or
 * not. The by-key "role" accessors use the shared application delegate for that lookup.
 */
#include "model/proxies/CBComicProxyCreator.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBCreditPerson.h"
#include "model/proxies/ProxyUndoGroup.h"
#include "registry/CBApplicationDelegate.h"

namespace cv::model
{

const ClassInfo& CBComicProxyCreator::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicProxyCreator>(QStringLiteral("CBComicProxyCreator"), QString(),
                                          &CBProxyItem::staticClassInfo())
            .derived(QStringLiteral("role"), &CBComicProxyCreator::roleByShared,
                     &CBComicProxyCreator::setRoleByShared)
            .derived(QStringLiteral("RoleID"), &CBComicProxyCreator::RoleID,
                     &CBComicProxyCreator::setRoleID)
            .derived(QStringLiteral("creditPersonString"), &CBComicProxyCreator::creditPersonString,
                     &CBComicProxyCreator::setCreditPersonString)
            .derived(QStringLiteral("Rank"), &CBComicProxyCreator::Rank,
                     &CBComicProxyCreator::setRank)
            .derived(QStringLiteral("description"), &CBComicProxyCreator::creditDescription)
            .build();
    return *info;
}

CBComicProxyCreator::CBComicProxyCreator()
    : CBProxyItem(QStringLiteral("Creators"), QStringLiteral("addCreatorsObject:"),
                  QStringLiteral("removeCreatorsObject:"))
{
}

// One person credited in two roles yields two proxies. A credit with no role number matches no
// existing proxy, since proxyForObject counts a nil value as unequal.
QStringList CBComicProxyCreator::compareKeys() const
{
    return {QStringLiteral("CreditPerson"), QStringLiteral("RoleID")};
}

QStringList CBComicProxyCreator::linkedKeys() const
{
    return {QStringLiteral("creditPersonString"), QStringLiteral("RoleID"), QStringLiteral("Rank")};
}

CBPerson* CBComicProxyCreator::Person() const
{
    const auto* credit = dynamic_cast<const CBCreator*>(lastManagedItem());
    return credit ? credit->Person() : nullptr;
}

// Goes from role number to identifier to the field's display name. The identifier must also map
// back to a role, otherwise the result is a null text.
QString CBComicProxyCreator::role(const CBApplicationDelegate& metadata) const
{
    if (!m_roleID)
        return {};
    const QString key = metadata.roleIdentifierForRoleID(int(*m_roleID));
    if (key.isEmpty() || !metadata.roleIDForRole(key))
        return {};
    return metadata.fieldNameMetadataForMetaDataKey(key).fieldName;
}

void CBComicProxyCreator::setRole(const QString& displayName, const CBApplicationDelegate& metadata)
{
    const QString key = metadata.fieldNameMetadataForFieldName(displayName).metadataKey;
    const std::optional<int> id = key.isEmpty() ? std::nullopt : metadata.roleIDForRole(key);
    // A display name that matches no role clears the stored number, and the credits below are
    // still handed the text.
    m_roleID = id ? std::optional<qint64>(*id) : std::nullopt;
    // Each credit takes the role through its own change funnel, so observers and the undo see
    // it; the proxy's write-through of "RoleID" is not used for that reason.
    const ProxyUndoGroup group(undoContext(), QStringLiteral("Change Role"));
    for (Reflectable* item : managedItems())
        if (auto* credit = dynamic_cast<CBCreator*>(item); credit && !credit->isDeleted())
            credit->setRole(displayName, metadata);
}

QString CBComicProxyCreator::roleByShared() const
{
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    return metadata ? role(*metadata) : QString();
}

void CBComicProxyCreator::setRoleByShared(const QString& displayName)
{
    if (const CBApplicationDelegate* metadata = CBApplicationDelegate::shared())
        setRole(displayName, *metadata);
}

// No role is written to the credits as a nil value, not as 0.
void CBComicProxyCreator::setRoleID(std::optional<qint64> roleID)
{
    m_roleID = roleID;
    writeThrough(QStringLiteral("RoleID"), roleID ? Value(*roleID) : Value());
}

void CBComicProxyCreator::setCreditPersonString(const QString& text)
{
    m_creditPersonString = text;
    writeThrough(QStringLiteral("creditPersonString"), Value(text));
}

void CBComicProxyCreator::setRank(qint64 rank)
{
    m_rank = rank;
    writeThrough(QStringLiteral("Rank"), Value(rank));
}

// Rank 2, role "Writer" and person "Jane Doe" give "2) Writer - Jane Doe". Both texts go in with
// one arg call, so a "%3" inside a role name is not taken for a placeholder.
QString CBComicProxyCreator::creditDescription() const
{
    return QStringLiteral("%1) %2 - %3").arg(m_rank).arg(roleByShared(), m_creditPersonString);
}

} // namespace cv::model
