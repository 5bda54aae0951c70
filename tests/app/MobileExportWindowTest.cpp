// File > Export to TAV Comics Mobile App... through the real menu of the document window, over the
// example database and a new one: the window opens with its status line, and the export to a
// file writes the package into the folder the user's settings name.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "exchange/widgets/MobileExportDialog.h"
#include "exchange/widgets/MobileExportProgressSheet.h"
#include "foundation/ZipArchive.h"
#include "model/store/Context.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class MobileExportWindowTest : public DocumentWindowFixture
{
protected:
    QAction* menuItem()
    {
        auto* file = window()->menuBar()->findChild<QMenu*>(u"fileMenu"_s);
        if (!file)
            return nullptr;
        for (QAction* action : file->actions())
            if (action->text() == u"Export to TAV Comics Mobile App..."_s)
                return action;
        return nullptr;
    }

    // Chooses the menu item, exports to a file from the window and closes it; the window's
    // status line as it first showed.
    QString exportThroughTheMenu(const QString& folder)
    {
        QString firstStatus;
        bool finished = false;
        auto modal = test::onNextModal([&](QWidget& shown) {
            auto* dialog = qobject_cast<exchange::MobileExportDialog*>(&shown);
            ASSERT_TRUE(dialog) << shown.metaObject()->className();
            firstStatus = dialog->findChild<QLabel*>(u"statusMessage"_s)->text();
            dialog->findChild<QRadioButton*>(u"fileRadio"_s)->click();
            auto* start = dialog->findChild<QPushButton*>(u"startExportButton"_s);
            EXPECT_TRUE(start->isEnabled());
            start->click();
            finished = QTest::qWaitFor(
                [&] {
                    return QFile::exists(folder + u"/voravurerivud.ere"_s) && start->isEnabled();
                },
                20000);
            EXPECT_FALSE(dialog->progressSheet()->isVisible());
            dialog->reject();
        });
        QAction* item = menuItem();
        EXPECT_TRUE(item);
        if (!item)
            return {};
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_TRUE(modal->ran());
        EXPECT_TRUE(finished);
        return firstStatus;
    }

    int exportedItems(const QString& folder)
    {
        const QString unpacked = dir.filePath(u"unpacked-%1"_s.arg(++m_unpacks));
        const ZipResult result = extractZipArchive(folder + u"/voravurerivud.ere"_s, unpacked);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        int items = 0;
        for (const QString& name :
             QDir(unpacked + u"/synch"_s).entryList({u"collection*.xml"_s}, QDir::Files)) {
            QFile file(unpacked + u"/synch/"_s + name);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            items += int(QString::fromUtf8(file.readAll()).count(u"<item><id>"_s));
        }
        EXPECT_TRUE(QFile::exists(unpacked + u"/synch/lookupdata.xml"_s));
        return items;
    }

    int m_unpacks = 0;
};

TEST_F(MobileExportWindowTest, ExampleDatabaseExportsEveryComicToTheChosenFolder)
{
    writeExample();
    openPackage(1);
    const QString folder = dir.filePath(u"Exports"_s);
    QDir().mkpath(folder);
    defaults.setValue(u"kPreferencesExportZipDirectory"_s, folder);
    const QString status = exportThroughTheMenu(folder);
    // No daemon announces an app here: the device list is empty.
    EXPECT_TRUE(status == u"No devices found"_s || status == u"---"_s) << status.toStdString();
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    const int comics = int(session.document()->context()->count(request).value_or(0));
    ASSERT_GT(comics, 0);
    EXPECT_EQ(exportedItems(folder), comics);
    // A file export leaves the last transfer's database as it was.
    EXPECT_FALSE(defaults.value(u"previousDatabasePathName"_s).isValid());
}

TEST_F(MobileExportWindowTest, ANewDatabaseExportsAnEmptyPackage)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(dir.filePath(u"New.vdxp"_s), &error));
    window()->show();
    const QString folder = dir.filePath(u"Empty"_s);
    QDir().mkpath(folder);
    defaults.setValue(u"kPreferencesExportZipDirectory"_s, folder);
    exportThroughTheMenu(folder);
    EXPECT_EQ(exportedItems(folder), 0);
}

// Without a folder chosen before, "File in a folder" proposes one that exists: the desktop when
// there is one, else the documents folder (the backups made it here), else home.
TEST_F(MobileExportWindowTest, AFileIsProposedInAFolderThatExists)
{
    writeExample();
    openPackage(1);
    // The opening's backup pass, which makes the documents folder, starts once the window has
    // painted; the proposal is compared with what that pass leaves.
    session.document()->waitForBackupPass();
    ASSERT_TRUE(QDir(home.path() + u"/Desktop"_s).removeRecursively());
    ASSERT_FALSE(defaults.value(u"kPreferencesExportZipDirectory"_s).isValid());
    QString proposed;
    auto modal = test::onNextModal([&](QWidget& shown) {
        auto* dialog = qobject_cast<exchange::MobileExportDialog*>(&shown);
        ASSERT_TRUE(dialog) << shown.metaObject()->className();
        dialog->findChild<QRadioButton*>(u"fileRadio"_s)->click();
        proposed = dialog->findChild<QLineEdit*>(u"exportZipFileDirectory"_s)->text();
        dialog->reject();
    });
    QAction* item = menuItem();
    ASSERT_TRUE(item);
    item->trigger();
    ASSERT_TRUE(modal->ran());
    const QString documents = home.path() + u"/Documents"_s;
    EXPECT_EQ(QDir::cleanPath(proposed),
              QDir::cleanPath(QFileInfo(documents).isDir() ? documents : home.path()));
    EXPECT_TRUE(QFileInfo(proposed).isDir());
}

} // namespace
} // namespace cv::app
