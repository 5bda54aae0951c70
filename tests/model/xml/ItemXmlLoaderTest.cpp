// The item loader: parsing rows applied to an item's element, with the override rules, pick-list
// find-or-create, the download and update settings and the did-update report.

#include "../entities/EntityStoreFixture.h"

#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"
#include "model/core/ClassBuilder.h"
#include "model/core/XmlNodeValue.h"
#include "model/entities/CBComic.h"
#include "model/entities/FieldUpdateDecision.h"
#include "model/xml/ItemXmlLoader.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace cv::model;
using namespace Qt::StringLiterals;
using cv::CBXMLParsingMetadata;
using cv::XmlDocument;
using cv::XmlNode;

namespace
{

constexpr int kOwnType = 90;   // a query type of this test's own rows
constexpr int kCloudType = 27; // rows apply also without a node
constexpr int kImportType = 12;

CBXMLParsingMetadata setterRow(QString key, QString xpath, QString setter, QString getter,
                               bool alwaysOverwrite = false, QString transformer = {},
                               QString lookupEntity = {})
{
    CBXMLParsingMetadata row;
    row.key = std::move(key);
    row.xpath = std::move(xpath);
    row.setter = std::move(setter);
    row.getter = std::move(getter);
    row.transformer = std::move(transformer);
    row.lookupEntity = std::move(lookupEntity);
    row.alwaysOverwrite = alwaysOverwrite;
    return row;
}

CBXMLParsingMetadata parseRow(QString key, QString xpath, QString selector, bool multiple = false)
{
    CBXMLParsingMetadata row;
    row.key = std::move(key);
    row.xpath = std::move(xpath);
    row.parseSelector = std::move(selector);
    row.multiple = multiple;
    return row;
}

// A parsing table of the test's own: the rows given, and one key list for every query type the
// test names.
class TestMetadata : public cv::CBApplicationDelegate
{
public:
    TestMetadata(const std::vector<CBXMLParsingMetadata>& rows, std::map<int, QStringList> lists)
        : m_lists(std::move(lists))
    {
        initXMLParsingMetadataCount(rows);
    }
    std::optional<QStringList> xmlParsingForType(int queryType) const override
    {
        const auto it = m_lists.find(queryType);
        if (it == m_lists.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<int, QStringList> m_lists;
};

// A comic that records what its parse operations receive, in order.
class RecordingComic : public CBComic
{
    CV_REFLECTABLE
public:
    void parseRecord(const XmlNode& node) { calls << (node ? node.text() : u"<nil>"_s); }
    void parseText(const QString& text) { calls << u"text:"_s + text; }
    // Leaves out the rows the test names.
    Value modifyResultXML(const Value& keys, const XmlNode& element, int queryType)
    {
        pruneSeen = element.name() + u"/"_s + QString::number(queryType);
        ValueList kept;
        for (const Value& key : keys.toValueList()) {
            if (!pruned.contains(key.toString()))
                kept << key;
        }
        return Value(kept);
    }
    void saveCovers() override { ++coverSaves; }

    QStringList calls;
    QStringList pruned;
    QString pruneSeen;
    int coverSaves = 0;
};

const ClassInfo& RecordingComic::staticClassInfo()
{
    static const auto info =
        ClassBuilder<RecordingComic>(u"RecordingComic"_s, {}, &CBComic::staticClassInfo())
            .op(u"parseRecord:"_s, &RecordingComic::parseRecord)
            .op(u"parseText:"_s, &RecordingComic::parseText)
            .op(u"modifyResultXML:xmlElement:andQueryType:"_s, &RecordingComic::modifyResultXML)
            .build();
    return *info;
}

class ItemXmlLoaderTest : public ::testing::Test
{
protected:
    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), fixture.main()));
    }
    // The element of a one-comic document; the document stays alive with the test.
    XmlNode element(const QByteArray& xml)
    {
        auto parsed = XmlDocument::parse(xml);
        EXPECT_TRUE(parsed.ok()) << parsed.error.message.toStdString();
        m_documents.push_back(std::move(*parsed.document));
        return m_documents.back().root();
    }
    qint64 countOf(const QString& entity)
    {
        FetchRequest request;
        request.entityName = entity;
        return fixture.main().count(request).value_or(-1);
    }

    cv::test::EntityStoreFixture fixture;

