/*
 * Runs the XML import against small files built in memory and compares the reported outcome with
 * what the store then holds. A test joins a head, item elements and a tail, writes the bytes into
 * its own folder, and passes the path to a helper that runs the importer to its end on the calling
 * thread. The importer goes over the file twice: a first pass that counts the items, then one that
 * loads and saves them. Progress messages tell the tests which pass they are in, so they can
 * cancel or rewrite the file at a known point.
 */
#include "ExchangeFixture.h"

#include "exchange/CBXMLExport.h"
#include "exchange/CBXMLImport.h"
#include "model/entities/CBComic.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// Items are joined between these two without separators, so a test controls every byte and can
// tell how many lie before a given item.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist>";
const QByteArray kTail = "</comiclist></comicinfo>";

// The title goes in as raw bytes, unescaped. Markup characters must be escaped by the caller, and
// bytes that are not valid UTF-8 reach the file unchanged, which one of the refused inputs depends
// on.
QByteArray comicElement(const QByteArray& title)
{
    return "<comic><mainsection><title>" + title + "</title></mainsection></comic>";
}

// The test framework builds a new fixture object for each test, so the folder and the messages are
// not shared between tests. Several imports within one test do share both.
class XMLImportTest : public ::testing::Test
{
protected:
    // Two calls with the same name give the same path. A test that needs two files side by side
    // has to name them.
    QString write(const QByteArray& bytes, const char* name = "import.xml")
    {
        const QString path = m_folder + u'/' + QLatin1String(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }

    // A chunk of 0 leaves the importer's own chunk size in place. The progress callback receives
    // the importer itself, so a test can cancel it from inside the run.
    XMLImportOutcome import(ExchangeFixture& f, const QString& path, qint64 chunk = 0,
                            const QString& covers = {},
                            std::function<void(CBXMLImport&, const QString&)> onProgress = {})
    {
        CBXMLImport importer(f.context(), f.registry);
        if (chunk > 0)
            importer.setChunkBytes(chunk);
        std::optional<XMLImportOutcome> outcome;
        // Both signals are connected before start, so nothing emitted from there on is missed.
        QObject::connect(&importer, &CBXMLImport::progress,
                         [&](double, const QString& message, bool) {
                             // Recorded before the callback runs, so the message at which a test
                             // cancels is in the list too.
                             m_messages << message;
                             if (onProgress)
                                 onProgress(importer, message);
                         });
        QObject::connect(&importer, &CBXMLImport::finished,
                         [&](const XMLImportOutcome& o) { outcome = o; });
        importer.start(path, covers);
        importer.runToEnd();
        EXPECT_TRUE(outcome.has_value());
        // Should finished never arrive, the check above records the failure and the caller still
        // gets a default outcome instead of reading an empty optional.
        return outcome.value_or(XMLImportOutcome{});
    }

    // The stored titles, as a new context reads them from the file.
    static QStringList storedTitles(ExchangeFixture& f)
    {
        return test::DocumentHarness::titles(f.context());
    }

    QString m_folder = test::freshFolder(u"import"_s);
    // Grows over all imports of a test; one that looks at the last message after several imports
    // has to clear it in between.
    QStringList m_messages;
};

// Exports three items and imports the file into an empty collection, so escaping on the way out
// and decoding on the way in must cancel out exactly.
TEST_F(XMLImportTest, AnExportReadsBackFieldByField)
{
    ExchangeFixture source;
    const QStringList titles{u"Tom & Jerry <1>"_s, u"Plain"_s, u"Quote \"x\" > y"_s};
    for (const QString& title : titles) {
        model::CBItem* comic = test::DocumentHarness::addComic(source.context(), title);
        comic->setValueForKey(u"SubTitle", title + u" sub"_s);
        // Every part of this text is special in XML: the tags would be read as elements, the bare
        // ampersand as the start of an entity, and the bracket sequence would end a CDATA section
        // early.
        comic->setValueForKey(u"Plot", u"A plot with <b>tags</b> & ]]> in it"_s);
    }
    ASSERT_TRUE(source.context().save());
    const QString path = m_folder + u"/roundtrip.xml"_s;
    CBXMLExport exporter;
    std::optional<ExportOutcome> written;
    QObject::connect(&exporter, &CBXMLExport::finished,
                     [&](const ExportOutcome& o) { written = o; });
    exporter.startExport(path, {}, source.context(), source.registry, source.comicsByID());
    exporter.runToEnd();
    ASSERT_TRUE(written && written->kind == ExportOutcome::Kind::Written);

    // One byte per chunk cuts the file inside every tag and every entity, so any parser state that
    // did not carry over from one chunk to the next would show here. The second round uses the
    // normal size.
    for (const qint64 chunk : {qint64(1), CBXMLImport::kChunkBytes}) {
        ExchangeFixture target;
        const XMLImportOutcome outcome = import(target, path, chunk);
        EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Imported) << outcome.message.toStdString();
        EXPECT_EQ(outcome.imported, 3);
        const auto comics = target.comicsByID();
        ASSERT_EQ(comics.size(), 3u) << chunk;
        // Comparing by index also checks the order: the items must come back in the order in which
        // they were exported.
        for (std::size_t i = 0; i < comics.size(); ++i) {
            EXPECT_EQ(comics[i]->valueForKey(u"Title").toString(), titles[int(i)]) << chunk;
            EXPECT_EQ(comics[i]->valueForKey(u"SubTitle").toString(), titles[int(i)] + u" sub"_s);
            EXPECT_EQ(comics[i]->valueForKey(u"Plot").toString(),
                      u"A plot with <b>tags</b> & ]]> in it"_s);
        }
        EXPECT_EQ(m_messages.last(), u"Importing: 3 / 3"_s);
        // Without this, a second round that reported nothing would still pass on the last message
        // of the first.
        m_messages.clear();
    }
}

