#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

class CBCharacterPerson;
class CBComic;
class CBComicStory;

// A character appearance on an item or on one of its sections, ranked within its owner's list
// (1 for the first).
class CBCharacter : public CBItem
{
    CV_REFLECTABLE
public:
    CBCharacterPerson* Person() const;
    // The character's values; null without a character.
    QString DisplayName() const;
    QString FirstName() const;
    QString LastName() const;
    QString SortName() const;
    QString Alias() const;
    QString The() const;
    QString PersonUniqueID() const;
    // Set on the character (first and last name then recompute its sort name); ignored without
    // one.
    void setDisplayName(const QString& text);
    void setFirstName(const QString& text);
    void setLastName(const QString& text);
    void setAlias(const QString& text);
    void setThe(const QString& text);

    qint64 Rank() const { return m_rank; }
    void setRank(qint64 rank);

    // Same character, and both on the same item or both on the same section.
    bool compareForMerge(const CBCharacter& other) const;

    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;
    QString saveCharacterString() const;

    // The appearance's element of the mobile export: the character's id and names.
    QString toXML(const QString& elementName) const override;
    Object* collectible() const override;

protected:
    void didDuplicateFrom(const CBItem& source) override;

private:
    bool compareForMergeWith(CBCharacter* other) const;

    qint64 m_rank = 0;
    QString m_characterPersonString;
    CBComic* m_comic = nullptr;
    CBComicStory* m_story = nullptr;
    CBCharacterPerson* m_person = nullptr;
};

} // namespace cv::model