private:
    std::vector<XmlDocument> m_documents;
};

// --- Override flag and always-overwrite -------------------------------------------------------

TEST_F(ItemXmlLoaderTest, OverrideFlagDecidesWhichValuesAreReplaced)
{
    const TestMetadata metadata(
        {setterRow(u"sortTitle"_s, u"titlesort"_s, u"setTitleSort:"_s, u"TitleSort"_s),
         setterRow(u"revision"_s, u"revision"_s, u"setTAVLastRevision:"_s, u"TAVLastRevision"_s,
                   false, u"CBStringNumberTransformer"_s),
         setterRow(u"notes"_s, u"notes"_s, u"setNotes:"_s, u"Notes"_s, true)},
        {{kOwnType, {u"sortTitle"_s, u"revision"_s, u"notes"_s}}});
    const ItemXmlLoader loader(metadata);
    const XmlNode comicElement =
        element("<comic><titlesort>New</titlesort><revision>7</revision><notes>New notes</notes>"
                "</comic>");

    struct Case {
        bool override;
        const char* sortTitle; // before; nullptr: nil
        qint64 revision;
        const char* expectedSortTitle;
        qint64 expectedRevision;
    };
    const Case cases[] = {
        // Without override only empty values are filled: a text "0" is a value, a number 0 not.
        {false, nullptr, 0, "New", 7},
        {false, "", 3, "New", 3},
        {false, "0", 0, "0", 7},
        {false, "Old", 3, "Old", 3},
        // With override every row with a node replaces.
        {true, "0", 3, "New", 7},
        {true, "Old", 0, "New", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "override " << c.override << ", sort title "
                     << (c.sortTitle ? c.sortTitle : "nil") << ", revision " << c.revision);
        CBComic* comic = newComic();
        comic->setValueForKey(u"TitleSort", Value(c.sortTitle));
        comic->setValueForKey(u"TAVLastRevision", Value(c.revision));
        comic->setValueForKey(u"Notes", Value(u"Old notes"_s));
        const bool flagBefore = !c.override;
        comic->setShouldOverrideExistingValues(flagBefore);
        const ItemXmlLoadReport report = loader.load(*comic, comicElement, kOwnType, c.override);
        EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(u'\n').toStdString();
        EXPECT_EQ(comic->valueForKey(u"TitleSort").toString(),
                  QString::fromLatin1(c.expectedSortTitle));
        EXPECT_EQ(comic->valueForKey(u"TAVLastRevision").toInt(), c.expectedRevision);
        // The always-overwrite row replaces whatever the flag says.
        EXPECT_EQ(comic->valueForKey(u"Notes").toString(), u"New notes"_s);
        EXPECT_EQ(comic->shouldOverrideExistingValues(), flagBefore) << "the flag is restored";
    }
}

// --- Multiple and single rows, absent nodes, parse operations ---------------------------------