// The title is escaped with entities, the subtitle sits in a CDATA section where the same
// characters stand bare. Both must arrive as the plain text they mean.
TEST_F(XMLImportTest, EscapesAndCDataSurviveTheRebuild)
{
    ExchangeFixture f;
    const QString path = write(kHead +
                               "<comic><mainsection><title>A &amp; B &lt;C&gt;</title>"
                               "<subtitle><![CDATA[x < y & z]]></subtitle></mainsection></comic>" +
                               kTail);
    const XMLImportOutcome outcome = import(f, path);
    ASSERT_EQ(outcome.imported, 1) << outcome.message.toStdString();
    const auto comics = f.comicsByID();
    ASSERT_EQ(comics.size(), 1u);
    EXPECT_EQ(comics[0]->valueForKey(u"Title").toString(), u"A & B <C>"_s);
    EXPECT_EQ(comics[0]->valueForKey(u"SubTitle").toString(), u"x < y & z"_s);
}

// The quick search finds an imported item by its own texts and by the names of what it links.
TEST_F(XMLImportTest, ImportedItemsAreStoredWithTheirSearchText)
{
    ExchangeFixture f;
    const QString path = write(kHead +
                               "<comic><mainsection><title>Watchmen</title><series><displayname>"
                               "Night Owl</displayname></series></mainsection></comic>" +
                               kTail);
    // An empty store would leave no item to look at below, so the test stops here on failure.
    ASSERT_EQ(import(f, path).imported, 1);
    const auto comics = f.comicsByID();
    ASSERT_EQ(comics.size(), 1u);
    const QString text = comics[0]->valueForKey(u"SearchText").toString();
    EXPECT_TRUE(text.contains(u"Watchmen"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Night Owl"_s)) << text.toStdString();
}

// The root is neither comicinfo nor is there a comiclist, and the two items sit at different
// depths. They are recognised by their own tag, whatever encloses them, and are stored in document
// order.
TEST_F(XMLImportTest, ItemsAtAnyDepthAreFound)
{
    ExchangeFixture f;
    const QString path =
        write("<a><b>" + comicElement("Deep") + "</b>" + comicElement("Less") + "</a>");
    EXPECT_EQ(import(f, path).imported, 2);
    EXPECT_EQ(storedTitles(f), (QStringList{u"Deep"_s, u"Less"_s}));
}

// Decoded, the attribute values are x&y and a lone double quote, neither of which may stand bare
// in a double-quoted attribute. An item written out again without escaping them would no longer
// parse and would be lost.
TEST_F(XMLImportTest, AnAttributeWithAnAmpersandKeepsItsItem)
{
    ExchangeFixture f;
    const QString path = write(kHead +
                               "<comic><mainsection><title a=\"x&amp;y\" b=\"&quot;\">Kept"
                               "</title></mainsection></comic>" +
                               kTail);
    const XMLImportOutcome outcome = import(f, path);
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Imported);
    EXPECT_EQ(storedTitles(f), QStringList{u"Kept"_s});
}

TEST_F(XMLImportTest, AParseErrorKeepsWhatCameBeforeAndSaysHowMany)
{
    ExchangeFixture f;
    // The oops element is never closed, so the end tag of the comic does not match it. That makes
    // the file malformed, which is more than an unknown element to be skipped.
    const QString path =
        write(kHead + comicElement("One") + comicElement("Two") + "<comic><oops></comic>" + kTail);
    const XMLImportOutcome outcome = import(f, path);
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.startsWith(u"XML Parsing error: "_s))
        << outcome.message.toStdString();
    // The first pass already finds the error: nothing is imported then.
    EXPECT_EQ(outcome.imported, 0);
}

