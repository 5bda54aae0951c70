#pragma once

#include "model/entities/PersonOnItem.h"

#include <optional>

namespace cv::model
{

class CBCreditPerson;

// A credit: a credited person in a role on an item or on one of its sections, ranked within its
// owner's list (1 for the first).
class CBCreator : public PersonOnItem
{
    CV_REFLECTABLE
public:
    CBCreditPerson* Person() const;

    // The role's display name as the user named the role's field; null for an unknown role.
    QString role(const CBApplicationDelegate& metadata) const;
    // Sets the role whose field bears this display name; no role (nil) for any other text.
    void setRole(const QString& displayName, const CBApplicationDelegate& metadata);
    // Same person, same role, and both on the same item or both on the same section.
    bool compareForMerge(const CBCreator& other) const;

    QStringList keyPathsNeedsObserving() const override;
    // The text an edited credit finds its person by: "Smith, Jane" back to "Jane Smith" when
    // persons are shown last name first.
    QString saveCreditString() const;

    // The credit's element of the mobile export: role, role key and person.
    QString toXML(const QString& elementName, const CBApplicationDelegate& metadata) const;
    // The same with the application's shared tables.
    QString toXML(const QString& elementName) const override;

protected:
    void didDuplicateFrom(const CBItem& source) override;

private:
    QString roleByShared() const;
    void setRoleByShared(const QString& displayName);
    bool compareForMergeWith(CBCreator* other) const;

    std::optional<qint64> m_roleID;
    CBCreditPerson* m_person = nullptr;
};

} // namespace cv::model
