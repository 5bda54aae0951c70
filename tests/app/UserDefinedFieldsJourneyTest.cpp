// Database > User Defined Fields... through the real menu over the example database: a field
// added in the window is stored with the database and shows at once in the statistics menu and
// the folder fields; a renamed field's list column takes the new name without a restart; Cancel
// after a change asks before it discards, and the edit window's user-defined tab shows the field.

#include "DocumentWindowFixture.h"
#include "app/WindowCommands.h"
#include "app/WindowSetMenus.h"
#include "document/CBComicDocument.h"
#include "folders/CBTableColumnSet.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/store/Context.h"
#include "ui/CBCheckboxMessageController.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
using userfields::CBUserDefinedFieldsWindowController;

class UserDefinedFieldsJourneyTest : public DocumentWindowFixture
{
protected:
    static QAction* itemIn(const QMenu* menu, const QString& title)
    {
        if (!menu)
            return nullptr;
        for (QAction* item : menu->actions()) {
            if (item->text() == title)
                return item;
            if (QAction* found = itemIn(item->menu(), title))
                return found;
        }
        return nullptr;
    }
    QAction* menuItem() const
    {
        for (QMenu* menu : parts.commands->menuBar().menus())
            if (QAction* found = itemIn(menu, u"User Defined Fields..."_s))
                return found;
        return nullptr;
    }

    // Chooses the menu item and runs `drive` on the fields window once it shows. Answers whether
    // the window showed.
    bool runWindow(const std::function<void(CBUserDefinedFieldsWindowController&)>& drive)
    {
        QAction* item = menuItem();
        if (!item)
            return false;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            const bool showed = QTest::qWaitFor([&] {
                return qobject_cast<CBUserDefinedFieldsWindowController*>(
                           QApplication::activeModalWidget()) != nullptr;
            });
            if (!showed)
                return;
            auto* window = qobject_cast<CBUserDefinedFieldsWindowController*>(
                QApplication::activeModalWidget());
            if (!window)
                return;
            shown = true;
            drive(*window);
            if (window->isVisible())
                window->close();
        });
        item->trigger();
        return shown;
    }

    // Adds a field of `type` with the Add Field button's menu and names it in the outline.
    static void addNamed(CBUserDefinedFieldsWindowController& window, int type, const QString& name)
    {
        window.addButton()->menu()->actions().at(type)->trigger();
        QTreeWidgetItem* current = window.outline()->currentItem();
        ASSERT_NE(current, nullptr);
        window.outline()->closePersistentEditor(current, 0);
        current->setText(0, name);
        QTest::qWait(20);
    }

    QStringList statisticsFields(const QString& category) const
    {
        QStringList names;
        QToolButton* button = parts.commands->windowMenus().statisticsFolderButton();
        for (const QAction* item : button->menu()->actions())
            if (item->text() == category && item->menu())
                for (const QAction* inner : item->menu()->actions())
                    names.append(inner->text());
        return names;
    }

    QStringList headers() const
    {
        QStringList names;
        const QHeaderView* header = lists().listView()->header();
        for (int visual = 0; visual < header->count(); ++visual)
            names.append(
                listModel().headerData(header->logicalIndex(visual), Qt::Horizontal).toString());
        return names;
    }
};

TEST_F(UserDefinedFieldsJourneyTest, AFieldAddedShowsAtOnceAndIsStored)
{
    writeExample();
    openPackage();
    ASSERT_NE(menuItem(), nullptr);
    EXPECT_TRUE(menuItem()->isEnabled());
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        EXPECT_EQ(window.objectName(), u"UserDefinedFields"_s);
        addNamed(window, UserDefinedFieldType::PickList, u"Mood"_s);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    const auto field =
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Mood"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->fieldType, UserDefinedFieldType::PickList);
    EXPECT_FALSE(session.context()->hasChanges()); // stored with the database
    // The statistics menu offers it at once; a pick list also groups folders.
    EXPECT_TRUE(statisticsFields(u"User Defined"_s).contains(u"Mood"_s))
        << statisticsFields(u"User Defined"_s).join(u", ").toStdString();
    EXPECT_EQ(registry.folderMetadataForKey(u"Mood"_s).categoryName, u"User Defined"_s);

    // A second run of the program finds it.
    reopen();
    EXPECT_TRUE(session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Mood"_s));
}

TEST_F(UserDefinedFieldsJourneyTest, ARenamedFieldRenamesItsColumnWithoutARestart)
{
    writeExample();
    openPackage();
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Text, u"Shelf"_s);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    const auto shelf =
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Shelf"_s);
    ASSERT_TRUE(shelf);
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(CBTableColumnSet::Kind::Columns);
    set.setColumnSetName(u"With shelf"_s);
    set.setColumns({CBTableColumn::tableColumnWithKey(u"Title"_s, true, true),
                    CBTableColumn::tableColumnWithKey(shelf->metaKey, true, true)});
    ASSERT_TRUE(set.saveSetInDocument(preferences));
    defaults.setValue(QString(SetPreferenceKeys::kCurrentColumnSet), set.UUID());
    parts.setMenus->updateCustomColumnFieldsMenu();
    lists().list().rebuildColumns(lists().countersShown());
    ASSERT_TRUE(headers().contains(u"Shelf"_s)) << headers().join(u", ").toStdString();

    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        for (QTreeWidgetItemIterator it(window.outline()); *it; ++it)
            if ((*it)->text(0) == u"Shelf"_s)
                window.outline()->setCurrentItem(*it);
        window.outline()->currentItem()->setText(0, u"Location Shelf"_s);
        QTest::qWait(20);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(headers().contains(u"Location Shelf"_s)) << headers().join(u", ").toStdString();
}

