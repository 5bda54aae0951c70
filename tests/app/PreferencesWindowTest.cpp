// The settings of the document window as the application binds them, on the example database:
// the Preferences window (Ctrl+,) with every page storing where the program reads it, Field
// Names and Field Defaults from the Edit menu, the details template and older set editors of the
// View menu, the list font read back at open, the window's place kept between runs and the
// first column widths fitted to their content.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/lifecycle/AppKeys.h"
#include "app/window/WindowDetails.h"
#include "app/window/WindowGeometry.h"
#include "app/wiring/WindowPreferences.h"
#include "document/CBComicDocument.h"
#include "document/DocumentPreferences.h"
#include "document/UserDefaults.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "editing/widgets/CBFieldDefaults.h"
#include "editing/widgets/CBFieldNamesController.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/store/Context.h"
#include "online/OnlineSettings.h"
#include "ui/SearchOutlineRoles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
using document::CBPreferences2Controller;

class PreferencesWindowTest : public DocumentWindowFixture
{
protected:
    void openExample()
    {
        writeExample();
        openPackage();
    }

    // Groups the folder panel by series, through the View menu's folder sets.
    void groupBySeries()
    {
        storeFolderSet(u"Series"_s, {u"Series"_s});
        parts.commands->rebuildFolderSetMenus();
        for (QAction* item : parts.commands->windowMenus().foldersMenu()->actions())
            if (item->text() == u"Series"_s)
                item->trigger();
        mainwindow::FolderTreeModel& folders = lists().folders().model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
    }

    QMenu* editMenu() const { return parts.commands->menuBar().menus().value(0); }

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

    // Runs `drive` on the modal window of type T once `open` has shown it; the window is closed
    // afterwards if `drive` left it open. Answers whether such a window showed.
    template <class T>
    bool whileModal(const std::function<void()>& open, const std::function<void(T&)>& drive)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window)
                return;
            shown = true;
            drive(*window);
            if (window->isVisible())
                static_cast<QDialog*>(window)->reject();
        });
        open();
        QTest::qWait(10);
        return shown;
    }

    // Opens the preferences by their key, as a user does.
    bool withPreferencesByKey(const std::function<void(CBPreferences2Controller&)>& drive)
    {
        QApplication::setActiveWindow(window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
        return whileModal<CBPreferences2Controller>(
            [this] { QTest::keyClick(window(), Qt::Key_Comma, Qt::ControlModifier); }, drive);
    }
};

TEST_F(PreferencesWindowTest, CtrlCommaOpensThePreferencesFromTheEditMenu)
{
    openExample();
    QAction* item = itemIn(editMenu(), u"Preferences..."_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(item->isEnabled());

    int topLevelPages = 0;
    QString shownPage;
    EXPECT_TRUE(withPreferencesByKey([&](CBPreferences2Controller& prefs) {
        topLevelPages = prefs.pageOutline()->topLevelItemCount();
        shownPage = prefs.currentScreen();
    }));
    EXPECT_EQ(topLevelPages, 9);
    EXPECT_EQ(shownPage, u"10"_s);
}

// One control of a page and the value a user gives it.
struct PageChange {
    int page;
    QString control; // the control's object name: its settings key
    QVariant value;  // a check box's state, a radio position, a number or a text
};

void change(QWidget& control, const QVariant& value)
{
    if (auto* box = qobject_cast<QCheckBox*>(&control))
        box->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(&control))
        spin->setValue(value.toInt());
    else if (auto* line = qobject_cast<QLineEdit*>(&control)) {
        line->clear();
        QTest::keyClicks(line, value.toString());
    } else if (auto* group = control.findChild<QButtonGroup*>())
        group->button(value.toInt())->click();
}

QVariant shownValue(QWidget& control)
{
    if (auto* box = qobject_cast<QCheckBox*>(&control))
        return box->isChecked();
    if (auto* spin = qobject_cast<QSpinBox*>(&control))
        return spin->value();
    if (auto* line = qobject_cast<QLineEdit*>(&control))
        return line->text();
    if (auto* group = control.findChild<QButtonGroup*>())
        return group->checkedId();
    return {};
}

