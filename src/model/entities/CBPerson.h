#pragma once

#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"
#include "model/entities/PickListNames.h"

namespace cv::model
{

// A person-like pick-list value. Its naming record ("Delegate") is folded into the person, so
// "Delegate.DisplayName" reads `DisplayName`. Sort names put the last name first.
//
// Subclasses shape the naming through the virtual operations below (updateSortName,
// generateFieldsFromDisplayName, generateDisplayNameFromFields, theSortName, used, xmlContent).
class CBPerson : public CBItem, public CBProxyLookupProtocol
{
    CV_REFLECTABLE
public:
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    const QString& DisplayName() const { return m_displayName; }
    const QString& FirstName() const { return m_firstName; }
    const QString& LastName() const { return m_lastName; }
    const QString& The() const { return m_the; }
    const QString& SortName() const { return m_sortName; }
    const QString& Image() const { return m_image; }
    const QString& TemplateImage() const { return m_templateImage; }
    const QString& ImageUrl() const { return m_imageUrl; }
    const QString& URL() const { return m_uRL; }
    void setDisplayName(const QString& text);
    void setFirstName(const QString& text);
    void setLastName(const QString& text);
    void setThe(const QString& text);
    void setSortName(const QString& text);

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
    virtual QString theSortName() const;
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

    QString ImageProcessedPath() const;
    QString TemplateImageProcessedPath() const;
    QString defaultItemSmallIcon() const override { return ImageProcessedPath(); }

    // The person's element of the mobile export: id, display and sort name, images, image address.
    QString toXML(const QString& elementName) const override;

protected:
    // The content of toXML without the enclosing element.
    virtual QString xmlContent() const;
    QStringList articles() const;
    bool showsLastFirstName() const;
    PickListNames::PersonName personName() const;
    void setPersonName(const PickListNames::PersonName& name);

    QString m_displayName;
    QString m_firstName;
    QString m_lastName;
    QString m_the;
    QString m_sortName;
    QString m_image;
    QString m_templateImage;
    QString m_imageUrl;
    QString m_uRL;
};

} // namespace cv::model
