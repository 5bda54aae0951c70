/*
 * Mirrors the text and rank of a character's appearance records, and passes alias and article
 * straight to the character behind them. That character is reached through the last managed
 * record, so without one the getters give an empty text and the setters do nothing. The text and
 * rank setters store their value in the proxy first and then let writeThrough copy it to the
 * records.
 */
#include "model/proxies/CBComicProxyCharacter.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCharacterPerson.h"

namespace cv::model
{

const ClassInfo& CBComicProxyCharacter::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicProxyCharacter>(QStringLiteral("CBComicProxyCharacter"), QString(),
                                            &CBProxyItem::staticClassInfo())
            .derived(QStringLiteral("characterPersonString"),
                     &CBComicProxyCharacter::characterPersonString,
                     &CBComicProxyCharacter::setCharacterPersonString)
            .derived(QStringLiteral("Rank"), &CBComicProxyCharacter::Rank,
                     &CBComicProxyCharacter::setRank)
            .derived(QStringLiteral("Alias"), &CBComicProxyCharacter::Alias,
                     &CBComicProxyCharacter::setAlias)
            .derived(QStringLiteral("The"), &CBComicProxyCharacter::The,
                     &CBComicProxyCharacter::setThe)
            .build();
    return *info;
}

CBComicProxyCharacter::CBComicProxyCharacter()
    : CBProxyItem(QStringLiteral("Characters"), QStringLiteral("addCharactersObject:"),
                  QStringLiteral("removeCharactersObject:"))
{
}

// These keys are copied from the last record when an edit begins and are the ones writeThrough
// lets pass. Alias and The stay out because their setters change the character directly.
QStringList CBComicProxyCharacter::linkedKeys() const
{
    return {QStringLiteral("characterPersonString"), QStringLiteral("Rank")};
}

CBCharacterPerson* CBComicProxyCharacter::character() const
{
    const auto* appearance = dynamic_cast<const CBCharacter*>(lastManagedItem());
    return appearance ? appearance->Person() : nullptr;
}

// The name fields of CBProxyItem read and write whatever person this returns.
CBPerson* CBComicProxyCharacter::Person() const
{
    return character();
}

QString CBComicProxyCharacter::Alias() const
{
    const CBCharacterPerson* person = character();
    return person ? person->Alias() : QString();
}

void CBComicProxyCharacter::setAlias(const QString& text)
{
    if (CBCharacterPerson* person = character())
        person->setAlias(text);
}

QString CBComicProxyCharacter::The() const
{
    const CBCharacterPerson* person = character();
    return person ? person->The() : QString();
}

void CBComicProxyCharacter::setThe(const QString& text)
{
    if (CBCharacterPerson* person = character())
        person->setThe(text);
}

void CBComicProxyCharacter::setCharacterPersonString(const QString& text)
{
    m_characterPersonString = text;
    writeThrough(QStringLiteral("characterPersonString"), Value(text));
}

// Rank 3 set on an unprepared proxy changes m_rank alone; on a prepared one, each live record gets
// 3 too.
void CBComicProxyCharacter::setRank(qint64 rank)
{
    m_rank = rank;
    writeThrough(QStringLiteral("Rank"), Value(rank));
}

} // namespace cv::model
