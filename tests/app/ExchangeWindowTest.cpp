// The import, export and file-maintenance commands of a real document window over the example
// database and a new one, each chosen through its real menu item, with the window it opens
// driven through its real buttons.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/UserDefaults.h"
#include "exchange/OrphanImages.h"
#include "exchange/widgets/CBMoveFilesController.h"
#include "exchange/widgets/CBOrphanImagesController.h"
#include "exchange/widgets/CBTxtExportWindowController.h"
#include "exchange/widgets/CBTxtImportWindowController.h"
#include "exchange/widgets/CBUpdateFileLinksController.h"
#include "exchange/widgets/CBXMLExportWindowController.h"
#include "exchange/widgets/CBXMLImportWindowController.h"
#include "exchange/widgets/ProgressSheet.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/core/Object.h"
#include "model/store/Context.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class ExchangeWindowTest : public DocumentWindowFixture
{
protected:
    int comicCount() const { return int(session.context()->count({u"Comic"_s}).value_or(0)); }

    // A file of `count` comics as the XML export writes them, each of `series` when one is named.
    QString writeImportFile(const QString& name, int count, const QByteArray& series = {})
    {
        const QByteArray seriesElement =
            series.isEmpty() ? QByteArray()
                             : "<series><displayname>" + series + "</displayname></series>";
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist>";
        for (int i = 0; i < count; ++i)
            xml += "<comic><mainsection><title>Imported " + QByteArray::number(i) + "</title>" +
                   seriesElement + "</mainsection></comic>";
        xml += "</comiclist></comicinfo>";
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        return path;
    }

    // Presses Esc on a progress sheet while its job runs; answers whether the sheet stayed until
    // the job had ended (and then went).
    static bool escapeWhileRunning(exchange::ProgressSheet& sheet)
    {
        EXPECT_TRUE(sheet.isVisible());
        QTest::keyClick(&sheet, Qt::Key_Escape);
        const bool stayed = sheet.isVisible();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 20000));
        return stayed;
    }

    // Chooses File > Export > Text File..., runs `use` on the window, then closes it.
    void inTextExportWindow(const std::function<void(exchange::CBTxtExportWindowController&)>& use)
    {
        QAction* item = fileItem("exportMenu", u"Text File..."_s);
        ASSERT_NE(item, nullptr);
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBTxtExportWindowController*>(&modal);
            ASSERT_NE(window, nullptr);
            use(*window);
            window->findChild<QPushButton*>(u"cancelButton"_s)->click();
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
    }

    // Exports from the open text export window to `path` and waits for the end.
    static void exportText(exchange::CBTxtExportWindowController& window, const QString& path)
    {
        auto* field = window.findChild<QLineEdit*>(u"exportFileName"_s);
        field->selectAll();
        QTest::keyClicks(field, path);
        emit field->editingFinished();
        QTest::mouseClick(window.findChild<QPushButton*>(u"exportButton"_s), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.progressSheet()->isVisible(); }, 20000));
    }

    // The header texts of the list's columns, by column.
    QString listHeader(int column) const
    {
        return listModel().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    // Types `text` into the quick search field as a user does and waits for the search.
    void quickSearch(const QString& text)
    {
        QLineEdit* field = lists().searchField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
        QTest::qWait(20);
    }

    // Chooses File > Export > XML File..., writes to `path` and closes the window; answers the
    // text of the progress sheet's last message.
    QString exportXML(const QString& path)
    {
        QAction* item = fileItem("exportMenu", u"XML File..."_s);
        EXPECT_NE(item, nullptr);
        if (!item)
            return {};
        EXPECT_TRUE(item->isEnabled());
        QString message;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBXMLExportWindowController*>(&modal);
            ASSERT_NE(window, nullptr);
            auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
            field->setText(path);
            emit field->editingFinished();
            window->findChild<QPushButton*>(u"exportButton"_s)->click();
            // The export runs on a worker: it has ended once its sheet went, and by then every
            // progress message it sent has been shown.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QFile::exists(path) && !window->progressSheet()->isVisible(); },
                20000));
            message = window->progressSheet()->message();
            window->findChild<QPushButton*>(u"cancelButton"_s)->click();
        });
        item->trigger();
        EXPECT_TRUE(answer->ran());
        return message;
    }
};