TEST_F(XMLImportTest, AnErrorOnlyTheSecondPassMeetsKeepsItemsOneAndTwo)
{
    ExchangeFixture f;
    // The file changes between the passes, as a file being written by another program would.
    const QString path =
        write(kHead + comicElement("One") + comicElement("Two") + comicElement("Three") + kTail);
    // Limits the rewrite to a single time, even if the same progress message should come again.
    bool swapped = false;
    // Rewritten in place while the second pass reads it in small chunks: the same bytes up to
    // the end of the second item, then a broken third one.
    const XMLImportOutcome outcome =
        import(f, path, 16, {}, [&](CBXMLImport&, const QString& message) {
            // The total of 3 in this message shows that the first pass has already accepted the
            // intact file. Each item here is about 60 bytes long, so a chunk of 16 bytes cannot
            // finish two of them at once.
            if (!swapped && message == u"Importing: 1 / 3") {
                swapped = true;
                test::writeBytes(path, kHead + comicElement("One") + comicElement("Two") +
                                           "<comic><oops></comic>" + kTail);
            }
        });
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.startsWith(u"XML Parsing error: "_s));
    // The failure message carries both the parser's error and the number of items kept, so the
    // user learns that the import was partial.
    EXPECT_TRUE(outcome.message.contains(u"2 comics were imported."_s))
        << outcome.message.toStdString();
    EXPECT_EQ(storedTitles(f), (QStringList{u"One"_s, u"Two"_s}));
}

// The file is well formed, yet finding no item counts as a failure with its own message, not as an
// import of zero items.
TEST_F(XMLImportTest, AFileWithoutItemsSaysSo)
{
    ExchangeFixture f;
    const XMLImportOutcome outcome = import(f, write(kHead + kTail));
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, u"No comics found in the import file."_s);
    EXPECT_TRUE(storedTitles(f).isEmpty());
}

// The second item has text but no main section. The test leaves open whether the loader accepts
// it, and asks only that the books balance: both items are counted either as imported or as
// unreadable, the store holds as many as were imported, and an unreadable one is mentioned in the
// message.
TEST_F(XMLImportTest, AnItemTheLoaderCannotUseIsReportedNotSaved)
{
    ExchangeFixture f;
    const QString path = write(kHead + comicElement("Good") + "<comic>text only</comic>" + kTail);
    const XMLImportOutcome outcome = import(f, path);
    EXPECT_EQ(outcome.imported + outcome.unreadable, 2);
    EXPECT_EQ(storedTitles(f).size(), outcome.imported);
    if (outcome.unreadable > 0) {
        EXPECT_FALSE(outcome.message.isEmpty());
    }
}