TEST_F(UserDefinedFieldsJourneyTest, CancelAfterAChangeAsksAndKeepsNothing)
{
    writeExample();
    openPackage();
    const qsizetype before = session.document()->userDefinedFields().count();
    alerts.answerNext(1); // "Yes": discard
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Date, u"Bought"_s);
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    }));
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().message, u"Discard field changes?"_s);
    EXPECT_EQ(session.document()->userDefinedFields().count(), before);
}

// Removing a stored field asks in the message with its "Do not show this message again" box,
// then OK warns of the loss; the field leaves the database, and the next removal asks nothing.
TEST_F(UserDefinedFieldsJourneyTest, RemovingAStoredFieldAsksTwiceAndTheChoiceIsKept)
{
    writeExample();
    openPackage();
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Text, u"Gone"_s);
        addNamed(window, UserDefinedFieldType::Text, u"Also gone"_s);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    ASSERT_TRUE(session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Gone"_s));
    QString asked;
    alerts.answerNext(0); // "Changes found": Yes
    EXPECT_TRUE(runWindow([&asked](CBUserDefinedFieldsWindowController& window) {
        for (QTreeWidgetItemIterator it(window.outline()); *it; ++it)
            if ((*it)->text(0) == u"Gone"_s)
                window.outline()->setCurrentItem(*it);
        QTimer::singleShot(0, [&asked] {
            auto* message =
                qobject_cast<CBCheckboxMessageController*>(QApplication::activeModalWidget());
            if (!message)
                return;
            asked = message->messageTextField()->text();
            message->checkboxButton()->setChecked(true);
            message->commitWindow();
        });
        QTest::mouseClick(window.removeButton(), Qt::LeftButton);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(asked, u"Deleting a field could cause data loss. Continue?"_s);
    EXPECT_EQ(alerts.asked().last().message, u"Changes found"_s);
    EXPECT_FALSE(
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Gone"_s));
    EXPECT_FALSE(defaults.boolValue(u"kPreferencesShowUDFDeleteWarning"_s));

    // Switched off: the next removal asks only "Changes found".
    alerts.answerNext(0);
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        for (QTreeWidgetItemIterator it(window.outline()); *it; ++it)
            if ((*it)->text(0) == u"Also gone"_s)
                window.outline()->setCurrentItem(*it);
        QTest::mouseClick(window.removeButton(), Qt::LeftButton);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    EXPECT_FALSE(
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Also gone"_s));
    EXPECT_TRUE(alerts.scriptUsedUp());
}

// A field made in the window is a list column that Edit in List writes to, and is saved.
TEST_F(UserDefinedFieldsJourneyTest, AFieldsColumnIsEditedInTheList)
{
    writeExample();
    openPackage(2);
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Text, u"Shelf"_s);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    const auto shelf =
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Shelf"_s);
    ASSERT_TRUE(shelf);
    const CBTableColumnMetadata row = registry.tableColumnMetadataForKey(shelf->metaKey);
    ASSERT_FALSE(row.columnKey.isEmpty());
    QTest::qWait(50);
    std::vector<mainwindow::ListColumn> columns = listModel().columns();
    columns.push_back(mainwindow::ListColumns::column(row, u"Shelf"_s, 120, false));
    listModel().setColumns(std::move(columns));

    parts.commands->registry()
        .find(QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton))
        ->trigger();
    mainwindow::ItemListView& view = *lists().listView();
    const QModelIndex cell = listModel().index(0, listModel().columnOfKey(row.columnKey));
    QStringList keys;
    for (const mainwindow::ListColumn& column : listModel().columns())
        keys.append(column.key);
    ASSERT_TRUE(cell.isValid()) << row.columnKey.toStdString() << " in "
                                << keys.join(u", ").toStdString();
    view.setFocus();
    view.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    QTest::keyClick(&view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"Box 3"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    auto* comic = dynamic_cast<model::CBCollectible*>(listModel().objectAt(0));
    ASSERT_NE(comic, nullptr);
    const model::CBUserDefinedValue* value =
        comic->userDefinedValues().getUserDefinedValueForMetaKey(shelf->metaKey);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->stringValue(), u"Box 3"_s);
    parts.commands->registry()
        .find(QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton))
        ->trigger();
    EXPECT_FALSE(session.context()->hasChanges());
}

} // namespace
} // namespace cv::app
