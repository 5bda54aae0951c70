// The status line's set pull-downs in the document window as the application fills it, on the
// example database: column sets, sort sets and the statistics fields, and what each choice
// changes and keeps for the next opening.

#include "app/commands/WindowSetMenus.h"
#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowCoverViews.h"
#include "app/window/WindowDetails.h"
#include "app/window/WindowStatistics.h"
#include "document/BundleInfo.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "folders/CBTableColumnSet.h"
#include "folders/ChartGeometry.h"
#include "folders/PieGeometry.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/BarChartView.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/PieChartView.h"
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/core/NotificationCenter.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// A stored set of the main list: columns, or sort fields with their directions.
struct SetField {
    QString key;
    bool ascending = true;
};

// The example database open in its window, bound as the application binds it; closing and
// opening it again keeps the user defaults, as a second run of the program would.
class WindowSetMenusTest : public DocumentWindowFixture
{
protected:
    void openExample()
    {
        writeExample();
        openPackage();
    }

    mainwindow::WindowMenus& menus() const { return parts.commands->windowMenus(); }

    QString storeSet(CBTableColumnSet::Kind kind, const QString& name,
                     const QList<SetField>& fields)
    {
        CBTableColumnSet set = CBTableColumnSet::newColumnSet(kind);
        set.setColumnSetName(name);
        QList<CBTableColumn> columns;
        for (const SetField& field : fields)
            columns.append(CBTableColumn::tableColumnWithKey(field.key, true, field.ascending));
        set.setColumns(columns);
        EXPECT_TRUE(set.saveSetInDocument(preferences));
        return set.UUID();
    }

    // A pull-down's items as a user reads them, leaving out its hidden title item.
    static QStringList titles(const QToolButton* button)
    {
        QStringList shown;
        for (const QAction* item : button->menu()->actions()) {
            if (item->isVisible())
                shown.append(item->isSeparator() ? u"-"_s : item->text());
        }
        return shown;
    }
    static QStringList ticked(const QToolButton* button)
    {
        QStringList names;
        for (const QAction* item : button->menu()->actions())
            if (item->isChecked())
                names.append(item->text());
        return names;
    }
    static QAction* item(const QToolButton* button, const QString& title)
    {
        for (QAction* action : button->menu()->actions()) {
            // The hidden first item is the pull-down's own title.
            if (!action->isVisible())
                continue;
            if (action->text() == title)
                return action;
            if (action->menu())
                for (QAction* inner : action->menu()->actions())
                    if (inner->text() == title)
                        return inner;
        }
        return nullptr;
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
    // The texts of one list column from top to bottom.
    QStringList columnTexts(const QString& key) const
    {
        const int column = listModel().columnOfKey(key);
        QStringList texts;
        for (int row = 0; row < listModel().rowCount(); ++row)
            texts.append(listModel().index(row, column).data().toString());
        return texts;
    }
    QString stored(QLatin1StringView key) const
    {
        return preferences.applicationPreferenceForKey(QString(key)).toString();
    }
};

// Runs `answer` on the modal dialog the next command opens, then closes it with `button`.
void onNextDialog(QDialogButtonBox::StandardButton button, std::function<void(QDialog&)> answer)
{
    QTimer::singleShot(0, [button, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    });
}

QStringList comboItems(const QDialog& dialog)
{
    QStringList items;
    if (const auto* combo = dialog.findChild<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    return items;
}

// Whether the texts are in order as the list sorts titles: without case and without a leading
// "The ".
bool sortedCaseless(const QStringList& texts, bool ascending)
{
    const auto sortName = [](QString text) {
        return text.startsWith(u"The "_s) ? text.mid(4) : text;
    };
    for (qsizetype i = 1; i < texts.size(); ++i) {
        const int order =
            sortName(texts.at(i - 1)).compare(sortName(texts.at(i)), Qt::CaseInsensitive);
        if (ascending ? order > 0 : order < 0)
            return false;
    }
    return true;
}

TEST_F(WindowSetMenusTest, AColumnSetChangesTheListsColumnsAndIsKeptForTheNextOpening)
{
    openExample();
    QToolButton* button = menus().columnFieldsButton();
    EXPECT_TRUE(window()->statusBar()->isAncestorOf(button));
    EXPECT_FALSE(button->isHidden());
    // The database's first set, made when the list first showed.
    EXPECT_EQ(titles(button), (QStringList{u"Default"_s, u"-"_s, u"Choose Columns..."_s}));
    EXPECT_EQ(ticked(button), QStringList{u"Default"_s});
    EXPECT_EQ(button->text(), u"Default"_s);

    const QString narrow =
        storeSet(CBTableColumnSet::Kind::Columns, u"Narrow"_s, {{u"Title"_s}, {u"Series"_s}});
    parts.setMenus->updateCustomColumnFieldsMenu();
    ASSERT_NE(item(button, u"Narrow"_s), nullptr);
    lists().selection().selectItemByIdx(3);
    model::Reflectable* selected = listModel().objectAt(3);
    parts.details->tabBar()->setCurrentIndex(DetailsPane::StatisticsTab);

    item(button, u"Narrow"_s)->trigger();
    EXPECT_EQ(headers(), (QStringList{u"Title"_s, u"Series"_s}));
    // The choice is view state: it goes to the user defaults, not to the database.
    EXPECT_EQ(defaults.stringValue(QString(SetPreferenceKeys::kCurrentColumnSet)), narrow);
    // New columns reset the list; the selection stays.
    EXPECT_EQ(lists().selection().snapshot().items, model::ObjectList{selected});
    // Selecting the same comic again is not choosing one: the statistics stay.
    EXPECT_TRUE(parts.details->showsStatistics());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked(button) == QStringList{u"Narrow"_s}; }));
    EXPECT_EQ(button->text(), u"Narrow"_s);

    reopen();
    EXPECT_EQ(headers(), (QStringList{u"Title"_s, u"Series"_s}));
    EXPECT_EQ(ticked(menus().columnFieldsButton()), QStringList{u"Narrow"_s});
    EXPECT_EQ(menus().columnFieldsButton()->text(), u"Narrow"_s);
}