TEST_F(XMLImportTest, CancelInEitherPassKeepsWhatWasSaved)
{
    QByteArray many = kHead;
    for (int i = 0; i < 50; ++i)
        many += comicElement("C" + QByteArray::number(i));
    many += kTail;
    {
        ExchangeFixture f;
        const XMLImportOutcome outcome =
            import(f, write(many), 64, {}, [](CBXMLImport& importer, const QString& message) {
                // This message belongs to the first pass, where nothing has been loaded yet, so
                // the store must stay empty.
                if (message == u"Analyzing XML file")
                    importer.cancel();
            });
        EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Cancelled);
        EXPECT_TRUE(storedTitles(f).isEmpty());
    }
    {
        ExchangeFixture f;
        const XMLImportOutcome outcome =
            import(f, write(many), 64, {}, [](CBXMLImport& importer, const QString& message) {
                // An item takes 59 or 60 bytes, so a chunk of 64 completes one or two of them. A
                // cancel at the fifth therefore leaves most of the 50 unread.
                if (message == u"Importing: 5 / 50")
                    importer.cancel();
            });
        EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Cancelled);
        // Items of the chunk being read when Cancel came may have been loaded; all are kept.
        const int kept = int(storedTitles(f).size());
        // The lower bound shows that loaded items survive the cancel, the upper one that the
        // import really stopped, and the last check that the reported count matches the store.
        EXPECT_GE(kept, 5);
        EXPECT_LT(kept, 50);
        EXPECT_EQ(outcome.imported, kept);
    }
}

// Persons and series are found by name, among those already stored and those the import made
// itself, across its save batches; what counts as the same name (the case, the spaces) stays
// as the lookup by name has it.
TEST_F(XMLImportTest, PersonsAndSeriesAreFoundByNameAcrossBatches)
{
    // Builds an item that links one writer and one series, so a single file exercises both
    // lookups.
    const auto comic = [](int number, const QByteArray& person, const QByteArray& series) {
        return "<comic><mainsection><title>T" + QByteArray::number(number) +
               "</title><series><displayname>" + series +
               "</displayname></series><credits><credit><role id=\"dfWriter\"/><person>"
               "<displayname>" +
               person + "</displayname></person></credit></credits></mainsection></comic>";
    };
    // The spellings differ only in case or spaces, and each is expected to have exactly one record
    // of its own. A spelling merged into another would count 0, and one created anew in a later
    // batch or import would count 2 or more.
    const struct {
        QByteArray name;
        int persons; // persons holding the name exactly, after both imports
        int series;
    } names[] = {
        {"Alan Moore", 1, 1},  {"alan moore", 1, 1},  {" Alan Moore ", 1, 1},
        {"Neil Gaiman", 1, 1}, {"NEIL GAIMAN", 1, 1}, {"Neil  Gaiman", 1, 1},
    };
    ExchangeFixture f;
    // Stored before: one of the names.
    ASSERT_EQ(import(f, write(kHead + comic(0, "Alan Moore", "Alan Moore") + kTail, "first.xml"))
                  .imported,
              1);
    // More items than one save takes, each name met again in every batch.
    constexpr int kItems = CBXMLImport::kSaveBatch + 100;
    QByteArray file = kHead;
    for (int i = 0; i < kItems; ++i) {
        const QByteArray& name = names[i % std::size(names)].name;
        file += comic(i + 1, name, name);
    }
    ASSERT_EQ(import(f, write(file + kTail, "second.xml")).imported, kItems);

    // Fetches every record of the entity and compares the names here, character by character, so
    // the count does not depend on how the store itself compares text.
    const auto holding = [&](const QString& entity, const QByteArray& name) {
        model::FetchRequest request;
        request.entityName = entity;
        int count = 0;
        for (model::Object* object : f.context().fetch(request).objects)
            count += object->valueForKey(u"DisplayName").toString() == QString::fromUtf8(name);
        return count;
    };
    for (const auto& expected : names) {
        SCOPED_TRACE(expected.name.toStdString());
        EXPECT_EQ(holding(u"CreditPerson"_s, expected.name), expected.persons);
        EXPECT_EQ(holding(u"Series"_s, expected.name), expected.series);
    }
}

