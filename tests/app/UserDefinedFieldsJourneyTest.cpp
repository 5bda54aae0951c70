// Database > User Defined Fields... through the real menu over the example database: a field
// added in the window is stored with the database and shows at once in the statistics menu and
// the folder fields; a renamed field's list column takes the new name without a restart; Cancel
// after a change asks before it discards, and the edit window's user-defined tab shows the field.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowSetMenus.h"
#include "app/window/WindowDetails.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBStoryPanel.h"
#include "folders/CBTableColumnSet.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "ui/CBCheckboxMessageController.h"
#include "userfields/CBUserDefinedFieldsController.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"
#include "userfields/widgets/CBUserDefinedTabView.h"
#include "userfields/widgets/LookupItemList.h"
#include "userfields/widgets/PickListPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <iterator>
#include <optional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
using userfields::CBUserDefinedFieldsWindowController;

// Drives the fields window from the menu action: a callback posted beforehand works inside the
// window's modal loop, adding, renaming, moving, retyping or removing rows of its outline. The
// tests then read the outcome from the session's document, the list, the registry or the menus,
// several of them after reopening the package. Alert answers are scripted ahead of the step that
// raises the alert. Comics and stories belong to the session they were read from, so an id is kept
// across a reopen and the object fetched again. A derived fixture, built by hand, plays two
// program runs over one settings file and package.
class UserDefinedFieldsJourneyTest : public DocumentWindowFixture
{
protected:
    explicit UserDefinedFieldsJourneyTest(const QString& settingsFile = QString())
        : DocumentWindowFixture(settingsFile)
    {
    }

    // Searches depth first and compares the whole title exactly, so the dots of "User Defined
    // Fields..." count. A title on the menu itself is met before the same title in a submenu
    // further down.
    static QAction* itemIn(const QMenu* menu, const QString& title)
    {
        // Ends the recursion: an action without a submenu hands in a null menu.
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
    // Looks the action up anew on each call, so the result reflects the menu bar as it is now.
    // Null means no menu of the bar holds the title.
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
        // A missing menu item is answered with false rather than a crash, so the caller's
        // expectation on the result reports it.
        QAction* item = menuItem();
        if (!item)
            return false;
        bool shown = false;
        // Posted before the trigger because trigger() is expected to stay in the modal window
        // until it closes; the zero timer fires in that nested event loop. The lambda holds
        // references to `shown` and `drive`, which live as long as this call does.
        QTimer::singleShot(0, [&] {
            // Polls until the active modal widget is of the wanted class, since the window need
            // not be up yet when the timer fires. On a timeout `shown` stays false and `drive` is
            // not run.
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
            // A driver that clicked OK or Cancel has normally closed the window already. One that
            // returned early, or whose OK was refused, leaves it open, and it must be closed here
            // or trigger() would not return. Closing a window with changes can raise the discard
            // question, which then needs a scripted answer.
            if (window->isVisible())
                window->close();
        });
        item->trigger();
        return shown;
    }

    // Adds a field of `type` with the Add Field button's menu and names it in the outline.
    static void addNamed(CBUserDefinedFieldsWindowController& window, int type, const QString& name)
    {
        // The type constant doubles as the index into the button's menu, so the menu must list the
        // types in the order of their numbers. at() asserts when the type lies outside the menu.
        window.addButton()->menu()->actions().at(type)->trigger();
        QTreeWidgetItem* current = window.outline()->currentItem();
        // The new row is expected to be the current one. A failed ASSERT in a helper leaves just
        // the helper: the driver that called it goes on.
        ASSERT_NE(current, nullptr);
        // The name editor opened for the new row is closed first, so that it cannot write its own
        // text over the name set on the item next.
        window.outline()->closePersistentEditor(current, 0);
        current->setText(0, name);
        // Gives the event loop a moment, so that work the window queued on the change is done
        // before the next step looks at the rows.
        QTest::qWait(20);
    }

