// Each import, export and file-maintenance window built offscreen over a real database, with
// what its controls show; run with CV_SHOT_DIR set (under Xvfb) it also saves a picture of each.

#include "../ExchangeFixture.h"

#include "document/UserDefaults.h"
#include "exchange/BackgroundXMLImport.h"
#include "exchange/CBAddFilesControllerBase.h"
#include "exchange/widgets/CBAddFilesWindow.h"
#include "exchange/widgets/CBMoveFilesController.h"
#include "exchange/widgets/CBOrphanImagesController.h"
#include "exchange/widgets/CBTxtExportWindowController.h"
#include "exchange/widgets/CBTxtImportWindowController.h"
#include "exchange/widgets/CBUpdateFileLinksController.h"
#include "exchange/widgets/CBXMLExportWindowController.h"
#include "exchange/widgets/CBXMLImportWindowController.h"
#include "exchange/widgets/ProgressSheet.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// With CV_SHOT_ROOT set as well (under Xvfb), the whole screen is taken too, as the user sees
// it, window frames and sheets included.
void shootScreen(const QString& path)
{
    if (qEnvironmentVariableIsEmpty("CV_SHOT_ROOT"))
        return;
    QApplication::processEvents();
    QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, path});
}

void shoot(QWidget& window, const char* name)
{
    window.show();
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("CV_SHOT_DIR");
    if (folder.isEmpty())
        return;
    window.grab().save(QDir(folder).filePath(QLatin1String(name) + u".png"_s));
    shootScreen(QDir(folder).filePath(QLatin1String(name) + u"-screen.png"_s));
}

class ExchangeWindowsTest : public ::testing::Test
{
protected:
    ExchangeFixture f{{u"Alpha & Omega"_s, u"Beta"_s, u"Gamma"_s}};
    test::ScriptedAlerts alerts;
};

TEST_F(ExchangeWindowsTest, XMLExportShowsTheCountsAndThePath)
{
    const auto comics = f.comicsByID();
    CBXMLExportWindowController window(
        {f.harness.defaults, f.context(), f.registry, [&] { return std::vector{comics[0]}; }},
        alerts);
    EXPECT_EQ(window.findChild<QRadioButton*>(u"allItems"_s)->text(), u"All Comics (3)"_s);
    EXPECT_EQ(window.findChild<QRadioButton*>(u"selectedItems"_s)->text(),
              u"Selected Comics (1)"_s);
    EXPECT_TRUE(window.findChild<QLineEdit*>(u"exportFileName"_s)->text().endsWith(u"export.xml"));
    shoot(window, "xmlio-XMLExport");
    window.progressSheet()->setProgress(66, u"Exporting to XML: 2/3"_s);
    window.progressSheet()->show();
    QApplication::processEvents();
    if (!qEnvironmentVariable("CV_SHOT_DIR").isEmpty()) {
        window.progressSheet()->grab().save(
            QDir(qEnvironmentVariable("CV_SHOT_DIR")).filePath(u"xmlio-progress.png"_s));
        shootScreen(
            QDir(qEnvironmentVariable("CV_SHOT_DIR")).filePath(u"xmlio-progress-screen.png"_s));
    }
}

TEST_F(ExchangeWindowsTest, XMLImportEnablesImportOnlyForAnExistingFile)
{
    CBXMLImportWindowController window(f.harness.defaults);
    auto* import = window.findChild<QPushButton*>(u"importButton"_s);
    auto* file = window.findChild<QLineEdit*>(u"importFileName"_s);
    file->setText(u"/nonexistent/file.xml"_s);
    EXPECT_FALSE(import->isEnabled());
    file->setText(QDir::tempPath());
    EXPECT_TRUE(import->isEnabled());
    shoot(window, "xmlio-XMLImport");
}

