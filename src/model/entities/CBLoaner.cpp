/*
 * Adds an e-mail address, a postal address and the list of loans to the person record, stored in
 * the table "person". parseLoaner reads the two texts from XML, decodes their entities and stores
 * them through the setters; xmlContent writes them back escaped, after the content of the base
 * class. Two static lists supply the keys and the titles for the lookup editor.
 */
#include "model/entities/CBLoaner.h"

#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLoaner::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLoaner>(QStringLiteral("CBLoaner"), QStringLiteral("Loaner"),
                               &CBPerson::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .attr(QStringLiteral("Email"), &CBLoaner::m_email)
            .attr(QStringLiteral("Address"), &CBLoaner::m_address)
            .toMany(QStringLiteral("Loan"), &CBLoaner::m_loan, QStringLiteral("Loan"),
                    QStringLiteral("Loaner"))
            .derived(QStringLiteral("used"), &CBLoaner::used)
            .build();
    return *info;
}

QStringList CBLoaner::editLookupKeys()
{
    // The first eleven keys pair by position with the titles in editLookupColumns, for example
    // "Email" with "E-mail Address" and "UniqueID" with "ID". The last four, all about images,
    // have no title, so a new titled key must go before "Image" and at the same position in both
    // lists.
    return {QStringLiteral("SortName"),
            QStringLiteral("DisplayName"),
            QStringLiteral("FirstName"),
            QStringLiteral("LastName"),
            QStringLiteral("Email"),
            QStringLiteral("Address"),
            QStringLiteral("The"),
            QStringLiteral("URL"),
            QStringLiteral("used"),
            QStringLiteral("UniqueID"),
            QStringLiteral("ImageUrl"),
            QStringLiteral("Image"),
            QStringLiteral("TemplateImage"),
            QStringLiteral("ImageProcessedPath"),
            QStringLiteral("TemplateImageProcessedPath")};
}

QStringList CBLoaner::editLookupColumns()
{
    return {QStringLiteral("Sort Name"),
            QStringLiteral("Display Name"),
            QStringLiteral("First Name"),
            QStringLiteral("Last Name"),
            QStringLiteral("E-mail Address"),
            QStringLiteral("Address"),
            QStringLiteral("The"),
            QStringLiteral("URL"),
            QStringLiteral("Used"),
            QStringLiteral("ID"),
            QStringLiteral("Image URL")};
}

void CBLoaner::setEmail(const QString& text)
{
    assign(&CBLoaner::m_email, text);
}

void CBLoaner::setAddress(const QString& text)
{
    assign(&CBLoaner::m_address, text);
}

// Counts open and returned loans alike: two returned and one open give 3.
qint64 CBLoaner::used() const
{
    // A returned loan stays the loaner's: only the item's current-loan link ends.
    return toMany(*propertyNamed(u"Loan")).size();
}

void CBLoaner::parseLoaner(const XmlNode& element)
{
    // A missing element leaves the loaner unchanged.
    if (!element)
        return;
    const auto email = element.children("email");
    // Without an "email" child the present address is kept; when there are several, the last one
    // wins. The postal address below follows the same rule.
    if (!email.empty())
        setEmail(EscapedStrings::stringByDecodingHTMLEntities(email.back().text()));
    const auto address = element.children("address");
    if (!address.empty())
        setAddress(EscapedStrings::stringByDecodingHTMLEntities(address.back().text()));
}

QString CBLoaner::xmlContent() const
{
    // The base content comes first and empty fields are left out, so parseLoaner, reading such
    // output, keeps the value it already has for them.
    QString xml = CBPerson::xmlContent();
    if (!Address().isEmpty())
        xml += QStringLiteral("<address>%1</address>")
                   .arg(EscapedStrings::escapedXMLString(Address()));
    if (!Email().isEmpty())
        xml += QStringLiteral("<email>%1</email>").arg(EscapedStrings::escapedXMLString(Email()));
    return xml;
}

} // namespace cv::model
