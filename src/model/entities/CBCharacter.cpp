#include "model/entities/CBCharacter.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"

namespace cv::model
{

const ClassInfo& CBCharacter::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBCharacter>(QStringLiteral("CBCharacter"), QStringLiteral("Character"),
                                  &CBItem::staticClassInfo())
            .table(QStringLiteral("appearance"))
            .attr(QStringLiteral("Rank"), &CBCharacter::m_rank)
            .toOne(QStringLiteral("Comic"), &CBCharacter::m_comic, QStringLiteral("Comic"),
                   QStringLiteral("Characters"))
            .foreignKey(QStringLiteral("comic_id"))
            .toOne(QStringLiteral("CharacterPerson"), &CBCharacter::m_characterPerson,
                   QStringLiteral("CharacterPerson"), QStringLiteral("Character"))
            .foreignKey(QStringLiteral("person_id"))
            .toOne(QStringLiteral("Story"), &CBCharacter::m_story, QStringLiteral("ComicStory"),
                   QStringLiteral("Characters"))
            .foreignKey(QStringLiteral("story_id"))
            .build();
    return *info;
}

} // namespace cv::model
