// The comparison of a comic with its cloud record: which differences count, the exact report
// lines, the log of a run, and the list of intended actions a fetched collection gives.

#include "OlderSyncFixture.h"

#include "sync/CBNimboraSyncItem.h"
#include "sync/NimboraListBuilder.h"
#include "sync/NimboraSyncLog.h"

#include <QRegularExpression>

#include <functional>

using namespace cv;
using namespace cv::sync;
using namespace cv::test;

namespace
{

// Tests here derive the cloud record from a local comic and then change one side or both, so a
// reported difference can be traced to that change and not to how the two were set up.
class NimboraCompareTest : public OlderSyncFixture
{
protected:
    // The report lines after the header, or an empty list when the comic equals the record.
    QStringList compare(model::CBComic& comic, const QString& record, int direction)
    {
        // The record goes through a whole fetch document and the XML parser, so the action gets
        // its node in the form a fetched collection gives it.
        const auto document = parse(fetchDocument({record}));
        if (!document)
            return {u"<unparsable>"_s};
        const XmlNode node = document->root().selectLast(NimboraListBuilder::itemXPath());
        // The action is built by hand with the comic's object id, the cloud node and the stored
        // hash, as an update in the given direction. This lets one comic be compared without
        // running the list builder.
        CBNimboraSyncItem action(comic.objectID(), kNimboraUpdate, direction, node,
                                 comic.NimboraHash(), true);
        action.setContext(&main());
        NimboraSyncLog log(scratch.filePath(u"nimborasynch.log"_s));
        // Cases of one test write to the same log path, and the checks below take the whole file
        // as the report of this one comparison. Without starting a run first, lines of an earlier
        // case could be read as this one's.
        log.startRun();
        const int result = action.compareWithCollectible({&log, u"now"_s});
        const QString logged = readFile(log.path());
        // A result of 0 means equal. An equal comic must leave the log empty, without even the
        // header line.
        if (result == 0) {
            EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
            return {};
        }
        // The file must hold exactly the text the action keeps in its updates list, so the log and
        // what the action reports cannot drift apart.
        EXPECT_EQ(logged, action.updatesList());
        EXPECT_TRUE(logged.startsWith(u"now Synching "_s)) << logged.toStdString();
        QStringList lines = logged.split(u'\n');
        // A text of "header\nA\nB\n" splits into header, A, B and an empty string, so dropping the
        // first and last leaves A and B. This relies on a header of one line; the case with a line
        // feed in the series name is expected to be equal and returns before this point.
        lines.removeFirst(); // the header
        lines.removeLast();  // after the last line feed
        // Splitting took the line feeds away. They are put back so that the expected lines can be
        // written with their exact ending, a space and a line feed.
        for (QString& line : lines)
            line += u'\n';
        return lines;
    }
    // Fails the test when the text to replace is absent. Otherwise a change in how records are
    // written would leave the record as it was, and a case expecting equality would still pass
    // without testing anything. QString replaces every occurrence, not just the first.
    static QString replaced(QString xml, const QString& from, const QString& to)
    {
        EXPECT_TRUE(xml.contains(from)) << from.toStdString() << " in " << xml.toStdString();
        return xml.replace(from, to);
    }
};

TEST_F(NimboraCompareTest, DifferencesAndTheirReportLines)
{
    struct Case {
        const char* name;
        // Applied once the record has been taken, so the change stays on the local side.
        std::function<void(model::CBComic&)> local;   // changes made after the record
        std::function<QString(const QString&)> cloud; // changes to the record
        // The direction decides which side may have an empty id: the side the run copies from. An
        // upload with an empty local id and a download with an empty cloud id are both equal.
        int direction;
        QStringList lines; // empty: equal
    };
    const auto same = [](const QString& xml) { return xml; };
    const auto none = [](model::CBComic&) {};
    // Exactly as long as the part of a publisher's name that is compared, so text put after it
    // must make no difference.
    const QString longName = QString(50, u'P');
    const Case cases[] = {
        {"equal", none, same, kNimboraUp, {}},
        {"title case and outer spaces",
         [](model::CBComic& c) { c.setTitle(u" \tbatman  "_s); },
         same,
         kNimboraUp,
         {}},
        {"title differs",
         [](model::CBComic& c) { c.setTitle(u"A"_s); },
         [](const QString& x) {
             // Both sides are changed here, to "A" and "B", which shows that the report names the
             // local value first and the cloud value second.
             return replaced(x, u"<title>Batman</title>"_s, u"<title>B</title>"_s);
         },
         kNimboraUp,
         {u"Titles do not match [local:\"A\", <==> TAV Cloud \"B\"] \n"_s}},
        {"local id empty while uploading",
         [](model::CBComic& c) { c.setTAVID(QString()); },
         [](const QString& x) { return x + QString(); },
         kNimboraUp,
         {}},
        {"cloud id empty while downloading",
         [](model::CBComic& c) { c.setTAVID(u"55"_s); },
         [](const QString& x) {
             // The download copies from the cloud, and the cloud has no id to give, so the local
             // 55 is not reported as a difference.
             return replaced(x, u"<bpcomicid>4711</bpcomicid>"_s, u"<bpcomicid></bpcomicid>"_s);
         },
         kNimboraDown,
         {}},
        {"-999 reads as 0",
         [](model::CBComic& c) { c.setTAVID(u"-999"_s); },
         [](const QString& x) {
             // The pattern matches the element whatever number it holds, so the case does not
             // depend on the 4711 set in the loop. The local -999 is then compared with a cloud 0.
             return QString(x).replace(QRegularExpression(u"<bpcomicid>[^<]*</bpcomicid>"_s),
                                       u"<bpcomicid>0</bpcomicid>"_s);
         },
         kNimboraUp,
         {}},
        {"the never-link mark on both sides while downloading",
         [](model::CBComic& c) { c.setTAVID(u"-999"_s); },
         [](const QString& x) {
             return QString(x).replace(QRegularExpression(u"<bpcomicid>[^<]*</bpcomicid>"_s),
                                       u"<bpcomicid>-999</bpcomicid>"_s);
         },
         kNimboraDown,
         {}},
        {"ids differ while uploading",
         none,
         [](const QString& x) {
             // Both ids are filled in and differ, 4711 against 77, so neither the rule for empty
             // ids nor the one for -999 applies and the line is reported.
             return QString(x).replace(QRegularExpression(u"<bpcomicid>[^<]*</bpcomicid>"_s),
                                       u"<bpcomicid>77</bpcomicid>"_s);
         },
         kNimboraUp,
         {u"Ids do not match [local:\"4711\", <==> TAV Cloud \"77\"] \n"_s}},
        {"same series id, other name",
         none,
         [](const QString& x) {
             // The series id stays 99 on both sides. With equal ids the names are not held against
             // each other, so a renamed series is no difference.
             return replaced(x, u"<displayname>Dark Knight</displayname>"_s,
                             u"<displayname>Other</displayname>"_s);
         },
         kNimboraUp,
         {}},
        {"series id and name differ",
         none,
         [](const QString& x) {
             // Both the id and the name must be changed to get a report. The line then shows the
             // two names and not the ids 99 and 98.
             return replaced(replaced(x, u"<displayname>Dark Knight</displayname>"_s,
                                      u"<displayname>Other</displayname>"_s),
                             u"<bpseriesid>99</bpseriesid>"_s, u"<bpseriesid>98</bpseriesid>"_s);
         },
         kNimboraUp,
         {u"Series do not match [local:\"Dark Knight\", <==> TAV Cloud \"Other\"] \n"_s}},
        {"publisher differs after 50 characters",
         [this, longName](model::CBComic& c) {
             // The local name becomes 55 characters long, fifty times P and then "local". The
             // cloud name has the same first fifty, so the two count as equal.
             setPickList(c, u"Publisher"_s, u"Publisher"_s, longName + u"local"_s);
         },
         [longName](const QString& x) {
             // The record was taken while the publisher was still "DC", so that is the text to
             // look for here.
             return replaced(x, u"<displayname>DC</displayname>"_s,
                             u"<displayname>%1cloud</displayname>"_s.arg(longName));
         },
         kNimboraUp,
         {}},
        {"3.5 against 3.50",
         [](model::CBComic& c) { c.setValueForKey(u"CurrentValue", model::Value(3.5)); },
         [](const QString& x) {
             // The number 3.5 and the text "3.50" differ as text but are the same price.
             return QString(x).replace(QRegularExpression(u"<currentprice>[^<]*</currentprice>"_s),
                                       u"<currentprice>3.50</currentprice>"_s);
         },
         kNimboraUp,
         {}},
        {"3.999 against 4",
         [](model::CBComic& c) { c.setValueForKey(u"CurrentValue", model::Value(3.999)); },
         [](const QString& x) {
             // 3.999 becomes 4.00 when rounded to two decimals, the precision the report prints,
             // so it is no difference from 4. The case with 3.5 against 4 shows a gap that does
             // count.
             return QString(x).replace(QRegularExpression(u"<currentprice>[^<]*</currentprice>"_s),
                                       u"<currentprice>4</currentprice>"_s);
         },
         kNimboraUp,
         {}},
        {"missing cloud price against 0",
         [](model::CBComic& c) { c.setValueForKey(u"CurrentValue", model::Value(0.0)); },
         [](const QString& x) {
             // The whole element is taken out, not just emptied. A price the cloud does not send
             // counts as 0.
             return QString(x).remove(QRegularExpression(u"<currentprice>[^<]*</currentprice>"_s));
         },
         kNimboraUp,
         {}},
        {"prices differ",
         [](model::CBComic& c) { c.setValueForKey(u"PurchasePrice", model::Value(3.5)); },
         [](const QString& x) {
             // The expected line prints the local number with two decimals, "3.50", but the cloud
             // price as the text found in the record, "4".
             return QString(x).replace(
                 QRegularExpression(u"<purchaseprice>[^<]*</purchaseprice>"_s),
                 u"<purchaseprice>4</purchaseprice>"_s);
         },
         kNimboraUp,
         {u"Purchase Prices do not match [local:\"3.50\", <==> TAV Cloud \"4\"] \n"_s}},
        {"tags in another order",
         none,
         [](const QString& x) {
             // The loop below adds Signed before Boxed, yet the record lists Boxed first. Swapping
             // them in the record gives the cloud another order, which the comparison must ignore.
             return replaced(x,
                             u"<tag><displayname>Boxed</displayname></tag><tag><displayname>"
                             u"Signed</displayname></tag>"_s,
                             u"<tag><displayname>Signed</displayname></tag><tag><displayname>"
                             u"Boxed</displayname></tag>"_s);
         },
         kNimboraUp,
         {}},
        {"a tag differing in case",
         none,
         [](const QString& x) {
             // Letter case counts for tags, unlike for titles. The report lists the tags of each
             // side in order, with a comma and a space after each one, the last included.
             return replaced(x, u"<displayname>Signed</displayname>"_s,
                             u"<displayname>signed</displayname>"_s);
         },
         kNimboraUp,
         {u"Tags do not match [local:\"Boxed, Signed, \", <==> TAV Cloud \"Boxed, signed, \"] \n"_s}},
        {"several differences in table order",
         [](model::CBComic& c) {
             c.setTitle(u"X"_s);
             // The quantity is already 3 from the loop, so this difference comes from the 1 put
             // into the record below. The title line is expected first although both differences
             // are found in one comparison.
             c.setValueForKey(u"Quantity", model::Value(qint64(3)));
         },
         [](const QString& x) {
             return replaced(x, u"<quantity>3</quantity>"_s, u"<quantity>1</quantity>"_s);
         },
         kNimboraDown,
         {u"Titles do not match [local:\"X\", <==> TAV Cloud \"Batman\"] \n"_s,
          u"Quantities do not match [local:\"3\", <==> TAV Cloud \"1\"] \n"_s}},
        // The report's header holds the series name: a line feed in it is no difference.
        {"series name holding a line feed",
         [](model::CBComic& c) { c.Series()->setDisplayName(u"Dark\nKnight"_s); },
         [](const QString& x) {
             return replaced(x, u"<displayname>Dark Knight</displayname>"_s,
                             u"<displayname>Dark\nKnight</displayname>"_s);
         },
         kNimboraUp,
         {}},
    };
    // The cases run in one context, one after the other, and the comics of earlier cases stay
    // there. Each case therefore gets a comic with its own hash, made from the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::CBComic* comic = newComic(u"h-%1"_s.arg(QString::fromLatin1(c.name)), u"Batman"_s);
        // These values are the common starting point: the id 4711, series 99, publisher DC, two
        // tags and quantity 3. The changes in the table search the record for these texts, so a
        // value altered here must be altered there too.
        comic->setTAVID(u"4711"_s);
        setSeries(*comic, u"Dark Knight"_s, 99);
        setPickList(*comic, u"Publisher"_s, u"Publisher"_s, u"DC"_s);
        for (const char* tag : {"Signed", "Boxed"})
            comic->addToMany(
                *comic->propertyNamed(u"Tags"),
                model::CBItem::objectWithEntityNameAndProperty(
                    u"Tag"_s, u"DisplayName"_s, model::Value(QString::fromLatin1(tag)), main()));
        comic->setValueForKey(u"Quantity", model::Value(qint64(3)));
        // The order matters: the record is taken from the untouched comic, and the local change
        // comes after. The other way round, both sides would hold the change and nothing would
        // differ.
        const QString record = c.cloud(recordOf(*comic));
        c.local(*comic);
        EXPECT_EQ(compare(*comic, record, c.direction), c.lines);
    }
}

