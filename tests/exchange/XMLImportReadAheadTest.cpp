// The XML import with its file parsed ahead on a thread of its own, as the window's import runs:
// the same store as the import that parses and loads in turn, whole items only after a cancel,
// and a file that breaks midway keeps the items before the break and says so.

#include "ExchangeFixture.h"

#include "document/DatabasePackage.h"
#include "exchange/BackgroundXMLImport.h"
#include "exchange/CBXMLExport.h"
#include "exchange/CBXMLImport.h"
#include "exchange/XMLReadAhead.h"
#include "foundation/Scrambler.h"
#include "model/entities/CBComic.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/collection/RichCollection.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist>";
const QByteArray kTail = "</comiclist></comicinfo>";

// A comic with parts of its own (stories, credits): a half-made one would miss some.
QByteArray wholeComic(int number)
{
    const QByteArray n = QByteArray::number(number);
    return "<comic><mainsection><title>C" + n +
           "</title><credits>"
           "<credit><role id=\"dfWriter\"/><person><displayname>Writer " +
           n +
           "</displayname></person></credit>"
           "<credit><role id=\"dfArtist\"/><person><displayname>Artist " +
           n +
           "</displayname></person></credit></credits></mainsection>"
           "<sections><section><title>S1</title></section><section><title>S2</title></section>"
           "</sections></comic>";
}

QByteArray comicsFile(int count)
{
    QByteArray xml = kHead;
    for (int i = 0; i < count; ++i)
        xml += wholeComic(i);
    return xml + kTail;
}

// Every row of every table of the package's store, each as one line, sorted within each table
// (some have no row numbers). What each database makes up at random (item identities, the keys of
// its user fields) is named by the order it first appears in, and the packed user values are
// unpacked to be named so.
QStringList storeRows(ExchangeFixture& f)
{
    model::SqliteDatabase db(f.document->package().storePath(),
                             model::SqliteDatabase::Mode::ReadOnly);
    QStringList tables;
    for (model::SqliteStatement names(db, u"SELECT name FROM sqlite_master WHERE type = 'table' "
                                          u"AND name NOT LIKE 'sqlite%' ORDER BY name"_s);
         names.step();)
        tables << names.text(0);
    static const QRegularExpression random(u"UDFxUDFx[a-z]{10}|\\b[0-9a-f]{32}\\b"_s);
    QHash<QString, QString> named;
    const auto nameRandomParts = [&](QString text) {
        for (QRegularExpressionMatch match = random.match(text); match.hasMatch();
             match = random.match(text, match.capturedStart() + 1)) {
            QString& name = named[match.captured()];
            if (name.isEmpty())
                name = u"random%1"_s.arg(named.size());
            text.replace(match.capturedStart(), match.capturedLength(), name);
        }
        return text;
    };
    QStringList rows;
    for (const QString& table : tables) {
        QStringList tableRows;
        model::SqliteStatement select(db, u"SELECT * FROM \"%1\""_s.arg(table));
        while (select.step()) {
            QString row = table;
            for (int column = 0; column < select.columnCount(); ++column) {
                const QString name =
                    QString::fromUtf8(sqlite3_column_name(select.handle(), column));
                QString value;
                if (select.isNull(column))
                    value = u"NULL"_s;
                else if (select.columnType(column) == SQLITE_BLOB)
                    value = QString::fromLatin1(select.blob(column).toBase64());
                else if (name == u"userDefinedValuesXML")
                    value = unzippedString(select.text(column));
                else
                    value = select.text(column);
                row += u'|' + name + u'=' + nameRandomParts(value);
            }
            tableRows << row;
        }
        tableRows.sort();
        rows += tableRows;
    }
    return rows;
}

class XMLImportReadAheadTest : public ::testing::Test
{
protected:
    // The import as the tests of the importer run it: on this thread, to its end.
    static XMLImportOutcome
    importHere(ExchangeFixture& f, const QString& path, bool readAhead, qint64 chunk,
               const QString& covers = {},
               std::function<void(CBXMLImport&, const QString&)> onProgress = {})
    {
        CBXMLImport importer(f.context(), f.registry);
        importer.setChunkBytes(chunk);
        importer.setReadAhead(readAhead);
        std::optional<XMLImportOutcome> outcome;
        QObject::connect(&importer, &CBXMLImport::progress,
                         [&](double, const QString& message, bool) {
                             if (onProgress)
                                 onProgress(importer, message);
                         });
        QObject::connect(&importer, &CBXMLImport::finished,
                         [&](const XMLImportOutcome& o) { outcome = o; });
        importer.start(path, covers);
        importer.runToEnd();
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(XMLImportOutcome{});
    }

    // Each stored comic is whole: its two sections and both credits came with it.
    static void expectWholeComics(ExchangeFixture& f)
    {
        for (model::Object* object : f.comicsByID()) {
            auto* comic = dynamic_cast<model::CBComic*>(object);
            ASSERT_TRUE(comic);
            const QString title = comic->valueForKey(u"Title").toString();
            const QString number = title.mid(1);
            EXPECT_EQ(comic->rankedStories().size(), 2u) << title.toStdString();
            EXPECT_EQ(comic->creatorStringWithRoleID(0), u"Writer %1; Artist %1"_s.arg(number))
                << title.toStdString();
        }
    }