    // Answers the first row, in tree order, whose first column equals the name with the same case,
    // or null. Callers look the row up again for each step instead of keeping the pointer, which
    // would not survive the outline being filled anew.
    static QTreeWidgetItem* rowNamed(const CBUserDefinedFieldsWindowController& window,
                                     const QString& name)
    {
        for (QTreeWidgetItemIterator it(window.outline()); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // Drops the named field on a group: 0 both lists, 1 the comics, 2 the stories.
    static void moveToGroup(CBUserDefinedFieldsWindowController& window, const QString& name,
                            int group)
    {
        QTreeWidgetItem* row = rowNamed(window, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        // The item's role holds an index into the controller's rows, and that row's `copy` is what
        // the drop call expects. The index is read at the moment of the drop, as a move can change
        // the order of the rows.
        const int copy =
            window.controller().rows()[size_t(row->data(0, Qt::UserRole + 1).toInt())].copy;
        window.dropCopyOnGroup(copy, group, -1);
    }
    // Chooses another type in the field's type cell.
    static void retype(CBUserDefinedFieldsWindowController& window, const QString& name, int type)
    {
        QTreeWidgetItem* row = rowNamed(window, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        // Setting the cell's text stands in for choosing from its list, so it has to be the full
        // type string and not the number.
        row->setText(1, UserDefinedFieldTypes::fullTypeString(type));
        QTest::qWait(20);
    }
    std::optional<UserDefinedFieldDefinition> fieldNamed(const QString& name) const
    {
        // Asks the document that is open now, so after a reopen the answer comes from what was
        // stored. The definition is returned by value and stays usable when the document changes,
        // but it does not follow a later rename or retype.
        return session.document()->userDefinedFields().findUserDefinedFieldByFieldName(name);
    }
    // The value's text as it is stored (a date's day-month-year), or nothing without a value.
    std::optional<QString> valueOf(model::CBItem& item, const QString& fieldName) const
    {
        const auto field = fieldNamed(fieldName);
        // An unknown field and a field without a value give the same empty answer; a stored empty
        // text gives an optional that holds an empty string. Tests that need to tell the first two
        // apart check fieldNamed() as well.
        if (!field)
            return std::nullopt;
        // Values are found by the field's meta key, not by its name, so the name is first turned
        // into a definition.
        const model::CBUserDefinedValue* value =
            item.userDefinedValues().getUserDefinedValueForMetaKey(field->metaKey);
        if (!value)
            return std::nullopt;
        return value->unformattedStringValue();
    }
    // The first comic the list shows (rows of folders aside), once the list, made again after
    // the fields window, shows one.
    model::CBComic* firstComic() const
    {
        model::CBComic* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            // The row count is read afresh at each poll, because the list can still be filling.
            // The cast gives null for a row that is no comic and the loop moves on; with rows
            // folder, comic, comic it stops at row 1.
            for (int row = 0; row < listModel().rowCount() && !found; ++row)
                found = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
            return found != nullptr;
        });
        // Null after the timeout, so callers assert on the result before using it.
        return shown ? found : nullptr;
    }
    // Finds a comic again after a reopen, when the pointer from the earlier session can no longer
    // be used. It fetches from the context directly, so neither the list's filter nor its order
    // matters.
    model::CBComic* comicWithId(qint64 id) const
    {
        for (model::Reflectable* object : session.context()->fetch({u"Comic"_s}).objects)
            if (auto* comic = dynamic_cast<model::CBComic*>(object);
                comic && comic->uniqueID() == id)
                return comic;
        return nullptr;
    }
    // No question about data loss is asked in these runs.
    void noLossWarnings()
    {
        using userfields::CBUserDefinedFieldsController;
        // Has to run before the window is driven: with these switches on, a retype or removal
        // opens a message of its own that the alert script does not answer, and the driver would
        // wait inside it.
        for (const QString& key : {CBUserDefinedFieldsController::kChangeFieldTypeWarningKey,
                                   CBUserDefinedFieldsController::kChangeTableViewTypeWarningKey,
                                   CBUserDefinedFieldsController::kDeleteWarningKey})
            defaults.setValue(key, false);
    }

    // Goes two levels deep: the entry titled with the category, then the texts of its submenu. A
    // missing category gives an empty list, so a contains() check simply fails.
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

    // Column titles from left to right as shown. The header counts visual positions while the
    // model knows logical columns, hence logicalIndex(): if the user dragged logical column 2 to
    // the front, visual 0 asks the model for column 2.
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
    // Asserted first because the next line dereferences the action.
    ASSERT_NE(menuItem(), nullptr);
    EXPECT_TRUE(menuItem()->isEnabled());
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        EXPECT_EQ(window.objectName(), u"UserDefinedFields"_s);
        addNamed(window, UserDefinedFieldType::PickList, u"Mood"_s);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    const auto field =
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Mood"_s);
    // The lookup gives an optional, which must hold a definition before its type is read.
    ASSERT_TRUE(field);
    EXPECT_EQ(field->fieldType, UserDefinedFieldType::PickList);
    EXPECT_FALSE(session.context()->hasChanges()); // stored with the database
    // The statistics menu offers it at once; a pick list also groups folders.
    EXPECT_TRUE(statisticsFields(u"User Defined"_s).contains(u"Mood"_s))
        << statisticsFields(u"User Defined"_s).join(u", ").toStdString();
    // The registry is a separate consumer of the new field, asked here with the field's name as
    // the key.
    EXPECT_EQ(registry.folderMetadataForKey(u"Mood"_s).categoryName, u"User Defined"_s);

    // A second run of the program finds it.
    reopen();
    // Reopening reads the package again, so this passes only if OK wrote the field, not merely if
    // the open document knew it.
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
    // The definition is fetched after OK because the column below needs the meta key the field has
    // in the document.
    const auto shelf =
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Shelf"_s);
    ASSERT_TRUE(shelf);
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(CBTableColumnSet::Kind::Columns);
    set.setColumnSetName(u"With shelf"_s);
    // The field's column is named by its meta key, not by its title. A header text is therefore
    // something the program has to look up, and that is what the rename puts to the test.
    set.setColumns({CBTableColumn::tableColumnWithKey(u"Title"_s, true, true),
                    CBTableColumn::tableColumnWithKey(shelf->metaKey, true, true)});
    ASSERT_TRUE(set.saveSetInDocument(preferences));
    // The order matters: the set is saved first, then made the current one by its UUID, and after
    // that the menu and the list columns are rebuilt from it.
    defaults.setValue(QString(SetPreferenceKeys::kCurrentColumnSet), set.UUID());
    parts.setMenus->updateCustomColumnFieldsMenu();
    lists().list().rebuildColumns(lists().countersShown());
    // The old title must be on screen before the rename, or the check at the end would not show
    // that an existing column was updated.
    ASSERT_TRUE(headers().contains(u"Shelf"_s)) << headers().join(u", ").toStdString();

    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        // Selects the stored row and edits its text directly. No editor is closed as in
        // addNamed(), since this row was not just added.
        for (QTreeWidgetItemIterator it(window.outline()); *it; ++it)
            if ((*it)->text(0) == u"Shelf"_s)
                window.outline()->setCurrentItem(*it);
        window.outline()->currentItem()->setText(0, u"Location Shelf"_s);
        QTest::qWait(20);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    // No rebuildColumns() call follows the second window, so the new title can only come from what
    // OK itself set off.
    EXPECT_TRUE(headers().contains(u"Location Shelf"_s)) << headers().join(u", ").toStdString();
}

TEST_F(UserDefinedFieldsJourneyTest, CancelAfterAChangeAsksAndKeepsNothing)
{
    writeExample();
    openPackage();
    // The example may bring fields of its own, so the count is compared with this starting value
    // rather than with zero.
    const qsizetype before = session.document()->userDefinedFields().count();
    // The answer is queued before the window opens, because the question comes up while the Cancel
    // click is still being handled.
    alerts.answerNext(1); // "Yes": discard
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Date, u"Bought"_s);
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    }));
    // Guards last(), which must not be called on an empty list.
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
        // Two fields are made: the first is removed with the question asked, the second after the
        // question has been switched off.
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
        // The remove click below stays inside the modal message, so the reply is posted beforehand
        // and runs in that message's event loop. By then the active modal widget is the message
        // and no longer the fields window.
        QTimer::singleShot(0, [&asked] {
            auto* message =
                qobject_cast<CBCheckboxMessageController*>(QApplication::activeModalWidget());
            // Without the message `asked` stays empty, and the comparison after the window reports
            // it.
            if (!message)
                return;
            asked = message->messageTextField()->text();
            // Ticked before the message is committed, so that the choice is part of what gets
            // committed.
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
    // The tick box is stored the other way round: ticking "Do not show" leaves the show switch
    // false.
    EXPECT_FALSE(defaults.boolValue(u"kPreferencesShowUDFDeleteWarning"_s));

    // Switched off: the next removal asks only "Changes found".
    alerts.answerNext(0);
    // Nothing is posted here to answer a checkbox message, since the removal should not open one.
    EXPECT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        for (QTreeWidgetItemIterator it(window.outline()); *it; ++it)
            if ((*it)->text(0) == u"Also gone"_s)
                window.outline()->setCurrentItem(*it);
        QTest::mouseClick(window.removeButton(), Qt::LeftButton);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    EXPECT_FALSE(
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Also gone"_s));
    // Each queued answer was for one "Changes found" question, so a used-up script shows that the
    // question came up in both runs.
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
    // An empty columnKey is how the next line recognises that the registry does not know the
    // field, so the new field must already be registered when the window has closed.
    const CBTableColumnMetadata row = registry.tableColumnMetadataForKey(shelf->metaKey);
    ASSERT_FALSE(row.columnKey.isEmpty());
    QTest::qWait(50);
    // Works on a copy of the present columns and hands it back, which puts the field's column last
    // and keeps the others. No column set is involved, unlike in the rename test.
    std::vector<mainwindow::ListColumn> columns = listModel().columns();
    columns.push_back(mainwindow::ListColumns::column(row, u"Shelf"_s, 120, false));
    listModel().setColumns(std::move(columns));

    // Edit mode is switched on through the same action the user has; the same action is triggered
    // again at the end to leave it.
    parts.commands->registry()
        .find(QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton))
        ->trigger();
    mainwindow::ItemListView& view = *lists().listView();
    // The column is looked up by key instead of assuming the last position. A key the list did not
    // take gives an invalid index, and the assertion below then prints the keys it has.
    const QModelIndex cell = listModel().index(0, listModel().columnOfKey(row.columnKey));
    QStringList keys;
    for (const mainwindow::ListColumn& column : listModel().columns())
        keys.append(column.key);
    ASSERT_TRUE(cell.isValid()) << row.columnKey.toStdString() << " in "
                                << keys.join(u", ").toStdString();
    view.setFocus();
    // NoUpdate moves the current cell without touching the selection; F2 edits the current cell.
    view.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    QTest::keyClick(&view, Qt::Key_F2);
    // indexWidget() gives the editor open on that cell. It is null if the cell refused editing,
    // and a QLineEdit is expected for a text field.
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"Box 3"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Row 0 is the row that was edited, so the value is read from the object behind it rather than
    // from the displayed cell.
    auto* comic = dynamic_cast<model::CBCollectible*>(listModel().objectAt(0));
    ASSERT_NE(comic, nullptr);
    const model::CBUserDefinedValue* value =
        comic->userDefinedValues().getUserDefinedValueForMetaKey(shelf->metaKey);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->stringValue(), u"Box 3"_s);
    parts.commands->registry()
        .find(QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton))
        ->trigger();
    // The test makes no save call of its own, so a context without changes means that editing in
    // the list, or leaving edit mode, saved the value.
    EXPECT_FALSE(session.context()->hasChanges());
}

