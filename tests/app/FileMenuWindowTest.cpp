// The File menu driven by the keyboard as a user drives it: each command that makes, opens or
// closes a database frees the window whose menu chose it, so it must run only once the menu has
// finished with its key press. Run under ASan, a command run from inside the menu's event writes
// into the freed window.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/lifecycle/StartWindow.h"
#include "app/session/NewDatabasePanel.h"
#include "app/session/RecentDocuments.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class FileMenuWindowTest : public DocumentWindowFixture
{
protected:
    FileMenuWindowTest()
    {
        // The application's File commands, as it runs them, over this session.
        fileHooks.newDocument = [this] { created(newPath); };
        fileHooks.openRecent = [this](const QString& path) {
            document::PackageError error;
            EXPECT_TRUE(session.openDocument(path, &error)) << error.message.toStdString();
            showStartWindowWhenClosed();
        };
        fileHooks.recentPaths = [this] { return RecentDocuments::paths(defaults); };
        fileHooks.closeDocument = [this] {
            EXPECT_TRUE(session.saveDocument(nullptr));
            session.closeDocument();
            showStartWindowWhenClosed();
        };
    }

    void created(const QString& path)
    {
        document::PackageError error;
        EXPECT_TRUE(session.createDocument(path, &error)) << error.message.toStdString();
        showStartWindowWhenClosed();
    }

    void showStartWindowWhenClosed()
    {
        if (session.hasOpenDocument()) {
            startWindow.hide();
            return;
        }
        startWindow.show();
    }

    // Makes `window` the active window, as the user's click on it would, so that its menu bar
    // takes the keys.
    static void activate(QWidget* window)
    {
        ASSERT_NE(window, nullptr);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Alt+F on `window`, then the keys `keys` in the menus that open.
    static void typeInFileMenu(QWidget* window, const QList<Qt::Key>& keys)
    {
        activate(window);
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << "Alt+F opened no menu";
        for (Qt::Key key : keys) {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(popup, key);
        }
    }

    // Waits until `path` is the open database and its window lists its comics.
    void waitForOpen(const QString& path)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.openDocumentPath() == path; }))
            << "open: " << session.openDocumentPath().toStdString();
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
    }

    QString newPath = dir.filePath(u"New.vdxp"_s);
    StartWindow startWindow{startCommands()};

private:
    // The start window's File menu has no Close: it has no database to close.
    FileCommands startCommands()
    {
        FileCommands commands = forwardingFileCommands();
        commands.closeDocument = nullptr;
        return commands;
    }
};

TEST_F(FileMenuWindowTest, NewOpenRecentTwiceCloseAndReopenByKeyboard)
{
    writeExample();
    openPackage(1);
    const QString examplePath = session.openDocumentPath();

    // File > New Collection…
    typeInFileMenu(window(), {Qt::Key_N});
    waitForOpen(newPath);
    EXPECT_EQ(RecentDocuments::paths(defaults), (QStringList{newPath, examplePath}));

    // File > Open Recent > the example, then straight back to the new one: each switch frees the
    // window whose menu chose it.
    typeInFileMenu(window(), {Qt::Key_R, Qt::Key_Down, Qt::Key_Return});
    waitForOpen(examplePath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 1; }));
    typeInFileMenu(window(), {Qt::Key_R, Qt::Key_Down, Qt::Key_Return});
    waitForOpen(newPath);

    // File > Close: the start window takes over.
    typeInFileMenu(window(), {Qt::Key_C});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.hasOpenDocument(); }));
    EXPECT_EQ(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startWindow.isVisible(); }));

    // The start window's File > Open Recent opens the database closed last.
    typeInFileMenu(&startWindow, {Qt::Key_R, Qt::Key_Return});
    waitForOpen(newPath);
    EXPECT_FALSE(startWindow.isVisible());
    EXPECT_TRUE(window()->isVisible());
}

// The panel File > New Collection… opens is the database's own: titled "New Comic Database", it
// proposes "Untitled" in the documents folder, or in home when there is none (the desktop start
// folder of a home without one used to be proposed), and the name chosen gets the package's
// extension.
TEST(NewDatabasePanelTest, ProposesUntitledInAFolderThatExists)
{
    test::FreshHome home;
    const QString documents = home.path() + u"/Documents"_s;
    for (const bool hasDocuments : {true, false}) {
        SCOPED_TRACE(hasDocuments ? "documents" : "no documents");
        ASSERT_TRUE(hasDocuments ? QDir().mkpath(documents)
                                 : QDir(documents).removeRecursively());
        QString title;
        QString folder;
        QString name;
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* panel = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(panel, nullptr);
            title = panel->windowTitle();
            folder = panel->directory().absolutePath();
            if (auto* field = panel->findChild<QLineEdit*>(u"fileNameEdit"_s))
                name = field->text();
            static_cast<QDialog*>(panel)->accept();
        });
        const QString chosen = NewDatabasePanel::choosePath(nullptr);
        ASSERT_TRUE(answer->ran());
        EXPECT_EQ(title, u"New Comic Database"_s);
        EXPECT_EQ(name, u"Untitled"_s);
        EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(hasDocuments ? documents : home.path()));
        EXPECT_EQ(QDir::cleanPath(chosen), QDir::cleanPath(folder + u"/Untitled.vdxp"_s));
    }
}

} // namespace
} // namespace cv::app
