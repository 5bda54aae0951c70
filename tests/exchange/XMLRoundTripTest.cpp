// A collection holding every kind of data, exported through the export window's controller,
// imported into a new database through the import the window runs and exported again: every
// value a comic holds comes back as it was, in the store and in the second file.

#include "ExchangeFixture.h"

#include "document/DatabasePackage.h"
#include "exchange/BackgroundXMLImport.h"
#include "exchange/XMLExportController.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "support/collection/RichCollection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using test::ExchangeFixture;

// The whole collection through the export window's controller; the file's text.
QString exportAll(ExchangeFixture& f, const QString& path)
{
    XMLExportController controller({f.harness.defaults, f.context(), f.registry,
                                    [] { return std::vector<model::Object*>{}; },
                                    [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); }});
    controller.setExportFileName(path);
    std::optional<ExportOutcome> outcome;
    QObject::connect(&controller, &XMLExportController::exportEnded,
                     [&](const ExportOutcome& o) { outcome = o; });
    controller.exportButtonClicked();
    EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome && outcome->kind == ExportOutcome::Kind::Written);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The file through the import the window runs, into the fixture's database.
void importFile(ExchangeFixture& f, const QString& path, const QString& covers)
{
    BackgroundXMLImport importer(f.context(), f.registry);
    std::optional<XMLImportOutcome> outcome;
    QObject::connect(&importer, &BackgroundXMLImport::finished,
                     [&](const XMLImportOutcome& o) { outcome = o; });
    ASSERT_TRUE(importer.start(path, covers));
    importer.wait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, XMLImportOutcome::Kind::Imported) << outcome->message.toStdString();
}

