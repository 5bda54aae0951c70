#pragma once

#include "model/proxies/CBProxyItem.h"

#include <optional>

namespace cv::model
{

class CBCreator;

// One credited person in one role across the edited comics: the proxy of their credit records.
// Its name fields edit the credited person itself; the person text, role and rank it mirrors are
// written to every managed credit while it is prepared.
class CBComicProxyCreator : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBComicProxyCreator();

    QStringList compareKeys() const override;
    QStringList linkedKeys() const override;
    QString itemClass() const override { return QStringLiteral("CBCreator"); }
    CBPerson* Person() const override;

    // The display name the user gave the field of the proxy's role; null for no known role.
    QString role(const CBApplicationDelegate& metadata) const;
    // Takes the role whose field bears the display name (none for any other text) and gives it
    // to every managed credit as one undoable change.
    void setRole(const QString& displayName, const CBApplicationDelegate& metadata);

    std::optional<qint64> RoleID() const { return m_roleID; }
    void setRoleID(std::optional<qint64> roleID);
    const QString& creditPersonString() const { return m_creditPersonString; }
    void setCreditPersonString(const QString& text);
    qint64 Rank() const { return m_rank; }
    void setRank(qint64 rank);

    // "rank) role - person".
    QString creditDescription() const;

private:
    QString roleByShared() const;
    void setRoleByShared(const QString& displayName);

    std::optional<qint64> m_roleID;
    QString m_creditPersonString;
    qint64 m_rank = 0;
};

} // namespace cv::model