TEST_F(ExchangeWindowTest, ExportToXMLWritesEveryComicOfTheExample)
{
    writeExample();
    openPackage(1);
    const QString path = dir.filePath(u"out.xml"_s);
    const int comics = comicCount();
    ASSERT_GT(comics, 0);
    EXPECT_EQ(exportXML(path), u"Exporting to XML: %1/%1"_s.arg(comics));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_EQ(xml.count(u"<comic>"_s), comics);
    EXPECT_TRUE(xml.endsWith(u"</comiclist></comicinfo>"_s));
    // The path is remembered where the window reads it the next time.
    EXPECT_EQ(defaults.stringValue(u"kPreferencesXMLExportXMLFileDirectory"_s), path);
}

TEST_F(ExchangeWindowTest, ExportToXMLOfANewDatabaseWritesAnEmptyList)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() != nullptr; }));
    const QString path = dir.filePath(u"empty.xml"_s);
    exportXML(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("<comiclist></comiclist></comicinfo>"));
}

// Export, then File > Import > XML File... of the same file into the open database: every comic
// is there twice, and the sheet has ended.
TEST_F(ExchangeWindowTest, ImportFromXMLAddsTheComicsOfTheFile)
{
    writeExample();
    openPackage(1);
    const QString path = dir.filePath(u"roundtrip.xml"_s);
    const int comics = comicCount();
    exportXML(path);
    QAction* item = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBXMLImportWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        window->findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        window->findChild<QLineEdit*>(u"coverDirectory"_s)->setText(QString());
        auto* import = window->findChild<QPushButton*>(u"importButton"_s);
        EXPECT_TRUE(import->isEnabled());
        import->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_TRUE(QTest::qWaitFor([&] { return comicCount() == 2 * comics; }, 20000));
    auto* sheet = window()->findChild<exchange::ProgressSheet*>(u"XMLImportProgressWindow"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 20000));
    EXPECT_EQ(sheet->message(), u"Importing: %1 / %1"_s.arg(comics));
    EXPECT_TRUE(alerts.asked().isEmpty());
    EXPECT_EQ(defaults.stringValue(u"kPreferencesXMLImportXMLFilePath"_s), path);
}

// Importing into a new database: the new collection is made first (the old one stays open until
// it exists), then the comics of the file go into it; the example keeps its own.
TEST_F(ExchangeWindowTest, ImportIntoANewDatabaseFillsTheNewOne)
{
    writeExample();
    openPackage(1);
    const int comics = comicCount();
    const QString path = dir.filePath(u"all.xml"_s);
    exportXML(path);
    const QString fresh = dir.filePath(u"Fresh.vdxp"_s);
    newDatabaseHook = [&] {
        document::PackageError error;
        EXPECT_TRUE(session.createDocument(fresh, &error)) << error.message.toStdString();
    };
    QAction* item = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        modal.findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        modal.findChild<QLineEdit*>(u"coverDirectory"_s)->setText(QString());
        modal.findChild<QRadioButton*>(u"newDatabase"_s)->click();
        modal.findChild<QPushButton*>(u"importButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return session.openDocumentPath() == fresh && comicCount() == comics; }, 20000));
    EXPECT_EQ(session.openDocumentPath(), fresh);
    EXPECT_EQ(comicCount(), comics);
    session.closeDocument();
    packagePath = dir.filePath(u"Example.vdxp"_s);
    openPackage(1);
    EXPECT_EQ(comicCount(), comics);
}

// Closing the database while its XML import runs: the window stops the worker and waits for it,
// nothing crashes, and on reopening the comics it had saved are there, each whole.
TEST_F(ExchangeWindowTest, ClosingTheDatabaseDuringAnImportKeepsWhatWasSaved)
{
    writeExample();
    openPackage(1);
    const int comics = comicCount();
    constexpr int kInFile = 5000;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist>";
    for (int i = 0; i < kInFile; ++i)
        xml += "<comic><mainsection><title>Imported " + QByteArray::number(i) +
               "</title></mainsection></comic>";
    xml += "</comiclist></comicinfo>";
    const QString path = dir.filePath(u"long.xml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
    file.close();
    QAction* item = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        modal.findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        modal.findChild<QLineEdit*>(u"coverDirectory"_s)->setText(QString());
        modal.findChild<QPushButton*>(u"importButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    auto* sheet = window()->findChild<exchange::ProgressSheet*>(u"XMLImportProgressWindow"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet->message().startsWith(u"Importing: "_s); }, 20000));

    session.closeDocument();
    openPackage(1);

    const int kept = comicCount() - comics;
    EXPECT_GE(kept, 0);
    EXPECT_LT(kept, kInFile);
    model::FetchRequest imported{u"Comic"_s};
    imported.predicate = model::Predicate::parse(u"Title BEGINSWITH 'Imported '"_s);
    EXPECT_EQ(session.context()->fetch(imported).objects.size(), size_t(kept));
}

// A file without comics: the "XML Error" message, and nothing changes.
TEST_F(ExchangeWindowTest, ImportOfAFileWithoutComicsSaysSo)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() != nullptr; }));
    const QString path = dir.filePath(u"none.xml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<comicinfo><comiclist></comiclist></comicinfo>");
    file.close();
    QAction* item = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        modal.findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        modal.findChild<QPushButton*>(u"importButton"_s)->click();
    });
    alerts.answerNext(0);
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts.asked().isEmpty(); }, 20000));
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().title, u"XML Error"_s);
    EXPECT_EQ(alerts.asked().last().message, u"No comics found in the import file."_s);
    EXPECT_EQ(comicCount(), 0);
}

