// The document's edit command through the comic edit sheet, on a real database package: the
// command opens the comic edit window on the selected comics, OK saves what was typed into the
// package, Cancel leaves the items alone, and either end lets the next edit open.

#include "document/CommandFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "document/ItemEditing.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <optional>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;

// Both tests watch an edit end in two places: endCode keeps the code the sheet reports, and
// editing learns of the same end through didEndEditSheet. The sheet and the command share one
// database fixture, so a title typed in the window can be followed through to the stored items.
class ComicEditSheetTest : public testing::Test
{
protected:
    // The callback reaches editing, which is constructed after sheet, so the sheet must not report
    // an end while it is being constructed.
    ComicEditSheetTest()
        : registry(support.path())
        , sheet(&mainWindow, db.context(), undoStack, alerts, host(), {}, [this](int code) {
            endCode = code;
            editing.didEndEditSheet(code);
        })
    {
        mainWindow.show();
    }

    CBEditItemWindow::Host host()
    {
        CBEditItemWindow::Host made;
        made.metadata = &registry;
        return made;
    }

    // Reads the titles back after a reopen, so they come from the package and not from the edited
    // objects. Sorting makes the result independent of item order, so expected lists must be
    // written in sorted order.
    QStringList storedTitles()
    {
        db.reopen();
        QStringList titles;
        for (const model::CBCollectible* item : db.allItems())
            titles.append(item->Title());
        titles.sort();
        return titles;
    }

    // Declaration order matters from here on: registry needs the path of support, sheet needs the
    // members above it, and editing takes a reference to sheet.
    QTemporaryDir support;
    test::FolderRegistry registry;
    test::CommandFixture db;
    test::ScriptedAlerts alerts;
    QUndoStack undoStack;
    QMainWindow mainWindow;
    // Empty until an edit ends, then 0 for Cancel or nothing to edit and 1 for OK. It is not reset
    // between edits.
    std::optional<int> endCode;
    CBComicEditSheet sheet;
    document::ItemEditing editing{db, db, sheet};
};

TEST_F(ComicEditSheetTest, TheCommandOpensTheWindowOnTheSelectedComicsAndOkSaves)
{
    model::CBComic* first = db.addComic(u"First"_s);
    model::CBComic* second = db.addComic(u"Second"_s);
    db.addComic(u"Third"_s);
    db.saveDocument(nullptr);

    db.selectItems(std::vector{first, second});
    ASSERT_TRUE(editing.editSelectedRootItems());
    ASSERT_NE(sheet.window(), nullptr);
    EXPECT_EQ(sheet.window()->selectedCollectibles(), (CBEditItemWindow::Items{first, second}));
    EXPECT_TRUE(sheet.window()->isEditingMultiple());
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_EQ(sheet.window()->windowModality(), Qt::WindowModal) << "a sheet over the main window";
    // The first window is still open here, so the command has to refuse.
    EXPECT_FALSE(editing.editSelectedRootItems()) << "one edit at a time";
    QTest::mouseClick(sheet.window()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(endCode, 0);
    EXPECT_FALSE(editing.isEditing());
    EXPECT_EQ(sheet.window(), nullptr);

    db.select({first});
    ASSERT_TRUE(editing.editSelectedRootItems()) << "the next edit opens after Cancel";
    auto* title = qobject_cast<CBClearableTextField*>(sheet.window()->control(u"Title"_s));
    ASSERT_NE(title, nullptr);
    title->setText(u"First, renamed"_s);
    QTest::mouseClick(sheet.window()->okButton(), Qt::LeftButton);
    // The Cancel above left 0 here, so 1 can only come from this second edit.
    EXPECT_EQ(endCode, 1);
    EXPECT_EQ(first->Title(), u"First, renamed"_s);
    EXPECT_FALSE(editing.isEditing());
    EXPECT_EQ(sheet.window(), nullptr) << "the sheet is free once its edit ended";
    // Second was in the cancelled edit and Third was never selected, so both must keep their
    // titles.
    EXPECT_EQ(storedTitles(), (QStringList{u"First, renamed"_s, u"Second"_s, u"Third"_s}));
}

TEST_F(ComicEditSheetTest, NothingToEditEndsTheEditAtOnce)
{
    // Calls the sheet directly, without the command. An empty endCode would not equal 0, so the
    // check also proves that the callback ran.
    sheet.open({}, {});
    EXPECT_EQ(endCode, 0);
    EXPECT_EQ(sheet.window(), nullptr);
}

} // namespace
} // namespace cv