TEST_F(WindowSetMenusTest, ChooseColumnsOpensTheColumnSetEditor)
{
    openExample();
    QToolButton* button = menus().columnFieldsButton();
    QStringList offered;
    onNextDialog(QDialogButtonBox::Cancel,
                 [&offered](QDialog& dialog) { offered = comboItems(dialog); });
    item(button, u"Choose Columns..."_s)->trigger();
    EXPECT_EQ(offered, QStringList{u"Default"_s});
    EXPECT_EQ(headers().size(), 6);
}

TEST_F(WindowSetMenusTest, ASortSetOrdersTheListAndIsKeptForTheNextOpening)
{
    openExample();
    const QString down =
        storeSet(CBTableColumnSet::Kind::SortFields, u"B"_s, {{u"Title"_s, false}});
    storeSet(CBTableColumnSet::Kind::SortFields, u"a"_s, {{u"Title"_s, true}});
    storeSet(CBTableColumnSet::Kind::SortFields, u"C"_s, {{u"Series"_s, false}});
    parts.setMenus->updateCustomSortMenu();
    QToolButton* button = menus().sortColumnButton();
    EXPECT_EQ(titles(button),
              (QStringList{u"B"_s, u"C"_s, u"a"_s, u"-"_s, u"Choose Sort Fields..."_s}));
    EXPECT_TRUE(ticked(button).isEmpty());
    EXPECT_EQ(button->text(), u"Sort"_s);

    const struct {
        const char* set;
        QString column;
        bool ascending;
    } cases[] = {{"B", u"Title"_s, false}, {"a", u"Title"_s, true}, {"C", u"Series"_s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        item(button, QString::fromLatin1(c.set))->trigger();
        const QStringList texts = columnTexts(c.column);
        EXPECT_TRUE(sortedCaseless(texts, c.ascending)) << texts.join(u" | ").toStdString();
        EXPECT_FALSE(sortedCaseless(texts, !c.ascending));
        // The cover views show the list's order.
        const QAbstractItemModel* covers = parts.covers->panes().thumbnails()->model();
        ASSERT_EQ(covers->rowCount(), listModel().rowCount());
        const QString firstCover = covers->index(0, 0).data(mainwindow::CoverPathRole).toString();
        EXPECT_FALSE(firstCover.isEmpty());
        EXPECT_EQ(firstCover, listModel().index(0, 0).data(mainwindow::CoverPathRole).toString());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ticked(button) == QStringList{QString::fromLatin1(c.set)}; }));
        EXPECT_EQ(button->text(), QString::fromLatin1(c.set));
    }

    // A header click sorts by its column: no set is current any more.
    lists().list().headerClicked(listModel().columnOfKey(u"Issue"_s), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked(button).isEmpty(); }));
    EXPECT_EQ(button->text(), u"Sort"_s);

    item(button, u"B"_s)->trigger();
    EXPECT_EQ(stored(SetPreferenceKeys::kCurrentSortFieldSet), down);
    // Moving a column rebuilds the columns: the chosen set stays, for this run and the next.
    const QStringList headersBefore = headers();
    lists().listView()->header()->moveSection(2, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return headers() != headersBefore; }));
    EXPECT_TRUE(sortedCaseless(columnTexts(u"Title"_s), false));
    reopen();
    EXPECT_TRUE(sortedCaseless(columnTexts(u"Title"_s), false));
    EXPECT_EQ(ticked(menus().sortColumnButton()), QStringList{u"B"_s});
    EXPECT_EQ(menus().sortColumnButton()->text(), u"B"_s);
}