// File > Export > Text File...: a title line and one line per comic of the list, in the list's
// columns; the settings chosen are stored where the window reads them next time.
TEST_F(ExchangeWindowTest, ExportToTextWritesALinePerComic)
{
    writeExample();
    openPackage(1);
    const QString path = dir.filePath(u"out.txt"_s);
    const int comics = comicCount();
    QAction* item = fileItem("exportMenu", u"Text File..."_s);
    ASSERT_NE(item, nullptr);
    QString preview;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBTxtExportWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        preview = window->previewText();
        auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
        field->setText(path);
        emit field->editingFinished();
        window->findChild<QComboBox*>(u"delimiter"_s)->setCurrentIndex(2);
        window->findChild<QPushButton*>(u"exportButton"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 20000));
        window->findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.size(), comics + 2); // the title line, the comics, the empty rest
    // The title line heads each column as the list does ("Cover Date", not its row's header).
    QStringList titles;
    for (const QByteArray& field : lines.first().split('\t'))
        titles << QString::fromUtf8(field).remove(u'"');
    QStringList headers;
    for (int column = 0; column < listModel().columnCount(); ++column)
        headers << listHeader(column);
    EXPECT_TRUE(headers.contains(u"Cover Date"_s)) << headers.join(u", "_s).toStdString();
    EXPECT_EQ(titles, headers);
    EXPECT_FALSE(preview.isEmpty());
    EXPECT_EQ(defaults.intValue(u"kPreferencesTxtExportDelimiter"_s), 2);
}

// The text export window's Sort Fields... opens the main list's sort-field editor over it.
TEST_F(ExchangeWindowTest, TextExportEditsTheSortFieldsOfTheList)
{
    writeExample();
    openPackage(1);
    QAction* item = fileItem("exportMenu", u"Text File..."_s);
    ASSERT_NE(item, nullptr);
    QString editor;
    auto answer = test::onNextModal([&](QWidget& modal) {
        modal.findChild<QRadioButton*>(u"customSorting"_s)->click();
        auto* sortFields = modal.findChild<QPushButton*>(u"editCustomSortFieldsButton"_s);
        ASSERT_NE(sortFields, nullptr);
        EXPECT_TRUE(sortFields->isEnabled());
        auto inner = test::onNextModal([&](QWidget& dialog) {
            editor = QString::fromLatin1(dialog.metaObject()->className());
            QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection);
        });
        QTimer::singleShot(0, sortFields, &QPushButton::click);
        EXPECT_TRUE(QTest::qWaitFor([&] { return inner->ran(); }, 10000));
        QTest::qWait(50);
        modal.findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_EQ(editor, u"cv::FieldSelectionDialog"_s);
}

// File > Import > Text File... of three lines: three new comics, saved, and the series named
// twice made once.
TEST_F(ExchangeWindowTest, ImportFromTextAddsAComicPerLine)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window() != nullptr; }));
    const QString path = dir.filePath(u"in.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"Alpha\";\"1\";\"\";\"Pub\"\n\"Alpha\";\"2\";\"\";\"Pub\"\n\"Beta\";\"1\"\n");
    file.close();
    QAction* item = fileItem("importMenu", u"Text File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBTxtImportWindowController*>(&modal);
        ASSERT_NE(window, nullptr);
        window->setImportFileName(path);
        EXPECT_EQ(window->previewTable()->rowCount(), 3);
        window->findChild<QPushButton*>(u"importButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_EQ(comicCount(), 3);
    EXPECT_EQ(session.context()->count({u"Series"_s}), 2);
    EXPECT_FALSE(session.context()->hasChanges());
}

// Database > Remove Unused Images over the example: a file no comic uses is listed; checked and
// deleted after the question, it is in the Trash and no longer listed.
TEST_F(ExchangeWindowTest, RemoveUnusedImagesMovesTheCheckedFilesToTheTrash)
{
    writeExample();
    openPackage(1);
    const QString folder = exchange::OrphanImages(*session.context(), registry).directoryPath();
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    const QString unused = folder + u"/999_unused.jpg"_s;
    QFile file(unused);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1'500'000, 'x'));
    file.close();
    QAction* item = parts.commands->menuBar().actionFor(u"removeOrphanImages"_s);
    ASSERT_NE(item, nullptr);
    alerts.answerNext(0);
    QStringList before;
    QStringList after;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBOrphanImagesController*>(&modal);
        ASSERT_NE(window, nullptr);
        for (const auto& image : window->imagesToRemove())
            before << image.path;
        EXPECT_FALSE(window->deleteEnabled());
        window->findChild<QCheckBox*>(u"selectAllButton"_s)->click();
        EXPECT_TRUE(window->deleteEnabled());
        window->findChild<QPushButton*>(u"deleteButton"_s)->click();
        for (const auto& image : window->imagesToRemove())
            after << image.path;
        window->findChild<QPushButton*>(u"closeButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_TRUE(before.contains(u"999_unused.jpg"_s));
    EXPECT_TRUE(after.isEmpty());
    EXPECT_FALSE(QFile::exists(unused));
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().title, u"Delete Selected Images"_s);
}