// A change on every page is stored where the program reads it and shows again after the
// database is opened anew.
TEST_F(PreferencesWindowTest, EveryPageStoresItsSettingsAndShowsThemAfterReopening)
{
    const QList<PageChange> changes{
        {10, u"kPreferencesConfirmOnRemove"_s, false},
        {10, u"kPreferencesDroppingCoverImage"_s, 3},
        {11, u"kPreferencesShowUDFDeleteWarning"_s, false},
        {12, u"kPreferencesAutoStartSearchImages"_s, true},
        {13, u"kPreferencesRatingChangesReadSeenIt"_s, true},
        {20, u"kPreferencesShowHaveWantSeries"_s, true},
        {30, u"kSearchPreferencesPlaySoundAfterScanningBarcode"_s, true},
        {30, u"kPreferencesQuickFillHidePopup"_s, false}, // shown negated
        {30, u"kPreferencesOnlineQueryHost"_s, u"http://127.0.0.1:8080/query"_s},
        {30, u"kPreferencesOnlineAccountName"_s, u"collector"_s},
        {40, u"kPreferencesIssueNumberFormat"_s, 4},
        {40, u"kPreferencesShowCharactersAlphabetical"_s, true},
        {42, u"kPreferencesAutoCapTyping"_s, true},
        {43, u"currentIndexNumber"_s, 500},
        {60, u"kSkarpScannerOnStart"_s, true},
        {70, u"kPreferencesSaveImageIn"_s, 2},
        {90, u"kPreferencesLoansNrDays"_s, 21},
        {100, u"kPreferencesBackupDays"_s, 9},
        {100, u"kPreferencesAutomaticallyBackup"_s, false},
    };
    openExample();
    QStringList missing;
    ASSERT_TRUE(withPreferencesByKey([&](CBPreferences2Controller& prefs) {
        for (const PageChange& row : changes) {
            prefs.selectPage(row.page);
            QWidget* control = prefs.pageArea()->findChild<QWidget*>(row.control);
            if (!control) {
                missing.append(row.control);
                continue;
            }
            change(*control, row.value);
        }
    }));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();

    // Stored at once, in the user defaults; the running index number in the database.
    const auto stored = [this](const PageChange& row) -> QVariant {
        if (row.control == u"currentIndexNumber"_s)
            return session.preferences()->value(u"kPreferencesIndexNumber"_s).toInt();
        if (row.control == u"kPreferencesQuickFillHidePopup"_s)
            return !defaults.boolValue(row.control);
        if (row.value.typeId() == QMetaType::Bool)
            return defaults.boolValue(row.control);
        if (row.value.typeId() == QMetaType::Int)
            return defaults.intValue(row.control);
        return defaults.stringValue(row.control);
    };
    for (const PageChange& row : changes)
        EXPECT_EQ(stored(row), row.value) << row.control.toStdString();
    EXPECT_EQ(defaults.stringValue(QLatin1String(OnlineSettingsKeys::kQueryHost)),
              u"http://127.0.0.1:8080/query"_s)
        << "where the online client reads its address";

    reopen();
    QStringList wrong;
    ASSERT_TRUE(withPreferencesByKey([&](CBPreferences2Controller& prefs) {
        for (const PageChange& row : changes) {
            prefs.selectPage(row.page);
            QWidget* control = prefs.pageArea()->findChild<QWidget*>(row.control);
            if (!control || shownValue(*control) != row.value)
                wrong.append(row.control);
        }
    }));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u", ").toStdString();
}

// The folder counters are switched on in the preferences and the open folder panel shows them
// when the window closes, without reopening anything.
TEST_F(PreferencesWindowTest, FolderCountersShowWhenThePreferencesClose)
{
    defaults.setValue(u"kPreferencesCounterInTreeFolders"_s, 0);
    openExample();
    groupBySeries();
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    const auto firstChildBadge = [&] {
        const QModelIndex root = folders.index(0, 0);
        return folders.index(0, 0, root).data(BadgeRole);
    };
    ASSERT_TRUE(folders.index(0, 0, folders.index(0, 0)).isValid());
    EXPECT_FALSE(firstChildBadge().isValid());

    ASSERT_TRUE(withPreferencesByKey([](CBPreferences2Controller& prefs) {
        prefs.selectPage(20);
        change(*prefs.pageArea()->findChild<QWidget*>(u"kPreferencesCounterInTreeFolders"_s), true);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstChildBadge().isValid(); }));
    EXPECT_GT(firstChildBadge().toInt(), 0);
}

