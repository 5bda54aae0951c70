// The folder panel of a collection as its user meets it: the first folders of a new collection,
// chosen through View > Folders > Select Folder Fields with no preset saved; folders of the last
// level that list their comics with or without counters; the path bar and the root's title; the
// selection after a drop on a folder and after an edit (one comic or several, in a collection
// holding every kind of data); and a folder setting left by an older version.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/FolderEnvironment.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/FieldListModel.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "mainwindow/drop/DropAssigner.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "support/collection/RichCollection.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <set>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

struct Comic {
    QString title;
    QString series;
    QString publisher;
};

// Three comics of two publishers; one publisher's name holds an ampersand.
const QList<Comic> kComics = {
    {u"The Long Tide"_s, u"Night Harbor"_s, u"Marrow & Finch"_s},
    {u"Low Water"_s, u"Night Harbor"_s, u"Marrow & Finch"_s},
    {u"First Flight"_s, u"Iron Lad"_s, u"Kestrel Press"_s},
};

class FolderPanelWindowTest : public DocumentWindowFixture
{
protected:
    // A new collection named `name`, open in its window, holding kComics as an import leaves
    // them.
    void openNewCollection(const QString& name = u"My Comics"_s)
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(dir.filePath(name + u".vdxp"_s), &error))
            << error.message.toStdString();
        showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        model::Context& context = *session.context();
        for (const Comic& comic : kComics) {
            model::CBItem* item = model::CBItem::newObjectWithEntityName(u"Comic"_s, context);
            item->autoSetUniqueID();
            item->setValueForKey(u"Title", model::Value(comic.title));
            item->setValueForKey(u"Series", model::Value(named(u"Series"_s, comic.series)));
            item->setValueForKey(u"Publisher",
                                 model::Value(named(u"Publisher"_s, comic.publisher)));
        }
        ASSERT_TRUE(session.saveDocument(nullptr));
        lists().reloadOutlineView();
        QTest::qWait(20);
    }
    model::CBItem* named(const QString& entity, const QString& name)
    {
        return model::CBItem::objectWithEntityNameAndProperty(
            entity, u"DisplayName"_s, model::Value(name), *session.context());
    }

    mainwindow::FolderTreeModel& folders() const { return lists().folders().model(); }
    mainwindow::FolderPanelView& panel() const { return *lists().folderPanel(); }

    // The folder reached from the root through these titles, opened as the user opens it.
    QModelIndex folderAt(const QStringList& titles) const
    {
        QModelIndex current = folders().index(0, 0);
        for (const QString& title : titles) {
            panel().expand(current);
            QApplication::processEvents();
            QModelIndex next;
            for (int row = 0; row < folders().rowCount(current); ++row)
                if (folders().index(row, 0, current).data().toString() == title)
                    next = folders().index(row, 0, current);
            if (!next.isValid())
                return {};
            current = next;
        }
        return current;
    }
    QStringList childTitles(const QModelIndex& folder) const
    {
        panel().expand(folder);
        QApplication::processEvents();
        QStringList titles;
        for (int row = 0; row < folders().rowCount(folder); ++row)
            titles.append(folders().index(row, 0, folder).data().toString());
        return titles;
    }
    // Clicks the folder's row, as the user chooses a folder.
    void clickFolder(const QModelIndex& folder)
    {
        ASSERT_TRUE(folder.isValid());
        panel().scrollTo(folder);
        QTest::mouseClick(panel().viewport(), Qt::LeftButton, {},
                          panel().visualRect(folder).center());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const CBFolder* chosen = lists().folders().currentSelectedFolder();
            return chosen && chosen == folders().folderAt(folder);
        }));
    }
    QStringList listedTitles() const
    {
        QStringList titles;
        for (int row = 0; row < listModel().rowCount(); ++row)
            titles.append(listModel().objectAt(row)->valueForKey(u"Title").toString());
        titles.sort();
        return titles;
    }
    QString chosenFolderTitle() const
    {
        const CBFolder* chosen = lists().folders().currentSelectedFolder();
        return chosen ? chosen->folderDisplayName() : QString();
    }

    // View > Folders > Select Folder Fields: the fields are chosen with the space bar, in
    // order, and OK pressed.
    void chooseFolderFields(const QStringList& fields)
    {
        QAction* item = nullptr;
        for (QAction* entry : parts.commands->windowMenus().foldersMenu()->actions())
            if (entry->text() == u"Select Folder Fields"_s)
                item = entry;
        ASSERT_NE(item, nullptr);
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* dialog = qobject_cast<FieldSelectionDialog*>(&modal);
            if (!dialog) {
                ADD_FAILURE() << modal.metaObject()->className();
                modal.close();
                return;
            }
            QTableView* available = dialog->availableFields();
            QAbstractItemModel* chosen = dialog->selectedFields()->model();
            for (const QString& field : fields) {
                // The sets are the user's, shared by every collection: an earlier choice may
                // hold the field already.
                bool already = false;
                for (int r = 0; r < chosen->rowCount(); ++r)
                    already |= chosen->index(r, FieldListModel::FieldColumn).data() == field;
                if (already)
                    continue;
                int row = -1;
                for (int r = 0; r < available->model()->rowCount(); ++r)
                    if (available->model()->index(r, FieldListModel::FieldColumn).data() == field)
                        row = r;
                EXPECT_GE(row, 0) << field.toStdString() << " is not offered";
                available->setFocus();
                available->selectRow(row);
                QTest::keyClick(available, Qt::Key_Space);
            }
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
        QTest::qWait(20);
    }

    // A drop on the folder of these titles, of the given comics dragged from the list.
    void dropOn(const QStringList& titles, const std::vector<model::Reflectable*>& comics)
    {
        const QModelIndex target = folderAt(titles);
        ASSERT_TRUE(target.isValid());
        std::unique_ptr<QMimeData> data = parts.commands->drops().assigner().beginDrag(comics);
        const QPoint at = panel().visualRect(target).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel().viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel().viewport(), &drop);
        ASSERT_TRUE(parts.commands->drops().lastDrop().has_value());
        ASSERT_EQ(parts.commands->drops().lastDrop()->assigned, int(comics.size()));
    }
};

