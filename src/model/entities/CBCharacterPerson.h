#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A character: a real name and an alias (the hero name), combined into display and sort names
// as "kPreferencesAutoGenerateCharacterName" says.
class CBCharacterPerson : public CBPerson
{
    CV_REFLECTABLE
public:
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    const QString& Alias() const { return m_alias; }
    void setAlias(const QString& text);

    void updateSortName() override;
    void generateFieldsFromDisplayName() override;
    void generateDisplayNameFromFields() override;
    // Computed by the current mode, not read from the stored sort name.
    QString theSortName() const override;
    // The real-name sort text, else the alias sort text, else the display name.
    QString generatedRealName() const;
    // One per item and one per section each appearance record is attached to.
    qint64 used() const override;

private:
    PickListNames::CharacterNameMode mode() const;
    PickListNames::CharacterName characterName() const;

    QString m_alias;
    ObjectSet m_character;
};

} // namespace cv::model