// Fields of all seven types on comics and stories, retyped or moved to other lists in the
// window: each value is found in its own field at the next opening, converted where the type
// changed, and no field is made on the way.
TEST_F(UserDefinedFieldsJourneyTest, RetypedAndMovedFieldsKeepTheirValuesAtTheNextOpening)
{
    using namespace UserDefinedFieldType;
    // One field's way through the test: made with `type` in `group`, given `typed`, then changed
    // to `newType` and `newGroup`.
    struct Case {
        QString name;
        int type;
        int group; // 0 both lists, 1 the comics, 2 the stories
        QString typed;
        int newType; // the same type when only moved
        int newGroup;
        QString kept; // the stored text at the next opening; empty: as stored at first
    };
    // Groups either stay or widen to both lists (1 to 0, 2 to 0), so the item that holds a value
    // still belongs to the field's lists afterwards. Moving a field away from its item's list is
    // not part of this table.
    const Case cases[] = {
        {u"Note"_s, Text, 0, u"14"_s, WholeNumber, 0, u"14"_s},
        {u"Signed"_s, PickList, 1, u"Silver"_s, CheckboxList, 1, u"Silver"_s},
        {u"Count"_s, WholeNumber, 1, u"7"_s, Text, 1, u"7"_s},
        {u"Paid"_s, DecimalNumber, 1, u"2.5"_s, Text, 1, u"2.5"_s},
        {u"Read"_s, Checkbox, 1, u"1"_s, Checkbox, 0, u"1"_s},
        {u"Bought"_s, Date, 1, u"5-3-2010"_s, Date, 0, QString()}, // as stored at first
        {u"Colours"_s, CheckboxList, 2, u"Red"_s, PickList, 0, u"Red"_s},
    };
    // Needed because several cases are retyped, and no driver step here answers the warning about
    // it.
    noLossWarnings();
    writeExample();
    openPackage(2);
    ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
        for (const Case& c : cases) {
            addNamed(window, c.type, c.name);
            moveToGroup(window, c.name, c.group);
        }
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    model::CBComic* comic = firstComic();
    ASSERT_NE(comic, nullptr);
    // The story is created in the session's context and belongs to no comic until addToMany() puts
    // it into "Stories".
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, *session.context()));
    ASSERT_NE(story, nullptr);
    comic->addToMany(*comic->propertyNamed(u"Stories"), story);
    // Chooses the item that carries a case's value: the story for group 2, the comic for 0 and 1.
    // Valid only until the reopen, because both pointers belong to this session.
    const auto holder = [&](int group) -> model::CBItem& {
        return group == 2 ? static_cast<model::CBItem&>(*story) : *comic;
    };
    QMap<QString, QString> storedAtFirst;
    for (const Case& c : cases) {
        holder(c.group).userDefinedValues().addUserDefinedValueFromString(c.typed,
                                                                          *fieldNamed(c.name));
        // What the store made of the typed text is recorded, since it need not look the same as
        // what was typed. A value that was not taken is recorded as an empty text and caught by
        // the check near the end.
        storedAtFirst.insert(c.name, valueOf(holder(c.group), c.name).value_or(QString()));
    }
    parts.commands->saveChanges();
    // Read after the save and before the reopen; the id is the link to the same comic in the next
    // session.
    const qint64 comicId = comic->uniqueID();
    // Taken after the seven fields are in, so an extra field made by retyping, moving or reading
    // the values back would change the count.
    const qsizetype fields = session.document()->userDefinedFields().count();

    alerts.answerNext(0); // "Changes found": Yes
    ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
        // Both changes go by the field's name, which stays the same, and are made in one window
        // before a single OK. "Colours" goes through both: CheckboxList to PickList, then group 2
        // to 0.
        for (const Case& c : cases) {
            if (c.newType != c.type)
                retype(window, c.name, c.newType);
            if (c.newGroup != c.group)
                moveToGroup(window, c.name, c.newGroup);
        }
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));

    reopen(2);
    EXPECT_EQ(session.document()->userDefinedFields().count(), fields);
    comic = comicWithId(comicId);
    ASSERT_NE(comic, nullptr);
    const std::vector<model::CBComicStory*> stories = comic->rankedStories();
    // Exactly one story is expected, which also makes front() below valid.
    ASSERT_EQ(stories.size(), 1u);
    for (const Case& c : cases) {
        const auto field = fieldNamed(c.name);
        ASSERT_TRUE(field) << c.name.toStdString();
        EXPECT_EQ(field->fieldType, c.newType) << c.name.toStdString();
        // Uses the group the value was entered in, not `newGroup`: "Colours" is now in both lists,
        // but its value is still the story's.
        model::CBItem& item = c.group == 2 ? static_cast<model::CBItem&>(*stories.front())
                                           : static_cast<model::CBItem&>(*comic);
        // "Count" has its own text, so "7" is expected; "Bought" leaves it empty, so the date text
        // recorded before the change is used.
        const QString kept = c.kept.isEmpty() ? storedAtFirst.value(c.name) : c.kept;
        // Without this, a value missing from the start could turn the expected text into an empty
        // one and blur the comparison.
        EXPECT_FALSE(kept.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(valueOf(item, c.name), std::optional<QString>(kept)) << c.name.toStdString();
    }
}