// A new collector's way to folders: nothing saved, two fields chosen, OK. The folders group by
// them at once, and the choice is kept as the default set.
TEST_F(FolderPanelWindowTest, ANewCollectionGetsFoldersOfTheFieldsChosenWithNoPresetSaved)
{
    openNewCollection();
    ASSERT_TRUE(FolderGroupSetStore::folderGroupSets(preferences, &registry).isEmpty());
    EXPECT_EQ(folders().index(0, 0).data().toString(), u"Collection - My Comics"_s)
        << "the root names the collection, not its package file";

    chooseFolderFields({u"Publisher"_s, u"Series"_s});

    EXPECT_EQ(FolderGroupSetStore::currentFolderStructure(preferences, &registry),
              (QStringList{u"Publisher"_s, u"Series"_s}));
    const QList<CBFolderGroupSet> saved =
        FolderGroupSetStore::folderGroupSets(preferences, &registry);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().folderSetName(), u"Default"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders().rowCount(folders().index(0, 0)) > 0; }));
    EXPECT_EQ(childTitles(folders().index(0, 0)),
              (QStringList{u"Kestrel Press"_s, u"Marrow & Finch"_s}));
    EXPECT_EQ(childTitles(folderAt({u"Marrow & Finch"_s})), QStringList{u"Night Harbor"_s});
}

// Every folder of the last level lists its comics, whether counters are shown or not; the path
// bar shows a title with an ampersand as it is, with no shortcut letter.
TEST_F(FolderPanelWindowTest, LastLevelFoldersListTheirComicsWithAndWithoutCounters)
{
    for (const bool counters : {true, false}) {
        SCOPED_TRACE(counters ? "counters shown" : "counters off");
        defaults.setValue(QLatin1String(kPreferencesCounterInTreeFolders), counters);
        openNewCollection(counters ? u"With Counters"_s : u"Without Counters"_s);
        chooseFolderFields({u"Publisher"_s, u"Series"_s});

        clickFolder(folderAt({u"Marrow & Finch"_s, u"Night Harbor"_s}));
        EXPECT_EQ(listedTitles(), (QStringList{u"Low Water"_s, u"The Long Tide"_s}));
        clickFolder(folderAt({u"Kestrel Press"_s, u"Iron Lad"_s}));
        EXPECT_EQ(listedTitles(), QStringList{u"First Flight"_s});

        clickFolder(folderAt({u"Marrow & Finch"_s}));
        QStringList shown;
        for (QToolButton* cell :
             window()->findChild<QWidget*>(u"treePathControl"_s)->findChildren<QToolButton*>()) {
            EXPECT_TRUE(QKeySequence::mnemonic(cell->text()).isEmpty())
                << cell->text().toStdString() << " takes a shortcut letter";
            shown.append(QString(cell->text()).replace(u"&&"_s, u"&"_s));
        }
        EXPECT_TRUE(shown.contains(u"Marrow & Finch"_s)) << shown.join(u'|').toStdString();
        session.closeDocument();
    }
}