TEST_F(ItemXmlLoaderTest, MultipleRowsSeeEveryNodeAndSingleRowsTheLast)
{
    const TestMetadata metadata(
        {parseRow(u"genres"_s, u"genres"_s, u"parseRecord:"_s, true),
         parseRow(u"title"_s, u"mainsection/title"_s, u"parseRecord:"_s),
         parseRow(u"absent"_s, u"nothing/here"_s, u"parseRecord:"_s),
         parseRow(u"asText"_s, u"issuenr"_s, u"parseText:"_s),
         parseRow(u"badPath"_s, u"[[["_s, u"parseRecord:"_s),
         setterRow(u"sortTitle"_s, u"titlesort"_s, u"setTitleSort:"_s, u"TitleSort"_s)},
        {{kOwnType,
          {u"genres"_s, u"title"_s, u"absent"_s, u"asText"_s, u"badPath"_s, u"sortTitle"_s}},
         {kCloudType,
          {u"genres"_s, u"title"_s, u"absent"_s, u"asText"_s, u"badPath"_s, u"sortTitle"_s}}});
    const ItemXmlLoader loader(metadata);
    const XmlNode comicElement =
        element("<comic><genres>Horror</genres><mainsection><title>First</title>"
                "<title>Second</title></mainsection><genres>Crime</genres><issuenr>12</issuenr>"
                "<genres>Humour</genres></comic>");

    RecordingComic details;
    details.setValueForKey(u"TitleSort", Value(u"Kept"_s));
    loader.load(details, comicElement, kOwnType);
    EXPECT_EQ(details.calls,
              (QStringList{u"Horror"_s, u"Crime"_s, u"Humour"_s, u"Second"_s, u"text:12"_s}));
    EXPECT_EQ(details.valueForKey(u"TitleSort").toString(), u"Kept"_s)
        << "a row without a node is skipped outside the cloud type";

    // Cloud XML applies rows that find nothing with no node: parse operations receive nil, and a
    // setter clears the value only where the override flag lets it through.
    RecordingComic cloud;
    cloud.setValueForKey(u"TitleSort", Value(u"Kept"_s));
    loader.load(cloud, comicElement, kCloudType);
    EXPECT_EQ(cloud.calls, (QStringList{u"Horror"_s, u"Crime"_s, u"Humour"_s, u"Second"_s,
                                        u"<nil>"_s, u"text:12"_s, u"<nil>"_s}));
    EXPECT_EQ(cloud.valueForKey(u"TitleSort").toString(), u"Kept"_s);
    loader.load(cloud, comicElement, kCloudType, true);
    EXPECT_TRUE(cloud.valueForKey(u"TitleSort").isNil());
}

TEST_F(ItemXmlLoaderTest, ItemPrunesKeysAndImportsSaveCoversOnce)
{
    const TestMetadata metadata({parseRow(u"title"_s, u"title"_s, u"parseRecord:"_s),
                                 parseRow(u"issue"_s, u"issuenr"_s, u"parseRecord:"_s)},
                                {{kImportType, {u"title"_s, u"issue"_s}}});
    const ItemXmlLoader loader(metadata);
    RecordingComic comic;
    comic.pruned = QStringList{u"title"_s};
    loader.load(comic, element("<comic><title>T</title><issuenr>3</issuenr></comic>"), kImportType);
    EXPECT_EQ(comic.calls, QStringList{u"3"_s});
    EXPECT_EQ(comic.pruneSeen, u"comic/12"_s);
    EXPECT_EQ(comic.coverSaves, 1);

    // A missing element applies nothing, but an import still stores its pending covers.
    loader.load(comic, XmlNode(), kImportType);
    EXPECT_EQ(comic.calls, QStringList{u"3"_s});
    EXPECT_EQ(comic.coverSaves, 2);
}

// --- Pick lists -------------------------------------------------------------------------------