// Each hostile input is refused with a message, and nothing of it reaches the database.
TEST_F(XMLImportTest, HostileInputsAreRefused)
{
    // Stands in for the remote address named in two of the inputs. Any attempt to load an external
    // entity or DTD would show up as a connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    // If the file entity were expanded, this word would turn up as an item's title.
    const QString secret = write("secret", "secret.txt");
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/x";
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    // Each entity repeats the one before it ten times: lol1 is ten times lol, lol2 ten times lol1,
    // and so on. Expanded in full, lol9 would be a billion copies of three letters, about 3 GB
    // from a file of a few hundred bytes.
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"" +
                  QByteArray("&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";")
                      .repeated(10) +
                  "\">";
    laughs += "]><comicinfo><comiclist><comic><mainsection><title>&lol9;</title></mainsection>"
              "</comic></comiclist></comicinfo>";
    // Well formed and with a single item; only the length of its title, 11 MiB, is out of the
    // ordinary.
    const QByteArray huge = kHead + "<comic><mainsection><title>" +
                            QByteArray(11 * 1024 * 1024, 'x') + "</title></mainsection></comic>" +
                            kTail;
    // The last two paths are not regular files. Reading the device never reaches an end, so a
    // refusal that waited for the end of the input would hang the test.
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"billion laughs", write(laughs, "laughs.xml")},
        {"external file entity",
         write("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() +
                   "\">]><comicinfo><comiclist><comic><mainsection><title>&x;</title>"
                   "</mainsection></comic></comiclist></comicinfo>",
               "file.xml")},
        {"external address entity",
         write("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM \"" + url +
                   "\">]><comicinfo><comiclist><comic><mainsection><title>&x;</title>"
                   "</mainsection></comic></comiclist></comicinfo>",
               "url.xml")},
        {"external DTD",
         write("<?xml version=\"1.0\"?><!DOCTYPE c SYSTEM \"" + url + "\">" + comicElement("T"),
               "dtd.xml")},
        {"text node over the limit", write(huge, "huge.xml")},
        {"invalid UTF-8", write(kHead + comicElement("bad \xff\xfe bytes") + kTail, "utf8.xml")},
        {"a device", u"/dev/zero"_s},
        {"a folder", m_folder},
    };
    for (const auto& c : cases) {
        // A new collection for each case, so an item that slipped in is blamed on the right input.
        ExchangeFixture f;
        const XMLImportOutcome outcome = import(f, c.path);
        EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed) << c.name;
        EXPECT_FALSE(outcome.message.isEmpty()) << c.name;
        EXPECT_TRUE(storedTitles(f).isEmpty()) << c.name;
        // The check above does not stop the test, so if titles were stored after all, this loop
        // also tells whether the file's content got into them.
        for (const QString& title : storedTitles(f))
            EXPECT_FALSE(title.contains(u"secret"_s)) << c.name;
    }
    // The server announces connections through the event loop. Pending events have to run first,
    // or the count could be 0 although something had connected.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
}