// The bytes behind a written image address, as a digest: each database keeps its own copy.
QString imageDigest(const QString& address)
{
    static const QRegularExpression stamp(u"\\?[0-9.]+$"_s);
    QString plain = address;
    plain.remove(stamp);
    if (plain.isEmpty())
        return {};
    QFile file(plain.startsWith(u"file://"_s) ? QUrl(plain).toLocalFile() : plain);
    if (!file.open(QIODevice::ReadOnly))
        return u"missing "_s + plain;
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

// Every value of an element as "path=text", in document order. What each database makes up is
// left out (cloud and item numbers, field keys, pick-list value numbers), and so are the images
// of pick-list values, persons and series, which the import does not take over; covers count by
// their bytes. A user-defined value is its field's label and type with the texts it holds; the
// old fixed user texts are read into user-defined fields of their name, and count as those.
void values(const XmlNode& node, const QString& path, QStringList& out)
{
    const QString name = node.name();
    static const QStringList identities{u"hash"_s,  u"id"_s, u"image"_s, u"templateimage"_s,
                                        u"backgroundbackdrop"_s};
    if (identities.contains(name))
        return;
    if (name == u"userdefinedvalue" || name == u"usertext1" || name == u"usertext2") {
        QStringList texts;
        for (const XmlNode& value : node.select(u"value|values/value"_s))
            texts << value.text() + value.attribute("boolvalue");
        const bool oldText = name != u"userdefinedvalue";
        const QString field = oldText ? u"UserText"_s + name.right(1) + u"|string"_s
                                      : node.selectLast(u"userdefinedfield/label"_s).text() +
                                            u'|' +
                                            node.selectLast(u"userdefinedfield/type"_s).text();
        const QString list = node.selectLast(u"values"_s) ? u"list:"_s : QString();
        out << u"value[%1]=%2%3"_s.arg(field, list, oldText ? node.text() : texts.join(u';'));
        return;
    }
    if (name == u"coverfront" || name == u"coverback" || name == u"thumbfilepath") {
        out << path + u'=' + imageDigest(node.text());
        return;
    }
    bool parent = false;
    for (const XmlNode& child : node.children()) {
        if (!child.isElement())
            continue;
        parent = true;
        values(child, path + u'/' + child.name(), out);
    }
    for (const auto& [attribute, value] : node.attributes())
        out << path + u"[@"_s + attribute + u"]="_s + value;
    if (!parent && name != u"userdefinedvalues")
        out << path + u'=' + node.text();
}

// The comics of an export by their titles, each as its sorted values.
QMap<QString, QStringList> comicsOf(const QString& xml)
{
    QMap<QString, QStringList> out;
    const XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
    EXPECT_TRUE(parsed.ok());
    if (!parsed.ok())
        return out;
    for (const XmlNode& comic : parsed.document->root().select(u"comiclist/comic"_s)) {
        QStringList lines;
        values(comic, QString(), lines);
        lines.sort();
        out.insert(comic.selectLast(u"fulltitle"_s).text(), lines);
    }
    return out;
}

CBComic* comicTitled(ExchangeFixture& f, const QString& title)
{
    for (model::Object* object : f.comicsByID())
        if (auto* comic = dynamic_cast<CBComic*>(object); comic && comic->Title() == title)
            return comic;
    return nullptr;
}

UserDefinedFieldDefinition field(model::Context& context, const char* label, int type)
{
    return model::UserDefinedFields::findOrCreate(context, QString::fromLatin1(label), type,
                                                  u"1;9"_s)
        .value_or(UserDefinedFieldDefinition{});
}

// The comic's value of a user-defined field as the store holds it: "none" without one.
QString userValue(CBComic& comic, const char* label, int type)
{
    const UserDefinedFieldDefinition definition =
        field(*dynamic_cast<model::Context*>(comic.context()), label, type);
    const model::CBUserDefinedValue* value =
        comic.userDefinedValues().getUserDefinedValueForField(definition);
    return value ? u"[%1]"_s.arg(value->stringValue()) : u"none"_s;
}

// Each story's credits as "story: person role, …".
QString storyCredits(CBComic& comic)
{
    QStringList out;
    for (model::CBComicStory* story : comic.rankedStories()) {
        QStringList credits;
        for (const model::Object* credit : story->Creators())
            credits << credit->valueForKeyPath(u"CreditPerson.DisplayName").toString() + u' ' +
                           credit->valueForKey(u"RoleID").toString();
        credits.sort();
        out << story->valueForKey(u"Title").toString() + u": "_s + credits.join(u", "_s);
    }
    return out.join(u"; "_s);
}

// A value an earlier round trip changed, given to one comic of the collection as the program
// keeps it, and read back from the store.
struct Case {
    const char* name;
    std::function<void(CBComic&)> give;
    std::function<QString(CBComic&)> read;
    QString expected;
};

TEST(XMLRoundTripTest, EveryValueComesBackAsItWas)
{
    using namespace UserDefinedFieldType;
    const Case cases[] = {
        {"a story credit of a person who holds a second role in the story",
         [](CBComic& comic) {
             model::CBComicStory* story = comic.rankedStories().front();
             const model::Object* writer = *story->Creators().begin();
             model::CBItem* credit =
                 model::CBItem::newObjectWithEntityName(u"Creator"_s, *comic.context());
             credit->setValueForKey(u"CreditPerson", writer->valueForKey(u"CreditPerson"));
             credit->setValueForKey(u"RoleID", model::Value(qint64(3)));
             credit->setValueForKey(u"Rank", model::Value(qint64(2)));
             credit->setValueForKey(u"Story", model::Value(static_cast<model::Reflectable*>(story)));
         },
         storyCredits, {}},
        // Stored so by an earlier version; a typed value has at most three decimals.
        {"a decimal value with five decimals",
         [](CBComic& comic) {
             auto& context = *dynamic_cast<model::Context*>(comic.context());
             comic.userDefinedValues()
                 .addUserDefinedValueFromString(u"1"_s, field(context, "Grade", DecimalNumber))
                 ->setStrValue(u"3.14159"_s);
             comic.setUDFXML(false);
         },
         [](CBComic& comic) { return userValue(comic, "Grade", DecimalNumber); }, u"[3.14159]"_s},
        // Every value unticked: the comic holds the field with an empty list.
        {"a checkbox list with nothing ticked",
         [](CBComic& comic) {
             auto& context = *dynamic_cast<model::Context*>(comic.context());
             const UserDefinedFieldDefinition variants = field(context, "Variants", CheckboxList);
             comic.userDefinedValues().addUserDefinedValueFromString(u"Gold"_s, variants);
             comic.userDefinedValues().addUserDefinedValue(model::Value(QString()), variants);
         },
         [](CBComic& comic) { return userValue(comic, "Variants", CheckboxList); }, u"[]"_s},
        {"a comic never to be offered for linking",
         [](CBComic& comic) { comic.neverAskAboutLinking(); },
         [](CBComic& comic) { return comic.TAVID(); }, u"-999"_s},
    };

    const QString folder = test::freshFolder(u"roundtrip"_s);
    ExchangeFixture source;
    test::generateRichCollection(*source.document, test::RichCollectionSize{60});
    // Unlinked comics with stories of their own (not paperbacks), one per case.
    std::vector<QString> titles;
    for (model::Object* object : source.comicsByID())
        if (auto* comic = dynamic_cast<CBComic*>(object); comic && !comic->Title().isEmpty() &&
                                                          !comic->rankedStories().empty() &&
                                                          !comic->isLinked())
            titles.push_back(comic->Title());
    ASSERT_GE(titles.size(), std::size(cases));
    QStringList before;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CBComic* comic = comicTitled(source, titles[i]);
        cases[i].give(*comic);
        before << cases[i].read(*comic);
    }
    ASSERT_TRUE(source.context().save());

    const QString first = exportAll(source, folder + u"/first.xml"_s);
    ExchangeFixture copy;
    importFile(copy, folder + u"/first.xml"_s, source.document->package().imagesPath());
    const QString second = exportAll(copy, folder + u"/second.xml"_s);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (!cases[i].expected.isEmpty())
            EXPECT_EQ(before[qsizetype(i)], cases[i].expected);
        CBComic* comic = comicTitled(copy, titles[i]);
        ASSERT_NE(comic, nullptr);
        EXPECT_EQ(cases[i].read(*comic), before[qsizetype(i)]);
    }

    const QMap<QString, QStringList> written = comicsOf(first);
    const QMap<QString, QStringList> readBack = comicsOf(second);
    ASSERT_EQ(written.size(), int(source.comicsByID().size()));
    ASSERT_EQ(written.keys(), readBack.keys());
    for (auto it = written.begin(); it != written.end(); ++it) {
        QStringList again = readBack[it.key()];
        // A paperback made by merging has no edit date of its own; the import gives it one.
        if (it.value().contains(u"/lastmodified/date="_s))
            again.removeIf([](const QString& line) { return line.startsWith(u"/lastmodified"); });
        QStringList lost;
        QStringList gained;
        for (const QString& line : it.value())
            if (!again.contains(line) && !line.startsWith(u"/lastmodified/date="))
                lost << line;
        for (const QString& line : again)
            if (!it.value().contains(line))
                gained << line;
        EXPECT_TRUE(lost.isEmpty() && gained.isEmpty())
            << it.key().toStdString() << "\n lost: " << lost.join(u"\n   "_s).toStdString()
            << "\n gained: " << gained.join(u"\n   "_s).toStdString();
    }
}

} // namespace
} // namespace cv::exchange
