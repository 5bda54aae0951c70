#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

template <class T>
class ClassBuilder;
class CBComic;
class CBComicStory;
class CBPerson;

// What a credit (CBCreator) and a character appearance (CBCharacter) share: a person on an item
// or on one of its sections, ranked within its owner's list (1 for the first), showing the
// person's names as its own. No class of the model itself: each kind describes these properties
// (declarePersonRecord), so the class chain the tables name stays CBCreator > CBItem and
// CBCharacter > CBItem.
class PersonOnItem : public CBItem
{
public:
    // The person's values; null without a person.
    QString DisplayName() const;
    QString FirstName() const;
    QString LastName() const;
    QString SortName() const;
    QString PersonUniqueID() const;
    // Set on the person (first and last name then recompute its sort name); ignored without one.
    void setDisplayName(const QString& text);
    void setFirstName(const QString& text);
    void setLastName(const QString& text);

    qint64 Rank() const { return m_rank; }
    void setRank(qint64 rank);

    void loadTransients() override;
    void unloadTransients() override;
    void awakeFromFetch() override;
    Object* collectible() const override;

protected:
    // The keys and store names in which the two kinds differ.
    struct RecordKeys {
        QString table;           // "credit"
        QString ownerInverse;    // the item's and section's list: "Creators"
        QString personEntity;    // the person's key and entity: "CreditPerson"
        QString personInverse;   // the person's list: "Creator"
        QString personStringKey; // the transient shown text: "creditPersonString"
    };

    // The person through the "Person" alias; null without one.
    CBPerson* person() const;
    // What `getter` reads of `p`; null without a person.
    template <class P, class Getter>
    static QString valueOf(const P* p, Getter getter)
    {
        return p ? QString((p->*getter)()) : QString();
    }
    // Same person, and both on the same item or both on the same section.
    bool samePersonAndOwner(const PersonOnItem& other) const;
    // The shown person text as an edit finds its person by: "Smith, Jane" back to "Jane Smith"
    // when persons are shown last name first.
    QString savePersonString() const;
    // A duplicate names the source's person, item and section.
    void copyPersonAndOwners(const PersonOnItem& source);
    // The person's elements of the mobile export: id, display name and sort name.
    QString personXml() const;

    // Describes the shared properties on `builder` in the order of the stored columns: the rank,
    // the kind's own attributes (`declareOwnAttributes(builder)`), the item, the section and the
    // person (`personMember`); then the aliases, the shown text and the person's derived keys.
    template <class T, class P, class OwnAttributes>
    static ClassBuilder<T>& declarePersonRecord(ClassBuilder<T>& builder, const RecordKeys& keys,
                                                P* T::*personMember,
                                                OwnAttributes declareOwnAttributes);

    void makeTransient(const PropertyInfo& property) override;

    qint64 m_rank = 0;
    QString m_personString;
    CBComic* m_comic = nullptr;
    CBComicStory* m_story = nullptr;

private:
    // The shown person text's property.
    const PropertyInfo& personStringProperty() const;
    // The person's name as the user's name order shows it; null without a person.
    QString shownPersonName() const;

    // The bundle images of the persons tables of the item editor.
    static QString draggingIcon(const PersonOnItem&);
    static QString editIcon(const PersonOnItem&);
};

// Instantiated only where ClassBuilder, CBComic and CBComicStory are complete (the describing
// classes' sources).
template <class T, class P, class OwnAttributes>
ClassBuilder<T>& PersonOnItem::declarePersonRecord(ClassBuilder<T>& builder, const RecordKeys& keys,
                                                   P* T::*personMember,
                                                   OwnAttributes declareOwnAttributes)
{
    builder.table(keys.table)
        .attr(QStringLiteral("Rank"), static_cast<qint64 T::*>(&PersonOnItem::m_rank));
    declareOwnAttributes(builder);
    return builder
        .toOne(QStringLiteral("Comic"), static_cast<CBComic * T::*>(&PersonOnItem::m_comic),
               QStringLiteral("Comic"), keys.ownerInverse)
        .foreignKey(QStringLiteral("comic_id"))
        .toOne(QStringLiteral("Story"), static_cast<CBComicStory * T::*>(&PersonOnItem::m_story),
               QStringLiteral("ComicStory"), keys.ownerInverse)
        .foreignKey(QStringLiteral("story_id"))
        .toOne(keys.personEntity, personMember, keys.personEntity, keys.personInverse)
        .foreignKey(QStringLiteral("person_id"))
        .alias(QStringLiteral("BaseBookCollectible"), QStringLiteral("Comic"))
        .alias(QStringLiteral("Person"), keys.personEntity)
        .transient(keys.personStringKey, static_cast<QString T::*>(&PersonOnItem::m_personString))
        .derived(QStringLiteral("DisplayName"), &T::DisplayName, &T::setDisplayName)
        .derived(QStringLiteral("FirstName"), &T::FirstName, &T::setFirstName)
        .derived(QStringLiteral("LastName"), &T::LastName, &T::setLastName)
        .derived(QStringLiteral("SortName"), &T::SortName)
        .derived(QStringLiteral("PersonUniqueID"), &T::PersonUniqueID)
        .derived(QStringLiteral("DraggingIcon"), &PersonOnItem::draggingIcon)
        .derived(QStringLiteral("EditIcon"), &PersonOnItem::editIcon);
}

} // namespace cv::model