// After comics are dropped on a folder, the selection follows them there when the user's
// setting says so, and stays on the folder they came from otherwise.
TEST_F(FolderPanelWindowTest, ADropOnAFolderSelectsItWhenTheSelectionFollowsEdits)
{
    struct Case {
        int afterEditing;
        QString chosenAfterwards;
    };
    for (const Case& c : {Case{1, u"Iron Lad"_s}, Case{2, u"Night Harbor"_s}}) {
        SCOPED_TRACE(c.afterEditing);
        defaults.setValue(u"kPreferencesAfterEditing"_s, c.afterEditing);
        openNewCollection(u"Drop %1"_s.arg(c.afterEditing));
        chooseFolderFields({u"Series"_s});
        clickFolder(folderAt({u"Night Harbor"_s}));
        ASSERT_EQ(listModel().rowCount(), 2);

        dropOn({u"Iron Lad"_s}, {listModel().objectAt(0)});
        QTest::qWait(50);
        EXPECT_EQ(chosenFolderTitle(), c.chosenAfterwards);
        EXPECT_EQ(listModel().rowCount(), c.afterEditing == 1 ? 2 : 1);
        session.closeDocument();
    }
}

// A database from before folder sets keeps its levels as a plain list: at open, the saved set
// with the same levels becomes the current one and the list is forgotten. A list no set holds
// is kept, and "No folders" stands for none.
TEST_F(FolderPanelWindowTest, AnOlderFolderSettingChoosesTheSavedSetOfTheSameLevels)
{
    // Where versions before folder sets kept the folder panel's levels.
    const QString olderKey = u"kPreferencesFolderArray_0"_s;
    struct Case {
        const char* name;
        QStringList older;
        QStringList structure;
        bool olderKept;
    };
    const std::vector<Case> cases = {
        {"matching set", {u"Publisher"_s, u"Series"_s}, {u"Publisher"_s, u"Series"_s}, false},
        {"no set holds it", {u"Series"_s, u"Publisher"_s}, {}, true},
        {"no folders", {u"No folders"_s}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeExample();
        QList<CBFolderGroupSet> sets;
        for (const QStringList& levels :
             {QStringList{u"Series"_s}, QStringList{u"Publisher"_s, u"Series"_s}}) {
            CBFolderGroupSet set;
            set.setFolderSetName(levels.join(u" and "_s));
            QList<CBFolderGroup> groups;
            for (const QString& level : levels)
                groups.append(CBFolderGroup::folderGroupWithKey(level, &registry));
            set.setSelectedFolders(groups);
            sets.append(set);
        }
        ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(preferences, sets));
        preferences.setApplicationPreference(QVariant(), SetPreferenceKeys::currentFolderSetKey(0));
        defaults.setValue(olderKey, c.older);

        openPackage(0);
        EXPECT_EQ(FolderGroupSetStore::currentFolderStructure(preferences, &registry), c.structure);
        EXPECT_EQ(defaults.value(olderKey).isValid(), c.olderKept);
        if (!c.structure.isEmpty()) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return folders().rowCount(folders().index(0, 0)) > 0; }));
            EXPECT_EQ(
                folders().folderAt(folders().index(0, 0, folders().index(0, 0)))->folderStructure(),
                c.structure);
        }
        session.closeDocument();
        defaults.setValue(olderKey, QVariant());
        QDir(packagePath).removeRecursively();
    }
}

