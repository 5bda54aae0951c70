#include "model/entities/CBCharacterPerson.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCreditPerson.h"

namespace cv::model
{

using PickListNames::CharacterName;
using PickListNames::CharacterNameMode;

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
            .derived(QStringLiteral("theSortName"), &CBCharacterPerson::theSortName,
                     {QStringLiteral("SortName"), QStringLiteral("DisplayName"),
                      QStringLiteral("FirstName"), QStringLiteral("LastName"),
                      QStringLiteral("The"), QStringLiteral("Alias")})
            .derived(QStringLiteral("generatedRealName"), &CBCharacterPerson::generatedRealName)
            .derived(QStringLiteral("used"), &CBCharacterPerson::used)
            .build();
    return *info;
}

QStringList CBCharacterPerson::editLookupKeys()
{
    return {QStringLiteral("SortName"),
            QStringLiteral("DisplayName"),
            QStringLiteral("FirstName"),
            QStringLiteral("LastName"),
            QStringLiteral("Alias"),
            QStringLiteral("The"),
            QStringLiteral("URL"),
            QStringLiteral("used"),
            QStringLiteral("UniqueID"),
            QStringLiteral("ImageUrl"),
            QStringLiteral("Image"),
            QStringLiteral("TemplateImage"),
            QStringLiteral("ImageUrl"),
            QStringLiteral("ImageProcessedPath"),
            QStringLiteral("TemplateImageProcessedPath")};
}

QStringList CBCharacterPerson::editLookupColumns()
{
    return {QStringLiteral("Sort Name"),  QStringLiteral("Display Name"),
            QStringLiteral("First Name"), QStringLiteral("Last Name"),
            QStringLiteral("Alias"),      QStringLiteral("The"),
            QStringLiteral("URL"),        QStringLiteral("Used"),
            QStringLiteral("ID"),         QStringLiteral("Image URL")};
}

void CBCharacterPerson::setAlias(const QString& text)
{
    assign(&CBCharacterPerson::m_alias, text);
}

CharacterNameMode CBCharacterPerson::mode() const
{
    return PickListNames::characterNameMode(
        userDefault(QStringLiteral("kPreferencesAutoGenerateCharacterName")).toInt());
}

CharacterName CBCharacterPerson::characterName() const
{
    return {personName(), Alias()};
}

void CBCharacterPerson::updateSortName()
{
    if (const auto sort = PickListNames::characterSortName(characterName(), DisplayName(), mode()))
        setSortName(*sort);
}

void CBCharacterPerson::generateFieldsFromDisplayName()
{
    if (const auto fields =
            PickListNames::splitCharacterName(DisplayName(), characterName(), mode())) {
        setPersonName(fields->person);
        setAlias(fields->alias);
    }
    updateSortName();
}

void CBCharacterPerson::generateDisplayNameFromFields()
{
    if (const auto name = PickListNames::characterDisplayName(characterName(), mode()))
        setDisplayName(*name);
}

QString CBCharacterPerson::theSortName() const
{
    return PickListNames::characterSortName(characterName(), DisplayName(), mode())
        .value_or(DisplayName());
}

QString CBCharacterPerson::generatedRealName() const
{
    return PickListNames::characterRealName(characterName(), DisplayName());
}

qint64 CBCharacterPerson::used() const
{
    return countRecordOwners(toMany(*propertyNamed(u"Character")));
}

} // namespace cv::model