// The "..." button of a story's pick-list field, in the story editor of a comic with a story,
// opens the pick-list manager on that field's list as the comic's own tab does; a value added
// there is offered to the story at once and, chosen, stored with it.
TEST_F(UserDefinedFieldsJourneyTest, AStorysListButtonOpensTheManagerOnItsField)
{
    writeExample();
    openPackage(2);
    noLossWarnings();
    ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::PickList, u"Mood"_s);
        // Group 2 puts the field on the stories, so the list button tested here is the one in the
        // story's tab.
        moveToGroup(window, u"Mood"_s, 2);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    const auto field = fieldNamed(u"Mood"_s);
    ASSERT_TRUE(field);
    model::CBComic* comic = firstComic();
    ASSERT_NE(comic, nullptr);
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, *session.context()));
    ASSERT_NE(story, nullptr);
    story->setValueForKey(u"Title", u"Opening Night"_s);
    comic->addToMany(*comic->propertyNamed(u"Stories"), story);
    // The story is saved before the edit window opens, so the value chosen later is a change to a
    // stored story.
    parts.commands->saveChanges();

    // Edit > Edit Comic..., the story's Edit button, its User Defined tab.
    lists().selectObjects({comic});
    parts.commands->menuBar().actionFor(u"editItem"_s)->trigger();
    // Asks for the window at each call and answers null when there is no sheet. That lets the same
    // function wait for the window to open and, at the end, for it to be gone.
    const auto editWindow = [this]() -> CBComicEditWindow* {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() && editWindow()->isVisible(); }));
    CBComicEditWindow& edit = *editWindow();
    edit.tabView()->setCurrentWidget(edit.findChild<QWidget*>(u"tabStories"_s));
    auto* stories = edit.findChild<QTableView*>(u"storiesTable"_s);
    ASSERT_NE(stories, nullptr);
    ASSERT_EQ(stories->model()->rowCount(), 1);
    // The Edit button acts on the selected story, so the row is selected before the click.
    stories->selectRow(0);
    QTest::mouseClick(edit.findChild<QPushButton*>(u"editStory"_s), Qt::LeftButton);
    CBStoryPanel* panel = edit.storyPanel();
    ASSERT_NE(panel, nullptr);
    auto* tab = panel->findChild<userfields::CBUserDefinedTabView*>(u"storyUdfTab"_s);
    ASSERT_NE(tab, nullptr);
    panel->findChild<QTabWidget*>()->setCurrentWidget(tab);
    // Lets the newly shown tab process its pending events before its controls are looked up and
    // clicked.
    QApplication::processEvents();
    // The group ties the tab's controls to one field by meta key: its "..." button and its combo
    // box, both needed below.
    const userfields::CBUserDefinedTabView::Group* group = tab->groupFor(field->metaKey);
    ASSERT_TRUE(group && group->listButton && group->combo);

    // The manager on the Mood list: Add, the new value's name, OK, OK.
    QString title;
    // Registered before the button is clicked, as the click stays inside the manager until it
    // closes. An ASSERT in this callback leaves just the callback, so the test looks at ran() and
    // at the results afterwards.
    auto manager = test::onNextModal([&](QWidget& modal) {
        auto* list = qobject_cast<userfields::LookupItemList*>(&modal);
        ASSERT_NE(list, nullptr) << modal.metaObject()->className();
        title = list->titleTextField()->text();
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        // The value panel is not assumed to exist right after the click; it gets up to two seconds
        // to appear.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->panel() != nullptr; }, 2000));
        QLineEdit* name = list->panel()->field(u"DisplayName"_s);
        // Selecting the text first makes the typed name replace whatever the field was filled
        // with.
        name->selectAll();
        QTest::keyClicks(name, u"Gloomy"_s);
        // The inner panel is confirmed first, then the manager, so the added value is taken at
        // both levels.
        QTest::mouseClick(list->panel()->okButton(), Qt::LeftButton);
        QTest::mouseClick(list->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(group->listButton, Qt::LeftButton);
    ASSERT_TRUE(manager->ran()) << "the button opened no window";
    EXPECT_EQ(title, u"List: Mood"_s);
    // Looked up again, because the tab may have built its groups anew when the manager closed and
    // the old pointer must not be relied on.
    group = tab->groupFor(field->metaKey);
    const int offered = group->combo->findText(u"Gloomy"_s);
    // findText() gives -1 when the value is not offered, and that must not reach
    // setCurrentIndex(), where it would clear the choice.
    ASSERT_GE(offered, 0) << "the story's field does not offer the added value";
    group->combo->setCurrentIndex(offered);
    // The story's panel is confirmed before the comic's window, so the chosen value has reached
    // the window when that is confirmed.
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    QTest::mouseClick(edit.okButton(), Qt::LeftButton);
    // `edit` is not used from here on: the window it refers to is going away, and the wait asks
    // editWindow() instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() == nullptr; }));

    // A second run of the program finds the value in the list and on the story.
    const qint64 comicId = comic->uniqueID();
    reopen(2);
    comic = comicWithId(comicId);
    ASSERT_NE(comic, nullptr);
    const std::vector<model::CBComicStory*> kept = comic->rankedStories();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(valueOf(*kept.front(), u"Mood"_s), std::optional<QString>(u"Gloomy"_s));
    QStringList moods;
    // Fetches the lookup items that carry this field's meta key. Comparing with a list of one
    // entry also shows that the value was not added twice.
    for (model::Object* value :
         session.context()
             ->fetch({u"UserDefinedLookupItem"_s,
                      model::Predicate::equals(u"FieldMetaKey", model::Value(field->metaKey))})
             .objects)
        moods.append(value->valueForKey(u"DisplayName").toString());
    EXPECT_EQ(moods, QStringList{u"Gloomy"_s});
}

// A database whose comics still carry a field's older definition (a field retyped before the
// comics were written with the new one) reads each value into the field it belongs to.
TEST_F(UserDefinedFieldsJourneyTest, ComicsCarryingAnOlderDefinitionAreReadIntoTheirField)
{
    writeExample();
    openPackage(2);
    ASSERT_TRUE(runWindow([](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Text, u"Count"_s);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    auto* comic = firstComic();
    ASSERT_NE(comic, nullptr);
    // The value is stored while the field is still Text, so the comic is written with the Text
    // definition.
    comic->userDefinedValues().addUserDefinedValueFromString(u"14"_s, *fieldNamed(u"Count"_s));
    parts.commands->saveChanges();
    // The field alone changes type, as it did after the comics were written.
    model::UserDefinedFields::storedDefinition(*session.context(), fieldNamed(u"Count"_s)->metaKey)
        ->setFieldType(UserDefinedFieldType::WholeNumber);
    // Saves the type changed on the stored definition directly. Going through the fields window
    // would be a different path, with its own handling of a retype, so the window is left out on
    // purpose here.
    parts.commands->saveChanges();
    const qint64 comicId = comic->uniqueID();
    const qsizetype fields = session.document()->userDefinedFields().count();

    reopen(2);
    // An unchanged count shows that reading the older definition did not add a second "Count"
    // field next to the retyped one.
    EXPECT_EQ(session.document()->userDefinedFields().count(), fields);
    comic = comicWithId(comicId);
    ASSERT_NE(comic, nullptr);
    EXPECT_EQ(valueOf(*comic, u"Count"_s), std::optional<QString>(u"14"_s));
    // The value is read a second way, through a key made of the field's meta key and a suffix, and
    // must give the same 14 as the stored text.
    EXPECT_EQ(comic->valueForKey(fieldNamed(u"Count"_s)->metaKey + u"xUDFxstring"_s).toInt(), 14);
}

// Two fields of one name could not be told apart: the window refuses an empty name or one
// another field has, as the pick-list manager refuses a duplicate value, and OK stores nothing
// while two added fields still share "New Field".
TEST_F(UserDefinedFieldsJourneyTest, EmptyAndDuplicateFieldNamesAreRefused)
{
    writeExample();
    openPackage(2);
    const qsizetype before = session.document()->userDefinedFields().count();
    // A name typed over "Mood" and the alert expected in reply.
    struct Rename {
        QString typed;
        QString title;
        QString message;
    };
    // The three cases cover no text at all, blanks only, and a name that differs from "Shelf" just
    // in case. So a name is judged without its surrounding blanks' help and without regard to
    // case.
    const Rename refused[] = {
        {QString(), u"Empty field name"_s, u"A field needs a name."_s},
        {u"  "_s, u"Empty field name"_s, u"A field needs a name."_s},
        {u"shelf"_s, u"Duplicate field name"_s, u"shelf is already the name of a field."_s},
    };
    // Each refusal is told with one OK button; the window is then cancelled ("Yes": discard).
    for (int answer = 0; answer < int(std::size(refused)) + 2; ++answer)
        alerts.answerNext(1);
    QList<QStringList> told;
    qsizetype seen = alerts.asked().size();
    // Records the newest alert of the last step, or an empty entry if the step raised none. That
    // keeps entry i of `told` in line with case i even when a refusal fails to come.
    const auto lastTold = [&] {
        if (alerts.asked().size() > seen)
            told.append(QStringList{alerts.asked().last().title, alerts.asked().last().message});
        else
            told.append(QStringList());
        seen = alerts.asked().size();
    };
    QStringList namesKept;
    bool openAfterOk = false;
    ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
        addNamed(window, UserDefinedFieldType::Text, u"Shelf"_s);
        addNamed(window, UserDefinedFieldType::Text, u"Mood"_s);
        // "Mood" is looked up in each round, because a refused rename is expected to put the old
        // name back.
        for (const Rename& r : refused) {
            QTreeWidgetItem* mood = rowNamed(window, u"Mood"_s);
            // Leaves the driver if an earlier rename was wrongly accepted. `told` then has too few
            // entries, and the size check after the window fails.
            if (!mood)
                return;
            window.outline()->setCurrentItem(mood);
            mood->setText(0, r.typed);
            QTest::qWait(20);
            lastTold();
            // Notes which name the outline shows after the refusal: "Mood" if it was restored,
            // otherwise the refused text.
            namesKept.append(rowNamed(window, u"Mood"_s) ? u"Mood"_s : r.typed);
        }
        // Two untouched new fields share their name: OK says so and stores nothing.
        for (int added = 0; added < 2; ++added) {
            // Done without addNamed(), which would give the rows a name. Their editors are closed
            // so that both keep the default name.
            window.addButton()->menu()->actions().at(UserDefinedFieldType::Text)->trigger();
            window.outline()->closePersistentEditor(window.outline()->currentItem(), 0);
        }
        QTest::qWait(20);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
        lastTold();
        // Read inside the driver, since runWindow() closes the window right after it and the state
        // would be lost.
        openAfterOk = window.isVisible();
    }));
    // Three refusals and the one from OK make four entries. Asserted because the loop below
    // indexes into the list.
    ASSERT_EQ(told.size(), qsizetype(std::size(refused)) + 1);
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(told[qsizetype(i)], (QStringList{refused[i].title, refused[i].message}))
            << refused[i].typed.toStdString();
        EXPECT_EQ(namesKept.value(qsizetype(i)), u"Mood"_s) << refused[i].typed.toStdString();
    }
    EXPECT_EQ(told.last(), (QStringList{u"Duplicate field name"_s,
                                        u"New Field is already the name of a field."_s}));
    EXPECT_TRUE(openAfterOk);
    // "Shelf" and "Mood" had valid names, yet they are not stored either: the refused OK stores
    // nothing of the window's changes.
    EXPECT_EQ(session.document()->userDefinedFields().count(), before);
    EXPECT_TRUE(alerts.scriptUsedUp());
}