// The import's sheet over a window follows the worker's messages, from the first pass's
// indeterminate bar to the count of the second, and is pictured mid-way.
TEST_F(ExchangeWindowsTest, XMLImportProgressFollowsTheWorker)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist>";
    for (int i = 0; i < 300; ++i)
        xml += "<comic><mainsection><title>C" + QByteArray::number(i) +
               "</title></mainsection></comic>";
    xml += "</comiclist></comicinfo>";
    const QString path = test::freshFolder(u"xml"_s) + u"/in.xml"_s;
    ASSERT_TRUE(test::writeBytes(path, xml));
    CBXMLImportWindowController window(f.harness.defaults);
    window.show();
    auto* sheet = new ProgressSheet(&window);
    BackgroundXMLImport importer(f.context(), f.registry);
    importer.setChunkBytes(256);
    QStringList messages;
    bool indeterminateFirst = false;
    bool shot = false;
    QObject::connect(&importer, &BackgroundXMLImport::progress,
                     [&](double percent, const QString& message, bool indeterminate) {
                         if (messages.isEmpty())
                             indeterminateFirst = indeterminate;
                         messages << message;
                         sheet->setIndeterminate(indeterminate);
                         sheet->setProgress(percent, message);
                         // Taking the picture spins the event loop inside this delivery, which
                         // lets later reports overtake the rest of this batch: only when asked.
                         // Reports come a few times a second, so the first one past half is taken.
                         if (!shot && !indeterminate && percent >= 50.0 &&
                             !qEnvironmentVariableIsEmpty("CV_SHOT_DIR")) {
                             shot = true;
                             shoot(*sheet, "xml40-import-progress");
                         }
                     });
    std::optional<XMLImportOutcome> outcome;
    QObject::connect(&importer, &BackgroundXMLImport::finished, [&](const XMLImportOutcome& ended) {
        outcome = ended;
        sheet->hide();
    });
    sheet->open();
    ASSERT_TRUE(importer.start(path, {}));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->imported, 300);
    EXPECT_TRUE(indeterminateFirst);
    EXPECT_EQ(messages.first(), u"Analyzing XML file"_s);
    EXPECT_EQ(sheet->message(), u"Importing: 300 / 300"_s);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ExchangeWindowsTest, TxtExportPreviewsTheColumns)
{
    const auto comics = f.comicsByID();
    CBTableColumnMetadata title;
    title.columnKey = u"Title"_s;
    title.columnHeader = u"Title"_s;
    title.columnBindingKeyPath = u"Title"_s;
    CBTxtExportWindowController window(
        {f.harness.defaults, f.context(), f.registry, [] { return std::vector<model::Object*>{}; },
         [comics] { return comics; }, [title] { return QList<CBTableColumnMetadata>{title}; },
         [] { return std::optional<model::SortDescriptors>(); }},
        alerts);
    EXPECT_EQ(window.previewText(), u"\"Title\"\n\"Alpha & Omega\"\n\"Beta\"\n\"Gamma\"\n"_s);
    shoot(window, "xmlio-TxtExport");
}

TEST_F(ExchangeWindowsTest, TxtImportShowsTheFormatAndThePreview)
{
    const QString path = test::freshFolder(u"txt"_s) + u"/in.txt"_s;
    ASSERT_TRUE(
        test::writeBytes(path, "\"Alpha\";\"1\";\"\";\"Pub\"\n\"Beta\";\"2\";\"b\";\"Pub\"\n"));
    CBTxtImportWindowController window(f.harness.defaults, CBTxtImport(f.context(), f.registry),
                                       alerts);
    window.setImportFileName(path);
    EXPECT_EQ(window.dataFormatString(), u"\"Series\";\"Issue No.\";\"Issue Ext\";\"Publisher\""_s);
    EXPECT_EQ(window.previewTable()->rowCount(), 2);
    EXPECT_EQ(window.previewTable()->item(1, 2)->text(), u"b"_s);
    shoot(window, "xmlio-TxtImport");
}

