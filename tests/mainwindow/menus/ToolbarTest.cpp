/*
 * Tests the toolbar from its stored arrangement to the buttons on screen. A stored value is first
 * checked and turned into a list of identifiers, and the toolbar makes its actions from that list.
 * Validating with a selection snapshot then enables or disables the buttons. The customize dialog
 * edits a copy of the arrangement, which reaches the settings and the toolbar only when it is
 * committed. Settings are kept in memory, so each test starts from the default arrangement.
 */
#include "mainwindow/covers/ToolbarItems.h"
#include "mainwindow/menus/ToolbarLayout.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "mainwindow/widgets/menus/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using namespace Qt::StringLiterals;
using document::SelectedRow;
using document::SelectionSnapshot;

// Holds a plain QVariant, so a test can also put in values of the wrong type. A default one is
// invalid and stands for "nothing stored".
class MemorySettings : public ToolbarSettings
{
public:
    QVariant storedIdentifiers() const override { return stored; }
    void storeIdentifiers(const QStringList& identifiers) override { stored = identifiers; }
    QVariant stored;
};

// The role chooses what is read from each row; Qt::UserRole gives the identifier behind the
// visible text.
QStringList listed(const QListWidget* list, int role)
{
    QStringList entries;
    for (int row = 0; row < list->count(); ++row)
        entries.append(list->item(row)->data(role).toString());
    return entries;
}

QStringList allowed()
{
    QStringList identifiers;
    for (const QLatin1String& identifier : ToolbarItems::allowedIdentifiers())
        identifiers.append(identifier);
    return identifiers;
}

