/*
 * Implements naming for person-like values, held as first name, last name, article and display
 * name. Splitting a display name fills the parts and then the sort name; joining goes the other
 * way. Several derived texts choose between these forms, and two user settings steer them: one
 * decides whether "Last, First" is shown, the other whether people sort by display name.
 * Subclasses supply the use count, which is not computed here.
 */
#include "model/entities/CBPerson.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBPerson::staticClassInfo()
{
    static const auto info = [] {
        ClassBuilder<CBPerson> builder(QStringLiteral("CBPerson"), QString(),
                                       &CBItem::staticClassInfo());
        declareNaming(builder, [](ClassBuilder<CBPerson>& b) {
            b.attr(QStringLiteral("FirstName"), &CBPerson::m_firstName)
                .attr(QStringLiteral("LastName"), &CBPerson::m_lastName);
        });
        // The keys listed with a derived value are those it is computed from:
        // DisplayNameOrFirstLastName names LastFirstName, which in turn names the stored fields.
        // It is also given a setter, so it can be written as well as read.
        return builder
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
            .build();
    }();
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

// The nine titles follow the order of the first nine keys in editLookupKeys, from "SortName" to
// the first "ImageUrl"; keep the two lists in step.
QStringList CBPerson::editLookupColumns()
{
    return {
        QStringLiteral("Sort Name"), QStringLiteral("Display Name"), QStringLiteral("First Name"),
        QStringLiteral("Last Name"), QStringLiteral("The"),          QStringLiteral("URL"),
        QStringLiteral("Used"),      QStringLiteral("ID"),           QStringLiteral("Image URL")};
}

void CBPerson::setFirstName(const QString& text)
{
    assign(&CBPerson::m_firstName, text);
}
void CBPerson::setLastName(const QString& text)
{
    assign(&CBPerson::m_lastName, text);
}

bool CBPerson::showsLastFirstName() const
{
    return userDefault(QStringLiteral("kPreferencesShowLastFirstName")).toInt() == 1;
}

PickListNames::PersonName CBPerson::personName() const
{
    return {FirstName(), LastName(), The()};
}

// All three parts are written, so an empty part clears the old value. That is how a stale article
// disappears when a new display name has none.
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
    // The parts must be stored first, since updateSortName reads them back through personName.
    setPersonName(PickListNames::splitPersonName(DisplayName(), articles()));
    updateSortName();
}

void CBPerson::generateDisplayNameFromFields()
{
    if (const auto name = PickListNames::personDisplayName(personName()))
        setDisplayName(*name);
}

// Unlike the CBLookupItem version, this returns the stored text unchanged and strips no article.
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
    // Both names are needed; with only one of them set, a lone name or a dangling comma is avoided
    // by using the display name.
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
    // Text is taken as a plain display name unless the setting shows the last name first, so that
    // writing mirrors what the getter returns.
    if (!showsLastFirstName()) {
        setDisplayName(text);
        return;
    }
    // The separator is a comma followed by a space: "Lee, Stan" sets last name Lee and first name
    // Stan, while "Lee,Stan" stays one part and becomes the display name.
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
    // The letter follows the display setting. For Stan Lee with display name "Stan Lee" it is "L"
    // when the last name is shown first and "S" otherwise.
    const QString text = DisplayNameOrFirstLastName();
    return text.isEmpty() ? QString() : text.left(text.at(0).isHighSurrogate() ? 2 : 1);
}

QString CBPerson::xmlContent() const
{
    // The shared content comes first and the image address is appended, so additions to the base
    // element reach people too.
    QString xml = PickListValue::xmlContent();
    appendXmlElement(xml, QLatin1String("imageurl"), ImageUrl());
    return xml;
}

} // namespace cv::model
