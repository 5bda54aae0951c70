#pragma once

#include "model/entities/PersonOnItem.h"

namespace cv::model
{

class CBCharacterPerson;

// A character appearance on an item or on one of its sections, ranked within its owner's list
// (1 for the first).
class CBCharacter : public PersonOnItem
{
    CV_REFLECTABLE
public:
    CBCharacterPerson* Person() const;
    // The character's alias and article; null without a character.
    QString Alias() const;
    QString The() const;
    // Set on the character; ignored without one.
    void setAlias(const QString& text);
    void setThe(const QString& text);

    // Same character, and both on the same item or both on the same section.
    bool compareForMerge(const CBCharacter& other) const;

    QStringList keyPathsNeedsObserving() const override;
    QString saveCharacterString() const;

    // The appearance's element of the mobile export: the character's id and names.
    QString toXML(const QString& elementName) const override;

protected:
    void didDuplicateFrom(const CBItem& source) override;

private:
    bool compareForMergeWith(CBCharacter* other) const;

    CBCharacterPerson* m_person = nullptr;
};

} // namespace cv::model
