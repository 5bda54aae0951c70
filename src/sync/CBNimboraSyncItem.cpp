/*
 * Compares a comic field by field with its cloud record, fills the texts of its row and orders
 * rows among each other. A comparison starts a fresh report, adds a line for each check that
 * fails, then hands over to the base, which turns the count of differences into the result and
 * logs the report. Local values come from the comic that the base resolves through the item's
 * context, so context and id must be set first; cloud values are read by path from the XML record.
 * Sorting reads the row texts, so these must be filled before rows are ordered.
 */
#include "sync/CBNimboraSyncItem.h"

#include "foundation/CBString.h"
#include "foundation/CBTAvUtils.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/entities/ItemDateTexts.h"
#include "model/xml/ItemXmlElements.h"

#include <QLocale>

#include <QSet>

#include <algorithm>

namespace cv::sync
{

namespace
{

// A value of the comic as text: absent stays a null text.
QString text(const model::CBComic& comic, QStringView keyPath)
{
    return comic.valueForKeyPath(keyPath).toString();
}

QString line(const char* format, const QString& local, const QString& cloud)
{
    // The two-argument arg() fills both places in one pass, so a local title that itself contains
    // "%2" is kept as it is.
    return QString::fromUtf8(format).arg(local, cloud);
}

QString price(double amount)
{
    return QString::asprintf("%.02f", amount);
}

// Gives lists with the same texts the same form: B, A, B and A, B both become A, B.
QStringList sortedUnique(QStringList texts)
{
    texts.removeDuplicates();
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

// A negative length, the default, compares the whole texts; otherwise both sides are cut to that
// length first, while the report line still shows them in full. The calls in this file leave mode
// at 0, so a value present on one side alone is a difference.
void CBNimboraSyncItem::check(const QString& local, const QString& cloud, const char* format,
                              int mode, int length)
{
    const int result =
        length < 0 ? compareLocalStringWithNimboraString(local, cloud, mode)
                   : compareLocalStringWithNimboraStringWithLength(local, cloud, mode, length);
    if (result != 0)
        addDifference(line(format, local, cloud));
}

int CBNimboraSyncItem::compareWithCollectible(const NimboraCompareRun& run)
{
    const auto* comic = dynamic_cast<const model::CBComic*>(collectible());
    // No report has been started at this point, so the base answers from the count the item
    // already holds, which is 0 if it was not compared before.
    if (!comic)
        return CBNimboraSyncItemBase::compareWithCollectible(run);
    const model::CBSeries* series = comic->Series();
    const QString seriesName = series ? series->DisplayName() : QString();
    // This clears the lines and the count of an earlier comparison, so it must come before the
    // first check.
    startReport(
        QStringLiteral("%1 Synching %2 TAV Cloud: [Title: %3] \n")
            .arg(run.timestamp,
                 direction() == kNimboraUp ? QStringLiteral("Up To") : QStringLiteral("Down From"),
                 seriesName));
    // A missing record or element reads as "", which the comparison treats like an absent local
    // value.
    const auto cloud = [this](const char* path) {
        return stringFromXMLNodeForXPath(QString::fromLatin1(path));
    };

    // "-999" (never link) reads as "0" on both sides: records carry the mark, and records of
    // earlier versions carry "0" for it. "0" on either side is the text our writer sends for an
    // item without an online id, so it counts as no id: an unlinked comic equals its record.
    const auto neverLinkAsZero = [](QString id) {
        return id == model::kNeverLinkTavID ? QStringLiteral("0") : id;
    };
    const QString tavId = neverLinkAsZero(comic->TAVID());
    const QString cloudId = cloud("bpcomicid");
    const auto noZero = [](const QString& id) { return id.trimmed() == u"0" ? QString("") : id; };
    // The side the data comes from may lack an id without that being a difference. Going up, local
    // "" against cloud "123" is ignored by mode 1, while local "123" against cloud "0" becomes
    // "123" against "" and is reported. Going down, mode 2 ignores that second pair, because the
    // cloud has no id to give.
    if (compareLocalStringWithNimboraString(tavId.isEmpty() ? QString() : noZero(tavId),
                                            noZero(neverLinkAsZero(cloudId)),
                                            direction() == kNimboraUp ? 1 : 2) != 0)
        addDifference(
            line("Ids do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n", tavId, cloudId));
    check(comic->Title(), cloud("mainsection/title"),
          "Titles do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");

    const QString cloudSeriesName = cloud("mainsection/series/displayname");
    // A series is reported only when both id and name differ, so a series renamed on one side, or
    // the same name under another id, passes. Without a local series the id is a null text, which
    // equals a missing element.
    const bool idsDiffer =
        compareLocalStringWithNimboraString(series ? QString::number(series->TavID()) : QString(),
                                            cloud("mainsection/series/bpseriesid"), 0) != 0;
    // Both names are cut to 255 characters, so a cloud name that ends there still equals a longer
    // local one with the same start.
    const bool namesDiffer =
        compareLocalStringWithNimboraStringWithLength(seriesName, cloudSeriesName, 0, 255) != 0;
    if (idsDiffer && namesDiffer)
        addDifference(line("Series do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n",
                           seriesName, cloudSeriesName));

    check(text(*comic, u"MyRating"), cloud("mainsection/myrating"),
          "Ratings do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    check(text(*comic, u"Notes"), cloud("mainsection/notes"),
          "Notes do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    const auto number = comic->IssueNumber();
    // An issue without a number passes a null text, which equals an empty or missing element.
    check(number ? model::ItemXmlElements::numberText(*number) : QString(), cloud("issuenr"),
          "Issues numbers do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    check(comic->IssueExtension(), cloud("issueext"),
          "Issues extension do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    check(comic->getBarcode(), cloud("barcode"),
          "ISBNs do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    // A date is the same when the cloud holds its compare form ("2020/10") or the text our own
    // record writer sends in its "date" element ("October 2020"): the cloud keeps what it was
    // sent, and the two forms must not make every dated comic differ.
    const auto checkDate = [this, comic, &cloud](const char* prefix, const char* path,
                                                 const char* format) {
        // The prefix selects three keys: "Read" gives ReadYear, ReadMonth and ReadDay.
        const QString p = QString::fromLatin1(prefix);
        const model::Value year = comic->valueForKey(p + QStringLiteral("Year"));
        const model::Value month = comic->valueForKey(p + QStringLiteral("Month"));
        const model::Value day = comic->valueForKey(p + QStringLiteral("Day"));
        const QString local = comic->exportDateToNimboraString(year, month, day);
        const QString cloudText = cloud(path);
        // A match in the compare form ends the check before any XML is built and parsed.
        if (compareLocalStringWithNimboraString(local, cloudText, 0) == 0)
            return;
        const QString written =
            model::ItemDateTexts::exportYMDToXMLString(year, month, day, QString(), QLocale());
        // XML needs a single root element, so the writer's output is wrapped in one before
        // parsing, and the date element is then looked up below it.
        const XmlParseResult parsed =
            XmlDocument::parse((u"<d>"_qs + written + u"</d>"_qs).toUtf8());
        const XmlNode writtenDate =
            parsed.ok() ? parsed.document->root().selectLast(QStringLiteral("date")) : XmlNode();
        // If the wrapped text did not parse or holds no date element, the node is null, this
        // comparison is skipped and the difference is reported.
        if (writtenDate &&
            compareLocalStringWithNimboraString(writtenDate.text(), cloudText, 0) == 0)
            return;
        addDifference(line(format, local, cloudText));
    };
    checkDate("Publication", "publicationdate/date",
              "Publication Dates do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    checkDate("Purchase", "purchasedate/date",
              "Purchase Dates do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    checkDate("Read", "readingdate/date",
              "Reading Dates do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    // Each row pairs a key path on the comic with the path of the same value in the record and the
    // line to report.
    const struct {
        const char* key;
        const char* path;
        const char* format;
    } pickLists[] = {
        {"Format.DisplayName", "format/displayname",
         "Formats do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n"},
        {"Publisher.DisplayName", "publisher/displayname",
         "Publishers do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n"},
        {"Location.DisplayName", "location/displayname",
         "Locations do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n"},
        {"Owner.DisplayName", "owner/displayname",
         "Owners do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n"},
        {"Condition.DisplayName", "condition/displayname",
         "Conditions do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n"},
        {"Store.DisplayName", "store/displayname",
         "Stores do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n"},
    };
    // With the cut at 50, a name of 60 characters equals a cloud text holding its first 50; names
    // that differ only from the 51st character on count as equal too.
    for (const auto& row : pickLists)
        check(text(*comic, QString::fromLatin1(row.key)), cloud(row.path), row.format, 0, 50);
    check(text(*comic, u"Index"), cloud("index"),
          "Indexes do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");

    // Prices are compared as the numbers both sides stand for; the cloud text is read as the
    // loader reads it, so a currency sign does not make a difference.
    const auto comparePrice = [this, comic](const char* key, const char* path, const char* format) {
        const QString local = price(comic->valueForKey(QString::fromLatin1(key)).toDouble());
        // A missing price element arrives here as "0" instead of "", so there is still a number to
        // parse. The parsed numbers decide, but the report line shows the cloud's own text.
        const QString cloudText = valuestringFromXMLNodeForXPath(QString::fromLatin1(path));
        if (compareLocalStringWithNimboraString(local, price(CBTAvUtils::parseCurrency(cloudText)),
                                                0) != 0)
            addDifference(line(format, local, cloudText));
    };
    comparePrice("CurrentValue", "currentprice",
                 "Current Values do not matches [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    comparePrice("PurchasePrice", "purchaseprice",
                 "Purchase Prices do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");

    check(comic->CollectionStatusToXML(), cloud("collectionstatus/@listid"),
          "Collection Statuses do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    check(text(*comic, u"ReadIt"), cloud("readit/@boolvalue"),
          "Read It do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");

    QStringList localTags;
    for (const model::Object* tag : comic->toMany(*comic->propertyNamed(u"Tags")))
        localTags.append(tag->valueForKey(u"DisplayName").toString());
    QStringList cloudTags;
    // Without a record the cloud list stays empty, so a single local tag is enough to make a
    // difference.
    if (xmlNode())
        for (const XmlNode& node : xmlNode().select(QStringLiteral("tags/tag/displayname")))
            cloudTags.append(node.text());
    localTags = sortedUnique(localTags);
    cloudTags = sortedUnique(cloudTags);
    // Order and repeats no longer matter here, but the lists are compared exactly: unlike in
    // check(), case and outer blanks count, so "Horror" and "horror" differ.
    if (localTags != cloudTags)
        addDifference(line("Tags do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n",
                           stringFromSet(localTags), stringFromSet(cloudTags)));

    check(text(*comic, u"Quantity"), cloud("quantity"),
          "Quantities do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n");
    check(text(*comic, u"SeriesGroup.DisplayName"), cloud("seriesgroup/displayname"),
          "Series Groups do not match [local:\"%1\", <==> TAV Cloud \"%2\"] \n", 0, 50);
    return CBNimboraSyncItemBase::compareWithCollectible(run);
}

void CBNimboraSyncItem::addTableColumnValuesToDict()
{
    // The row is described from the side that holds the data. Up with Remove (true == true) and
    // Down with Add or Update (false == false) read the cloud record; Up with Add or Update and
    // Down with Remove read the local comic. Without the chosen side, the row keeps just the
    // columns it already has.
    if ((direction() == kNimboraUp) == (syncType() == kNimboraRemove)) {
        if (!xmlNode())
            return;
        // A missing element gives "", which is not null, so its cell is set to blank instead of
        // being left out.
        setTableValue(QStringLiteral("seriesTitle"),
                      stringFromXMLNodeForXPath(QStringLiteral("mainsection/series/displayname")));
        setTableValue(QStringLiteral("issueNr"),
                      stringFromXMLNodeForXPath(QStringLiteral("issuenr")));
        setTableValue(QStringLiteral("publisher"),
                      stringFromXMLNodeForXPath(QStringLiteral("publisher/displayname")));
        return;
    }
    const auto* comic = dynamic_cast<const model::CBComic*>(collectible());
    if (!comic)
        return;
    setTableValue(QStringLiteral("seriesTitle"), text(*comic, u"Series.DisplayName"));
    setTableValue(QStringLiteral("issueNr"), comic->issueFull().toString());
    setTableValue(QStringLiteral("publisher"), text(*comic, u"Publisher.DisplayName"));
    setTableValue(QStringLiteral("coverFront"), comic->FrontCover());
}

// Items of different types are ordered by the base; within one type the series title decides, then
// the issue number. A column that was not filled reads as a null text and sorts like an empty one.
int CBNimboraSyncItem::sortCompare(const CBNimboraSyncItemBase& other) const
{
    if (other.syncType() != syncType())
        return CBNimboraSyncItemBase::sortCompare(other);
    const auto value = [](const CBNimboraSyncItemBase& item, const char* column) {
        return item.tableColumnValuesDict().value(QString::fromLatin1(column));
    };
    const int bySeries = QString::compare(value(*this, "seriesTitle"), value(other, "seriesTitle"),
                                          Qt::CaseInsensitive);
    if (bySeries != 0)
        return bySeries < 0 ? -1 : 1;
    const int byIssue =
        CBString::alphaNumericCompare(value(*this, "issueNr"), value(other, "issueNr"));
    // Only the sign of the comparison is passed on, so the result is -1, 0 or 1 as in the base.
    return byIssue < 0 ? -1 : (byIssue > 0 ? 1 : 0);
}

} // namespace cv::sync
