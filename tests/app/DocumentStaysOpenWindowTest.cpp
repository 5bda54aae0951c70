// The commands that close, open, make or restore a database, chosen the way a screen reader
// chooses them, while a window of the open database is open over it. The accessibility
// interface's press action triggers a menu item that no modal window lets the mouse reach, and a
// command that then frees the database returns into a window's loop over freed objects (run
// under ASan, it aborts). Each command must be refused with a message naming the window; the
// database, its window and the window over it stay.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/window/WindowDetails.h"
#include "document/CBComicDocument.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// A menu item and the menu that shows it, as the accessibility tree holds them.
struct MenuItem {
    QMenu* menu = nullptr;
    QAction* action = nullptr;
};

// The commands that put the open database away, by menu path; "*" is the menu's first entry.
const QStringList& documentCommands()
{
    static const QStringList paths = {
        u"File/New Collection…"_s,
        u"File/Open Collection…"_s,
        u"File/Open Recent/*"_s,
        u"File/Import/XML File..."_s, // into a new database
        u"File/Close"_s,
        u"File/Quit"_s,
        u"Database/Save a Copy As..."_s,
        u"Database/Backups/*"_s,
    };
    return paths;
}

// The windows of the database, by the menu item that opens them; the edit window alone is no
// modal loop, but a sheet over the document window.
const QStringList& windowsOfTheDatabase()
{
    static const QStringList paths = {
        u"File/Export to TAV Comics Mobile App..."_s,
        u"File/Import/XML File..."_s,
        u"File/Import/Text File..."_s,
        u"File/Export/XML File..."_s,
        u"File/Export/Text File..."_s,
        u"File/Print List..."_s,
        u"Edit/Edit Comic..."_s,
        u"Edit/Lend Comic..."_s,
        u"Edit/Field Names..."_s,
        u"Edit/Field Defaults..."_s,
        u"Edit/Preferences..."_s,
        u"View/List Font..."_s,
        u"View/Older Set Editors/Column Sets..."_s,
        u"View/Folders/Select Folder Fields"_s,
        u"Online/Add Comics..."_s,
        u"Online/My TAV Account..."_s,
        u"Database/Database Totals..."_s,
        u"Database/Edit Pick Lists..."_s,
        u"Database/User Defined Fields..."_s,
        u"Database/Loan Manager..."_s,
        u"Database/Sort Fields..."_s,
        u"Database/Update File Links..."_s,
        u"Database/Move Images..."_s,
        u"Database/Remove Unused Images"_s,
        u"Scanners/Find Scanner..."_s,
        u"Help/About Comic Vardex"_s,
    };
    return paths;
}

QString plain(QString title)
{
    return title.remove(u'&');
}

class DocumentStaysOpenWindowTest : public DocumentWindowFixture
{
protected:
    DocumentStaysOpenWindowTest()
    {
        // The application's File commands as it runs them: each asks the session whether the
        // database may go, and tells the user why when it may not.
        fileHooks.newDocument = [this] { create(); };
        newDatabaseHook = [this] { create(); };
        fileHooks.openDocument = [this] {
            // The application asks before its open panel, whose answer is the other database.
            document::PackageError error;
            if (!session.mayLetDocumentGo(&error))
                return report(u"The collection could not be opened."_s, error);
            open(otherPath);
        };
        fileHooks.openRecent = [this](const QString& path) { open(path); };
        fileHooks.recentPaths = [this] { return QStringList{otherPath}; };
        fileHooks.closeDocument = [this] {
            document::PackageError error;
            if (!session.mayLetDocumentGo(&error))
                return report(u"The collection could not be closed."_s, error);
            session.closeDocument();
        };
        fileHooks.quit = [this] {
            document::PackageError error;
            if (!session.mayLetDocumentGo(&error))
                return report(u"Comic Vardex could not quit."_s, error);
            session.closeDocument();
        };
    }

    void create()
    {
        document::PackageError error;
        if (!session.createDocument(newPath, &error))
            report(u"The collection could not be created."_s, error);
    }
    void open(const QString& path)
    {
        document::PackageError error;
        if (!session.openDocument(path, &error))
            report(u"The collection could not be opened."_s, error);
    }
    void report(const QString& title, const document::PackageError& error)
    {
        alerts.ask({AlertStyle::Warning, title, error.message, error.suggestion, {u"OK"_s}, 0, 0});
    }