TEST_F(ItemXmlLoaderTest, PickListRowsFindOrCreateByExactName)
{
    const TestMetadata metadata({setterRow(u"format"_s, u"format/displayname"_s, u"setFormat:"_s,
                                           u"Format"_s, false, {}, u"Format"_s)},
                                {{kOwnType, {u"format"_s}}});
    const ItemXmlLoader loader(metadata);
    CBItem* digest =
        CBItem::newObjectWithEntityNameWithDisplayName(u"Format"_s, u"Digest"_s, fixture.main());
    ASSERT_NE(digest, nullptr);

    struct Case {
        QByteArray xml;
        const char* expectedName; // nullptr: no format
        bool sameAsExisting;
    };
    const Case cases[] = {
        {"<comic><format><displayname>Digest</displayname></format></comic>", "Digest", true},
        // Letter case counts: a new value.
        {"<comic><format><displayname>digest</displayname></format></comic>", "digest", false},
        // The text is decoded once more, as replies carry entities in their texts.
        {"<comic><format><displayname>R&amp;amp;D</displayname></format></comic>", "R&D", false},
        // An empty name makes no nameless value.
        {"<comic><format><displayname/></format></comic>", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        CBComic* comic = newComic();
        const ItemXmlLoadReport report = loader.load(*comic, element(c.xml), kOwnType);
        EXPECT_TRUE(report.problems.isEmpty());
        auto* format = dynamic_cast<CBItem*>(comic->valueForKey(u"Format").toObject());
        if (!c.expectedName) {
            EXPECT_EQ(format, nullptr);
            continue;
        }
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->valueForKey(u"DisplayName").toString(),
                  QString::fromUtf8(c.expectedName));
        EXPECT_EQ(format == digest, c.sameAsExisting);
    }
    EXPECT_EQ(countOf(u"Format"_s), 3) << "Digest, digest and R&D";

    // A filled pick-list field stays without override, and loading it again makes no new value.
    CBComic* comic = newComic();
    loader.load(*comic,
                element("<comic><format><displayname>Digest</displayname></format>"
                        "</comic>"),
                kOwnType);
    loader.load(*comic,
                element("<comic><format><displayname>Other</displayname></format>"
                        "</comic>"),
                kOwnType);
    EXPECT_EQ(comic->valueForKey(u"Format").toObject(), digest);
    EXPECT_EQ(countOf(u"Format"_s), 3);
}

// --- Download and update settings -------------------------------------------------------------

TEST_F(ItemXmlLoaderTest, DownloadAndUpdateSettingsDecideForAddingAndUpdating)
{
    // "addTitle" is a row the title settings govern; here it sets the title directly and always
    // overwrites, so the settings alone decide.
    const TestMetadata metadata(
        {setterRow(u"addTitle"_s, u"mainsection/title"_s, u"setTitle:"_s, u"Title"_s, true)},
        {{5, {u"addTitle"_s}}, {6, {u"addTitle"_s}}, {7, {u"addTitle"_s}}, {12, {u"addTitle"_s}}});
    const ItemXmlLoader loader(metadata);
    const XmlNode reply = element("<comic><mainsection><title>Online</title></mainsection>"
                                  "</comic>");

    struct Case {
        int queryType;
        int download;
        int update;
        bool itemHasTitle;
        bool taken;
    };
    const Case cases[] = {
        // Adding: the download choice 1 or 2 takes the value, whatever the item holds.
        {5, 0, 2, false, false},
        {5, 0, 2, true, false},
        {5, 1, 0, false, true},
        {5, 1, 0, true, true},
        {5, 2, 0, false, true},
        {5, 2, 0, true, true},
        // Updating: 0 never, 1 only into an empty value, 2 always.
        {6, 2, 0, false, false},
        {6, 2, 0, true, false},
        {6, 0, 1, false, true},
        {6, 0, 1, true, false},
        {6, 0, 2, false, true},
        {6, 0, 2, true, true},
        // Every other query type takes all values.
        {7, 0, 0, true, true},
        {12, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.queryType << ", download " << c.download << ", update "
                     << c.update << ", has title " << c.itemHasTitle);
        fixture.environment.defaults[u"kSearchPreferencesDownloadTitle"_s] = c.download;
        fixture.environment.defaults[u"kSearchPreferencesUpdateTitle"_s] = c.update;
        CBComic* comic = newComic();
        if (c.itemHasTitle)
            comic->setTitle(u"Mine"_s);
        loader.load(*comic, reply, c.queryType);
        EXPECT_EQ(comic->Title(), c.taken ? u"Online"_s : (c.itemHasTitle ? u"Mine"_s : u""_s));
        EXPECT_EQ(
            FieldUpdateDecision::shouldDownload(c.queryType, c.download, c.update, !c.itemHasTitle),
            c.taken);
    }
    // Lists are replaced rather than added to only while updating with the choice 2.
    for (int type : {5, 6, 12})
        for (int choice : {0, 1, 2})
            EXPECT_EQ(FieldUpdateDecision::shouldModifyExistingObjects(type, choice),
                      type == 6 && choice == 2);
}

// --- Did-update report --------------------------------------------------------------------------