TEST_F(XMLImportTest, CoversComeOnlyFromTheChosenFolder)
{
    const QString covers = test::freshFolder(u"covers"_s);
    const QString outside = test::freshFolder(u"outside"_s);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(covers + u"/inside.jpg"_s));
    ASSERT_TRUE(image.save(outside + u"/outside.jpg"_s));
    // The link has a plain name inside the covers folder but its target lies outside, so looking
    // at the name alone would not be enough.
    ASSERT_TRUE(QFile::link(outside + u"/outside.jpg"_s, covers + u"/link.jpg"_s));
    // Only the first row names a file that really lies in the chosen folder. The others lead out
    // of it by a relative path, an absolute path and a link.
    const struct {
        const char* name;
        QByteArray cover;
        bool taken;
    } cases[] = {
        {"base name", "inside.jpg", true},
        {"parent folder", "../" + QFileInfo(outside).fileName().toUtf8() + "/outside.jpg", false},
        {"absolute", outside.toUtf8() + "/outside.jpg", false},
        {"symbolic link", "link.jpg", false},
    };
    for (const auto& c : cases) {
        ExchangeFixture f;
        const QString path = write(kHead +
                                   "<comic><mainsection><title>T</title></mainsection>"
                                   "<coverfront>" +
                                   c.cover + "</coverfront></comic>" + kTail);
        const XMLImportOutcome outcome = import(f, path, 0, covers);
        // A refused cover costs the item only its cover; the item itself is imported in every
        // case.
        ASSERT_EQ(outcome.imported, 1) << c.name;
        const QString stored = f.comicsByID().front()->valueForKey(u"FrontCover").toString();
        EXPECT_EQ(!stored.isEmpty(), c.taken) << c.name << " " << stored.toStdString();
    }
}

// The record's cover text reaches the loader only as the folder's own file of that name: an
// element nested in the cover element cannot carry a path past the folder check, nor hide an
// item tag that would swallow the items after it.
TEST_F(XMLImportTest, TheLoaderTakesNoCoverFileFromOutsideTheFolder)
{
    const QString covers = test::freshFolder(u"covers"_s);
    const QString outside = test::freshFolder(u"outside"_s);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(covers + u"/inside.jpg"_s));
    ASSERT_TRUE(image.save(outside + u"/outside.jpg"_s));
    // An absolute path to an image that exists and can be read, so a missing cover below cannot be
    // put down to a missing file.
    const QByteArray away = outside.toUtf8() + "/outside.jpg";
    // Text counts wherever it stands within the cover element, which is why the last row is taken.
    // In the first row an acceptable name is followed by the outside path, and the name must not
    // carry the rest through. With no folder chosen, even a bare file name gives no cover.
    const struct {
        const char* name;
        QByteArray cover; // the content of the cover element
        QString folder;
        bool taken;
    } cases[] = {
        {"text after a nested element", "<coverfront>inside.jpg</coverfront>" + away, covers,
         false},
        {"text in a nested element", "<b>" + away + "</b>", covers, false},
        {"an item tag in the cover", "<comic>" + away + "</comic>", covers, false},
        {"CDATA", "<![CDATA[" + away + "]]>", covers, false},
        {"no folder chosen", away, QString(), false},
        {"no folder chosen, a bare name", "inside.jpg", QString(), false},
        {"nested text naming the folder's file", "<b>inside.jpg</b>", covers, true},
    };
    for (const auto& c : cases) {
        ExchangeFixture f;
        // The plain item after the cover is the probe: if a comic tag inside the cover were taken
        // for an item, the count or the last title would come out wrong.
        const QString path =
            write(kHead + "<comic><mainsection><title>T</title></mainsection><coverfront>" +
                  c.cover + "</coverfront></comic>" + comicElement("After") + kTail);
        const XMLImportOutcome outcome = import(f, path, 0, c.folder);
        ASSERT_EQ(outcome.imported, 2) << c.name << " " << outcome.message.toStdString();
        const auto comics = f.comicsByID();
        ASSERT_EQ(comics.size(), 2u) << c.name;
        // The items come in the order they were stored, so the first is the one with the cover and
        // the last is the probe.
        const QString stored = comics.front()->valueForKey(u"FrontCover").toString();
        EXPECT_EQ(!stored.isEmpty(), c.taken) << c.name << " " << stored.toStdString();
        EXPECT_EQ(comics.back()->valueForKey(u"Title").toString(), u"After"_s) << c.name;
    }
}

} // namespace
} // namespace cv::exchange