// Database > Update File Links...: a cover whose file is gone is listed; the automatic search
// finds a file of that name in another folder, and Update All stores its path.
TEST_F(ExchangeWindowTest, UpdateFileLinksRepairsAMissingCover)
{
    writeExample();
    openPackage(1);
    model::Object* comic = session.context()->fetch({u"Comic"_s}).objects.front();
    comic->setValueForKey(u"FrontCover", u"missing_cover.jpg"_s);
    parts.commands->saveChanges();
    const QString found = dir.filePath(u"found/deeper"_s);
    QDir().mkpath(found);
    QFile file(found + u"/missing_cover.jpg"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    QAction* item = parts.commands->menuBar().actionFor(u"updateFileLinks"_s);
    ASSERT_NE(item, nullptr);
    alerts.answerNext(1); // "Yes" to the confirmation
    alerts.answerNext(0); // "OK" to the summary
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = test::modalWindowOf<exchange::CBUpdateFileLinksController>(modal);
        ASSERT_NE(window, nullptr);
        // The window opens scanning behind its sheet; its list is complete once that is done.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isScanning(); }, 20000));
        const auto& links = window->filteredLinks();
        const bool listed = std::any_of(links.begin(), links.end(), [](const auto& link) {
            return link.currentFileName == u"missing_cover.jpg";
        });
        EXPECT_TRUE(listed);
        window->automaticSearch(dir.filePath(u"found"_s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isSearching(); }, 20000));
        window->findChild<QPushButton*>(u"updateAllButton"_s)->click();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !window->isUpdating() && !window->isScanning(); }, 20000));
        window->findChild<QPushButton*>(u"cancelButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_EQ(comic->valueForKey(u"FrontCover").toString(), found + u"/missing_cover.jpg"_s);
    EXPECT_FALSE(session.context()->hasChanges());
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().title, u"Files Updated"_s);
}

// Database > Move Images... with new images going to an external folder: the example's covers
// move there and the summary says how many.
TEST_F(ExchangeWindowTest, MoveImagesSendsTheCoversToTheExternalFolder)
{
    writeExample();
    openPackage(1);
    const QString external = dir.filePath(u"external"_s);
    QDir().mkpath(external);
    defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    QAction* item = parts.commands->menuBar().actionFor(u"moveImages"_s);
    ASSERT_NE(item, nullptr);
    alerts.answerNext(0);
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* window = qobject_cast<exchange::CBMoveFilesController*>(&modal);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->destinationText().contains(external));
        window->startMove();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().title, u"Items Imported"_s);
    EXPECT_TRUE(alerts.asked().last().message.endsWith(u"moved successfully."_s));
    const int files = int(QDir(external).entryList(QDir::Files).size());
    EXPECT_GT(files, 0);
    EXPECT_TRUE(alerts.asked().last().message.startsWith(QString::number(files) + u' '))
        << alerts.asked().last().message.toStdString();
    EXPECT_FALSE(session.context()->hasChanges());
}