TEST_F(NimboraCompareTest, LocalIdEmptyWhileDownloadingDiffers)
{
    // The counterpart of the table's empty ids: here the cloud, which the download copies from,
    // has the id 12 and the local side has none. There is something to bring over, so it counts as
    // a difference. The record is taken before the local id is emptied.
    model::CBComic* comic = newComic(u"h1"_s, u"A"_s);
    comic->setTAVID(u"12"_s);
    const QString record = recordOf(*comic);
    comic->setTAVID(QString());
    EXPECT_EQ(compare(*comic, record, kNimboraDown),
              QStringList{u"Ids do not match [local:\"\", <==> TAV Cloud \"12\"] \n"_s});
}

TEST(NimboraTextCompare, ModesAndLengths)
{
    // Mode 0 compares both texts as they are, mode 1 accepts an empty local text and mode 2 an
    // empty cloud text. A null text counts as empty. Outer spaces and tabs and letter case are
    // ignored in the cases below.
    const struct {
        const char* local;
        const char* cloud;
        int mode;
        // A length of -1 selects the function that compares whole texts. Otherwise only the first
        // characters count: "abcdef" and "abcxyz" agree over 3, "abc", but not over 4, "abcd"
        // against "abcx".
        int length;
        bool equal;
    } cases[] = {
        {"Batman", " batman\t", 0, -1, true},
        {"Batman\n", "batman", 0, -1, false}, // line breaks are not trimmed
        {nullptr, "x", 1, -1, true},
        {"", "x", 1, -1, true},
        {"", "x", 0, -1, false},
        {"x", "", 2, -1, true},
        {"x", "", 0, -1, false},
        {nullptr, "", 0, -1, true},
        {"abcdef", "abcxyz", 0, 3, true},
        {"abcdef", "abcxyz", 0, 4, false},
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so the null case gets a printable
        // name.
        SCOPED_TRACE(std::string(c.local ? c.local : "(null)") + " / " + c.cloud);
        // A null pointer becomes a null QString, while "" becomes an empty one that is not null.
        // Both are tried because a comic's field may hold either.
        const QString local = c.local ? QString::fromUtf8(c.local) : QString();
        const QString cloud = QString::fromUtf8(c.cloud);
        const int result =
            c.length < 0
                ? CBNimboraSyncItemBase::compareLocalStringWithNimboraString(local, cloud, c.mode)
                : CBNimboraSyncItemBase::compareLocalStringWithNimboraStringWithLength(
                      local, cloud, c.mode, c.length);
        EXPECT_EQ(result == 0, c.equal);
    }
}

} // namespace
