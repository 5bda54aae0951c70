#pragma once

// The application's services around one open database, bound to its document window the way the
// application binds them (the details in a text browser, as there is no display). Closing and
// opening the database again keeps the user defaults, as a second run of the program would.

#include "AppTestSupport.h"
#include "app/commands/FileMenu.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/lifecycle/AppScanners.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "document/BundleInfo.h"
#include "document/PackageError.h"
#include "document/PreferenceStores.h"
#include "folders/CBFolderGroup.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "model/core/NotificationCenter.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

class DocumentWindowFixture : public ::testing::Test
{
protected:
    // `settingsFile` keeps the user defaults in that file, so that a later fixture over the same
    // file and package is a second run of the program; empty keeps them in memory.
    explicit DocumentWindowFixture(const QString& settingsFile = QString());
    ~DocumentWindowFixture() override;

    // Writes the example database to `packagePath`.
    void writeExample()
    {
        QString problem;
        ASSERT_TRUE(exampledb::writeExampleDatabase(packagePath, &problem))
            << problem.toStdString();
    }
    // Opens `packagePath` in a shown window and waits until the list holds more than `minRows`.
    void openPackage(int minRows = 0)
    {
        document::PackageError error;
        ASSERT_TRUE(session.openDocument(packagePath, &error)) << error.message.toStdString();
        window()->resize(1400, 900);
        window()->show();
        // The folder tree is built and its first folder chosen on the next turns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > minRows; }));
    }
    void reopen(int minRows = 0)
    {
        session.closeDocument();
        openPackage(minRows);
    }

    // Stores one folder set grouping by `keys` as the folder-set editor stores it, and answers it
    // as stored (with its identity).
    CBFolderGroupSet storeFolderSet(const QString& name, const QStringList& keys)
    {
        CBFolderGroupSet set;
        set.setFolderSetName(name);
        QList<CBFolderGroup> groups;
        for (const QString& key : keys)
            groups.append(CBFolderGroup::folderGroupWithKey(key, &registry));
        set.setSelectedFolders(groups);
        QList<CBFolderGroupSet> sets{set};
        EXPECT_TRUE(FolderGroupSetStore::setFolderGroupSets(preferences, sets));
        return sets.first();
    }

    mainwindow::CBLayoutWindowController* window() const { return windows.window(); }
    mainwindow::DocumentLists& lists() const { return *window()->lists(); }
    mainwindow::ItemListModel& listModel() const { return lists().list().model(); }

    // The database commands' view of the application: this session, and a list font kept here
    // as the application object keeps its own.
    ApplicationCommands applicationCommands()
    {
        return {[this](const QString& path, document::PackageError* error) {
                    return session.openDocument(path, error);
                },
                [this](const document::BackupMenuEntry& entry, document::PackageError* error) {
                    return session.restoreBackup(entry, error);
                },
                [this](const QString&, const QString&, const QString&, const QString&) {
                    return savePanelAnswer;
                },
                [this] { return listFont; }, [this](const QFont& font) { listFont = font; },
                [this](document::PackageError* error) { return session.mayLetDocumentGo(error); }};
    }

    // The File menu's commands run what a test puts in `fileHooks`, and nothing where it puts
    // nothing.
    FileCommands forwardingFileCommands()
    {
        const auto run = [](const std::function<void()>& hook) {
            if (hook)
                hook();
        };
        return {[this, run] { run(fileHooks.newDocument); },
                [this, run] { run(fileHooks.openDocument); },
                [this](const QString& path) {
                    if (fileHooks.openRecent)
                        fileHooks.openRecent(path);
                },
                [this] { return fileHooks.recentPaths ? fileHooks.recentPaths() : QStringList(); },
                [this, run] { run(fileHooks.clearRecent); },
                [this, run] { run(fileHooks.closeDocument); },
                [this, run] { run(fileHooks.quit); }};
    }

    test::FreshHome home;
    QTemporaryDir dir;
    QString packagePath = dir.filePath(QStringLiteral("Example.vdxp"));
    // Behind a pointer so that the tests that never read the settings do not depend on their
    // header; a test that reads them includes it.
    std::unique_ptr<document::UserDefaults> ownDefaults;
    document::UserDefaults& defaults;
    model::NotificationCenter notifications;
    AppScanners scanners{defaults, notifications};
    CBComicApplicationDelegate registry;
    mainwindow::LayoutSizes sizes;
    test::ScriptedAlerts alerts;
    test::RecordingUrlOpener urlOpener;
    QFont listFont{QApplication::font().family(), 13};
    // What the save panel answers (empty: cancelled).
    QString savePanelAnswer;
    FileCommands fileHooks;
    // What the application's New Collection command does when a window part runs it.
    std::function<void()> newDatabaseHook;
    DocumentWindows windows{defaults, sizes, forwardingFileCommands(), [] { return true; }};
    DocumentSession session{notifications, defaults, windows};
    SessionPreferenceStore preferences{defaults, session};
    std::unique_ptr<document::PreferenceStores> stores;
    DocumentWindowParts parts;
};

} // namespace cv::app