TEST_F(ItemXmlLoaderTest, SecondIdenticalLoadChangesNothing)
{
    const TestMetadata metadata(
        {setterRow(u"sortTitle"_s, u"titlesort"_s, u"setTitleSort:"_s, u"TitleSort"_s),
         setterRow(u"revision"_s, u"revision"_s, u"setTAVLastRevision:"_s, u"TAVLastRevision"_s,
                   false, u"CBStringNumberTransformer"_s),
         setterRow(u"notes"_s, u"notes"_s, u"setNotes:"_s, u"Notes"_s, true),
         setterRow(u"format"_s, u"format/displayname"_s, u"setFormat:"_s, u"Format"_s, false, {},
                   u"Format"_s)},
        {{kOwnType, {u"sortTitle"_s, u"revision"_s, u"notes"_s, u"format"_s}}});
    const ItemXmlLoader loader(metadata);
    const XmlNode reply = element("<comic><titlesort>Sort</titlesort><revision>4</revision>"
                                  "<notes>Notes</notes><format><displayname>Digest</displayname>"
                                  "</format></comic>");

    for (const bool override : {false, true}) {
        SCOPED_TRACE(override ? "override" : "no override");
        CBComic* comic = newComic();
        fixture.main().save();
        fixture.environment.clock = QDateTime(QDate(2024, 5, 6), QTime(7, 8), Qt::UTC);
        const ItemXmlLoadReport first = loader.load(*comic, reply, kOwnType, override);
        EXPECT_TRUE(first.didUpdate);
        EXPECT_EQ(comic->valueForKey(u"LastEditDate").toDateTime(), fixture.environment.clock);

        fixture.environment.clock = fixture.environment.clock.addDays(1);
        const QString sortTitle = comic->valueForKey(u"TitleSort").toString();
        Reflectable* format = comic->valueForKey(u"Format").toObject();
        const ItemXmlLoadReport second = loader.load(*comic, reply, kOwnType, override);
        EXPECT_FALSE(second.didUpdate);
        EXPECT_EQ(comic->valueForKey(u"TitleSort").toString(), sortTitle);
        EXPECT_EQ(comic->valueForKey(u"Format").toObject(), format);
        EXPECT_EQ(comic->valueForKey(u"LastEditDate").toDateTime(),
                  fixture.environment.clock.addDays(-1))
            << "no edit date for a load that changed nothing";
    }
    EXPECT_EQ(countOf(u"Format"_s), 1);
}

// --- Table and input faults -------------------------------------------------------------------

