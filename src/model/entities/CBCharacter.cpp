/*
 * Describes a character's appearance on an item or section to the model, and passes what belongs
 * to the character on to it. Alias and article are read from and written to the linked
 * CBCharacterPerson, so a change made here shows in the character's other appearances too. The
 * comparison, the display text and the exported text rest on inherited helpers, to which this
 * class adds its own names.
 */
#include "model/entities/CBCharacter.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"

namespace cv::model
{

const ClassInfo& CBCharacter::staticClassInfo()
{
    static const auto info = [] {
        ClassBuilder<CBCharacter> builder(QStringLiteral("CBCharacter"),
                                          QStringLiteral("Character"), &CBItem::staticClassInfo());
        declarePersonRecord(builder,
                            {QStringLiteral("appearance"), QStringLiteral("Characters"),
                             QStringLiteral("CharacterPerson"), QStringLiteral("Character"),
                             QStringLiteral("characterPersonString")},
                            &CBCharacter::m_person, [](ClassBuilder<CBCharacter>&) {});
        return builder.derived(QStringLiteral("Alias"), &CBCharacter::Alias, &CBCharacter::setAlias)
            .derived(QStringLiteral("The"), &CBCharacter::The, &CBCharacter::setThe)
            .derived(QStringLiteral("saveCharacterString"), &CBCharacter::saveCharacterString)
            .op(QStringLiteral("compareForMerge:"), &CBCharacter::compareForMergeWith)
            .op(QStringLiteral("toXML:"), &CBCharacter::toXML)
            .build();
    }();
    return *info;
}

CBCharacterPerson* CBCharacter::Person() const
{
    // Null when no person is linked or it is of another class; the setters below test for that and
    // then do nothing.
    return dynamic_cast<CBCharacterPerson*>(person());
}

QString CBCharacter::Alias() const
{
    return valueOf(Person(), &CBCharacterPerson::Alias);
}

QString CBCharacter::The() const
{
    return valueOf(Person(), &CBCharacterPerson::The);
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

bool CBCharacter::compareForMerge(const CBCharacter& other) const
{
    return samePersonAndOwner(other);
}

bool CBCharacter::compareForMergeWith(CBCharacter* other) const
{
    // The named operation passes a pointer, which may be null; that compares as not the same.
    return other && compareForMerge(*other);
}

QStringList CBCharacter::keyPathsNeedsObserving() const
{
    return {QStringLiteral("characterPersonString")};
}

QString CBCharacter::saveCharacterString() const
{
    return savePersonString();
}

void CBCharacter::didDuplicateFrom(const CBItem& source)
{
    if (const auto* appearance = dynamic_cast<const CBCharacter*>(&source))
        copyPersonAndOwners(*appearance);
    // Runs after the copy, so that the edit text is taken from the person just linked.
    loadTransients();
}

QString CBCharacter::toXML(const QString& elementName) const
{
    // An empty name gives the inner XML without an element around it.
    if (elementName.isEmpty())
        return personXml();
    return QStringLiteral("<%1>%2</%1>").arg(elementName, personXml());
}

} // namespace cv::model
