/*
 * Checks delimited text in both directions: splitting and joining fields, exporting items to a
 * text file, and importing such a file into a document. The plain tests call DelimitedText
 * directly, choosing delimiter, qualifier and line break by small integer codes. The fixture tests
 * drive the exporter and the importer over a real document and compare file bytes or the records
 * in its context. An export gets its columns and options first, is then started and run to its
 * end, and reports through its finished signal. An import works in one call and returns its
 * outcome.
 */
#include "ExchangeFixture.h"

#include "exchange/CBTxtExport.h"
#include "exchange/CBTxtImport.h"
#include "exchange/DelimitedText.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// Builds a column from three Latin-1 literals. The last one is the key path the value is read by,
// and it may be empty, as for the folder count below.
CBTableColumnMetadata column(const char* key, const char* header, const char* path)
{
    CBTableColumnMetadata row;
    row.columnKey = QLatin1String(key);
    row.columnHeader = QLatin1String(header);
    row.columnBindingKeyPath = QLatin1String(path);
    return row;
}

TEST(DelimitedTextTest, CodesGiveTheirTexts)
{
    // Each row feeds one code to three separate lookups, so the same number means something
    // different in each. Code 2 gives a tab as delimiter but an empty qualifier. Code 7 expects a
    // comma, a double quote and a space: its delimiter is that of code 1, not the semicolon of
    // code 0.
    const struct {
        int code;
        const char* delimiter;
        const char* qualifier;
        const char* lineBreak;
    } cases[] = {
        {0, ";", "\"", " "}, {1, ",", "'", "\n"}, {2, "\t", "", " "},
        {3, " ", "\"", " "}, {7, ",", "\"", " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DelimitedText::delimiterString(c.code), QString::fromUtf8(c.delimiter));
        EXPECT_EQ(DelimitedText::qualifierString(c.code), QString::fromUtf8(c.qualifier));
        EXPECT_EQ(DelimitedText::lineBreakReplacement(c.code), QString::fromUtf8(c.lineBreak));
    }
}

TEST(DelimitedTextTest, JoinedLinesByteForByte)
{
    // One field for each hard case: quotes inside the text, a lone LF next to a CRLF, a semicolon
    // that is also a delimiter, and a null string.
    const QStringList fields{u"say \"hi\""_s, u"A\nB\r\n"_s, u"x;y"_s, QString()};
    // With codes 0, 0, 0 the inner double quotes are doubled and the CRLF becomes one space, not
    // two. With the single quote as qualifier the double quotes stay as they are. With no
    // qualifier nothing is wrapped, so the empty last field shows only as the tab that ends the
    // line.
    const struct {
        int delimiter, qualifier, lineBreak;
        const char* line;
    } cases[] = {
        {0, 0, 0, "\"say \"\"hi\"\"\";\"A B \";\"x;y\";\"\""},
        {1, 1, 1, "'say \"hi\"','A\nB\n','x;y',''"},
        {2, 2, 0, "say \"hi\"\tA B \tx;y\t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DelimitedText::joinFields(fields, DelimitedText::delimiterString(c.delimiter),
                                            DelimitedText::qualifierString(c.qualifier),
                                            DelimitedText::lineBreakReplacement(c.lineBreak))
                      .toUtf8(),
                  QByteArray(c.line));
}

TEST(DelimitedTextTest, RecordsKeepQuotedDelimitersQuotesAndLineBreaks)
{
    // The first record holds a quoted comma, a doubled quote and a CRLF inside quotes, which must
    // not end the record and is read back as a plain LF. Two blank lines follow, one ended by CRLF
    // and one by LF, and neither may come out as a record.
    QByteArray text = "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",plain\r\n"
                      "\r\n"
                      "\n"
                      "x,,\"\"\n";
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    DelimitedText::RecordReader reader(buffer, u","_s, u"\""_s);
    EXPECT_EQ(reader.next(), (QStringList{u"a,b"_s, u"say \"hi\""_s, u"two\nlines"_s, u"plain"_s}));
    // An unquoted empty field and a quoted empty one both compare equal to QString(), since Qt
    // treats null and empty strings as equal in a comparison.
    EXPECT_EQ(reader.next(), (QStringList{u"x"_s, QString(), QString()}));
    EXPECT_FALSE(reader.next());
    // No further record is answered at the end of the text, so the empty error is what shows that
    // the reading ended without a failure.
    EXPECT_TRUE(reader.error().isEmpty());
}

class TextExchangeTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_folder + u'/' + QLatin1String(name); }
    // GoogleTest builds a new fixture object for each test, so this runs before every test body.
    // The tests that list the folder expect to find out.txt alone in it.
    QString m_folder = test::freshFolder(u"text"_s);
};