TEST(ToolbarLayout, StoredArrangementsAreCheckedBeforeUse)
{
    struct Case {
        const char* name;
        QVariant stored;
        QStringList expected;
    };
    // An empty list is a valid choice and stays empty, while a value of the wrong kind gives the
    // defaults. The list of numbers belongs to the second group: it does not count as a list whose
    // items are all unknown. In the last case the unknown item and the second editItem are
    // dropped, but separators and spaces may repeat.
    const Case cases[] = {
        {"nothing stored", QVariant(), defaultToolbarIdentifiers()},
        {"not a list", QVariant(42), defaultToolbarIdentifiers()},
        {"a list of numbers", QVariantList{1, 2}, defaultToolbarIdentifiers()},
        {"emptied by the user", QStringList{}, {}},
        {"unknown and repeated items",
         QStringList{u"editItem"_s, u"launchRockets"_s, u"editItem"_s, u"separator"_s,
                     u"separator"_s, u"flexibleSpace"_s, u"flexibleSpace"_s},
         {u"editItem"_s, u"separator"_s, u"separator"_s, u"flexibleSpace"_s, u"flexibleSpace"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettings settings;
        settings.stored = c.stored;
        EXPECT_EQ(toolbarIdentifiers(settings), c.expected);
    }
}

class ToolbarTest : public ::testing::Test
{
protected:
    ToolbarTest()
    {
        // The window is the toolbar's parent and deletes it. Registry and settings are members, so
        // they already exist when this body runs.
        toolbar = new MainToolbar(registry, settings, &window);
        window.addToolBar(toolbar);
        window.resize(1000, 200);
        window.show();
        // Lets the window lay out and show its toolbar before a test asks for buttons. The width
        // matters too, since a QToolBar hides the items that don't fit.
        QApplication::processEvents();
    }

    // Takes the name of the action, which can differ from the toolbar identifier: editMultiple has
    // the action editSelectedRootItems. The result is false when the action is not registered,
    // when it has no button on the toolbar, and when the button is disabled.
    bool enabledOnToolbar(const QString& actionName) const
    {
        QAction* action = registry.find(actionName);
        QWidget* button = action ? toolbar->widgetForAction(action) : nullptr;
        return button && button->isEnabled();
    }

    QMainWindow window;
    ActionRegistry registry;
    MemorySettings settings;
    MainToolbar* toolbar = nullptr;
};

TEST_F(ToolbarTest, EditMultipleIsMadeInCode)
{
    QAction* item = MainToolbar::editMultipleItem(registry);
    EXPECT_EQ(item->text(), u"Edit Multiple"_s);
    EXPECT_EQ(item->toolTip(), u"Edit Multiple"_s);
    EXPECT_EQ(item->property("tag").toInt(), 999);
    EXPECT_FALSE(item->icon().pixmap(32).isNull());
    EXPECT_EQ(ActionRegistry::nameOf(item), u"editSelectedRootItems"_s);
    // Asking again returns the same action, so the tests, the registry and the toolbar share one
    // object and its enabled state.
    EXPECT_EQ(MainToolbar::editMultipleItem(registry), item);
    EXPECT_NE(toolbar->widgetForAction(item), nullptr);
}

TEST_F(ToolbarTest, ItemsFollowTheSelection)
{
    SelectedRow lent = SelectedRow::item(u"1"_s, true, true);
    toolbar->validate(SelectionSnapshot::of({lent}));
    EXPECT_TRUE(enabledOnToolbar(u"editItem"_s));
    EXPECT_TRUE(enabledOnToolbar(u"removeItem"_s));
    EXPECT_FALSE(enabledOnToolbar(u"editSelectedRootItems"_s));
    EXPECT_FALSE(enabledOnToolbar(u"loanItem"_s));
    EXPECT_TRUE(enabledOnToolbar(u"returnItem"_s));

    const SelectedRow comic = SelectedRow::item(u"1"_s);
    // The same row is used three times; the rules count rows and don't compare them.
    toolbar->validate(SelectionSnapshot::of({comic, comic, comic}));
    EXPECT_FALSE(enabledOnToolbar(u"editItem"_s));
    EXPECT_TRUE(enabledOnToolbar(u"removeItem"_s));
    EXPECT_TRUE(enabledOnToolbar(u"editSelectedRootItems"_s));
    EXPECT_FALSE(enabledOnToolbar(u"loanItem"_s));
    EXPECT_FALSE(enabledOnToolbar(u"returnItem"_s));

    toolbar->validate(SelectionSnapshot::of({comic, comic, SelectedRow::folder()}));
    EXPECT_FALSE(enabledOnToolbar(u"editItem"_s));
    EXPECT_FALSE(enabledOnToolbar(u"removeItem"_s));
    EXPECT_FALSE(enabledOnToolbar(u"editSelectedRootItems"_s));
    EXPECT_TRUE(enabledOnToolbar(u"addManually"_s));
}

TEST_F(ToolbarTest, TheCustomizeDialogListsTheTwentyItemsInOrder)
{
    ToolbarCustomizeDialog dialog(toolbar->identifiers());
    EXPECT_EQ(listed(dialog.palette(), Qt::UserRole), allowed());
    EXPECT_EQ(dialog.palette()->count(), 20);
    EXPECT_EQ(dialog.palette()->item(4)->text(), u"Edit Multiple"_s);
    // Nothing is stored in this test, so the toolbar and the dialog opened from it start with the
    // defaults.
    EXPECT_EQ(dialog.identifiers(), defaultToolbarIdentifiers());

    // Only the space and the separator may show more than once.
    dialog.arrangement()->setCurrentRow(-1);
    // The palette lists the items in the order of allowed(), as checked above, so an index there
    // is also a palette row.
    dialog.palette()->setCurrentRow(int(allowed().indexOf(u"editItem"_s)));
    dialog.addSelected();
    // The default arrangement already holds editItem, so adding it again changes nothing.
    EXPECT_EQ(dialog.identifiers().count(u"editItem"_s), 1);
    dialog.palette()->setCurrentRow(int(allowed().indexOf(u"separator"_s)));
    dialog.addSelected();
    dialog.addSelected();
    EXPECT_EQ(dialog.identifiers().count(u"separator"_s),
              defaultToolbarIdentifiers().count(u"separator"_s) + 2);
}

TEST_F(ToolbarTest, CustomizingStoresTheArrangementAndShowsIt)
{
    // customize() runs the dialog modally and returns only when it closes. The timer has to be set
    // first, so that it fires inside the dialog's own event loop and can operate it from there.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ToolbarCustomizeDialog*>(QApplication::activeModalWidget());
        // Leaves only the lambda, not the whole test.
        ASSERT_NE(dialog, nullptr);
        dialog->arrangement()->clear();
        dialog->palette()->setCurrentRow(int(allowed().indexOf(u"toolbarPrintItem"_s)));
        dialog->addSelected();
        dialog->palette()->setCurrentRow(int(allowed().indexOf(u"loanManager"_s)));
        dialog->addSelected();
        // After the two additions the order is print, loans. Moving row 1 up by one gives loans,
        // print, which is the order expected below.
        dialog->arrangement()->setCurrentRow(1);
        dialog->moveSelected(-1);
        dialog->commitWindow();
    });
    toolbar->customize();
    const QStringList expected{u"loanManager"_s, u"toolbarPrintItem"_s};
    EXPECT_EQ(settings.stored.toStringList(), expected);
    EXPECT_EQ(toolbar->identifiers(), expected);
    ASSERT_EQ(toolbar->actions().size(), 2);
    EXPECT_EQ(toolbar->actions().first()->text(), u"Loans"_s);

    // Cancelling keeps what was stored.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ToolbarCustomizeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Changes the arrangement in the dialog first, so that cancelling has something to
        // discard.
        dialog->useDefaults();
        dialog->cancelWindow();
    });
    toolbar->customize();
    EXPECT_EQ(settings.stored.toStringList(), expected);
}

TEST_F(ToolbarTest, ControlsHandedInShowInTheirPlace)
{
    // Has no parent yet. The toolbar becomes its parent when the widget is handed over and from
    // then on owns it.
    auto* search = new QLineEdit;
    toolbar->setItemWidget(u"quickSearch"_s, search);
    EXPECT_EQ(search->parentWidget(), toolbar);
    // Rearranging twice keeps the control alive and shown.
    toolbar->setIdentifiers({u"quickSearch"_s, u"flexibleSpace"_s});
    // Moves the control from first to second place, so the toolbar has to take it out and put the
    // same object back in without deleting it.
    toolbar->setIdentifiers({u"flexibleSpace"_s, u"quickSearch"_s, u"separator"_s});
    QApplication::processEvents();
    EXPECT_TRUE(search->isVisible());
    // One action for each identifier, the one that carries the control included.
    EXPECT_EQ(toolbar->actions().size(), 3);
}

} // namespace
} // namespace cv::mainwindow