// File > Export > XML File...: once the file is written the window has gone by itself, and File >
// Quit ends the program; the Quit keys pressed while the export runs stop the export, close its
// window and then end the program, once no window of the database runs a loop of its own.
TEST_F(ExchangeWindowTest, TheXMLExportWindowGoesWhenDoneAndQuitIsNeverSwallowed)
{
    writeExample();
    openPackage(1);
    for (const bool whileRunning : {false, true}) {
        SCOPED_TRACE(whileRunning ? "quit while the export runs" : "quit after the export");
        const QString path = dir.filePath(whileRunning ? u"running.xml"_s : u"written.xml"_s);
        int quits = 0;
        QWidget* modalAtQuit = nullptr;
        fileHooks.quit = [&] {
            ++quits;
            modalAtQuit = QApplication::activeModalWidget();
        };
        QAction* item = fileItem("exportMenu", u"XML File..."_s);
        ASSERT_NE(item, nullptr);
        bool wentByItself = false;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBXMLExportWindowController*>(&modal);
            ASSERT_NE(window, nullptr);
            auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
            field->setText(path);
            emit field->editingFinished();
            window->findChild<QPushButton*>(u"exportButton"_s)->click();
            if (whileRunning) {
                // The menu is out of reach under the window: the Quit keys, pressed in front.
                ASSERT_TRUE(window->progressSheet()->isVisible());
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Q, Qt::ControlModifier);
            }
            wentByItself = QTest::qWaitFor([&] { return !window->isVisible(); }, 10000);
            if (!wentByItself)
                window->cancelWindow(); // the test fails, and does not hang in the window's loop
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
        EXPECT_TRUE(wentByItself);
        if (!whileRunning) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().endsWith("</comiclist></comicinfo>"));
            EXPECT_EQ(quits, 0);
            // File > Quit, as the user chooses it.
            QAction* quit = fileItem("fileMenu", u"&Quit"_s);
            ASSERT_NE(quit, nullptr);
            quit->trigger();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 10000));
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(modalAtQuit, nullptr);
        if (whileRunning && QFile::exists(path)) {
            // Twelve comics can be written before the stop reaches the export's thread: then the
            // file must be whole, never the part of one.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().endsWith("</comiclist></comicinfo>"))
                << "a stopped export leaves no partial file";
        }
        EXPECT_TRUE(session.hasOpenDocument());
        fileHooks.quit = nullptr;
    }
}

// Esc on the progress sheet of a running export stops the export, as its Cancel button does: the
// sheet stays until the job has ended, and the file named is not written.
TEST_F(ExchangeWindowTest, EscOnAnExportsProgressSheetStopsTheExport)
{
    writeExample();
    openPackage(1);
    for (const QString& title : {u"XML File..."_s, u"Text File..."_s}) {
        SCOPED_TRACE(title.toStdString());
        const QString path = dir.filePath(u"stopped-%1"_s.arg(title.left(3)));
        QAction* item = fileItem("exportMenu", title);
        ASSERT_NE(item, nullptr);
        bool stayed = false;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* field = modal.findChild<QLineEdit*>(u"exportFileName"_s);
            field->setText(path);
            emit field->editingFinished();
            modal.findChild<QPushButton*>(u"exportButton"_s)->click();
            stayed = escapeWhileRunning(*modal.findChild<exchange::ProgressSheet*>());
            modal.findChild<QPushButton*>(u"cancelButton"_s)->click();
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
        EXPECT_TRUE(stayed);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(alerts.asked().isEmpty());
    }
}

