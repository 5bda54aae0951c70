#include "model/entities/CBPerson.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBLookupItem.h"

namespace cv::model
{

const ClassInfo& CBPerson::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBPerson>(QStringLiteral("CBPerson"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("DisplayName"), &CBPerson::m_displayName)
            .indexed()
            .attr(QStringLiteral("FirstName"), &CBPerson::m_firstName)
            .attr(QStringLiteral("LastName"), &CBPerson::m_lastName)
            .attr(QStringLiteral("The"), &CBPerson::m_the)
            .attr(QStringLiteral("SortName"), &CBPerson::m_sortName)
            .attr(QStringLiteral("Image"), &CBPerson::m_image)
            .attr(QStringLiteral("TemplateImage"), &CBPerson::m_templateImage)
            .attr(QStringLiteral("ImageUrl"), &CBPerson::m_imageUrl)
            .attr(QStringLiteral("URL"), &CBPerson::m_uRL)
            .selfAlias(QStringLiteral("Delegate"))
            .derived(QStringLiteral("theSortName"), &CBPerson::theSortName,
                     {QStringLiteral("SortName"), QStringLiteral("DisplayName")})
            .derived(QStringLiteral("sortString"), &CBPerson::sortString,
                     {QStringLiteral("theSortName")})
            .derived(QStringLiteral("LastFirstName"), &CBPerson::LastFirstName,
                     {QStringLiteral("FirstName"), QStringLiteral("LastName"),
                      QStringLiteral("DisplayName")})
            .derived(QStringLiteral("DisplayNameOrFirstLastName"),
                     &CBPerson::DisplayNameOrFirstLastName,
                     &CBPerson::setDisplayNameOrFirstLastName, {QStringLiteral("LastFirstName")})
            .derived(QStringLiteral("LastNameOrDisplayNameIfEmpty"),
                     &CBPerson::LastNameOrDisplayNameIfEmpty)
            .derived(QStringLiteral("LastNameOrSortNameIfEmpty"),
                     &CBPerson::LastNameOrSortNameIfEmpty)
            .derived(QStringLiteral("folderFirstLetter"), &CBPerson::folderFirstLetter)
            .derived(QStringLiteral("used"), &CBPerson::used)
            .derived(QStringLiteral("ImageProcessedPath"), &CBPerson::ImageProcessedPath,
                     {QStringLiteral("Image")})
            .derived(QStringLiteral("TemplateImageProcessedPath"),
                     &CBPerson::TemplateImageProcessedPath, {QStringLiteral("TemplateImage")})
            .op(QStringLiteral("updateSortName"), &CBPerson::updateSortName)
            .op(QStringLiteral("generateFieldsFromDisplayName"),
                &CBPerson::generateFieldsFromDisplayName)
            .op(QStringLiteral("generateDisplayNameFromFields"),
                &CBPerson::generateDisplayNameFromFields)
            .op(QStringLiteral("toXML:"), &CBPerson::toXML)
            .build();
    return *info;
}

QStringList CBPerson::editLookupKeys()
{
    return {QStringLiteral("SortName"),
            QStringLiteral("DisplayName"),
            QStringLiteral("FirstName"),
            QStringLiteral("LastName"),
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

QStringList CBPerson::editLookupColumns()
{
    return {
        QStringLiteral("Sort Name"), QStringLiteral("Display Name"), QStringLiteral("First Name"),
        QStringLiteral("Last Name"), QStringLiteral("The"),          QStringLiteral("URL"),
        QStringLiteral("Used"),      QStringLiteral("ID"),           QStringLiteral("Image URL")};
}

void CBPerson::setDisplayName(const QString& text)
{
    assign(&CBPerson::m_displayName, text);
}
void CBPerson::setFirstName(const QString& text)
{
    assign(&CBPerson::m_firstName, text);
}
void CBPerson::setLastName(const QString& text)
{
    assign(&CBPerson::m_lastName, text);
}
void CBPerson::setThe(const QString& text)
{
    assign(&CBPerson::m_the, text);
}
void CBPerson::setSortName(const QString& text)
{
    assign(&CBPerson::m_sortName, text);
}

QStringList CBPerson::articles() const
{
    return userDefault(QStringLiteral("kPreferencesTitleSort")).toStringList();
}

bool CBPerson::showsLastFirstName() const
{
    return userDefault(QStringLiteral("kPreferencesShowLastFirstName")).toInt() == 1;
}

PickListNames::PersonName CBPerson::personName() const
{
    return {FirstName(), LastName(), The()};
}

void CBPerson::setPersonName(const PickListNames::PersonName& name)
{
    setFirstName(name.first);
    setLastName(name.last);
    setThe(name.the);
}

void CBPerson::updateSortName()
{
    setSortName(PickListNames::personSortName(personName(), DisplayName()));
}

void CBPerson::generateFieldsFromDisplayName()
{
    setPersonName(PickListNames::splitPersonName(DisplayName(), articles()));
    updateSortName();
}

void CBPerson::generateDisplayNameFromFields()
{
    if (const auto name = PickListNames::personDisplayName(personName()))
        setDisplayName(*name);
}

QString CBPerson::theSortName() const
{
    return SortName().isEmpty() ? DisplayName() : SortName();
}

QString CBPerson::sortString() const
{
    return userDefault(QStringLiteral("kPreferencesSortOnPersonDisplayName")).toBool()
               ? DisplayName()
               : theSortName();
}

QString CBPerson::LastFirstName() const
{
    if (!LastName().isEmpty() && !FirstName().isEmpty())
        return LastName() + QStringLiteral(", ") + FirstName();
    return DisplayName();
}

QString CBPerson::DisplayNameOrFirstLastName() const
{
    return showsLastFirstName() ? LastFirstName() : DisplayName();
}

void CBPerson::setDisplayNameOrFirstLastName(const QString& text)
{
    if (!showsLastFirstName()) {
        setDisplayName(text);
        return;
    }
    const QStringList parts = text.split(QStringLiteral(", "));
    if (parts.size() >= 2) {
        setLastName(parts[0]);
        setFirstName(parts[1]);
    } else {
        setDisplayName(text);
    }
}

QString CBPerson::LastNameOrDisplayNameIfEmpty() const
{
    return LastName().isNull() ? DisplayNameOrFirstLastName() : LastName();
}

QString CBPerson::LastNameOrSortNameIfEmpty() const
{
    return LastName().isNull() ? SortName() : LastName();
}

QString CBPerson::folderFirstLetter() const
{
    const QString text = DisplayNameOrFirstLastName();
    return text.isEmpty() ? QString() : text.left(text.at(0).isHighSurrogate() ? 2 : 1);
}

QString CBPerson::ImageProcessedPath() const
{
    if (Image().isEmpty())
        return genericFolderIconPath();
    const ModelEnvironment* env = environment();
    return pickListImagePath(Image(), env ? env->imageFolder() : QString());
}

QString CBPerson::TemplateImageProcessedPath() const
{
    if (TemplateImage().isEmpty())
        return TemplateImage();
    const ModelEnvironment* env = environment();
    return pickListImagePath(TemplateImage(), env ? env->imageFolder() : QString());
}

QString CBPerson::xmlContent() const
{
    QString xml = QStringLiteral("<id>%1</id>").arg(uniqueID());
    auto element = [&xml](const char* name, const QString& text) {
        if (!text.isEmpty())
            xml += QStringLiteral("<%1>%2</%1>")
                       .arg(QLatin1String(name), EscapedStrings::escapedXMLString(text));
    };
    element("displayname", DisplayName());
    element("sortname", theSortName());
    if (!Image().isEmpty())
        element("image", ImageProcessedPath());
    element("templateimage", TemplateImageProcessedPath());
    element("imageurl", ImageUrl());
    return xml;
}

QString CBPerson::toXML(const QString& elementName) const
{
    if (elementName.isEmpty())
        return xmlContent();
    return QStringLiteral("<%1>%2</%1>").arg(elementName, xmlContent());
}

} // namespace cv::model
