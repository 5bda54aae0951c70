/*
 * Turns the date parts of an item into XML for export. One set of parts, publication or release,
 * is chosen for the whole record; each filled part then adds its own element and, where usable, a
 * word to a readable date text written last. The item is only read, by key.
 */
#include "model/entities/CBPublicationDate.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"

#include <array>

namespace cv::model
{

namespace
{

// Indexed by month number minus one, so the calendar order matters; the lower-case spelling goes
// straight into the date text.
const std::array<const char*, 12> kMonthNames = {"january",   "february", "march",    "april",
                                                 "may",       "june",     "july",     "august",
                                                 "september", "october",  "november", "december"};

} // namespace

const ClassInfo& CBPublicationDate::staticClassInfo()
{
    static const auto info = ClassBuilder<CBPublicationDate>(QStringLiteral("CBPublicationDate"))
                                 .op(QStringLiteral("toXML:"), &CBPublicationDate::toXML)
                                 .build();
    return *info;
}

QString CBPublicationDate::toXML(const QString& elementName) const
{
    if (!m_comic)
        return QStringLiteral("");
    // The publication date when any of its parts is set (an empty text counts), else the
    // release date.
    const bool publication = !m_comic->valueForKey(u"PublicationDay").isNil() ||
                             !m_comic->valueForKey(u"PublicationMonth").isNil() ||
                             !m_comic->valueForKey(u"PublicationYear").isNil();
    const QString prefix = publication ? QStringLiteral("Publication") : QStringLiteral("Release");
    // The prefix applies to all three parts, so the two dates never mix: with just a publication
    // year set, a release day is ignored.
    auto part = [&](const char* name) {
        return m_comic->valueForKey(prefix + QLatin1String(name)).toString();
    };
    const QString day = part("Day");
    const QString month = part("Month");
    const QString year = part("Year");

    QString xml;
    // An empty element name yields the inner elements without a wrapper; the closing tag repeats
    // this test to stay paired.
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    QStringList date;
    if (!day.isEmpty()) {
        // The escaped text also goes into the date list, which is why the joined date is not
        // escaped again.
        const QString escaped = EscapedStrings::escapedXMLString(day);
        xml += QStringLiteral("<day>%1</day>").arg(escaped);
        date << escaped;
    }
    if (!month.isEmpty()) {
        xml += QStringLiteral("<month>%1</month>").arg(EscapedStrings::escapedXMLString(month));
        // Month "3" picks index 2, "march". A month such as "13" keeps its element above but is
        // left out of the date text.
        const qint64 number = intFromText(month);
        if (number >= 1 && number <= 12)
            date << QString::fromLatin1(kMonthNames[std::size_t(number - 1)]);
    }
    if (!year.isEmpty()) {
        const QString escaped = EscapedStrings::escapedXMLString(year);
        xml += QStringLiteral("<year><id>%1</id><displayname>%1</displayname></year>").arg(escaped);
        date << escaped;
    }
    if (!date.isEmpty())
        xml += QStringLiteral("<date>%1</date>").arg(date.join(QLatin1Char(' ')));
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

} // namespace cv::model