TEST_F(ItemXmlLoaderTest, RowsTheItemCannotApplyAreReportedAndSkipped)
{
    const TestMetadata metadata(
        {parseRow(u"unknownParser"_s, u"a"_s, u"parseNothing:"_s),
         setterRow(u"unknownSetter"_s, u"a"_s, u"setNothing:"_s, u"Nothing"_s),
         setterRow(u"unknownGetter"_s, u"a"_s, u"setTitle:"_s, u"NoGetter"_s),
         setterRow(u"noGetter"_s, u"a"_s, u"setTitle:"_s, {}),
         setterRow(u"unknownTransformer"_s, u"a"_s, u"setTitle:"_s, u"Title"_s, true,
                   u"NoSuchTransformer"_s),
         setterRow(u"unknownEntity"_s, u"a"_s, u"setFormat:"_s, u"Format"_s, true, {},
                   u"NoSuchEntity"_s),
         setterRow(u"sortTitle"_s, u"titlesort"_s, u"setTitleSort:"_s, u"TitleSort"_s)},
        {{kOwnType,
          {u"unknownParser"_s, u"noSuchKey"_s, u"unknownSetter"_s, u"unknownGetter"_s,
           u"noGetter"_s, u"unknownTransformer"_s, u"unknownEntity"_s, u"sortTitle"_s}}});
    const ItemXmlLoader loader(metadata);
    CBComic* comic = newComic();
    const ItemXmlLoadReport report = loader.load(
        *comic, element("<comic><a>x</a><titlesort>Applied</titlesort></comic>"), kOwnType);

    const QString all = report.problems.join(u'\n');
    EXPECT_EQ(report.problems.size(), 7) << all.toStdString();
    for (const char* expected : {"parseNothing:", "noSuchKey", "setNothing:", "NoGetter",
                                 "\"noGetter\"", "NoSuchTransformer", "NoSuchEntity"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_EQ(comic->Title(), u""_s) << "nothing set through a faulty row";
    EXPECT_EQ(comic->valueForKey(u"TitleSort").toString(), u"Applied"_s)
        << "the rows after them are applied";
}

TEST_F(ItemXmlLoaderTest, TextLoadsResolveNoEntityAndRefuseMalformedXml)
{
    QTemporaryDir dir;
    const QString secretPath = dir.filePath(u"secret.txt"_s);
    const QString dtdPath = dir.filePath(u"evil.dtd"_s);
    {
        QFile secret(secretPath);
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET-MARKER");
        QFile dtd(dtdPath);
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write("<!ENTITY fromdtd \"DTD-MARKER\">");
    }
    const TestMetadata metadata(
        {setterRow(u"notes"_s, u"mainsection/notes"_s, u"setNotes:"_s, u"Notes"_s, true),
         setterRow(u"sortTitle"_s, u"mainsection/titlesort"_s, u"setTitleSort:"_s, u"TitleSort"_s,
                   true)},
        {{kImportType, {u"notes"_s, u"sortTitle"_s}}});
    const ItemXmlLoader loader(metadata);
    const QString itemXPath = u"comicinfo/comiclist/comic"_s;

    const QByteArray hostile =
        (u"<?xml version=\"1.0\"?>\n<!DOCTYPE comicinfo SYSTEM \"file://%1\" [\n"
         "<!ENTITY secret SYSTEM \"file://%2\">\n<!ENTITY nested \"&secret;&secret;\">]>\n"
         "<comicinfo><comiclist><comic><mainsection><notes>a&secret;b&nested;c</notes>"
         "<titlesort>x&fromdtd;y</titlesort></mainsection></comic></comiclist></comicinfo>"_s)
            .arg(dtdPath, secretPath)
            .toUtf8();
    CBComic* comic = newComic();
    const auto report = loader.loadFromXML(*comic, hostile, kImportType, itemXPath);
    ASSERT_TRUE(report.has_value());
    const QString notes = comic->valueForKey(u"Notes").toString();
    EXPECT_FALSE(notes.contains(u"SECRET-MARKER"_s)) << notes.toStdString();
    EXPECT_TRUE(notes.startsWith(u"a"_s) && notes.endsWith(u"c"_s)) << notes.toStdString();
    EXPECT_FALSE(comic->valueForKey(u"TitleSort").toString().contains(u"DTD-MARKER"_s));

    // Of several comic elements the last is read; text that is not XML leaves the item alone.
    const QByteArray two = "<comicinfo><comiclist><comic><mainsection><notes>one</notes>"
                           "</mainsection></comic><comic><mainsection><notes>two</notes>"
                           "</mainsection></comic></comiclist></comicinfo>";
    ASSERT_TRUE(loader.loadFromXML(*comic, two, kImportType, itemXPath).has_value());
    EXPECT_EQ(comic->valueForKey(u"Notes").toString(), u"two"_s);
    EXPECT_FALSE(loader.loadFromXML(*comic, "<comicinfo><comic>", kImportType, itemXPath));
    EXPECT_FALSE(loader.loadFromXML(*comic, "", kImportType, itemXPath));
    EXPECT_EQ(comic->valueForKey(u"Notes").toString(), u"two"_s);
}

// --- The product's own rows -------------------------------------------------------------------

TEST_F(ItemXmlLoaderTest, ImportRowsOfTheComicTableFillAComic)
{
    cv::CBComicApplicationDelegate metadata;
    metadata.init();
    const ItemXmlLoader loader(metadata);
    const QByteArray xml =
        "<comicinfo><comiclist><comic>"
        "<publisher><displayname>Acme &amp;amp; Sons</displayname></publisher>"
        "<mainsection><color><displayname>Color</displayname></color>"
        "<notes>Signed</notes><titlesort>Flash, The</titlesort></mainsection>"
        "<owner><displayname>Sam</displayname></owner>"
        "<index>12</index><currentpricefloat>4.5</currentpricefloat>"
        "<purchasedate><day>3</day><month>4</month><year><displayname>2020</displayname></year>"
        "</purchasedate>"
        "</comic></comiclist></comicinfo>";
    CBComic* comic = newComic();
    const auto report =
        loader.loadFromXML(*comic, xml, kImportType, u"comicinfo/comiclist/comic"_s, true);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->didUpdate);
    const auto name = [&](const char16_t* key) {
        return comic->valueForKeyPath(QString::fromUtf16(key) + u".DisplayName"_s).toString();
    };
    EXPECT_EQ(name(u"Publisher"), u"Acme & Sons"_s);
    EXPECT_EQ(name(u"Color"), u"Color"_s);
    EXPECT_EQ(name(u"Owner"), u"Sam"_s);
    EXPECT_EQ(comic->valueForKey(u"Notes").toString(), u"Signed"_s);
    EXPECT_EQ(comic->valueForKey(u"TitleSort").toString(), u"Flash, The"_s);
    EXPECT_EQ(comic->valueForKey(u"Index").toInt(), 12);
    EXPECT_EQ(comic->valueForKey(u"CurrentValue").toDouble(), 4.5);
    EXPECT_EQ(comic->valueForKey(u"PurchaseDay").toString(), u"3"_s);
    EXPECT_EQ(comic->valueForKey(u"PurchaseYear").toString(), u"2020"_s);
    EXPECT_FALSE(comic->shouldOverrideExistingValues());
}

TEST_F(ItemXmlLoaderTest, UserValuesAreStoredAsTheItemsFinalStateGivesThem)
{
    cv::CBComicApplicationDelegate metadata;
    metadata.init();
    const ItemXmlLoader loader(metadata);
    const auto xml = [](const QByteArray& one, const QByteArray& two) {
        QByteArray section = "<titlesort>Sort</titlesort>";
        if (!one.isEmpty())
            section += "<usertext1>" + one + "</usertext1>";
        if (!two.isEmpty())
            section += "<usertext2>" + two + "</usertext2>";
        return "<comicinfo><comiclist><comic><mainsection>" + section +
               "</mainsection></comic></comiclist></comicinfo>";
    };
    struct Step {
        const char* name;
        QByteArray one, two;
        bool updates;
        QStringList held; // texts the stored values hold afterwards
    };
    const Step steps[] = {
        {"two new values", "Red", "Blue", true, {u"Red"_s, u"Blue"_s}},
        {"the same values again", "Red", "Blue", false, {u"Red"_s, u"Blue"_s}},
        {"one value changed", "Green", "Blue", true, {u"Green"_s, u"Blue"_s}},
        {"no values given", {}, {}, false, {u"Green"_s, u"Blue"_s}},
    };
    CBComic* comic = newComic();
    QDateTime edited;
    int day = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        fixture.environment.clock = QDateTime(QDate(2024, 5, 1 + day++), QTime(7, 8), Qt::UTC);
        const auto report = loader.loadFromXML(*comic, xml(step.one, step.two), kImportType,
                                               u"comicinfo/comiclist/comic"_s, true);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->didUpdate, step.updates);
        if (step.updates)
            edited = fixture.environment.clock;
        EXPECT_EQ(comic->valueForKey(u"LastEditDate").toDateTime(), edited);

        // Written again outside any load, from what the item holds now: the same bytes.
        const QString stored = comic->userDefinedValuesXML();
        comic->setUDFXML();
        EXPECT_EQ(comic->userDefinedValuesXML(), stored);
        const QString text = cv::unzippedString(stored);
        EXPECT_TRUE(text.startsWith(u"<dirty>1</dirty>"_s)) << text.toStdString();
        for (const QString& held : step.held)
            EXPECT_TRUE(text.contains(held)) << text.toStdString();
        ASSERT_TRUE(fixture.main().save());
    }
}

} // namespace
