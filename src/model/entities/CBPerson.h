#pragma once

#include "model/entities/PickListNames.h"
#include "model/entities/PickListValue.h"

namespace cv::model
{

// A person-like pick-list value. Its naming record ("Delegate") is folded into the person, so
// "Delegate.DisplayName" reads `DisplayName`. Sort names put the last name first.
//
// Subclasses shape the naming through the virtual operations below (updateSortName,
// generateFieldsFromDisplayName, generateDisplayNameFromFields, theSortName, used, xmlContent).
class CBPerson : public PickListValue
{
    CV_REFLECTABLE
public:
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    const QString& FirstName() const { return m_firstName; }
    const QString& LastName() const { return m_lastName; }
    void setFirstName(const QString& text);
    void setLastName(const QString& text);

    // --- Naming ---------------------------------------------------------------------------------
    // Last name, first name; else with the article; else the one name there is; else the display
    // name.
    void updateSortName() override;
    // "Lee, Stan" and "Stan Lee": first Stan, last Lee; a leading article of
    // "kPreferencesTitleSort" is kept apart (and cleared when there is none).
    void generateFieldsFromDisplayName() override;
    // Article, first and last name joined; the display name stays when all are empty.
    void generateDisplayNameFromFields() override;
    // The sort name, else the display name.
    QString theSortName() const override;
    // The display name when "kPreferencesSortOnPersonDisplayName" is on, else theSortName.
    QString sortString() const;
    // "Last, First" when both are set, else the display name.
    QString LastFirstName() const;
    // LastFirstName when "kPreferencesShowLastFirstName" is 1, else the display name.
    QString DisplayNameOrFirstLastName() const;
    // The reverse: with "kPreferencesShowLastFirstName" 1, "Last, First" sets the two names.
    void setDisplayNameOrFirstLastName(const QString& text);
    QString LastNameOrDisplayNameIfEmpty() const;
    QString LastNameOrSortNameIfEmpty() const;
    QString folderFirstLetter() const;
    // How many objects use the person; each kind counts its own records.
    qint64 used() const override { return 0; }

protected:
    // The person's element of the mobile export adds the image address.
    QString xmlContent() const override;
    bool showsLastFirstName() const;
    PickListNames::PersonName personName() const;
    void setPersonName(const PickListNames::PersonName& name);

    QString m_firstName;
    QString m_lastName;
};

} // namespace cv::model