// The online page's button opens the add and update settings over the preferences.
TEST_F(PreferencesWindowTest, TheOnlinePageOpensTheDownloadSettings)
{
    openExample();
    QString opened;
    ASSERT_TRUE(withPreferencesByKey([&](CBPreferences2Controller& prefs) {
        prefs.selectPage(30);
        auto* button = prefs.pageArea()->findChild<QPushButton*>(u"openAddUpdateSettings:"_s);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTimer::singleShot(0, [&] {
            if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = sheet->metaObject()->className();
                sheet->reject();
            }
        });
        button->click();
    }));
    EXPECT_EQ(opened, u"cv::CBAddUpdateWindowController"_s);
}

// The online page opens on its own command, the way the add window's settings reach it.
TEST_F(PreferencesWindowTest, ThePageCommandsOpenTheirPage)
{
    openExample();
    const QList<std::pair<const char*, QString>> commands{
        {WindowPreferences::kShowOnlineSearch, u"30"_s},
        {WindowPreferences::kShowAutoCapitalization, u"42"_s},
        {WindowPreferences::kShowRecognizedArticles, u"41"_s},
        {WindowPreferences::kShowFolders, u"70"_s},
    };
    for (const auto& [name, page] : commands) {
        QString shown;
        EXPECT_TRUE(whileModal<CBPreferences2Controller>(
            [&] { parts.commands->registry().dispatch(QLatin1String(name), nullptr); },
            [&](CBPreferences2Controller& prefs) { shown = prefs.currentScreen(); }));
        EXPECT_EQ(shown, page) << name;
    }
}

// Field Names from the Edit menu: a label confirmed with OK renames the list's header at once;
// Cancel changes nothing.
TEST_F(PreferencesWindowTest, FieldNamesRenameTheListsHeaders)
{
    openExample();
    QAction* item = itemIn(editMenu(), u"Field Names..."_s);
    ASSERT_NE(item, nullptr);
    QAbstractItemModel* headers = lists().listView()->model();
    const auto headerTexts = [headers] {
        QStringList texts;
        for (int column = 0; column < headers->columnCount(); ++column)
            texts.append(headers->headerData(column, Qt::Horizontal).toString());
        return texts;
    };
    const QStringList before = headerTexts();
    ASSERT_GE(before.size(), 2);
    const QString renamed = before.at(1);

    const auto rename = [&](bool confirm) {
        return whileModal<CBFieldNamesController>(
            [item] { item->trigger(); },
            [&](CBFieldNamesController& window) {
                QAbstractItemModel* rows = window.fieldNamesTable()->model();
                for (int row = 0; row < rows->rowCount(); ++row) {
                    const QModelIndex label = rows->index(row, 0);
                    if (label.data().toString() == renamed)
                        rows->setData(label, u"Renamed Column"_s);
                }
                if (confirm)
                    window.commitWindow();
                else
                    window.cancelWindow();
            });
    };
    ASSERT_TRUE(rename(false));
    EXPECT_EQ(headerTexts(), before);
    ASSERT_TRUE(rename(true));
    EXPECT_TRUE(headerTexts().contains(u"Renamed Column"_s))
        << headerTexts().join(u", ").toStdString();
}

TEST_F(PreferencesWindowTest, FieldDefaultsOpenFromTheEditMenuAndStoreTheirValues)
{
    openExample();
    QAction* item = itemIn(editMenu(), u"Field Defaults..."_s);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(whileModal<CBFieldDefaults>([item] { item->trigger(); },
                                            [](CBFieldDefaults& window) {
                                                auto* read = window.findChild<QCheckBox*>(
                                                    u"kFieldDefaultReadIt"_s);
                                                ASSERT_NE(read, nullptr);
                                                read->setChecked(true);
                                                window.commitWindow();
                                            }));
    EXPECT_TRUE(defaults.boolValue(u"kFieldDefaultReadIt"_s));
}

// View > Details Template lists the view templates; a variant chosen there becomes the details
// template and the stored choice.
TEST_F(PreferencesWindowTest, TheTemplateMenuChoosesTheDetailsTemplate)
{
    openExample();
    QMenu* templates = nullptr;
    for (QAction* item : window()->viewMenu()->actions())
        if (item->menu() && item->text() == u"Details Template"_s)
            templates = item->menu();
    ASSERT_NE(templates, nullptr);
    emit templates->aboutToShow();
    QAction* last = nullptr;
    for (QAction* entry : templates->actions())
        if (entry->menu() && !entry->menu()->actions().isEmpty())
            last = entry->menu()->actions().last();
    ASSERT_NE(last, nullptr);
    last->trigger();
    const CBTemplateSubItem* chosen = parts.details->templates().detailsTemplate();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->defaultDescription(), last->text());
    EXPECT_EQ(defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant)),
              last->text());
    EXPECT_EQ(defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplate)),
              chosen->parent()->defaultDescription());
    emit templates->aboutToShow();
    EXPECT_TRUE(itemIn(templates, last->text())->isChecked());
}