// Esc on the progress sheet of File > Import > XML File... stops the import: the sheet stays until
// it has ended, and what it kept are whole comics, fewer than the file holds.
TEST_F(ExchangeWindowTest, EscOnTheXMLImportsProgressSheetStopsTheImport)
{
    writeExample();
    openPackage(1);
    const int comics = comicCount();
    constexpr int kInFile = 5000;
    const QString path = writeImportFile(u"long.xml"_s, kInFile);
    QAction* item = fileItem("importMenu", u"XML File..."_s);
    ASSERT_NE(item, nullptr);
    auto answer = test::onNextModal([&](QWidget& modal) {
        modal.findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
        modal.findChild<QLineEdit*>(u"coverDirectory"_s)->setText(QString());
        modal.findChild<QPushButton*>(u"importButton"_s)->click();
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    auto* sheet = window()->findChild<exchange::ProgressSheet*>(u"XMLImportProgressWindow"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(escapeWhileRunning(*sheet));
    const int kept = comicCount() - comics;
    EXPECT_GE(kept, 0);
    EXPECT_LT(kept, kInFile);
    model::FetchRequest imported{u"Comic"_s};
    imported.predicate = model::Predicate::parse(u"Title BEGINSWITH 'Imported '"_s);
    EXPECT_EQ(session.context()->fetch(imported).objects.size(), size_t(kept));
    EXPECT_TRUE(alerts.asked().isEmpty());
}

// What the window shows once File > Import > XML File... has ended, whole or cancelled: the list
// of the whole collection holds every comic, the status line counts them all, and the folder of
// the imported series lists exactly the comics the import kept, each whole.
TEST_F(ExchangeWindowTest, TheWindowShowsEveryComicTheImportKept)
{
    const CBFolderGroupSet bySeries = storeFolderSet(u"Series"_s, {u"Series"_s});
    preferences.setApplicationPreference(bySeries.UUID(),
                                         SetPreferenceKeys::currentFolderSetKey(0));
    struct Case {
        const char* name;
        int inFile;
        bool cancel; // Esc on the progress sheet once the first comic is in
    };
    for (const Case& c : {Case{"whole file", 300, false}, Case{"cancelled", 5000, true}}) {
        SCOPED_TRACE(c.name);
        session.closeDocument();
        packagePath = dir.filePath(QString::fromLatin1(c.name) + u".vdxp"_s);
        writeExample();
        openPackage(1);
        const int comics = comicCount();
        const QString path = writeImportFile(u"series.xml"_s, c.inFile, "Imported Series");
        QAction* item = fileItem("importMenu", u"XML File..."_s);
        ASSERT_NE(item, nullptr);
        auto answer = test::onNextModal([&](QWidget& modal) {
            modal.findChild<QLineEdit*>(u"importFileName"_s)->setText(path);
            modal.findChild<QLineEdit*>(u"coverDirectory"_s)->setText(QString());
            modal.findChild<QPushButton*>(u"importButton"_s)->click();
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
        auto* sheet = window()->findChild<exchange::ProgressSheet*>(u"XMLImportProgressWindow"_s);
        ASSERT_NE(sheet, nullptr);
        if (c.cancel) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return sheet->message().startsWith(u"Importing: "_s); }, 20000));
            EXPECT_TRUE(escapeWhileRunning(*sheet));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 60000));
        const int kept = comicCount() - comics;
        if (c.cancel) {
            // The first comic was read before Esc: the cancel saves it with the others read.
            EXPECT_GT(kept, 0);
            EXPECT_LT(kept, c.inFile);
        } else {
            EXPECT_EQ(kept, c.inFile);
        }
        // Each comic kept is whole: its title and its series came in together.
        model::FetchRequest imported{u"Comic"_s};
        imported.predicate = model::Predicate::parse(u"Title BEGINSWITH 'Imported '"_s);
        const std::vector<model::Object*> keptComics = session.context()->fetch(imported).objects;
        EXPECT_EQ(keptComics.size(), size_t(kept));
        for (model::Object* comic : keptComics)
            EXPECT_EQ(comic->valueForKeyPath(u"Series.DisplayName"_s).toString(),
                      u"Imported Series"_s);

        EXPECT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == comics + kept; }));
        EXPECT_EQ(listModel().rowCount(), comics + kept);
        EXPECT_TRUE(
            lists().statusLine().statusText().startsWith(u"Total: %1 "_s.arg(comics + kept)))
            << lists().statusLine().statusText().toStdString();
        mainwindow::FolderTreeModel& folders = lists().folders().model();
        const QModelIndex root = folders.index(0, 0);
        QModelIndex seriesFolder;
        for (int row = 0; row < folders.rowCount(root); ++row)
            if (folders.index(row, 0, root).data().toString().startsWith(u"Imported Series"_s))
                seriesFolder = folders.index(row, 0, root);
        ASSERT_EQ(seriesFolder.isValid(), kept > 0);
        if (!seriesFolder.isValid())
            continue;
        lists().folders().selectFolder(folders.folderAt(seriesFolder));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == kept; }));
        EXPECT_EQ(listModel().rowCount(), kept);
        EXPECT_TRUE(lists().statusLine().statusText().contains(u"of %1"_s.arg(kept)))
            << lists().statusLine().statusText().toStdString();
    }
}