// The details page shows the comic's user-defined values under the user-defined heading, and a
// quick search typed into the search field marks the text it found in the page.
TEST_F(UserDefinedFieldsJourneyTest, TheDetailsPageShowsUserValuesAndMarksTheSearchedText)
{
    using namespace UserDefinedFieldType;
    writeExample();
    openPackage(2);
    // `typed` is what the value is made from and `shown` is what the page must display; they
    // differ for the checkbox, where "1" is displayed as "Yes".
    struct Shown {
        QString name;
        int type;
        QString typed;
        QString shown;
    };
    const Shown values[] = {
        {u"Signed by"_s, Text, u"Silverline Studio"_s, u"Silverline Studio"_s},
        {u"Copies"_s, WholeNumber, u"3"_s, u"3"_s},
        {u"Read copy"_s, Checkbox, u"1"_s, u"Yes"_s},
        {u"Colours"_s, CheckboxList, u"Crimson"_s, u"Crimson"_s},
    };
    ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
        for (const Shown& v : values)
            addNamed(window, v.type, v.name);
        QTest::mouseClick(window.okButton(), Qt::LeftButton);
    }));
    auto* comic = firstComic();
    ASSERT_NE(comic, nullptr);
    for (const Shown& v : values)
        comic->userDefinedValues().addUserDefinedValueFromString(v.typed, *fieldNamed(v.name));
    // Comes after the values are set and before the save, as the quick search below has to find
    // the comic by one of these values.
    comic->updateSearchField();
    parts.commands->saveChanges();

    WindowDetails& details = *parts.details;
    // Gets the view from the pane at each use, and null if the pane shows its details in another
    // kind of view.
    const auto page = [&details] {
        return dynamic_cast<TextBrowserDetailsView*>(&details.pane().detailsView());
    };
    ASSERT_NE(page(), nullptr);
    // Selects the comic's row and waits for a page newer than the count taken first, so text from
    // an earlier page is not mistaken for the new one. The row is looked up each time because the
    // search can move the comic to another row.
    const auto showComic = [&] {
        const int before = details.pane().pagesShown();
        lists().listView()->selectionModel()->setCurrentIndex(
            listModel().index(listModel().rowOf(comic), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // On the second call the comic may already be the current row, and no change of selection
        // would then bring a new page.
        details.refresh();
        return QTest::qWaitFor([&] { return details.pane().pagesShown() > before; });
    };
    ASSERT_TRUE(showComic());
    const QString text = page()->toPlainText();
    EXPECT_TRUE(text.contains(u"User Defined"_s)) << text.toStdString();
    for (const Shown& v : values) {
        EXPECT_TRUE(text.contains(v.name) && text.contains(v.shown))
            << v.name.toStdString() << " in " << text.toStdString();
    }

    QLineEdit* search = lists().searchField();
    search->setFocus();
    QTest::keyClicks(search, u"silverline"_s);
    // The search runs some time after the last key, so the test waits for up to five seconds until
    // it is no longer pending.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
    QTest::qWait(20);
    // A negative row would mean that the search had filtered the comic out, and showComic() would
    // then select an invalid index.
    ASSERT_GE(listModel().rowOf(comic), 0);
    ASSERT_TRUE(showComic());
    // The search was typed in lower case, while the page has "Silverline". Looking for the capital
    // form finds the value's own text on the page, and so checks that the mark ignores case.
    const QTextCursor found =
        page()->document()->find(u"Silverline"_s, 0, QTextDocument::FindCaseSensitively);
    ASSERT_FALSE(found.isNull()) << page()->toPlainText().toStdString();
    // With a match selected, charFormat() describes the character before the cursor, that is the
    // last one of the match. A brush style other than NoBrush means that it has a background.
    EXPECT_NE(found.charFormat().background().style(), Qt::NoBrush)
        << page()->toHtml().toStdString();
    // Another text in the page is left as it is.
    const QTextCursor other = page()->document()->find(u"Copies"_s);
    ASSERT_FALSE(other.isNull());
    // Shows that the mark is limited to the found text; a background over the whole page would
    // pass the check above but fail here.
    EXPECT_EQ(other.charFormat().background().style(), Qt::NoBrush);
}

// A second run of the program over the same settings file and database: the window of each run
// is made by the application's own binding.
class UserDefinedFieldsLaunch final : public UserDefinedFieldsJourneyTest
{
public:
    UserDefinedFieldsLaunch(const QString& settingsFile, const QString& package)
        : UserDefinedFieldsJourneyTest(settingsFile)
    {
        // Set in the body because the member belongs to the base class; it must be in place before
        // the package is written or opened.
        packagePath = package;
    }
    // googletest leaves TestBody() pure virtual, so an empty one is needed to create an object of
    // this class directly.
    void TestBody() override {}

    void writeAndOpen()
    {
        writeExample();
        openPackage(2);
    }
    // For the second run: opens the package without writing the example again, which would replace
    // what the first run stored.
    void open() { openPackage(2); }
    // Adds the fields in the window and shows them as list columns in a column set of their own.
    void addFieldsAsColumns(const QStringList& names)
    {
        ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
            for (const QString& name : names)
                addNamed(window, UserDefinedFieldType::PickList, name);
            QTest::mouseClick(window.okButton(), Qt::LeftButton);
        }));
        // Built after the window has closed, because the meta keys exist in the document only once
        // OK has stored the fields.
        CBTableColumnSet set = CBTableColumnSet::newColumnSet(CBTableColumnSet::Kind::Columns);
        set.setColumnSetName(u"With my fields"_s);
        QList<CBTableColumn> columns{CBTableColumn::tableColumnWithKey(u"Title"_s, true, true)};
        for (const QString& name : names)
            columns.append(
                CBTableColumn::tableColumnWithKey(fieldNamed(name)->metaKey, true, true));
        set.setColumns(columns);
        ASSERT_TRUE(set.saveSetInDocument(preferences));
        defaults.setValue(QString(SetPreferenceKeys::kCurrentColumnSet), set.UUID());
        parts.setMenus->updateCustomColumnFieldsMenu();
        // Applies the new current set to the list at once; the next run has to arrive at the same
        // columns from the stored settings.
        lists().list().rebuildColumns(lists().countersShown());
    }
    void removeField(const QString& name)
    {
        // Covers only the question from OK. The warning about deletion must have been switched off
        // earlier, as nothing here answers it.
        alerts.answerNext(0); // "Changes found": Yes
        ASSERT_TRUE(runWindow([&](CBUserDefinedFieldsWindowController& window) {
            window.outline()->setCurrentItem(rowNamed(window, name));
            QTest::mouseClick(window.removeButton(), Qt::LeftButton);
            QTest::mouseClick(window.okButton(), Qt::LeftButton);
        }));
    }
    QString metaKeyOf(const QString& name) const
    {
        const auto field = fieldNamed(name);
        // An empty text stands for an unknown field, so callers should take the key while the
        // field still exists.
        return field ? field->metaKey : QString();
    }
    // Whether any stored column set still names the key, read from the stored archives
    // themselves (reading them as sets would drop a key no field has).
    bool storedColumnSetsName(const QString& key) const
    {
        const QVariantMap sets =
            preferences.applicationPreferenceForKey(QString(SetPreferenceKeys::kColumnsSet))
                .toMap();
        for (const QVariant& archive : sets)
            if (archive.toByteArray().contains(key.toUtf8()))
                return true;
        return false;
    }
    QStringList shownHeaders() const { return headers(); }
    void setNoLossWarnings() { noLossWarnings(); }
    // The field must already exist, as its definition is dereferenced without a check. The value
    // is saved at once, so the next run can read it.
    void setOnFirstComic(const QString& fieldName, const QString& text)
    {
        auto* comic = firstComic();
        ASSERT_NE(comic, nullptr);
        comic->userDefinedValues().addUserDefinedValueFromString(text, *fieldNamed(fieldName));
        parts.commands->saveChanges();
    }
    // Shows the first comic's page and takes a picture of the screen.
    void screenshot(const QString& file)
    {
        // Puts the window in the screen's corner, so that more of it falls inside the picture.
        window()->move(0, 0);
        const int before = parts.details->pane().pagesShown();
        lists().listView()->selectionModel()->setCurrentIndex(listModel().index(0, 0),
                                                              QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        // Waits for a page newer than the count taken before the selection, since the page is
        // filled some time after the row is chosen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts.details->pane().pagesShown() > before; }));
        // The page scrolled to the user-defined values.
        if (auto* page =
                dynamic_cast<TextBrowserDetailsView*>(&parts.details->pane().detailsView())) {
            page->moveCursor(QTextCursor::End);
            page->ensureCursorVisible();
        }
        // Leaves time for the scrolled page to be painted, as the next line takes what is on the
        // screen at that moment.
        QTest::qWait(400);
        // Window id 0 stands for the whole screen, and save() chooses the image format from the
        // file's suffix.
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    }
};