    // Every item of the window's menus by path, each menu filled as when it opens.
    std::map<QString, MenuItem> menuItems() const
    {
        std::map<QString, MenuItem> found;
        const std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu,
                                                                     const QString& path) {
            emit menu->aboutToShow();
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                if (QMenu* sub = item->menu()) {
                    walk(sub, path + u'/' + plain(item->text()));
                    continue;
                }
                const bool entries = path == u"File/Open Recent" || path == u"Database/Backups";
                const QString name = entries ? path + u"/*"_s : path + u'/' + plain(item->text());
                if (!found.contains(name))
                    found[name] = {menu, item};
            }
        };
        for (QAction* entry : window()->menuBar()->actions())
            if (entry->menu())
                walk(entry->menu(), plain(entry->text()));
        return found;
    }

    // What a screen reader does: the press action of the item's accessible in its menu.
    static void press(const MenuItem& item)
    {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(item.menu);
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* child = menu->child(i);
            if (!child || child->object() != item.action)
                continue;
            QAccessibleActionInterface* actions = child->actionInterface();
            ASSERT_NE(actions, nullptr);
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            actions->doAction(QAccessibleActionInterface::pressAction());
            return;
        }
        FAIL() << "no accessible for " << plain(item.action->text()).toStdString();
    }

    // Chooses every command with `over` open, and checks that each was refused with a message
    // naming it and that everything stayed.
    void chooseEveryCommand(const QString& windowPath, QWidget& over)
    {
        const QString title = windows.openWindowOfDocument();
        ASSERT_FALSE(title.isEmpty()) << "the window over the database is not seen";
        for (const QString& path : documentCommands()) {
            // Quit over a modal window closes that window first, as its Cancel does, and runs
            // once the window's loop has returned (the export window's test follows it there);
            // here it would end the window this check runs in.
            if (path == u"File/Quit"_s && over.isModal())
                continue;
            SCOPED_TRACE((windowPath + u" open, "_s + path).toStdString());
            const std::map<QString, MenuItem> items = menuItems();
            const auto it = items.find(path);
            ASSERT_NE(it, items.end());
            const qsizetype asked = alerts.asked().size();
            alerts.answerNext(0);
            std::unique_ptr<test::ModalAnswer> importWindow;
            if (path == u"File/Import/XML File...")
                importWindow = test::onNextModal([this](QWidget& modal) {
                    modal.findChild<QLineEdit*>(u"importFileName"_s)->setText(importFile);
                    modal.findChild<QLineEdit*>(u"coverDirectory"_s)->setText(QString());
                    modal.findChild<QRadioButton*>(u"newDatabase"_s)->click();
                    modal.findChild<QPushButton*>(u"importButton"_s)->click();
                });
            press(it->second);
            // The commands run once the press has been handled.
            EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.asked().size() > asked; }, 5000));
            if (importWindow) {
                EXPECT_TRUE(importWindow->ran());
            }
            QTest::qWait(20);
            ASSERT_EQ(alerts.asked().size(), asked + 1);
            const AlertQuestion& message = alerts.asked().back();
            EXPECT_EQ(message.message, u"The window \"%1\" of this collection is open."_s.arg(title));
            EXPECT_FALSE(message.informativeText.isEmpty());
            ASSERT_TRUE(session.hasOpenDocument());
            EXPECT_EQ(session.openDocumentPath(), packagePath);
            ASSERT_EQ(window(), documentWindow.data());
            EXPECT_TRUE(window()->isVisible());
            EXPECT_TRUE(over.isVisible());
            EXPECT_FALSE(QFile::exists(newPath));
        }
    }

    // The first comic not lent out, chosen as a click chooses it, so that the details show it,
    // once the list (made again after a window) shows one.
    void selectComicNotLent()
    {
        model::CBComic* found = nullptr;
        int foundRow = -1;
        const auto find = [&] {
            for (int row = 0; row < listModel().rowCount(); ++row) {
                auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
                if (comic && !comic->valueForKey(u"LastLoan").toObject()) {
                    found = comic;
                    foundRow = row;
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(find, 5000)) << "the list shows no comic that is not lent";
        lists().selection().selectItemByIdx(foundRow);
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts.details->currentCollectible() == found; }));
    }

    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }

    QString newPath = dir.filePath(u"New.vdxp"_s);
    QString otherPath = dir.filePath(u"Other.vdxp"_s);
    QString importFile = dir.filePath(u"import.xml"_s);
    QPointer<mainwindow::CBLayoutWindowController> documentWindow;
};

TEST_F(DocumentStaysOpenWindowTest, NoCommandPutsTheDatabaseAwayUnderAWindowOfItsOwn)
{
    // The other database that Open and Open Recent name, and a file to import.
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(otherPath, &error)) << error.message.toStdString();
        session.closeDocument();
        QFile xml(importFile);
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<comicinfo><comiclist><comic>"
                  "<mainsection><title>Imported</title></mainsection></comic></comiclist>"
                  "</comicinfo>");
    }
    writeExample();
    openPackage(1);
    documentWindow = window();
    ASSERT_TRUE(session.document()->waitForBackupPass());

    for (const QString& windowPath : windowsOfTheDatabase()) {
        SCOPED_TRACE(windowPath.toStdString());
        selectComicNotLent();
        parts.commands->menuBar().validate();
        const std::map<QString, MenuItem> items = menuItems();
        const auto it = items.find(windowPath);
        ASSERT_NE(it, items.end());
        ASSERT_TRUE(it->second.action->isEnabled());
        if (windowPath == u"Edit/Edit Comic...") {
            it->second.action->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() && editWindow()->isVisible(); }));
            chooseEveryCommand(windowPath, *editWindow());
            QPointer<CBComicEditWindow> edit = editWindow();
            QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !edit || !edit->isVisible(); }));
            continue;
        }
        bool answered = false;
        auto modal = test::onNextModal([&](QWidget& shown) {
            answered = true;
            chooseEveryCommand(windowPath, shown);
            if (auto* dialog = qobject_cast<QDialog*>(&shown))
                dialog->reject();
            else
                shown.close();
        });
        it->second.action->trigger();
        // Some windows open once the command's event is over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000)) << "no window opened";
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    EXPECT_TRUE(alerts.scriptUsedUp());

    // With no window over it the same commands run: Close puts the database away.
    press(menuItems().at(u"File/Close"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session.hasOpenDocument(); }));
}

} // namespace
} // namespace cv::app
