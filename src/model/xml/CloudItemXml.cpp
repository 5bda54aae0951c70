/*
 * Writes a comic as one element by appending its fields to a string in a fixed order, and takes
 * the online id back out of a server's record. Values without an accessor of their own are fetched
 * by key, and small helpers turn a missing value into an empty pair of tags. Dates, pick lists,
 * people and series are left to the shared `ItemXmlElements`. Reading is separate and static: it
 * parses the record, finds the last item and changes nothing but the id.
 */
#include "model/xml/CloudItemXml.h"

#include "foundation/EscapedStrings.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBPerson.h"
#include "model/entities/CBSeries.h"
#include "model/xml/ItemXmlElements.h"
#include "model/xml/ItemXmlWriter.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::model
{

namespace
{

Value valueOf(const Reflectable& object, QStringView key)
{
    return object.valueForKey(key);
}

// Callers test the result for null before they use it, and write an empty pair instead.
const Reflectable* objectOf(const Reflectable& object, QStringView key)
{
    return object.valueForKey(key).toObject();
}

// The name goes in unescaped, so it must already be a valid element name: "plot" gives
// "<plot></plot>".
QString emptyPair(const QString& name)
{
    return u'<' + name + u"></"_s + name + u'>';
}

// "<name>text</name>" escaped, or the empty pair.
void textOrEmpty(QString& xml, const QString& text, const QString& name)
{
    if (text.isEmpty())
        xml += emptyPair(name);
    else
        ItemXmlElements::textElement(xml, text, name);
}

// For the long free texts. An empty text gives the bare pair, with no CDATA section inside.
void cdataOrEmpty(QString& xml, const QString& text, const QString& name)
{
    if (text.isEmpty())
        xml += emptyPair(name);
    else
        xml += u'<' + name + u'>' + EscapedStrings::cdataEscapedXMLString(text) + u"</"_s + name +
               u'>';
}

// The online id a cloud record carries. The never-link mark travels as it is: a database that
// pulls the comic must not offer to link it either, and every reader of these records takes
// "-999" as the mark (a plain "0" would make it an unlinked comic that asks again).
QString cloudTavId(const CBComic& comic)
{
    return comic.TAVID() == kNeverLinkTavID ? QString(kNeverLinkTavID) : comic.checkedTavID();
}

// The test for empty is needed because `all_of` is true for an empty range. Comparing with '0' to
// '9' also refuses signs, spaces, decimal points and the digits of other scripts; the length is
// not limited.
bool isWholeNumber(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Only a reference is kept, so `elements` must outlive this object.
CloudItemXml::CloudItemXml(const ItemXmlElements& elements)
    : m_elements(elements)
{
}

// The path has no leading slash and is resolved from the document node.
QString CloudItemXml::itemXPath()
{
    return u"comicinfo/comiclist/comic"_s;
}

QString CloudItemXml::toXMLString(const CBComic& comic) const
{
    QString xml;
    exportNimboraXMLToString(comic, xml);
    return xml;
}

// Whatever `xml` already holds stays in front of the new element, so several comics can be written
// into one string.
void CloudItemXml::exportNimboraXMLToString(const CBComic& comic, QString& xml) const
{
    // `key` names the comic's property and `name` the element, since the two differ in more than
    // case for some fields.
    const auto pickList = [this, &xml, &comic](const QString& key, const QString& name) {
        if (const Reflectable* value = objectOf(comic, key))
            m_elements.pickListElement(xml, value, name);
        else
            xml += emptyPair(name);
    };
    // An amount of 0 or less counts as no price: 0 gives an empty pair, while 12.5 is written as
    // `currencyText` formats it.
    const auto price = [this, &xml, &comic](const QString& key, const QString& name) {
        const double amount = valueOf(comic, key).toDouble();
        textOrEmpty(xml, amount > 0 ? m_elements.currencyText(amount) : QString(), name);
    };

    xml += u"<comic>"_s;
    xml += u"<id>%1</id><index>%2</index>"_s.arg(comic.uniqueID()).arg(comic.Index());
    // The hash is the server's; it is escaped like every other text.
    textOrEmpty(xml, comic.NimboraHash(), u"hash"_s);
    // Unlike the other fields, the cover is left out altogether when the comic has none.
    if (const QString cover = comic.frontCoverImageLocation(); !cover.isEmpty())
        xml += u"<coverfront>"_s + ItemXmlElements::fileUrl(cover) + u"</coverfront>"_s;
    xml += u"<mainsection>"_s;
    textOrEmpty(xml, comic.Title(), u"title"_s);
    textOrEmpty(xml, comic.SubTitle(), u"subtitle"_s);
    cdataOrEmpty(xml, valueOf(comic, u"Plot").toString(), u"plot"_s);
    cdataOrEmpty(xml, valueOf(comic, u"Notes").toString(), u"notes"_s);
    xml += u"<myrating>%1</myrating>"_s.arg(valueOf(comic, u"MyRating").toInt());
    // A count of 0 means unknown here and is written as an empty pair; 250 gives
    // "<pagecount>250</pagecount>".
    const qint64 pages = valueOf(comic, u"NumberOfPages").toInt();
    textOrEmpty(xml, pages != 0 ? QString::number(pages) : QString(), u"pagecount"_s);
    if (const CBSeries* series = comic.Series())
        m_elements.seriesElement(xml, *series);
    else
        xml += emptyPair(u"series"_s);
    xml += u"</mainsection>"_s;
    // Both texts go in through a single `arg` call, so a "%2" inside the first is not mistaken for
    // the place of the second.
    xml += u"<collectionstatus listid=\"%1\">%2</collectionstatus>"_s.arg(
        EscapedStrings::escapedXMLString(comic.CollectionStatusToXML()),
        collectionStatusName(comic.CollectionStatus()));
    pickList(u"Format"_s, u"format"_s);
    if (const Reflectable* publisher = objectOf(comic, u"Publisher"))
        m_elements.publisherElement(xml, publisher, u"publisher"_s);
    else
        xml += emptyPair(u"publisher"_s);
    pickList(u"Store"_s, u"store"_s);
    price(u"PurchasePrice"_s, u"purchaseprice"_s);
    price(u"CurrentValue"_s, u"currentprice"_s);
    // Year, month and day are handed over as separate values, so what becomes of a partial date is
    // decided in `dateElement`.
    m_elements.dateElement(xml, valueOf(comic, u"PurchaseYear"), valueOf(comic, u"PurchaseMonth"),
                           valueOf(comic, u"PurchaseDay"), u"purchasedate"_s);
    pickList(u"Condition"_s, u"condition"_s);
    // A cast of null gives null, so a comic without an owner and an owner of another class both
    // end in the empty pair.
    if (const auto* owner = dynamic_cast<const CBPerson*>(objectOf(comic, u"Owner")))
        m_elements.personElement(xml, owner, u"owner"_s);
    else
        xml += emptyPair(u"owner"_s);
    // The test is for a number being present, not for its value, so issue 0 is passed on to
    // `numberText` and not treated as missing.
    const auto number = comic.IssueNumber();
    textOrEmpty(xml, number ? ItemXmlElements::numberText(*number) : QString(), u"issuenr"_s);
    m_elements.dateElement(xml, valueOf(comic, u"PublicationYear"),
                           valueOf(comic, u"PublicationMonth"), valueOf(comic, u"PublicationDay"),
                           u"publicationdate"_s);
    textOrEmpty(xml, comic.getBarcode(), u"barcode"_s);
    pickList(u"Location"_s, u"location"_s);
    textOrEmpty(xml, comic.IssueExtension(), u"issueext"_s);
    ItemXmlElements::textElement(xml, cloudTavId(comic), u"bpcomicid"_s);
    m_elements.dateElement(xml, valueOf(comic, u"ReadYear"), valueOf(comic, u"ReadMonth"),
                           valueOf(comic, u"ReadDay"), u"readingdate"_s);
    ItemXmlElements::yesNoElement(xml, valueOf(comic, u"ReadIt").toBool(), u"readit"_s);
    // Tags by name: two uploads of an unchanged comic give the same text, so the server sees
    // no change.
    std::vector<const Reflectable*> tags;
    // The class must have a "Tags" property, because the result of the lookup is dereferenced
    // directly.
    for (const Object* tag : comic.toMany(*comic.propertyNamed(u"Tags")))
        tags.push_back(tag);
    // Names are compared by character code and case, not by locale, so the order does not depend
    // on the machine's language. Equal names fall back to the id: two tags "Horror" with ids 7 and
    // 3 come out as 3, 7. Without that, their order would be whatever the relation gave.
    std::stable_sort(tags.begin(), tags.end(), [](const Reflectable* a, const Reflectable* b) {
        const int byName = QString::compare(valueOf(*a, u"DisplayName").toString(),
                                            valueOf(*b, u"DisplayName").toString());
        return byName != 0 ? byName < 0
                           : valueOf(*a, u"UniqueID").toInt() < valueOf(*b, u"UniqueID").toInt();
    });
    xml += u"<tags>"_s;
    for (const Reflectable* tag : tags)
        m_elements.tagElement(xml, tag, u"tag"_s);
    xml += u"</tags>"_s;
    xml += u"<quantity>%1</quantity>"_s.arg(valueOf(comic, u"Quantity").toInt());
    pickList(u"SeriesGroup"_s, u"seriesgroup"_s);
    xml += u"</comic>"_s;
}

// Each check leaves the comic untouched when it fails, because the setter is the last step.
bool CloudItemXml::updateConflictWithSyncItemWithXML(CBComic& comic, QByteArrayView xml)
{
    if (xml.isEmpty())
        return false;
    const XmlParseResult parsed = XmlDocument::parse(xml);
    if (!parsed.ok())
        return false;
    const XmlNode item = parsed.document->documentNode().selectLast(itemXPath());
    // A missing item or id ends as empty text, which the number test below refuses along with the
    // malformed ids.
    const XmlNode id = item ? item.selectLast(u"bpcomicid"_s) : XmlNode();
    const QString text = id ? id.text().trimmed() : QString();
    // Only a plain whole number is an id: "-999" (never link), "" and "12abc" leave the comic.
    if (!isWholeNumber(text))
        return false;
    // The trimmed text is stored as it stands: " 0123 " becomes "0123". The comic's present id is
    // not compared, so the answer is true even when both were the same.
    comic.setTAVID(text);
    return true;
}

} // namespace cv::model