TEST_F(PreferencesWindowTest, TheOlderSetEditorsOpenFromTheViewMenu)
{
    openExample();
    QMenu* older = nullptr;
    for (QAction* item : window()->viewMenu()->actions())
        if (item->menu() && item->text() == u"Older Set Editors"_s)
            older = item->menu();
    ASSERT_NE(older, nullptr);
    ASSERT_EQ(older->actions().size(), 3);
    for (QAction* item : older->actions()) {
        QString shown;
        EXPECT_TRUE(whileModal<QDialog>([item] { item->trigger(); },
                                        [&](QDialog& dialog) {
                                            shown = dialog.windowTitle();
                                            dialog.reject();
                                        }))
            << item->text().toStdString();
        EXPECT_FALSE(shown.isEmpty());
    }
    EXPECT_FALSE(session.context()->hasChanges());
}

// The list font the user chose last is the list's font when the database opens again, and its
// rows take the font's height.
TEST_F(PreferencesWindowTest, TheListFontIsReadBackAtOpen)
{
    openExample();
    const int plainHeight = lists().listView()->uniformRowHeight();
    QFont large = QApplication::font();
    large.setPointSizeF(large.pointSizeF() * 2);
    defaults.setValue(QLatin1String(AppKeys::kFontName), large.family());
    defaults.setValue(QLatin1String(AppKeys::kFontPointSize), large.pointSizeF());

    reopen();
    EXPECT_EQ(lists().listView()->font().family(), large.family());
    EXPECT_DOUBLE_EQ(lists().listView()->font().pointSizeF(), large.pointSizeF());
    EXPECT_GT(lists().listView()->uniformRowHeight(), plainHeight);
    // Opening stores the font again, as the user's choice.
    EXPECT_DOUBLE_EQ(defaults.value(QLatin1String(AppKeys::kFontPointSize)).toDouble(),
                     large.pointSizeF());
}

// The window comes back where and as large as the user left it.
TEST_F(PreferencesWindowTest, TheWindowKeepsItsSizeBetweenRuns)
{
    openExample();
    const QString key = QLatin1String(WindowGeometry::kGeometryKey);
    defaults.remove(key);
    window()->resize(1010, 640);
    // Stored once the resizing pauses, so a run that ends abruptly keeps it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !defaults.stringValue(key).isEmpty(); },
                                WindowGeometry::kStoreDelayMs + 1000));
    const QSize left = window()->size();
    session.closeDocument();

    document::PackageError error;
    ASSERT_TRUE(session.openDocument(packagePath, &error));
    EXPECT_EQ(window()->size(), left);
}

// Columns that the stored set gives no width fit their header and rows, not a fixed 150 points;
// a width the user gives a column stays when another folder fills the list.
TEST_F(PreferencesWindowTest, FirstColumnWidthsFitTheirContent)
{
    openExample();
    groupBySeries();
    mainwindow::ItemListView* view = lists().listView();
    QHeaderView* header = view->header();
    ASSERT_GE(header->count(), 3);
    QList<int> widths;
    for (int section = 0; section < header->count(); ++section) {
        widths.append(header->sectionSize(section));
        const QString title = view->model()->headerData(section, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(section), header->fontMetrics().horizontalAdvance(title))
            << title.toStdString();
        EXPECT_LE(header->sectionSize(section), 400) << title.toStdString();
    }
    EXPECT_GT(QSet<int>(widths.begin(), widths.end()).size(), 1) << "not one width for all";
    EXPECT_GE(widths.first(), 100);

    header->resizeSection(1, 233);
    QTest::qWait(mainwindow::ItemListView::kResizeSaveDelayMs + 50);
    // Another folder: the list's rows are replaced, its columns are not.
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    const QModelIndex other = folders.index(1, 0, folders.index(0, 0));
    ASSERT_TRUE(other.isValid());
    const int rowsBefore = listModel().rowCount();
    lists().folders().selectFolder(folders.folderAt(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() != rowsBefore; }));
    EXPECT_EQ(header->sectionSize(1), 233);
}

} // namespace
} // namespace cv::app
