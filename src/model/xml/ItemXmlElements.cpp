/*
 * Writes the nested parts of an item's XML by appending to a string the caller owns. The element
 * writers read their values from entity getters or through the resolved keys, and pass them to the
 * small static tag writers, where the text is escaped. Absent values are treated per element: some
 * are left out, others are written empty, and the order of the children is fixed by the order of
 * the calls. Date texts are kept in a cache that const methods change, so one writer must not be
 * used from two threads at once.
 */
#include "model/xml/ItemXmlElements.h"

#include "foundation/EscapedStrings.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBLink.h"
#include "model/entities/CBLookupItem.h"
#include "model/entities/CBPerson.h"
#include "model/entities/CBSeries.h"
#include "model/entities/ItemDateTexts.h"
#include "registry/CBApplicationDelegate.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv::model
{

namespace
{

using EscapedStrings::escapedXMLString;

// The reference date of the image URLs' reload mark.
const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

} // namespace

// The metadata is kept by reference and must outlive the writer. The clock is a fixed value, so
// the timed image URLs of one writer carry the same mark.
ItemXmlElements::ItemXmlElements(const CBApplicationDelegate& metadata, QLocale locale,
                                 QDateTime now)
    : m_metadata(metadata)
    , m_locale(std::move(locale))
    , m_now(std::move(now))
{
}

// Tags are appended piece by piece: a chain of + makes a new string per piece, and a large export
// writes millions of elements.
void ItemXmlElements::startTag(QString& xml, QStringView name)
{
    xml += u'<';
    xml += name;
    xml += u'>';
}

void ItemXmlElements::endTag(QString& xml, QStringView name)
{
    xml += u"</";
    xml += name;
    xml += u'>';
}

void ItemXmlElements::rawElement(QString& xml, QStringView name, QStringView content)
{
    startTag(xml, name);
    xml += content;
    endTag(xml, name);
}

void ItemXmlElements::textElement(QString& xml, const QString& text, const QString& name)
{
    // Escaping happens here, once: a caller that passes text already escaped would get "&amp;amp;"
    // for "&".
    rawElement(xml, name, escapedXMLString(text));
}

void ItemXmlElements::textElementIfAny(QString& xml, const QString& text, const QString& name)
{
    if (!text.isEmpty())
        textElement(xml, text, name);
}

void ItemXmlElements::yesNoElement(QString& xml, bool value, const QString& name)
{
    // The arg() call with several texts fills the markers in one pass, and %1 serves both the
    // opening and the closing tag.
    xml += u"<%1 boolvalue=\"%2\">%3</%1>"_s.arg(name, value ? u"1"_s : u"0"_s,
                                                 value ? u"Yes"_s : u"No"_s);
}

void ItemXmlElements::lookupContent(QString& xml, const CBLookupItem& value,
                                    bool publisherUrl) const
{
    // The URL is tested at two places because its position depends on the caller: straight after
    // the sort name for a publisher, last for other values. The flag lets exactly one of the two
    // write it.
    textElement(xml, value.DisplayName(), u"displayname"_s);
    textElement(xml, value.theSortName(), u"sortname"_s);
    if (publisherUrl)
        textElementIfAny(xml, value.URL(), u"url"_s);
    // The stored image field decides whether the element is written, but its content is the
    // processed path. The template image below works the same way.
    if (!value.Image().isEmpty())
        textElement(xml, value.ImageProcessedPath(), u"image"_s);
    if (!value.TemplateImage().isEmpty())
        textElement(xml, value.TemplateImageProcessedPath(), u"templateimage"_s);
    if (!publisherUrl)
        textElementIfAny(xml, value.URL(), u"url"_s);
}

void ItemXmlElements::pickListElement(QString& xml, const Reflectable* value, const QString& name,
                                      bool withDisplayElement) const
{
    if (!value)
        return;
    startTag(xml, name);
    // Only lookup values have a sort name, images and a URL. Another kind of value gets its
    // display name alone, read by key, inside the same outer element.
    const auto* lookup = dynamic_cast<const CBLookupItem*>(value);
    if (withDisplayElement && lookup)
        lookupContent(xml, *lookup, false);
    else if (withDisplayElement)
        textElement(xml, m_displayName.text(*value), u"displayname"_s);
    else
        xml += escapedXMLString(m_displayName.text(*value));
    endTag(xml, name);
}

void ItemXmlElements::publisherElement(QString& xml, const Reflectable* value,
                                       const QString& name) const
{
    // The cast also gives null for a null value, which then goes to pickListElement and writes
    // nothing.
    const auto* lookup = dynamic_cast<const CBLookupItem*>(value);
    if (!lookup) {
        pickListElement(xml, value, name);
        return;
    }
    startTag(xml, name);
    lookupContent(xml, *lookup, true);
    endTag(xml, name);
}

void ItemXmlElements::tagElement(QString& xml, const Reflectable* tag, const QString& name) const
{
    if (!tag)
        return;
    startTag(xml, name);
    textElement(xml, m_displayName.text(*tag), u"displayname"_s);
    endTag(xml, name);
}

void ItemXmlElements::personElement(QString& xml, const CBPerson* person, const QString& name) const
{
    // No person means no element at all, so callers can pass the result of a failed cast directly.
    if (!person)
        return;
    startTag(xml, name);
    textElement(xml, person->DisplayName(), u"displayname"_s);
    textElement(xml, person->theSortName(), u"sortname"_s);
    textElementIfAny(xml, person->FirstName(), u"firstname"_s);
    textElementIfAny(xml, person->LastName(), u"lastname"_s);
    textElementIfAny(xml, person->URL(), u"url"_s);
    if (!person->Image().isEmpty())
        textElement(xml, person->ImageProcessedPath(), u"image"_s);
    // Unlike the image, the template image is written even when there is none, as an empty
    // element.
    if (!person->TemplateImage().isEmpty())
        textElement(xml, person->TemplateImageProcessedPath(), u"templateimage"_s);
    else
        xml += u"<templateimage></templateimage>"_s;
    textElementIfAny(xml, person->ImageUrl(), u"imageurl"_s);
    endTag(xml, name);
}

void ItemXmlElements::seriesElement(QString& xml, const CBSeries& series) const
{
    xml += u"<series>"_s;
    textElement(xml, series.DisplayName(), u"displayname"_s);
    // A series without a sort name of its own is sorted by its display name, so the element is
    // filled whenever the display name is.
    textElement(xml, series.SortName().isEmpty() ? series.DisplayName() : series.SortName(),
                u"sortname"_s);
    textElement(xml, series.Name(), u"lastname"_s);
    textElement(xml, series.The(), u"the"_s);
    // The count is the number of items related to the series in the model, not a stored number.
    xml += u"<issuecount>%1</issuecount>"_s.arg(m_seriesItems.value(series).count());
    xml += series.completeBool() ? u"<complete>Yes</complete>"_s : u"<complete>No</complete>"_s;
    // The template image path is escaped too: a path holding "&" would break the document.
    textElementIfAny(xml, series.TemplateImage(), u"templateimage"_s);
    // A series the online database does not know writes 0, which every reader takes for none.
    xml += u"<bpseriesid>%1</bpseriesid>"_s.arg(series.TavID());
    xml += u"</series>"_s;
}

void ItemXmlElements::creditElement(QString& xml, const CBCreator& credit) const
{
    // The credit stores only the number of its role; the metadata turns it into the identifier and
    // the readable role name. The identifier is written twice, as the attribute of "role" and as
    // the "roleid" element.
    const int roleID = int(m_roleID.value(credit).toInt());
    const QString key = m_metadata.roleIdentifierForRoleID(roleID);
    xml += u"<credit>"_s;
    xml += u"<role id=\"%1\">%2</role>"_s.arg(escapedXMLString(key),
                                              escapedXMLString(m_metadata.roleForRoleID(roleID)));
    textElement(xml, key, u"roleid"_s);
    // A credit without a person still writes its role, and only the "person" element is missing.
    personElement(xml, dynamic_cast<const CBCreditPerson*>(m_creditPerson.object(credit)),
                  u"person"_s);
    xml += u"</credit>"_s;
}

void ItemXmlElements::characterElement(QString& xml, const CBCharacter& character) const
{
    // The person may be null. The character then still writes the same five children, all of them
    // empty, so their number and order never vary.
    const auto* person =
        dynamic_cast<const CBCharacterPerson*>(m_characterPerson.object(character));
    xml += u"<character>"_s;
    textElement(xml, person ? person->DisplayName() : QString(), u"displayname"_s);
    textElement(xml, person ? person->theSortName() : QString(), u"sortname"_s);
    // Keeps the element for an empty text, where textElementIfAny would drop it: an empty first
    // name gives "<firstname/>".
    const auto orEmpty = [&xml](const QString& text, const QString& name) {
        if (text.isEmpty()) {
            xml += u'<';
            xml += name;
            xml += u"/>";
        } else
            textElement(xml, text, name);
    };
    orEmpty(person ? person->FirstName() : QString(), u"firstname"_s);
    orEmpty(person ? person->LastName() : QString(), u"lastname"_s);
    orEmpty(person ? m_alias.text(*person) : QString(), u"alias"_s);
    xml += u"</character>"_s;
}

void ItemXmlElements::linkElement(QString& xml, const CBLink& link, bool isLocal) const
{
    xml += u"<link>"_s;
    textElement(xml, link.Description().isEmpty() ? u"No Description"_s : link.Description(),
                u"description"_s);
    textElement(xml, link.URL(), u"url"_s);
    const QString type = link.TypeIDString();
    // A local link keeps its own type text. For other links just "Trailer URL" is passed on, and
    // any other type is written as "URL".
    if (isLocal)
        textElement(xml, type, u"urltype"_s);
    else
        textElement(xml, type == "Trailer URL"_L1 ? type : u"URL"_s, u"urltype"_s);
    xml += u"</link>"_s;
}

void ItemXmlElements::dateElement(QString& xml, const Value& year, const Value& month,
                                  const Value& day, const QString& name) const
{
    xml += u'<';
    xml += name;
    xml += u'>';
    xml += dateParts(year, month, day);
    xml += u"</";
    xml += name;
    xml += u'>';
}

QString ItemXmlElements::dateParts(const Value& year, const Value& month, const Value& day) const
{
    // Only nil and text parts are cached. The key holds nothing but texts, so a number 5 would
    // otherwise share the entry of the text "5".
    const auto isText = [](const Value& part) {
        return part.isNil() || part.type() == Value::Type::String;
    };
    if (!isText(year) || !isText(month) || !isText(day))
        return ItemDateTexts::exportYMDToXMLString(year, month, day, QString(), m_locale);
    // The three texts, each after its length, so that no two sets of parts share a key; nil is
    // kept apart from an empty text.
    QString key;
    // The year "2004", no month and the day "5" give the key "4:2004;-;1:5;", while an empty month
    // would give "0:;" in place of "-;".
    for (const Value* part : {&year, &month, &day}) {
        if (part->isNil()) {
            key += u"-;";
            continue;
        }
        const QString text = part->toString();
        key += QString::number(text.size());
        key += u':';
        key += text;
        key += u';';
    }
    // The locale is not part of the key because it is fixed for the writer. A writer whose locale
    // could change would have to clear the cache.
    if (const auto found = m_dateParts.constFind(key); found != m_dateParts.cend())
        return *found;
    // Bounded: a collection of odd texts in its date fields does not grow the cache forever.
    if (m_dateParts.size() >= kMaxCachedDates)
        m_dateParts.clear();
    const QString parts =
        ItemDateTexts::exportYMDToXMLString(year, month, day, QString(), m_locale);
    m_dateParts.insert(key, parts);
    return parts;
}

QString ItemXmlElements::fileUrl(const QString& path)
{
    // The path is encoded as in DetailsPage::fileUrl, but the result is wrapped for use as element
    // content, so it does not fit an attribute.
    const QByteArray escaped = QUrl::toPercentEncoding(path, "/");
    return EscapedStrings::cdataEscapedXMLString(u"file://"_s + QString::fromLatin1(escaped));
}

QString ItemXmlElements::timedFileUrl(const QString& path) const
{
    // The milliseconds are divided as a double to keep the fraction. A clock at 2001-01-02 00:00
    // UTC gives the mark "?86400.000000", which follows the CDATA section as plain text.
    const double seconds = double(kReferenceDate.msecsTo(m_now)) / 1000.0;
    return fileUrl(path) + u'?' + QString::number(seconds, 'f', 6);
}

QString ItemXmlElements::currencyText(double amount) const
{
    // The symbol, separators and decimals follow the locale, so this text is for display;
    // numberText gives the form that is the same for every user.
    return m_locale.toCurrencyString(amount);
}

QString ItemXmlElements::numberText(double number)
{
    // Fifteen significant digits hide binary rounding and trailing zeros: the sum of 0.1 and 0.2
    // gives "0.3".
    return QString::number(number, 'g', 15);
}

} // namespace cv::model
