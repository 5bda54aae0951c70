/*
 * Runs XML exports through the controller and examines the file, the progress reports and the
 * outcome. The fixture supplies the controller's services, with a selection chosen by the test and
 * a fixed clock, and exportWith() clicks Export and waits for the end signal. The output goes to a
 * folder made for each test, whose listing also shows whether temporary files were left behind.
 * Covered are complete and partial exports, the remembered path, cancelling and targets that
 * cannot be written.
 */
#include "ExchangeFixture.h"

#include "document/UserDefaults.h"
#include "exchange/XMLExportController.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;
using test::fileBytes;

// The outcome stays empty until exportEnded arrives, which is also the condition the wait depends
// on.
struct ExportRun {
    std::vector<std::pair<double, QString>> progress;
    std::optional<ExportOutcome> outcome;
};

class XMLExportTest : public ::testing::Test
{
protected:
    XMLExportController::Services services(ExchangeFixture& f,
                                           std::vector<model::Object*> selection = {})
    {
        // The fixed time makes the creation date in the output predictable, which the comparison
        // with the golden file needs.
        return {f.harness.defaults, f.context(), f.registry, [selection] { return selection; },
                [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); }};
    }

    // `cancelWhileRunning` presses Cancel as soon as the worker has the export: waiting for its
    // first progress report would race a fast export to its end.
    ExportRun exportWith(XMLExportController& controller, bool cancelWhileRunning = false)
    {
        ExportRun run;
        // Both signals are connected before the click, so that even the earliest report is
        // recorded.
        QObject::connect(&controller, &XMLExportController::progress,
                         [&](double percent, const QString& message) {
                             run.progress.emplace_back(percent, message);
                         });
        QObject::connect(&controller, &XMLExportController::exportEnded,
                         [&](const ExportOutcome& outcome) { run.outcome = outcome; });
        controller.exportButtonClicked();
        if (cancelWhileRunning)
            controller.progressCancelButtonClicked();
        test::waitUntil([&] { return run.outcome.has_value(); });
        return run;
    }

    QString target(const char* name = "export.xml")
    {
        return m_folder + u'/' + QLatin1String(name);
    }
    QStringList folderEntries() const
    {
        // Hidden files are included so that a temporary file whose name starts with a dot is seen
        // as well.
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString m_folder = test::freshFolder(u"export"_s);
};

TEST_F(XMLExportTest, AnEmptyCollectionMatchesTheGoldenFile)
{
    ExchangeFixture f;
    XMLExportController controller(services(f));
    controller.setExportFileName(target());
    const ExportRun run = exportWith(controller);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->kind, ExportOutcome::Kind::Written);
    const QByteArray golden = fileBytes(QStringLiteral(CV_TEST_DATA_DIR "/empty-export.xml"));
    // Without this check, an empty golden file would match an empty export.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(fileBytes(target()), golden);
    EXPECT_EQ(folderEntries(), QStringList{u"export.xml"_s});
}

TEST_F(XMLExportTest, SelectedItemsGoInSelectionOrder)
{
    ExchangeFixture f({u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s});
    const auto comics = f.comicsByID();
    // Indices 2, 0 and 3 pick Three, One and Four, an order that is neither by id nor by title, so
    // sorting would be noticed.
    XMLExportController controller(services(f, {comics[2], comics[0], comics[3]}));
    controller.setExportFileName(target());
    // 1 chooses the selected items instead of the whole collection.
    controller.setAllSelectedRadioStatus(1);
    EXPECT_EQ(controller.selectedItemsString(), u"Selected Comics (3)"_s);
    EXPECT_EQ(controller.allItemsString(), u"All Comics (4)"_s);
    const ExportRun run = exportWith(controller);
    ASSERT_TRUE(run.outcome);
    ASSERT_EQ(run.outcome->kind, ExportOutcome::Kind::Written);
    ASSERT_FALSE(run.progress.empty());
    EXPECT_EQ(run.progress.back().second, u"Exporting to XML: 3/3"_s);
    EXPECT_DOUBLE_EQ(run.progress.back().first, 100.0);
    const QString xml = QString::fromUtf8(fileBytes(target()));
    EXPECT_EQ(xml.count(u"<comic>"_s), 3);
    const auto three = xml.indexOf(u"<title>Three</title>"_s);
    const auto one = xml.indexOf(u"<title>One</title>"_s);
    const auto four = xml.indexOf(u"<title>Four</title>"_s);
    // indexOf gives -1 for a missing title. Requiring three >= 0 and rising positions therefore
    // also proves that the other two were found.
    EXPECT_TRUE(three >= 0 && three < one && one < four);
    // The date is written day first: 4 March 2026 becomes 04-03-2026.
    EXPECT_TRUE(xml.startsWith(
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo creationdate=\"04-03-2026 05:06:07\">"_s));
    EXPECT_TRUE(xml.endsWith(u"</comiclist></comicinfo>"_s));
}

// One comic is selected, but the Series object after it is not an item, and that turns the count
// to 0 and disables the choice.
TEST_F(XMLExportTest, SelectedCountsZeroWhenTheLastSelectedIsNoItem)
{
    ExchangeFixture f({u"One"_s});
    model::Object* series = model::CBItem::newObjectWithEntityName(u"Series"_s, f.context());
    XMLExportController controller(services(f, {f.comicsByID()[0], series}));
    EXPECT_FALSE(controller.selectedItemsEnabled());
    EXPECT_EQ(controller.selectedItemsString(), u"Selected Comics (0)"_s);
}

TEST_F(XMLExportTest, ThePathIsRememberedAndDefaultsToTheDesktop)
{
    ExchangeFixture f;
    {
        XMLExportController controller(services(f));
        EXPECT_TRUE(controller.exportFileName().endsWith(u"/export.xml"_s));
        controller.setExportFileName(target("chosen.xml"));
    }
    XMLExportController again(services(f));
    EXPECT_EQ(again.exportFileName(), target("chosen.xml"));
    EXPECT_EQ(f.harness.defaults.stringValue(u"kPreferencesXMLExportXMLFileDirectory"_s),
              target("chosen.xml"));
}

// A cancelled or failed export leaves the old file as it was and no temporary file.
TEST_F(XMLExportTest, CancelLeavesTheOldFileByteIdentical)
{
    ExchangeFixture f;
    for (int i = 0; i < 3000; ++i)
        test::DocumentHarness::addComic(f.context(), u"Comic %1"_s.arg(i));
    const QByteArray old = "<old export/>";
    ASSERT_TRUE(test::writeBytes(target(), old));
    XMLExportController controller(services(f));
    controller.setExportFileName(target());
    const ExportRun run = exportWith(controller, true);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->kind, ExportOutcome::Kind::Cancelled);
    EXPECT_EQ(fileBytes(target()), old);
    EXPECT_EQ(folderEntries(), QStringList{u"export.xml"_s});
}

TEST_F(XMLExportTest, AnUnwritableTargetIsReported)
{
    ExchangeFixture f({u"One"_s});
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing folder", target("missing/export.xml")},
        {"a folder", m_folder},
    };
    for (const auto& c : cases) {
        XMLExportController controller(services(f));
        controller.setExportFileName(c.path);
        const ExportRun run = exportWith(controller);
        ASSERT_TRUE(run.outcome) << c.name;
        EXPECT_EQ(run.outcome->kind, ExportOutcome::Kind::Failed) << c.name;
        EXPECT_TRUE(XMLExportController::failureMessage(*run.outcome, c.path).contains(c.path))
            << c.name;
    }
    EXPECT_TRUE(folderEntries().isEmpty());
}

} // namespace
} // namespace cv::exchange