// The text import's Cancel button and Esc both stop the import: nothing of the file is kept, and
// the window stays open for another try.
TEST_F(ExchangeWindowTest, StoppingTheTextImportKeepsNothing)
{
    writeExample();
    openPackage(1);
    const int comics = comicCount();
    const QString path = dir.filePath(u"long.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 1000; ++i)
        file.write("\"Stopped\";\"" + QByteArray::number(i) + "\";\"\";\"Pub\"\n");
    file.close();
    const std::function<void(exchange::ProgressSheet&)> stops[] = {
        [](exchange::ProgressSheet& sheet) {
            QTest::mouseClick(sheet.findChild<QPushButton*>(u"progressCancel"_s), Qt::LeftButton);
        },
        [](exchange::ProgressSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); },
    };
    for (const auto& stop : stops) {
        QAction* item = fileItem("importMenu", u"Text File..."_s);
        ASSERT_NE(item, nullptr);
        bool stillOpen = false;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* field = modal.findChild<QLineEdit*>(u"importFileName"_s);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, path);
            emit field->editingFinished();
            // The stop comes once the import shows its sheet.
            QPointer<exchange::ProgressSheet> sheet = modal.findChild<exchange::ProgressSheet*>();
            QTimer::singleShot(0, sheet, [sheet, &stop] {
                if (sheet && sheet->isVisible())
                    stop(*sheet);
            });
            QTest::mouseClick(modal.findChild<QPushButton*>(u"importButton"_s), Qt::LeftButton);
            stillOpen = modal.isVisible();
            if (stillOpen)
                modal.findChild<QPushButton*>(u"cancelButton"_s)->click();
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(comicCount(), comics);
        EXPECT_FALSE(session.context()->hasChanges());
    }
    EXPECT_TRUE(alerts.asked().isEmpty());
}

// A close request to the document window while one of the database's own windows is open over it
// (the accessibility interface can send one) is refused: the window and the database stay, and
// once that window is closed the same request closes the database.
TEST_F(ExchangeWindowTest, TheDatabaseDoesNotCloseUnderAWindowOfItsOwn)
{
    writeExample();
    // As the application closes the database on the window's request: once the event is over.
    QObject::connect(
        &windows, &DocumentWindows::closeRequested, &windows, [this] { session.closeDocument(); },
        Qt::QueuedConnection);
    const struct {
        const char* menu;
        QString title;
    } windowsOver[] = {
        {"fileMenu", u"Export to TAV Comics Mobile App..."_s},
        {"importMenu", u"XML File..."_s},
        {"importMenu", u"Text File..."_s},
        {"exportMenu", u"XML File..."_s},
        {"exportMenu", u"Text File..."_s},
    };
    for (const auto& over : windowsOver) {
        SCOPED_TRACE(over.title.toStdString());
        openPackage(1);
        QAction* item = fileItem(over.menu, over.title);
        ASSERT_NE(item, nullptr);
        bool kept = false;
        auto answer = test::onNextModal([&](QWidget& modal) {
            QCoreApplication::postEvent(window(), new QCloseEvent);
            QTest::qWait(100);
            kept = session.hasOpenDocument() && modal.isVisible();
            if (auto* dialog = qobject_cast<QDialog*>(&modal); dialog && kept)
                dialog->reject();
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
        EXPECT_TRUE(kept);
        ASSERT_TRUE(session.hasOpenDocument());
        QCoreApplication::postEvent(window(), new QCloseEvent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !session.hasOpenDocument(); }, 5000));
    }
}

// All comics in the main window's order: every comic of the database is written, not only those a
// quick search left in the list, in the order the list sorts them; the count the window names is
// the count written.
TEST_F(ExchangeWindowTest, TextExportOfAllComicsWritesThoseTheSearchHides)
{
    writeExample();
    openPackage(1);
    const int comics = comicCount();
    auto* first = dynamic_cast<model::Object*>(listModel().objectAt(0));
    ASSERT_NE(first, nullptr);
    quickSearch(first->valueForKey(u"Title").toString());
    ASSERT_LT(listModel().rowCount(), comics);
    const QString path = dir.filePath(u"all.txt"_s);
    QString allTitle;
    inTextExportWindow([&](exchange::CBTxtExportWindowController& window) {
        window.findChild<QComboBox*>(u"delimiter"_s)->setCurrentIndex(2);
        window.findChild<QComboBox*>(u"qualifier"_s)->setCurrentIndex(2);
        window.findChild<QCheckBox*>(u"includeFieldNames"_s)->setChecked(false);
        QTest::mouseClick(window.findChild<QRadioButton*>(u"allItems"_s), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QRadioButton*>(u"mainSorting"_s), Qt::LeftButton);
        allTitle = window.findChild<QRadioButton*>(u"allItems"_s)->text();
        exportText(window, path);
    });
    EXPECT_EQ(allTitle, u"All Comics (%1)"_s.arg(comics));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), comics);
    // With the search emptied the list shows them all, in the order written.
    quickSearch(QString());
    ASSERT_EQ(listModel().rowCount(), comics);
    for (int row = 0; row < comics; ++row)
        EXPECT_EQ(lines[row].section(u'\t', 0, 0),
                  listModel().data(listModel().index(row, 0)).toString())
            << "row " << row;
}