TEST_F(TextExchangeTest, ExportWritesTheColumnsAndLeavesTheFolderCountOut)
{
    ExchangeFixture f;
    model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"say \"hi\""_s);
    comic->setValueForKey(u"SubTitle", u"line\nbreak"_s);
    CBTxtExport exporter;
    // The folder count column has an empty key path and stands between the two others, so leaving
    // it out must not leave an empty field or a doubled comma in either line.
    exporter.setColumns({column("Title", "Title", "Title"), column("FolderCount", "Count", ""),
                         column("SubTitle", "Sub Title", "SubTitle")});
    // The first three numbers are the codes for delimiter, qualifier and line break: 1 is a comma,
    // 0 a double quote and 0 a space, as the expected bytes show.
    exporter.setOptions({1, 0, 0, true});
    std::optional<ExportOutcome> outcome;
    std::vector<QString> messages;
    // A lambda connected without a context object is called directly during the emit, so the
    // outcome is already filled in when runToEnd returns.
    QObject::connect(&exporter, &CBTxtExport::finished,
                     [&](const ExportOutcome& o) { outcome = o; });
    QObject::connect(&exporter, &CBTxtExport::progress,
                     [&](double, const QString& m) { messages.push_back(m); });
    exporter.startExport(path("out.txt"), {comic});
    exporter.runToEnd();
    ASSERT_TRUE(outcome && outcome->kind == ExportOutcome::Kind::Written);
    EXPECT_EQ(test::fileBytes(path("out.txt")),
              QByteArray("\"Title\",\"Sub Title\"\n\"say \"\"hi\"\"\",\"line break\"\n"));
    EXPECT_EQ(messages.back(), u"Exporting to Text: 1/1"_s);
    // Hidden files are listed too, so that a temporary file with a leading dot would not go
    // unnoticed.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.txt"_s});
}

// Run on the worker's background context, the export reads its items by the page and writes what
// an export of the main context's own objects writes, long texts (read on first touch) included.
TEST_F(TextExchangeTest, ExportOfABackgroundContextWritesWhatTheMainContextHolds)
{
    ExchangeFixture f;
    for (int i = 0; i < 3; ++i) {
        model::CBItem* comic = test::DocumentHarness::addComic(f.context(), u"Comic %1"_s.arg(i));
        comic->setValueForKey(u"Notes", u"notes %1"_s.arg(i));
        // The middle comic gets no plot, so the two exports must also agree on a value that was
        // never set.
        if (i != 1)
            comic->setValueForKey(u"Plot", u"plot %1"_s.arg(i));
    }
    // The background context below reads from the store, so the comics have to be saved before it
    // can fetch them.
    ASSERT_TRUE(f.context().save());
    // Both exports share the same columns and options. Only the objects and the context they come
    // from differ, so a difference in the bytes can come from nothing else.
    const auto exportTo = [&](const char* file, const std::vector<model::Object*>& comics,
                              model::Context* context) {
        CBTxtExport exporter;
        exporter.setColumns({column("Title", "Title", "Title"), column("Notes", "Notes", "Notes"),
                             column("Plot", "Plot", "Plot")});
        exporter.setOptions({1, 0, 0, true});
        exporter.startExport(path(file), comics, context);
        exporter.runToEnd();
        return test::fileBytes(path(file));
    };
    const QByteArray expected = exportTo("main.txt", f.comicsByID(), nullptr);
    // Without this check the comparison would also pass if both exports lost the long texts in the
    // same way.
    ASSERT_TRUE(expected.contains("\"Comic 2\",\"notes 2\",\"plot 2\""));
    model::Context background(f.context().store(), f.context().mapping(),
                              model::Context::Role::Background);
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    // This is the same sort that comicsByID uses. The rows must come in the same order for the
    // files to match byte for byte.
    request.sortDescriptors = model::CBItem::uniqueIDSort();
    EXPECT_EQ(exportTo("background.txt", background.fetch(request).objects, &background), expected);
}