    QString m_folder = test::freshFolder(u"readahead"_s);
};

// A collection holding every kind of data, exported, then imported once parsing and loading in
// turn and once through the window's import (parsed ahead, in small chunks so that items and
// batches are cut anywhere): both stores hold the same rows.
TEST_F(XMLImportReadAheadTest, ParsingAheadGivesTheSameStore)
{
    ExchangeFixture source;
    test::generateRichCollection(*source.document, test::RichCollectionSize{130});
    const QString path = m_folder + u"/rich.xml"_s;
    {
        CBXMLExport exporter;
        XMLExportHead head;
        head.creationDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        std::optional<ExportOutcome> written;
        QObject::connect(&exporter, &CBXMLExport::finished,
                         [&](const ExportOutcome& o) { written = o; });
        exporter.startExport(path, head, source.context(), source.registry, source.comicsByID());
        exporter.runToEnd();
        ASSERT_TRUE(written && written->kind == ExportOutcome::Kind::Written);
    }
    const QString covers = source.document->package().imagesPath();

    ExchangeFixture serial;
    const XMLImportOutcome inTurn =
        importHere(serial, path, false, CBXMLImport::kChunkBytes, covers);
    ASSERT_EQ(inTurn.kind, XMLImportOutcome::Kind::Imported) << inTurn.message.toStdString();
    const int comics = int(source.comicsByID().size());
    ASSERT_EQ(inTurn.imported, comics);

    ExchangeFixture ahead;
    BackgroundXMLImport importer(ahead.context(), ahead.registry);
    importer.setChunkBytes(777);
    std::optional<XMLImportOutcome> outcome;
    QObject::connect(&importer, &BackgroundXMLImport::finished,
                     [&](const XMLImportOutcome& o) { outcome = o; });
    ASSERT_TRUE(importer.start(path, covers));
    importer.wait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, XMLImportOutcome::Kind::Imported) << outcome->message.toStdString();
    EXPECT_EQ(outcome->imported, comics);

    const QStringList expected = storeRows(serial);
    const QStringList rows = storeRows(ahead);
    EXPECT_GT(expected.size(), comics * 3);
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].toStdString(), expected[i].toStdString()) << "row " << i;
}

// Cancel while the reader is batches ahead: the items loaded are saved whole, the ones parsed
// ahead are dropped, and the count says what the store holds.
TEST_F(XMLImportReadAheadTest, ACancelMidwayKeepsWholeItemsOnly)
{
    constexpr int kComics = 1000;
    const QString path = m_folder + u"/many.xml"_s;
    ASSERT_TRUE(test::writeBytes(path, comicsFile(kComics)));
    for (const qint64 chunk : {qint64(64), CBXMLImport::kChunkBytes}) {
        SCOPED_TRACE(chunk);
        ExchangeFixture f;
        const XMLImportOutcome outcome =
            importHere(f, path, true, chunk, {}, [](CBXMLImport& importer, const QString& m) {
                if (m == u"Importing: 150 / 1000")
                    importer.cancel();
            });
        EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Cancelled);
        const int kept = int(f.comicsByID().size());
        EXPECT_GE(kept, 150);
        EXPECT_LT(kept, kComics);
        EXPECT_EQ(outcome.imported, kept);
        EXPECT_FALSE(f.context().hasChanges());
        expectWholeComics(f);
    }
}

// The file breaks further on than the reader can be ahead of the loader (a program rewrites its
// end while the import reads): the items before the break are saved whole, the error is the
// parser's, and the message says how many were imported.
TEST_F(XMLImportReadAheadTest, AFileBrokenMidwayKeepsTheItemsBeforeTheBreak)
{
    constexpr int kComics = 1000;
    constexpr int kBreakAt = 900;
    // At most the batch being loaded, a full queue and the batch being built are read ahead.
    static_assert(kBreakAt >
                  int((ParsedItemQueue::kMaxBatches + 2) * XMLReadAhead::kItemsPerBatch));
    const QString path = m_folder + u"/breaks.xml"_s;
    const QByteArray whole = comicsFile(kComics);
    ASSERT_TRUE(test::writeBytes(path, whole));
    QByteArray before = kHead;
    for (int i = 0; i < kBreakAt; ++i)
        before += wholeComic(i);
    QByteArray broken = "<comic><oops></comic>";
    broken += QByteArray(whole.size() - before.size() - broken.size(), ' ');
    ExchangeFixture f;
    bool rewritten = false;
    const XMLImportOutcome outcome =
        importHere(f, path, true, 16, {}, [&](CBXMLImport&, const QString& message) {
            if (rewritten || message != u"Importing: 1 / 1000")
                return;
            // Written over in place, past what the reader can have read: it never sees the
            // file short.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(before.size()));
            ASSERT_EQ(file.write(broken), broken.size());
            rewritten = true;
        });
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(outcome.kind, XMLImportOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.startsWith(u"XML Parsing error: "_s))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(u"900 comics were imported."_s))
        << outcome.message.toStdString();
    EXPECT_EQ(outcome.imported, kBreakAt);
    const QStringList titles = test::DocumentHarness::titles(f.context());
    ASSERT_EQ(titles.size(), kBreakAt);
    EXPECT_EQ(titles.back(), u"C899"_s);
    expectWholeComics(f);
}

} // namespace
} // namespace cv::exchange