TEST(UserDefinedFieldsRelaunchTest, FieldColumnsComeBackAtTheNextLaunchAndGoWithTheirField)
{
    // Declared before the launches, so the directory outlives them and both can use the files in
    // it.
    QTemporaryDir kept;
    const QString settings = kept.filePath(u"UserDefaults.plist"_s);
    const QString package = kept.filePath(u"Mine.vdxp"_s);
    // Lives outside the block because the key is learned in the first run and needed in the
    // second, after the field is gone.
    QString moodKey;
    {
        UserDefinedFieldsLaunch first(settings, package);
        // The switch goes into the settings file that both runs share, which is why the removal in
        // the second run needs no answer to the warning.
        first.setNoLossWarnings();
        first.writeAndOpen();
        // Two fields, so that removing one can be told apart from losing the whole column set.
        first.addFieldsAsColumns({u"Shelf"_s, u"Mood"_s});
        EXPECT_TRUE(first.shownHeaders().contains(u"Mood"_s))
            << first.shownHeaders().join(u", ").toStdString();
        moodKey = first.metaKeyOf(u"Mood"_s);
    }
    // Starts after the block has destroyed the first launch, so the two runs do not overlap on the
    // same files.
    UserDefinedFieldsLaunch second(settings, package);
    second.open();
    QTest::qWait(50);
    EXPECT_TRUE(second.shownHeaders().contains(u"Shelf"_s))
        << second.shownHeaders().join(u", ").toStdString();
    EXPECT_TRUE(second.shownHeaders().contains(u"Mood"_s))
        << second.shownHeaders().join(u", ").toStdString();

    // The key must be in the stored sets before the removal; otherwise its absence at the end
    // would prove nothing.
    ASSERT_TRUE(second.storedColumnSetsName(moodKey));
    second.removeField(u"Mood"_s);
    EXPECT_FALSE(second.shownHeaders().contains(u"Mood"_s));
    // The neighbour's column stays: the removal takes one column out of the set and does not drop
    // the set.
    EXPECT_TRUE(second.shownHeaders().contains(u"Shelf"_s));
    EXPECT_FALSE(second.storedColumnSetsName(moodKey));
}

// The fields as list columns and on the details page after a relaunch, as a user sees them: run
// under a real display with CV_SCREENSHOT_DIR set.
TEST(UserDefinedFieldsRelaunchTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    // Both conditions must hold: a folder to write to, and the xcb platform, because grabbing the
    // screen needs a real one. GTEST_SKIP() returns from the test, so nothing is created
    // otherwise.
    if (folder.isEmpty() || QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set or no real display";
    QTemporaryDir kept;
    const QString settings = kept.filePath(u"UserDefaults.plist"_s);
    const QString package = kept.filePath(u"Mine.vdxp"_s);
    {
        UserDefinedFieldsLaunch first(settings, package);
        first.writeAndOpen();
        first.addFieldsAsColumns({u"Shelf"_s, u"Signed by"_s});
        // The values are set and saved in the first run, so what the picture shows has been read
        // back from the package.
        first.setOnFirstComic(u"Shelf"_s, u"Box 3"_s);
        first.setOnFirstComic(u"Signed by"_s, u"Silverline Studio"_s);
    }
    UserDefinedFieldsLaunch second(settings, package);
    second.open();
    second.screenshot(folder + u"/s61-udf-relaunch.png"_s);
}

} // namespace
} // namespace cv::app