TEST_F(WindowSetMenusTest, CancellingTheSortFieldEditorKeepsTheListsOrder)
{
    openExample();
    storeSet(CBTableColumnSet::Kind::SortFields, u"Backwards"_s, {{u"Title"_s, false}});
    // A header click sorts by its column.
    lists().list().headerClicked(listModel().columnOfKey(u"Title"_s), QString());
    const QStringList before = columnTexts(u"Title"_s);
    ASSERT_TRUE(sortedCaseless(before, true));

    QStringList offered;
    onNextDialog(QDialogButtonBox::Cancel,
                 [&offered](QDialog& dialog) { offered = comboItems(dialog); });
    item(menus().sortColumnButton(), u"Choose Sort Fields..."_s)->trigger();
    EXPECT_TRUE(offered.contains(u"Backwards"_s)) << offered.join(u", ").toStdString();
    EXPECT_EQ(columnTexts(u"Title"_s), before);
}

TEST_F(WindowSetMenusTest, TheStatisticsPullDownChoosesTheChartedField)
{
    openExample();
    QToolButton* button = menus().statisticsFolderButton();
    DetailsPane& pane = parts.details->pane();
    // The pull-down belongs to the Statistics tab.
    EXPECT_TRUE(button->isHidden());
    parts.details->tabBar()->setCurrentIndex(DetailsPane::StatisticsTab);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(titles(button),
              (QStringList{u"Main"_s, u"Personal"_s, u"Creators"_s, u"User Defined"_s}));
    // Without grouping the default field is charted, in charts tall enough to draw.
    EXPECT_EQ(pane.statisticsTitle(), u"Comics by Series"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chartDrawsNothing(pane.pieChart()->height()); }));
    EXPECT_FALSE(chartDrawsNothing(pane.pieChart()->height())) << pane.pieChart()->height();
    EXPECT_FALSE(chartDrawsNothing(pane.barChart()->height())) << pane.barChart()->height();
    EXPECT_EQ(button->text(), u"Series"_s);
    const auto pieNames = [&pane] {
        QStringList names;
        for (const PieGeometry::Label& label : pane.pieChart()->pieGeometry().labels)
            names.append(label.text);
        return names;
    };
    const QStringList bySeries = pieNames();
    EXPECT_FALSE(bySeries.isEmpty());

    const struct {
        QString item;
        QString title;
    } cases[] = {{u"Genre"_s, u"Comics by Genre"_s}, {u"Writer"_s, u"Comics by Writer"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        QAction* field = item(button, c.item);
        ASSERT_NE(field, nullptr);
        field->trigger();
        EXPECT_EQ(pane.statisticsTitle(), c.title);
        EXPECT_EQ(button->text(), c.item);
        EXPECT_FALSE(pieNames().isEmpty());
        EXPECT_NE(pieNames(), bySeries);
        menus().validate();
        EXPECT_TRUE(item(button, c.item)->isChecked());
        EXPECT_FALSE(item(button, u"Series"_s)->isChecked());
    }

    parts.details->tabBar()->setCurrentIndex(DetailsPane::DetailsTab);
    EXPECT_TRUE(button->isHidden());
}

TEST_F(WindowSetMenusTest, NoFoldersStoresZeroAndHidesTheFolderPanel)
{
    openExample();
    QToolButton* button = menus().folderGroupingButton();
    EXPECT_EQ(titles(button),
              (QStringList{u"No Folders"_s, u"-"_s, u"-"_s, u"Select Folder Fields"_s}));
    item(button, u"No Folders"_s)->trigger();
    EXPECT_EQ(stored(QLatin1StringView("kPreferencesCurrentFolderSet_0")), u"0"_s);
    EXPECT_FALSE(window()->shouldAutoShowFolders());
    // The menu is rebuilt once the folder tree has been chosen again, on a later turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked(button) == QStringList{u"No Folders"_s}; }));
    EXPECT_EQ(button->text(), u"No Folders"_s);
}

} // namespace
} // namespace cv::app