// The edit window's OK gives "Low Water" another series, so the comic leaves its folder. The
// user's setting decides what is chosen then: with "follow" its new folder, with the comic
// selected there; with "keep" the folder it was edited in. A two-panel layout's list shows the
// publisher's series as folder rows: the comic is selected inside its new row, or the row it
// left is selected.
TEST_F(FolderPanelWindowTest, AfterAnEditTheSelectionFollowsTheComicOrKeepsTheFolder)
{
    constexpr int kFollow = 1;
    constexpr int kKeep = 2;
    struct Case {
        int layout;
        int afterEditing;
        QString chosenFolder;
        QString selected;
    };
    const Case cases[] = {
        {0, kFollow, u"Iron Lad"_s, u"Low Water"_s},
        {0, kKeep, u"Night Harbor"_s, u"The Long Tide"_s},
        {5, kFollow, u"Marrow & Finch"_s, u"Low Water"_s},
        {5, kKeep, u"Marrow & Finch"_s, u"Night Harbor"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            u"layout %1, after editing %2"_s.arg(c.layout).arg(c.afterEditing).toStdString());
        defaults.setValue(u"kPreferencesAfterEditing"_s, c.afterEditing);
        openNewCollection(u"Edit %1 %2"_s.arg(c.layout).arg(c.afterEditing));
        chooseFolderFields({u"Publisher"_s, u"Series"_s});
        window()->switchLayout(c.layout);
        ASSERT_EQ(window()->is2Layout(), c.layout == 5);

        // "Low Water" chosen as the user reaches it in the layout.
        QModelIndex comicRow;
        if (window()->is2Layout()) {
            lists().folders().selectFolder(folders().folderAt(folderAt({u"Marrow & Finch"_s})));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const QModelIndex folderRow = listModel().index(0, 0);
                for (int row = 0; row < listModel().rowCount(folderRow); ++row) {
                    const QModelIndex child = listModel().index(row, 0, folderRow);
                    if (listModel().objectAt(child)->valueForKey(u"Title").toString() ==
                        u"Low Water"_s)
                        comicRow = child;
                }
                return comicRow.isValid();
            }));
            lists().listView()->expand(comicRow.parent());
        } else {
            clickFolder(folderAt({u"Marrow & Finch"_s, u"Night Harbor"_s}));
            for (int row = 0; row < listModel().rowCount(); ++row)
                if (listModel().objectAt(row)->valueForKey(u"Title").toString() == u"Low Water"_s)
                    comicRow = listModel().index(row, 0);
        }
        ASSERT_TRUE(comicRow.isValid());
        lists().listView()->selectionModel()->setCurrentIndex(
            comicRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        QAction* edit = parts.commands->menuBar().actionFor(u"editItem"_s);
        ASSERT_NE(edit, nullptr);
        parts.commands->menuBar().validate();
        edit->trigger();
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        ASSERT_TRUE(sheet && sheet->window());
        auto* series =
            qobject_cast<CBClearableComboBox*>(sheet->window()->control(u"seriesString"_s));
        ASSERT_NE(series, nullptr);
        series->lineEdit()->selectAll();
        QTest::keyClicks(series->lineEdit(), u"Iron Lad"_s);
        QTest::mouseClick(sheet->window()->okButton(), Qt::LeftButton);

        const auto selectedTitle = [&] {
            const model::Reflectable* last = lists().selection().lastSelectedObject();
            const auto* folder = dynamic_cast<const CBFolder*>(last);
            return folder ? folder->folderDisplayName()
                   : last ? last->valueForKey(u"Title").toString()
                          : QString();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return chosenFolderTitle() == c.chosenFolder && selectedTitle() == c.selected;
        })) << chosenFolderTitle().toStdString()
            << " / " << selectedTitle().toStdString();
        if (c.layout == 0 && c.afterEditing == kFollow)
            test::shootScreen(u"s62-ui-after-edit-follow.png"_s);
        if (c.layout == 5 && c.afterEditing == kKeep)
            test::shootScreen(u"s62-ui-after-edit-keep-two-panel.png"_s);
    }
}