// A save the store refuses is shown to the user, the window stays open and nothing is created.
TEST_F(ExchangeWindowsTest, TxtImportShowsASaveTheStoreRefuses)
{
    const QString path = test::freshFolder(u"txt"_s) + u"/in.txt"_s;
    ASSERT_TRUE(test::writeBytes(path, "\"Alpha\",\"1\",\"\",\"Pub\"\n"));
    const QString table = f.context().mapping().forEntity(u"Comic"_s)->table;
    f.context().store().mainConnection().exec(
        ("CREATE TRIGGER refuse BEFORE INSERT ON " + table.toUtf8() +
         " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
            .constData());
    const auto comics = f.context().count({u"Comic"_s});
    CBTxtImportWindowController window(f.harness.defaults, CBTxtImport(f.context(), f.registry),
                                       alerts);
    window.setImportFileName(path);
    window.show();
    alerts.answerNext(0);
    window.findChild<QPushButton*>(u"importButton"_s)->click();
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_TRUE(alerts.asked().front().message.contains(u"could not be saved"_s))
        << alerts.asked().front().message.toStdString();
    EXPECT_TRUE(alerts.asked().front().message.contains(u"the disk is full"_s));
    EXPECT_EQ(window.created(), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(f.context().hasChanges());
    EXPECT_EQ(f.context().count({u"Comic"_s}), comics);
}

TEST_F(ExchangeWindowsTest, OrphanImagesListsAndLabels)
{
    OrphanImages orphans(f.context(), f.registry);
    QDir().mkpath(orphans.directoryPath());
    QImage image(64, 96, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(orphans.directoryPath() + u"/13_f_unused.jpg"_s));
    CBOrphanImagesController window(orphans, alerts, u"/path/to/Comics.vdxp"_s);
    ASSERT_EQ(window.imagesToRemove().size(), 1u);
    EXPECT_EQ(window.countLabel(), u"0 of 1 images"_s);
    EXPECT_FALSE(window.deleteEnabled());
    window.selectAll(true);
    EXPECT_EQ(window.countLabel(), u"1 of 1 images"_s);
    EXPECT_TRUE(window.deleteEnabled());
    shoot(window, "xmlio-OrphanImages");
}

class CbzOnly final : public CBAddFilesControllerBase
{
public:
    using CBAddFilesControllerBase::CBAddFilesControllerBase;

protected:
    bool checkFolderPath(const QString& path) override
    {
        if (!path.endsWith(u".cbz"))
            return false;
        addItem(QFileInfo(path).completeBaseName(), path);
        return true;
    }
};

TEST_F(ExchangeWindowsTest, AddLinkFilesListsWhatTheProductAccepts)
{
    const QString folder = test::freshFolder(u"cbz"_s);
    for (const char* name : {"x/one.cbz", "x/two.cbz", "three.cbz", "skip.txt"}) {
        QDir().mkpath(QFileInfo(folder + u'/' + QLatin1String(name)).path());
        test::writeBytes(folder + u'/' + QLatin1String(name), "x");
    }
    CbzOnly files(f.context(), f.registry, alerts);
    CBAddFilesWindow window(files);
    window.scan(folder);
    EXPECT_EQ(window.filesFound(), u"3"_s);
    window.setFromFileName(false);
    EXPECT_EQ(window.outline()->topLevelItemCount(), 2);
    shoot(window, "xmlio-AddLinkFiles");
}

TEST_F(ExchangeWindowsTest, UpdateFileLinksListsTheMissingCover)
{
    model::Object* comic = f.comicsByID().front();
    comic->setValueForKey(u"FrontCover", u"gone.jpg"_s);
    CBUpdateFileLinksController window(f.context(), f.registry, f.harness.defaults, alerts, {});
    ASSERT_EQ(window.filteredLinks().size(), 1u);
    EXPECT_EQ(window.table()->item(0, 0)->text(), u"Alpha & Omega"_s);
    EXPECT_EQ(window.table()->item(0, 2)->text(), u"gone.jpg"_s);
    window.manualRepair(u"/Volumes/Pictures"_s);
    EXPECT_EQ(window.table()->item(0, 4)->text(), u"/Volumes/Pictures"_s);
    shoot(window, "xmlio-UpdateFileLinks");
}

// The automatic search walks the chosen tree without following links: a file reached only
// through a linked folder or a linked file is not proposed.
TEST_F(ExchangeWindowsTest, TheAutomaticSearchFollowsNoLink)
{
    model::Object* comic = f.comicsByID().front();
    comic->setValueForKey(u"FrontCover", u"/old/place/gone.jpg"_s);
    const QString elsewhere = test::freshFolder(u"elsewhere"_s);
    ASSERT_TRUE(test::writeBytes(elsewhere + u"/gone.jpg"_s, "x"));
    const QString searched = test::freshFolder(u"searched"_s);
    ASSERT_TRUE(QFile::link(elsewhere, searched + u"/linked-folder"_s));
    CBUpdateFileLinksController window(f.context(), f.registry, f.harness.defaults, alerts, {});
    ASSERT_EQ(window.filteredLinks().size(), 1u);
    window.automaticSearch(searched);
    ASSERT_TRUE(test::waitUntil([&] { return !window.isSearching(); }));
    EXPECT_TRUE(window.filteredLinks().front().theNewFolder.isEmpty());
    ASSERT_TRUE(QFile::link(elsewhere + u"/gone.jpg"_s, searched + u"/gone.jpg"_s));
    window.automaticSearch(searched);
    ASSERT_TRUE(test::waitUntil([&] { return !window.isSearching(); }));
    EXPECT_TRUE(window.filteredLinks().front().theNewFolder.isEmpty());
    QDir().mkpath(searched + u"/real/place"_s);
    ASSERT_TRUE(test::writeBytes(searched + u"/real/place/gone.jpg"_s, "x"));
    window.automaticSearch(searched);
    ASSERT_TRUE(test::waitUntil([&] { return !window.isSearching(); }));
    EXPECT_EQ(window.filteredLinks().front().theNewFolder, searched + u"/real/place"_s);
}

TEST_F(ExchangeWindowsTest, MoveImagesSaysWhereTheImagesGo)
{
    f.harness.defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    CBMoveFilesController window(f.context(), f.registry, f.harness.defaults, alerts, {});
    EXPECT_TRUE(window.destinationText().contains(u"none is chosen"_s));
    f.harness.defaults.setValue(u"kPreferencesSaveImageFolder"_s, u"/tmp/pictures"_s);
    CBMoveFilesController chosen(f.context(), f.registry, f.harness.defaults, alerts, {});
    EXPECT_TRUE(chosen.destinationText().contains(u"/tmp/pictures"_s));
    shoot(chosen, "xmlio-MoveImages");
}

} // namespace
} // namespace cv::exchange