// The two order choices name the column each sorts on first: the list's after a click on its
// header, the text export's own sort fields (none here: the comics).
TEST_F(ExchangeWindowTest, TextExportOrderChoicesNameTheirColumns)
{
    writeExample();
    openPackage(1);
    QHeaderView& header = *lists().listView()->header();
    const int section = header.logicalIndexAt(0) == 0 ? 1 : 0;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(section) + 4, header.height() / 2));
    QString main;
    QString custom;
    inTextExportWindow([&](exchange::CBTxtExportWindowController& window) {
        main = window.findChild<QRadioButton*>(u"mainSorting"_s)->text();
        custom = window.findChild<QRadioButton*>(u"customSorting"_s)->text();
    });
    EXPECT_EQ(main, u"Sort on %1"_s.arg(listHeader(section)));
    EXPECT_EQ(custom, u"Sort on Comics"_s);
}

// Without a Desktop folder the file is proposed in the home folder, where it can be written; a
// file that cannot be written is reported with its path.
TEST_F(ExchangeWindowTest, TextExportProposesAFolderThatExistsAndNamesAFileItCannotWrite)
{
    writeExample();
    openPackage(1);
    ASSERT_TRUE(QDir(home.path() + u"/Desktop"_s).removeRecursively());
    QString proposed;
    const QString unwritable = dir.filePath(u"gone/out.txt"_s);
    inTextExportWindow([&](exchange::CBTxtExportWindowController& window) {
        proposed = window.findChild<QLineEdit*>(u"exportFileName"_s)->text();
        exportText(window, proposed);
        alerts.answerNext(0);
        exportText(window, unwritable);
    });
    EXPECT_EQ(proposed, QDir(QDir::homePath()).filePath(u"export.txt"_s));
    EXPECT_TRUE(QFile::exists(proposed));
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_TRUE(alerts.asked().first().message.contains(unwritable))
        << alerts.asked().first().message.toStdString();
}

// File > Export > XML File... proposes its file in a folder that exists: the desktop, else the
// documents folder, else home; a file that cannot be written is reported with its path.
TEST_F(ExchangeWindowTest, XMLExportProposesAFolderThatExistsAndNamesAFileItCannotWrite)
{
    writeExample();
    openPackage(1);
    const QString desktop = home.path() + u"/Desktop"_s;
    const QString documents = home.path() + u"/Documents"_s;
    struct Case {
        const char* name;
        bool desktop;
        bool documents;
        QString expected;
    };
    const Case cases[] = {
        {"a desktop", true, false, desktop},
        {"documents only", false, true, documents},
        {"neither", false, false, home.path()},
    };
    const QString unwritable = dir.filePath(u"gone/out.xml"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [folder, present] : {std::pair{desktop, c.desktop},
                                               std::pair{documents, c.documents}})
            ASSERT_TRUE(present ? QDir().mkpath(folder) : QDir(folder).removeRecursively());
        defaults.setValue(u"kPreferencesXMLExportXMLFileDirectory"_s, QString());
        QString proposed;
        alerts.answerNext(0);
        const qsizetype before = alerts.asked().size();
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* window = qobject_cast<exchange::CBXMLExportWindowController*>(&modal);
            ASSERT_NE(window, nullptr);
            auto* field = window->findChild<QLineEdit*>(u"exportFileName"_s);
            proposed = field->text();
            field->setText(unwritable);
            emit field->editingFinished();
            window->findChild<QPushButton*>(u"exportButton"_s)->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->progressSheet()->isVisible(); }));
            window->findChild<QPushButton*>(u"cancelButton"_s)->click();
        });
        QAction* item = fileItem("exportMenu", u"XML File..."_s);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(answer->ran());
        EXPECT_EQ(proposed, QDir(c.expected).filePath(u"export.xml"_s));
        ASSERT_EQ(alerts.asked().size(), before + 1);
        EXPECT_TRUE(alerts.asked().last().message.contains(unwritable))
            << alerts.asked().last().message.toStdString();
    }
}

} // namespace
} // namespace cv::app
