/*
 * Registers the character as a kind of person stored in the table "person", adding an alias and
 * the link back to its appearances; the link's names must match those in the Character entity's
 * own declaration.
 */
#include "model/entities/CBCharacterPerson.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBCharacterPerson::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBCharacterPerson>(QStringLiteral("CBCharacterPerson"),
                                        QStringLiteral("CharacterPerson"),
                                        &CBPerson::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .attr(QStringLiteral("Alias"), &CBCharacterPerson::m_alias)
            .toMany(QStringLiteral("Character"), &CBCharacterPerson::m_character,
                    QStringLiteral("Character"), QStringLiteral("CharacterPerson"))
            .build();
    return *info;
}

} // namespace cv::model
