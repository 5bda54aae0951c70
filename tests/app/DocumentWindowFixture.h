#pragma once

// The application's services around one open database, bound to its document window the way the
// application binds them (the details in a text browser, as there is no display). Closing and
// opening the database again keeps the user defaults, as a second run of the program would.

#include "AppTestSupport.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/lifecycle/AppScanners.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/PackageError.h"
#include "folders/CBFolderGroup.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "support/ui/ScriptedAlerts.h"
#include "support/window/DocumentWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace cv
{
class CBComicEditWindow;
}

namespace cv::model
{
class CBComic;
}

namespace cv::app
{

class DocumentWindowFixture : public ::testing::Test, public test::DocumentWindowHarness
{
protected:
    // `settingsFile` keeps the user defaults in that file, so that a later fixture over the same
    // file and package is a second run of the program; empty keeps them in memory.
    explicit DocumentWindowFixture(const QString& settingsFile = QString());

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
        showWindow();
        // The folder tree is built and its first folder chosen on the next turns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > minRows; }));
    }
    // Selects `objects` in the list, again whenever the list chose anew (after a save it does
    // so on a later turn), until the menu's item is enabled for them; nullptr when it never is.
    QAction* enabledMenuItemFor(const model::ObjectList& objects, const QString& menuTitle,
                                const QString& itemText)
    {
        QAction* command = nullptr;
        const bool enabled = QTest::qWaitFor(
            [&] {
                if (lists().selection().selectedItems() != objects)
                    lists().selection().setSelectedObjects(objects);
                command = openedMenuItem(menuTitle, itemText);
                return command && command->isEnabled();
            },
            2000);
        return enabled ? command : nullptr;
    }
    // A new package holding a rich collection (every kind of data) of `comics` comics, which
    // `reshape` may change before it is closed, opened in the shown window as the user opens it
    // and waited for until the document is ready. The overdue-loan notice and the question on
    // cancel are off, so that no alert comes between the test and the window.
    void openRichCollection(int comics, const std::function<void()>& reshape = {});
    // The whole collection listed, as the folder tree's root shows it, and waited for until the
    // list holds at least `comics` rows.
    void listWholeCollection(int comics);
    // The comics the list shows, in its order, once it shows them after the last save.
    QList<model::CBComic*> listedComics() const;
    // Edit > Select All, then Edit > Edit Multiple Comics..., waited for until the edit window
    // shows; nullptr, with the failure told, when a menu item is missing or disabled.
    CBComicEditWindow* editEveryComic();
    // The edit window the window's edit sheet holds now; nullptr when no edit is open.
    CBComicEditWindow* editWindow() const;

    void reopen(int minRows = 0)
    {
        session.closeDocument();
        openPackage(minRows);
    }
    // Waits until the open is done: its own writes to the store and its backup pass, which may
    // otherwise copy a change the test makes next.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session.document()->state() == document::CBDocument::State::Ready; },
            30000));
        session.document()->waitForBackupPass();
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

    test::ScriptedAlerts& alerts;
    QString packagePath = dir.filePath(QStringLiteral("Example.vdxp"));
};

} // namespace cv::app