// A cancelled export leaves the file that was there as it was, and no temporary file beside it.
TEST_F(TextExchangeTest, CancelLeavesTheOldFileByteIdentical)
{
    ExchangeFixture f;
    std::vector<model::Object*> comics;
    for (int i = 0; i < 50; ++i)
        comics.push_back(test::DocumentHarness::addComic(f.context(), u"Comic %1"_s.arg(i)));
    const QByteArray old = "\"Title\"\n\"the old export\"\n";
    ASSERT_TRUE(test::writeBytes(path("out.txt"), old));
    CBTxtExport exporter;
    exporter.setColumns({column("Title", "Title", "Title")});
    exporter.setOptions({1, 0, 0, true});
    std::optional<ExportOutcome> outcome;
    QObject::connect(&exporter, &CBTxtExport::finished,
                     [&](const ExportOutcome& o) { outcome = o; });
    exporter.startExport(path("out.txt"), comics);
    // The cancel falls between the start and the run to the end, so the export has begun over an
    // existing file when it is stopped. The finished signal must still arrive, with the kind
    // Cancelled.
    exporter.cancel();
    exporter.runToEnd();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ExportOutcome::Kind::Cancelled);
    EXPECT_EQ(test::fileBytes(path("out.txt")), old);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.txt"_s});
}

TEST_F(TextExchangeTest, TheTenLineFixtureMakesTenComics)
{
    ExchangeFixture f;
    QByteArray text;
    for (int i = 1; i <= 10; ++i)
        text += "\"" + QByteArray(i % 2 ? "Odd Series" : "Even, Series") + "\",\"" +
                QByteArray::number(i) + "\",\"" + (i == 3 ? "b" : "") + "\",\"Pub\"\r\n";
    // A blank line at the end must not become an eleventh comic.
    text += "\r\n";
    ASSERT_TRUE(test::writeBytes(path("in.txt"), text));
    // The publishers are counted beforehand because the test assumes nothing about how many a new
    // document holds. All ten lines name the same publisher, so exactly one may be added.
    const auto publishers = f.context().count({u"Publisher"_s}).value_or(0);
    CBTxtImport importer(f.context(), f.registry);
    QStringList progress;
    const TxtImportOutcome outcome = importer.importFile(
        path("in.txt"), 1, 0, [&](const QString& message) { progress << message; });
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.created, 10);
    const auto comics = f.comicsByID();
    ASSERT_EQ(comics.size(), 10u);
    EXPECT_EQ(f.context().count({u"Series"_s}), 2);
    EXPECT_EQ(f.context().count({u"Publisher"_s}), publishers + 1);
    auto* third = dynamic_cast<model::CBComic*>(comics[2]);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Series()->valueForKey(u"DisplayName").toString(), u"Odd Series"_s);
    EXPECT_EQ(third->IssueExtension(), u"b"_s);
    auto* second = dynamic_cast<model::CBComic*>(comics[1]);
    EXPECT_EQ(second->Series()->valueForKey(u"DisplayName").toString(), u"Even, Series"_s);
    // Ten records give a single progress message, the one for the first record.
    EXPECT_EQ(progress, QStringList{u"Importing: Odd Series 1"_s});
    // The importer saves by itself: the caller finds no pending changes afterwards.
    EXPECT_FALSE(f.context().hasChanges());
}