// What the folder panel and the list show after the edit window's OK, over a collection grouped
// by publisher and series. With "follow" the panel stays on the folder in view while it still
// holds every edited comic, goes to the deepest folder holding them all once they left it, and
// every edited comic stays selected; with "keep" the panel stays whatever happened.
TEST_F(FolderPanelWindowTest, AfterAnEditThePanelFollowsOnlyComicsThatLeftTheFolderInView)
{
    constexpr int kFollow = 1;
    constexpr int kKeep = 2;
    const QString newPublisher = u"Harbor Lights Press"_s;
    enum class Start { Root, Publisher };
    enum class Expect { SameFolder, NewPublisherDeepest };
    struct Case {
        const char* name;
        int afterEditing;
        Start start;
        int comics;
        QString field;
        QString typed;
        Expect expect;
        // Without counters a folder of the last level builds its items only when opened.
        bool counters = true;
    };
    const Case cases[] = {
        {"a title edited at the root", kFollow, Start::Root, 1, u"Title"_s, u"Renamed Issue"_s,
         Expect::SameFolder},
        {"another series, same publisher", kFollow, Start::Publisher, 1, u"seriesString"_s,
         u"Night Harbor"_s, Expect::SameFolder},
        {"another publisher", kFollow, Start::Publisher, 1, u"publisherString"_s, newPublisher,
         Expect::NewPublisherDeepest},
        {"another publisher, no counters", kFollow, Start::Publisher, 1, u"publisherString"_s,
         newPublisher, Expect::NewPublisherDeepest, false},
        {"five comics that stay", kFollow, Start::Publisher, 5, u"seriesString"_s,
         u"Night Harbor"_s, Expect::SameFolder},
        {"five comics that leave", kFollow, Start::Publisher, 5, u"publisherString"_s,
         newPublisher, Expect::NewPublisherDeepest},
        {"keep the folder", kKeep, Start::Publisher, 1, u"publisherString"_s, newPublisher,
         Expect::SameFolder},
    };
    const auto chosenPath = [&] {
        QStringList titles;
        for (const CBFolder* up = lists().folders().currentSelectedFolder(); up && up->parentFolder();
             up = up->parentFolder())
            titles.prepend(up->folderDisplayName());
        return titles;
    };
    const auto selectedSet = [&] {
        const model::ObjectList selected = lists().selection().selectedItems();
        return std::set<const model::Reflectable*>(selected.begin(), selected.end());
    };
    // The collection has loans past their due date; no reminder waits for an answer.
    defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setValue(u"kPreferencesAfterEditing"_s, c.afterEditing);
        defaults.setValue(u"kPreferencesCounterInTreeFolders"_s, c.counters);
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(dir.filePath(u"Rich %1.vdxp"_s.arg(++run)), &error))
            << error.message.toStdString();
        test::generateRichCollection(*session.document(), test::RichCollectionSize{40});
        showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        chooseFolderFields({u"Publisher"_s, u"Series"_s});
        window()->switchLayout(0);

        QStringList startPath;
        if (c.start == Start::Publisher)
            startPath = {childTitles(folders().index(0, 0)).value(1)};
        clickFolder(startPath.isEmpty() ? folders().index(0, 0) : folderAt(startPath));
        const int rowsBefore = listModel().rowCount();
        ASSERT_GE(rowsBefore, c.comics);
        // The comics chosen as a click and control-clicks choose them.
        std::set<const model::Reflectable*> edited;
        QStringList seriesOfEdited;
        QItemSelectionModel& selection = *lists().listView()->selectionModel();
        for (int row = 0; row < c.comics; ++row) {
            selection.setCurrentIndex(listModel().index(row, 0),
                                      (row == 0 ? QItemSelectionModel::ClearAndSelect
                                                : QItemSelectionModel::Select) |
                                          QItemSelectionModel::Rows);
            edited.insert(listModel().objectAt(row));
            const model::Reflectable* series =
                listModel().objectAt(row)->valueForKey(u"Series").toObject();
            seriesOfEdited.append(series ? series->valueForKey(u"DisplayName").toString()
                                         : QString());
        }
        seriesOfEdited.removeDuplicates();

        QAction* edit =
            parts.commands->menuBar().actionFor(c.comics == 1 ? u"editItem"_s : u"editItems"_s);
        ASSERT_NE(edit, nullptr);
        parts.commands->menuBar().validate();
        ASSERT_TRUE(edit->isEnabled());
        edit->trigger();
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        ASSERT_TRUE(sheet && sheet->window());
        ASSERT_EQ(int(sheet->window()->selectedCollectibles().size()), c.comics);
        QWidget* control = sheet->window()->control(c.field);
        auto* line = qobject_cast<QLineEdit*>(control);
        if (auto* box = qobject_cast<QComboBox*>(control))
            line = box->lineEdit();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, c.typed);
        QTest::mouseClick(sheet->window()->okButton(), Qt::LeftButton);
        // The rebuild and the restores after it run on the next turns.
        QTest::qWait(150);

        QStringList expected = startPath;
        if (c.expect == Expect::NewPublisherDeepest) {
            expected = {newPublisher};
            // The deepest folder holding them: their series' folder when they share one.
            if (seriesOfEdited.size() == 1)
                expected.append(seriesOfEdited.front());
        }
        EXPECT_EQ(chosenPath(), expected);
        if (c.afterEditing == kFollow) {
            EXPECT_EQ(selectedSet(), edited) << lists().selection().selectedCount() << " selected";
            EXPECT_EQ(lists().selection().selectedCount(), c.comics);
        }
        if (c.expect == Expect::SameFolder && c.field == u"Title"_s) {
            EXPECT_EQ(listModel().rowCount(), rowsBefore);
        }
        session.closeDocument();
    }
}

} // namespace
} // namespace cv::app