TEST_F(TextExchangeTest, FilesThatAreNotTextAreRefusedBeforeAnythingIsMade)
{
    // In both files a good line comes before the bad one. The zero counts below therefore prove
    // that the good line left no comic or series behind either.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not UTF-8", "\"Series\",1\n\"Bad \xff\xfe\",2\n"},
        {"a line over 1 MB", "\"Series\",1\n" + QByteArray(1024 * 1024 + 10, 'x') + "\n"},
    };
    for (const auto& c : cases) {
        ExchangeFixture f;
        ASSERT_TRUE(test::writeBytes(path("bad.txt"), c.bytes));
        const TxtImportOutcome outcome =
            CBTxtImport(f.context(), f.registry).importFile(path("bad.txt"), 1, 0);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_FALSE(outcome.message.isEmpty()) << c.name;
        EXPECT_EQ(f.context().count({u"Comic"_s}), 0) << c.name;
        EXPECT_EQ(f.context().count({u"Series"_s}), 0) << c.name;
    }
}

// The import works in the document's own context: a save the store refuses takes back the
// comics, series and publishers the file made, and nothing the user had not saved yet.
TEST_F(TextExchangeTest, AFailedSaveKeepsTheUsersUnsavedEdits)
{
    ExchangeFixture f({u"One"_s});
    model::Object* one = f.comicsByID().front();
    // This edit stays unsaved on purpose: it is the user's work that the failed import must not
    // take back.
    one->setValueForKey(u"Title", u"One, edited"_s);
    const QString table = f.context().mapping().forEntity(u"Comic"_s)->table;
    model::SqliteDatabase& db = f.context().store().mainConnection();
    // The trigger refuses inserts into the table of the Comic entity. An update passes it, so the
    // edit of the existing comic is not what makes the save fail.
    db.exec(("CREATE TRIGGER refuse BEFORE INSERT ON " + table.toUtf8() +
             " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
                .constData());
    // The first column is the series, so "One" in the second line names a series and not the comic
    // of that title.
    ASSERT_TRUE(test::writeBytes(path("in.txt"), "\"New Series\",1,,\"New Pub\"\n\"One\",2\n"));
    const auto series = f.context().count({u"Series"_s}).value_or(0);
    const auto publishers = f.context().count({u"Publisher"_s}).value_or(0);

    const TxtImportOutcome outcome =
        CBTxtImport(f.context(), f.registry).importFile(path("in.txt"), 1, 0);

    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(u"the disk is full"_s));
    // The comparison is by pointer: the fetch must give back the very object the user was editing,
    // and nothing the import made.
    EXPECT_EQ(f.comicsByID(), std::vector<model::Object*>{one});
    EXPECT_EQ(f.context().count({u"Series"_s}), series);
    EXPECT_EQ(f.context().count({u"Publisher"_s}), publishers);
    EXPECT_EQ(one->valueForKey(u"Title").toString(), u"One, edited"_s);
    // Once the store takes writes again, the edit is saved and the import left nothing behind.
    db.exec("DROP TRIGGER refuse");
    QString error;
    ASSERT_TRUE(f.context().save(&error)) << error.toStdString();
    // The rows are counted in the database itself, past the context, so a comic left over from the
    // import would show even if the context did not know of it.
    EXPECT_EQ(db.scalar(("SELECT count(*) FROM " + table.toUtf8()).constData()), 1);
    ASSERT_TRUE(f.context().refresh(*one));
    EXPECT_EQ(one->valueForKey(u"Title").toString(), u"One, edited"_s);
}

TEST_F(TextExchangeTest, ThePreviewShowsAtMost25Records)
{
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "S," + QByteArray::number(i) + "\n";
    ASSERT_TRUE(test::writeBytes(path("many.txt"), text));
    EXPECT_EQ(CBTxtImport::previewRecords(path("many.txt"), 1, 0).size(), 25);
    // The format line uses the same codes as the import and names the four columns in the order in
    // which a line is read.
    EXPECT_EQ(CBTxtImport::dataFormatString(1, 0),
              u"\"Series\",\"Issue No.\",\"Issue Ext\",\"Publisher\""_s);
}

} // namespace
} // namespace cv::exchange
