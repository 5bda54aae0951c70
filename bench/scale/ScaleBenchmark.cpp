// Times the commands a collector runs on many comics at once in the real document window,
// offscreen, over generated collections of 10,000, 20,000, 40,000 and 100,000 comics. Every step
// goes the way a user's does: the menu item is triggered, the modal dialog answered by its
// button, the edit window's field typed into and its OK button clicked; a step ends when the
// window has handled it and repainted. Prints one figure a line as "name: value unit", each the
// median of three runs:
//
//   <command>_100k            the time at 100,000 comics (removal: a tenth of them selected)
//   first_open_fresh_100k     the first open of a package never opened before, until its window
//                             is painted and idle; first_open_progress_shown_100k: until the
//                             loading panel first painted
//   <further figure>          under its own name (mobile_export_10k, ...), at the largest size
//   growth_<command>          its time at 40,000 divided by its time at 20,000; for a further
//   growth_<further figure>   figure likewise, as it ran at every size
//   online_query_encode_us    one online query encoded (items escaped, joined and scrambled)
//
//   bench_scale [--sizes 10000,20000,40000,100000] [--only command,command]
//
// --only names commands and further figures alike (xml_import_10k_via_window, ...).
//
// Commands that other parts of the program still have to make reachable have one marked
// function each below (see "Further figures").

#include "ComicGenerator.h"
#include "MultipleEditFigures.h"
#include "OpenAndSearchFigures.h"

#include "AppTestSupport.h"
#include "ModalDialogs.h"
#include "app/commands/FileMenu.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowExchange.h"
#include "app/lifecycle/AppScanners.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/MenuValidation.h"
#include "document/PackageError.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "exchange/CBXMLExport.h"
#include "exchange/OrphanImages.h"
#include "folders/CBFolderGroup.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/Alerts.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBComic.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "online/CBSearch.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/window/DocumentWindowHarness.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"
#include "userfields/widgets/LookupItemList.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace cv;

namespace
{

constexpr int kRuns = 3;
namespace Actions = document::MenuActions;
namespace Commands = mainwindow::MainMenuCommands;

void print(const QString& name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

void note(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of `work`, after `prepare` (untimed).
double timeMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
        times.push_back(timeMs(prepare, work));
    return median(times);
}

// Every question of the program answered with the same button (for Remove, "Yes").
class AnsweringAlerts final : public Alerts
{
public:
    int ask(const AlertQuestion&) override { return answer; }
    int answer = 1;
};

// Answers the next modal dialog by a button of its button box, as soon as it shows.
class ModalButton
{
public:
    explicit ModalButton(QDialogButtonBox::StandardButton button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, button] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* buttons = modal ? modal->findChild<QDialogButtonBox*>() : nullptr;
            if (!buttons || !buttons->button(button))
                return;
            m_timer.stop();
            QTest::mouseClick(buttons->button(button), Qt::LeftButton);
        });
        m_timer.start(2);
    }

private:
    QTimer m_timer;
};

// A database package of `count` generated comics.
bool makePackage(const QString& path, int count)
{
    const document::DatabasePackage package(path);
    document::DocumentPreferences preferences;
    document::PackageError error;
    const model::SchemaMapping& mapping = document::documentSchemaMapping();
    auto created = package.create(mapping, preferences, document::BundleInfo::userSeed(), &error);
    if (!created) {
        note(error.message);
        return false;
    }
    model::Context context(*created, mapping, model::Context::Role::Main);
    bench::generateComics(context, count);
    return true;
}

// The application's services around one open database, bound to its document window the way the
// application binds them; every question of the program is answered with the same button.
class ScaleWindow : public test::DocumentWindowHarness
{
public:
    explicit ScaleWindow(const QString& packagePath)
        : DocumentWindowHarness({.alerts = std::make_unique<AnsweringAlerts>()})
        , alerts(static_cast<AnsweringAlerts&>(ownAlerts()))
        , m_packagePath(packagePath)
    {
        // Folders by publisher, so that a folder other than the whole collection can be clicked.
        CBFolderGroupSet set;
        set.setFolderSetName(QStringLiteral("Publisher"));
        set.setSelectedFolders(
            {CBFolderGroup::folderGroupWithKey(QStringLiteral("Publisher"), &registry)});
        QList<CBFolderGroupSet> sets{set};
        FolderGroupSetStore::setFolderGroupSets(preferences, sets);
        preferences.setApplicationPreference(sets.first().UUID(),
                                             SetPreferenceKeys::currentFolderSetKey(0));
    }

    bool open(int rows)
    {
        document::PackageError error;
        if (!session.openDocument(m_packagePath, &error)) {
            note(error.message);
            return false;
        }
        showWindow();
        if (!QTest::qWaitFor(
                [&] {
                    return model().rowCount() >= rows &&
                           session.document()->state() == document::CBDocument::State::Ready;
                },
                600000))
            return false;
        // The opening's backup pass checks and copies the whole store on a thread of its own
        // once the window has shown. The commands' figures start after it: a pass that ran into
        // their first runs, longer the larger the collection, made their growth a measure of
        // that overlap rather than of the commands.
        session.document()->waitForBackupPass();
        settle();
        return true;
    }

    mainwindow::ItemListModel& model() const { return listModel(); }
    QAction* menuItem(const char* command) const
    {
        return parts.commands->menuBar().actionFor(QString::fromLatin1(command));
    }
    // Until the window has handled what is queued and painted.
    void settle() const
    {
        QApplication::processEvents();
        window()->repaint();
        QApplication::processEvents();
    }

    AnsweringAlerts& alerts;

private:
    QString m_packagePath;
};

// The figures of one collection size, by command name.
using Figures = std::map<QString, double>;

class ScaleCommands
{
public:
    // `only`: the commands to time (all when empty).
    ScaleCommands(ScaleWindow& window, QStringList only)
        : m_w(window)
        , m_only(std::move(only))
    {
    }

    void selectRoot()
    {
        mainwindow::FolderTreeModel& folders = m_w.lists().folders().model();
        m_w.lists().folderPanel()->selectFolder(folders.index(0, 0));
        m_w.settle();
    }
    void selectFirstRow()
    {
        m_w.lists().selection().selectItemByIdx(0);
        m_w.settle();
    }
    void selectAll()
    {
        m_w.menuItem(Actions::kSelectAll)->trigger();
        m_w.settle();
    }
    // The View menu's layout item.
    void switchLayout(int layout)
    {
        for (QAction* action : m_w.window()->viewMenu()->findChildren<QAction*>())
            if (action->isCheckable() && action->data().toInt() == layout &&
                action->actionGroup()) {
                action->trigger();
                break;
            }
        m_w.settle();
    }
    // The menu bar's menu titled `title` as it opens.
    void openMenu(const QString& title)
    {
        if (QMenu* menu = m_w.parts.commands->menuBar().menu(title))
            emit menu->aboutToShow();
    }
    // A click on the folder row of the panel.
    void clickFolder(const QModelIndex& folder)
    {
        mainwindow::FolderPanelView* panel = m_w.lists().folderPanel();
        panel->scrollTo(folder);
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {},
                          panel->visualRect(folder).center());
        m_w.settle();
    }

    void run(Figures& figures)
    {
        selectRoot();
        time(
            figures, QStringLiteral("select_all"), [&] { selectFirstRow(); }, [&] { selectAll(); });
        int layout = 0;
        time(
            figures, QStringLiteral("layout_switch_all_selected"), [&] { selectAll(); },
            [&] { switchLayout(layout = (layout == 0 ? 1 : 0)); });
        switchLayout(0);
        // The Edit menu holds the commands on the selection; the Online menu's link rules also
        // ask whether some comic is (un)linked, which with every comic linked reads every row.
        time(
            figures, QStringLiteral("menu_validation_all_selected"), [&] { selectAll(); },
            [&] { openMenu(QStringLiteral("Edit")); });
        time(
            figures, QStringLiteral("menu_validation_online_all_selected"), [&] { selectAll(); },
            [&] { openMenu(QStringLiteral("Online")); });

        mainwindow::FolderTreeModel& folders = m_w.lists().folders().model();
        const QModelIndex root = folders.index(0, 0);
        m_w.lists().folderPanel()->expand(root);
        time(
            figures, QStringLiteral("folder_click_all_selected"),
            [&] {
                selectRoot();
                selectAll();
            },
            [&] { clickFolder(folders.index(0, 0, root)); });
        selectRoot();

        time(
            figures, QStringLiteral("multiple_edit_one_tag"), [&] { selectAll(); },
            [&] { multipleEditAddingTag(QStringLiteral("Tag %1")); });
        // Each run turns the list's order round first, so that every comic gets a new number:
        // a run in the order of the last one would only rewrite the numbers the comics hold.
        time(
            figures, QStringLiteral("renumber"), [&] { reverseListOrder(); }, [&] { renumber(); });
    }

    // After every figure named for the collection's size: each run leaves a tenth fewer comics.
    void runRemoval(Figures& figures)
    {
        time(
            figures, QStringLiteral("remove_tenth_selected"), [&] { selectTenth(); },
            [&] { remove(); });
    }

private:
    void multipleEditAddingTag(const QString& tag)
    {
        m_w.menuItem(Actions::kEditItems)->trigger();
        CBComicEditSheet* sheet = m_w.parts.commands->editSheet().sheet();
        CBComicEditWindow* edit = sheet ? sheet->window() : nullptr;
        if (!edit) {
            note(QStringLiteral("multiple edit: the edit window did not open"));
            return;
        }
        CBPickListChecksView* tags = nullptr;
        for (auto* view : edit->findChildren<CBPickListChecksView*>()) {
            const auto* title = view->findChild<QLabel*>();
            if (title && title->text() == u"Tags")
                tags = view;
        }
        if (!tags) {
            note(QStringLiteral("multiple edit: no Tags list"));
            return;
        }
        auto* field = tags->findChild<QLineEdit*>();
        const QString added = tag.arg(++m_tags);
        QTest::keyClicks(field, added);
        for (auto* button : tags->findChildren<QPushButton*>())
            if (button->text() == u"Add")
                QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(edit->okButton(), Qt::LeftButton);
        m_w.settle();
        // A figure of an edit that stored nothing would be meaningless: the first and the last
        // comic of the store must both hold the new tag.
        const QString lacking = bench::firstAndLastLacking(
            *m_w.session.document()->context(),
            [&added](model::CBComic& comic) { return holdsTag(&comic, added); });
        if (!lacking.isEmpty())
            note(QStringLiteral("multiple edit: %1 (%2)").arg(lacking, added));
    }

    static bool holdsTag(const model::Reflectable* comic, const QString& name)
    {
        if (!comic)
            return false;
        const auto tags = comic->valueForKey(u"Tags").toObjects();
        return std::any_of(tags.begin(), tags.end(), [&name](const model::Reflectable* tag) {
            return tag->valueForKey(u"DisplayName").toString() == name;
        });
    }

    // A click on the sorted column's header, as the user turns the order round.
    void reverseListOrder()
    {
        QHeaderView* header = m_w.lists().listView()->header();
        const int section = header->sortIndicatorSection();
        const Qt::SortOrder order = header->sortIndicatorOrder();
        // A list sorted by a set of fields shows no sorted column: the first click sorts by the
        // first column, and each later one turns that order round.
        emit header->sectionClicked(std::max(section, 0));
        m_w.settle();
        if (header->sortIndicatorSection() == section && header->sortIndicatorOrder() == order)
            std::fprintf(stderr, "renumber: the list's order did not turn round\n");
    }

    void renumber()
    {
        const ModalButton ok(QDialogButtonBox::Ok);
        m_w.menuItem(Commands::kShowReAssingIndexEditor)->trigger();
        m_w.settle();
    }

    // The first tenth of the rows, as a click on the first and a shift-click on the last row
    // select them.
    void selectTenth()
    {
        selectRoot();
        mainwindow::ItemListModel& model = m_w.model();
        const int last = std::max(model.rowCount() / 10, 1) - 1;
        QItemSelectionModel* selection = m_w.lists().listView()->selectionModel();
        selection->select(QItemSelection(model.index(0, 0), model.index(last, 0)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_w.settle();
    }

    void remove()
    {
        m_w.menuItem(Actions::kRemoveItem)->trigger();
        m_w.settle();
    }

    bool wanted(const QString& name) const { return m_only.isEmpty() || m_only.contains(name); }
    // Times `name` unless it is left out.
    void time(Figures& figures, const QString& name, const std::function<void()>& prepare,
              const std::function<void()>& work)
    {
        if (wanted(name))
            figures[name] = medianMs(prepare, work);
    }

    ScaleWindow& m_w;
    QStringList m_only;
    int m_tags = 0;
};

// --- Further figures ------------------------------------------------------------------------
// One function each for the steps other parts of the program are being made fast in; each
// prints its figure once its command can be driven through the window.

// Undo after removing comics: removing is not an undoable step of this program (the history
// records only edits and manual adds, and is emptied when an edit ends), so the figure is n/a.
void undoRemove10k(ScaleWindow&)
{
    std::printf("undo_remove_10k: n/a (removing comics is not undoable)\n");
    std::fflush(stdout);
}

// --- User-defined fields and pick lists over many comics -------------------------------------

// The comics of the open database, in store order.
std::vector<model::CBCollectible*> comicsOf(ScaleWindow& w)
{
    std::vector<model::CBCollectible*> comics;
    for (model::Object* object :
         w.session.document()->context()->fetch({QStringLiteral("Comic")}).objects)
        if (auto* comic = dynamic_cast<model::CBCollectible*>(object))
            comics.push_back(comic);
    return comics;
}

// A text field shown for comics and stories in which every comic holds a value (untimed set-up).
std::optional<UserDefinedFieldDefinition> textFieldOnEveryComic(ScaleWindow& w, const QString& name)
{
    model::Context& context = *w.session.document()->context();
    const auto field = model::UserDefinedFields::findOrCreate(
        context, name, UserDefinedFieldType::Text, QStringLiteral("1;9"));
    if (!field)
        return std::nullopt;
    int n = 0;
    for (model::CBCollectible* comic : comicsOf(w))
        comic->userDefinedValues().addUserDefinedValueFromString(
            QStringLiteral("Row %1").arg(n++ % 500), *field);
    if (!context.save())
        return std::nullopt;
    w.settle();
    return field;
}

// A genre named `name` that the first `uses` comics carry besides their own (untimed set-up).
bool genreOnComics(ScaleWindow& w, const QString& name, int uses)
{
    model::Context& context = *w.session.document()->context();
    model::Object* genre = model::CBItem::newObjectWithEntityNameWithDisplayName(
        QStringLiteral("Genre"), name, context);
    const std::vector<model::CBCollectible*> comics = comicsOf(w);
    for (size_t i = 0; i < comics.size() && i < size_t(uses); ++i)
        comics[i]->addToMany(*comics[i]->propertyNamed(u"Genres"), genre);
    const bool saved = context.save();
    w.settle();
    return saved;
}

// The genres of the store named `name`, read from a context of their own.
qsizetype storedGenresNamed(ScaleWindow& w, const QString& name)
{
    model::Context* main = w.session.document()->context();
    model::Context context(main->store(), main->mapping(), model::Context::Role::Background);
    const model::Context::ReadScope reading(context);
    qsizetype found = 0;
    for (model::Object* genre : context.fetch({QStringLiteral("Genre")}).objects)
        if (genre->valueForKey(u"DisplayName").toString() == name)
            ++found;
    return found;
}

// How many comics of the store carry the genre `name`, read from a context of their own.
qsizetype storedUsesOf(ScaleWindow& w, const QString& name)
{
    model::Context* main = w.session.document()->context();
    model::Context context(main->store(), main->mapping(), model::Context::Role::Background);
    const model::Context::ReadScope reading(context);
    qsizetype uses = 0;
    for (model::Object* genre : context.fetch({QStringLiteral("Genre")}).objects)
        if (genre->valueForKey(u"DisplayName").toString() == name)
            uses += genre->valueForKey(u"Comics").toObjects().size();
    return uses;
}

// Runs `drive` on the window the menu item opens, timing from `drive`'s call of the returned
// start function until the command and the document window have handled it. Milliseconds, or -1
// when the window did not show.
double timedThroughModal(ScaleWindow& w, QAction* item,
                         const std::function<void(QWidget&, const std::function<void()>&)>& drive)
{
    QElapsedTimer timer;
    auto answer = test::onNextModal(
        [&](QWidget& shown) { drive(shown, [&timer] { timer.start(); }); }, 600000);
    item->trigger();
    w.settle();
    if (!answer->ran() || !timer.isValid())
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Renaming a user-defined field that 100,000 comics use: Database > User Defined Fields..., the
// field's name cell typed into, OK, until the window has closed, every comic's value carries the
// new name and the store is saved.
void udfRename100k(ScaleWindow& w)
{
    const auto field = textFieldOnEveryComic(w, QStringLiteral("Shelf"));
    QAction* item = w.menuItem(Commands::kManageUserDefinedFields);
    if (!field || !item) {
        note(QStringLiteral("udf_rename_100k: no field or no menu item"));
        return;
    }
    QString name = QStringLiteral("Shelf");
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const QString renamed = QStringLiteral("Shelf %1").arg(run + 1);
        const double ms = timedThroughModal(w, item, [&](QWidget& shown, const auto& start) {
            auto* window = qobject_cast<userfields::CBUserDefinedFieldsWindowController*>(&shown);
            QTreeWidgetItem* row = nullptr;
            if (window)
                for (QTreeWidgetItemIterator it(window->outline()); *it && !row; ++it)
                    if ((*it)->text(0) == name)
                        row = *it;
            if (!row) {
                shown.close();
                return;
            }
            window->outline()->setCurrentItem(row);
            row->setText(0, renamed);
            // The window takes the typed name once the cell's edit has ended.
            QTest::qWait(20);
            start();
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
        });
        if (ms < 0)
            break;
        times.push_back(ms);
        name = renamed;
    }
    // The first and the last comic must read their value in the renamed field from the store.
    model::Context* main = w.session.document()->context();
    const auto stored =
        w.session.document()->userDefinedFields().findUserDefinedFieldByMetaKey(field->metaKey);
    bool carried = stored && stored->fieldName == name && times.size() == size_t(kRuns);
    if (carried) {
        model::Context context(main->store(), main->mapping(), model::Context::Role::Background);
        const model::Context::ReadScope reading(context);
        const auto comics = context.fetch({QStringLiteral("Comic")}).objects;
        carried = !comics.empty();
        for (model::Object* object : {comics.front(), comics.back()}) {
            auto* comic = dynamic_cast<model::CBItem*>(object);
            const QString text = comic ? comic->storedUserDefinedValuesText() : QString();
            carried = carried && text.contains(QStringLiteral("<label>%1</label>").arg(name));
        }
    }
    if (!carried || main->hasChanges())
        note(QStringLiteral("udf_rename_100k: the comics do not carry the new name (%1 runs, "
                            "field %2)")
                 .arg(times.size())
                 .arg(stored ? stored->fieldName : QStringLiteral("gone")));
    else
        print(QStringLiteral("udf_rename_100k"), median(times) / 1000, "s");
}

// Opens the pick-list manager's Genre list and selects the values named `names`, as clicks on
// the list and a click and control-clicks on the values do.
bool showGenresSelected(userfields::LookupItemList& manager, const QStringList& names)
{
    QListWidget* list = nullptr;
    QListWidgetItem* genre = nullptr;
    for (QListWidget* table : {manager.mainFieldsTable(), manager.otherFieldsTable()})
        for (QListWidgetItem* found : table->findItems(QStringLiteral("Genre"), Qt::MatchExactly))
            list = table, genre = found;
    if (!genre)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(genre).center());
    QTableView* values = manager.mainTableView();
    QAbstractItemModel* model = values->model();
    int selected = 0;
    for (const QString& name : names)
        for (int row = 0; row < model->rowCount(); ++row) {
            bool named = false;
            for (int column = 0; column < model->columnCount() && !named; ++column)
                named = model->index(row, column).data().toString() == name;
            if (!named)
                continue;
            const QModelIndex at = model->index(row, 1);
            values->scrollTo(at);
            QTest::mouseClick(values->viewport(), Qt::LeftButton,
                              selected++ ? Qt::ControlModifier : Qt::NoModifier,
                              values->visualRect(at).center());
            break;
        }
    return selected == names.size();
}

// Merging a pick-list value used by 10,000 comics into another: Database > Edit Pick Lists...,
// the Genre list, the two values selected, the target chosen from the Merge button's menu and
// "Confirm merge" answered "Yes", until the manager has reloaded; then its OK. Each run merges a
// new value of 10,000 uses.
void picklistMerge10kUses(ScaleWindow& w)
{
    QAction* item = w.menuItem(Commands::kEditItemLookupLists);
    const QString target = QStringLiteral("Genre 0");
    const qsizetype before = storedUsesOf(w, target);
    const int answer = std::exchange(w.alerts.answer, 0); // "Yes" is the first button
    std::vector<double> times;
    bool moved = item != nullptr;
    for (int run = 0; run < kRuns && moved; ++run) {
        const QString source = QStringLiteral("Merged Genre %1").arg(run);
        if (!genreOnComics(w, source, 10000))
            break;
        const double ms = timedThroughModal(w, item, [&](QWidget& shown, const auto& start) {
            auto* manager = qobject_cast<userfields::LookupItemList*>(&shown);
            if (!manager || !showGenresSelected(*manager, {source, target})) {
                shown.close();
                return;
            }
            QAction* into = nullptr;
            for (QAction* action : manager->mergeButton()->menu()->actions())
                if (action->text() == target)
                    into = action;
            if (into) {
                start();
                into->trigger();
            }
            QTest::mouseClick(manager->okButton(), Qt::LeftButton);
        });
        moved = ms >= 0 && storedGenresNamed(w, source) == 0;
        times.push_back(ms);
    }
    w.alerts.answer = answer;
    // Each merged value's comics now carry the target, except those that already did. A
    // collection that earlier figures left with fewer than 10,000 comics gave the value to all.
    const qsizetype carried = std::min<qsizetype>(10000, qsizetype(comicsOf(w).size()));
    const qsizetype after = storedUsesOf(w, target);
    if (!moved || after < std::max(before, carried))
        note(QStringLiteral("picklist_merge_10k_uses: the uses did not move (%1 -> %2)")
                 .arg(before)
                 .arg(after));
    else
        print(QStringLiteral("picklist_merge_10k_uses"), median(times) / 1000, "s");
}

// Deleting a pick-list value used by 10,000 comics: Database > Edit Pick Lists..., the Genre
// list, the value selected, Delete and "Some items are in use" answered "Yes", until the manager
// has handled it; then its OK. Each run deletes a new value of 10,000 uses.
void picklistDelete10kUses(ScaleWindow& w)
{
    QAction* item = w.menuItem(Commands::kEditItemLookupLists);
    const int answer = std::exchange(w.alerts.answer, 1); // "Yes" is the second button
    std::vector<double> times;
    bool cleared = item != nullptr;
    for (int run = 0; run < kRuns && cleared; ++run) {
        const QString deleted = QStringLiteral("Deleted Genre %1").arg(run);
        if (!genreOnComics(w, deleted, 10000))
            break;
        const double ms = timedThroughModal(w, item, [&](QWidget& shown, const auto& start) {
            auto* manager = qobject_cast<userfields::LookupItemList*>(&shown);
            if (!manager || !showGenresSelected(*manager, {deleted})) {
                shown.close();
                return;
            }
            start();
            QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
            QTest::mouseClick(manager->okButton(), Qt::LeftButton);
        });
        cleared = ms >= 0 && storedGenresNamed(w, deleted) == 0;
        times.push_back(ms);
    }
    w.alerts.answer = answer;
    // The comics keep their other genres.
    const auto comics = comicsOf(w);
    if (!cleared || comics.empty() || comics.front()->valueForKey(u"Genres").toObjects().isEmpty())
        note(QStringLiteral("picklist_delete_10k_uses: the value was not deleted"));
    else
        print(QStringLiteral("picklist_delete_10k_uses"), median(times) / 1000, "s");
}

// The first `count` rows of the list selected, as a click on the first and a shift-click on the
// last select them.
void selectFirstRows(ScaleWindow& w, int count)
{
    mainwindow::FolderTreeModel& folders = w.lists().folders().model();
    w.lists().folderPanel()->selectFolder(folders.index(0, 0));
    w.settle();
    mainwindow::ItemListModel& model = w.model();
    const int last = std::clamp(count, 1, std::max(model.rowCount(), 1)) - 1;
    w.lists().listView()->selectionModel()->select(
        QItemSelection(model.index(0, 0), model.index(last, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.settle();
}

// Exporting 10,000 comics for the mobile app: File > Export to the mobile app, the selected
// comics, to a file in the folder the user's settings name, until the package is written.
void mobileExport10k(ScaleWindow& w)
{
    QAction* item = nullptr;
    if (auto* file = w.window()->menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu")))
        for (QAction* action : file->actions())
            if (action->objectName() == u"mobileExportAction")
                item = action;
    if (!item) {
        note(QStringLiteral("mobile_export_10k: no menu item"));
        return;
    }
    const QString folder = w.home.path() + QStringLiteral("/MobileExports");
    QDir().mkpath(folder);
    w.defaults.setValue(QStringLiteral("kPreferencesExportZipDirectory"), folder);
    const QString package = folder + QStringLiteral("/voravurerivud.ere");
    bool failed = false;
    const double ms = medianMs(
        [&] {
            QFile::remove(package);
            selectFirstRows(w, 10000);
        },
        [&] {
            auto answer = test::onNextModal(
                [&](QWidget& shown) {
                    auto* selected =
                        shown.findChild<QRadioButton*>(QStringLiteral("selectedRadio"));
                    auto* toFile = shown.findChild<QRadioButton*>(QStringLiteral("fileRadio"));
                    auto* start =
                        shown.findChild<QPushButton*>(QStringLiteral("startExportButton"));
                    auto* dialog = qobject_cast<QDialog*>(&shown);
                    if (!selected || !toFile || !start || !dialog) {
                        failed = true;
                        shown.close();
                        return;
                    }
                    toFile->click();
                    selected->click();
                    start->click();
                    failed = !QTest::qWaitFor(
                        [&] { return QFile::exists(package) && start->isEnabled(); }, 600000);
                    dialog->reject();
                },
                600000);
            item->trigger();
            w.settle();
        });
    if (failed || !QFile::exists(package))
        note(QStringLiteral("mobile_export_10k: the package was not written"));
    else
        print(QStringLiteral("mobile_export_10k"), ms / 1000, "s");
}

// Importing an XML file of 10,000 comics through the window's import command: the file is the
// XML export of 10,000 of the open database's comics; each run adds them again.
void xmlImport10kViaWindow(ScaleWindow& w)
{
    model::Context* main = w.session.document()->context();
    const QString file = w.home.path() + QStringLiteral("/Import-10k.xml");
    {
        model::Context context(main->store(), main->mapping(), model::Context::Role::Background);
        std::vector<model::Object*> comics;
        {
            const model::Context::ReadScope reading(context);
            comics = context.fetch({QStringLiteral("Comic")}).objects;
        }
        comics.resize(std::min<size_t>(comics.size(), 10000));
        exchange::CBXMLExport exporter;
        exchange::XMLExportHead head;
        head.creationDate = QDateTime::currentDateTime();
        exporter.startExport(file, head, context, w.registry, std::move(comics));
        exporter.runToEnd();
    }
    exchange::XMLImportOutcome outcome;
    const double ms =
        medianMs([&] { w.settle(); },
                 [&] {
                     outcome = app::WindowExchange::importXMLThroughWindow(*w.window(), file);
                     w.settle();
                 });
    if (outcome.kind != exchange::XMLImportOutcome::Kind::Imported)
        note(QStringLiteral("xml_import_10k_via_window: %1").arg(outcome.message));
    print(QStringLiteral("xml_import_10k_via_window"), ms / 1000, "s");
}

// Opening the orphan-images window over 2,000 images that no record uses: from the Database
// menu's item until the window shows them all.
void orphanWindowOpen2kImages(ScaleWindow& w)
{
    const QString folder =
        exchange::OrphanImages(*w.session.document()->context(), w.registry).directoryPath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        note(QStringLiteral("orphan_window_open_2k_images: no image folder"));
        return;
    }
    for (int i = 0; i < 2000; ++i) {
        QFile image(folder + QStringLiteral("/unused-%1.jpg").arg(i));
        if (image.open(QIODevice::WriteOnly))
            image.write(QByteArray(512, 'x'));
    }
    QAction* item = w.menuItem(Commands::kRemoveOrphanImages);
    if (!item) {
        note(QStringLiteral("orphan_window_open_2k_images: no menu item"));
        return;
    }
    bool shown = false;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* table = dialog ? dialog->findChild<QTableView*>(QStringLiteral("imagesTableView"))
                                 : nullptr;
            if (!table || !dialog->isVisible() || table->model()->rowCount() < 2000)
                return;
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            shown = true;
            poll.stop();
            dialog->reject();
        });
        poll.start(0);
        timer.start();
        item->trigger();
        w.settle();
    }
    if (!shown)
        note(QStringLiteral("orphan_window_open_2k_images: the window did not list the images"));
    else
        print(QStringLiteral("orphan_window_open_2k_images"), median(times), "ms");
}

// One online query of about a hundred characters, escaped, joined and scrambled.
double onlineQueryEncodeUs()
{
    const QueryItems items{QStringLiteral("100"),
                           QStringLiteral("collector name"),
                           QStringLiteral("0123456789abcdef0123456789abcdef"),
                           QStringLiteral("1"),
                           QStringLiteral("3"),
                           QStringLiteral("2"),
                           QStringLiteral("1"),
                           QStringLiteral("M"),
                           QStringLiteral("Amazing Stories & Tales #12 (2024)"),
                           QStringLiteral("en")};
    constexpr int kEncodes = 2000;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        qsizetype length = 0;
        for (int i = 0; i < kEncodes; ++i)
            length += CBSearch::mangleQueryArray(items).size();
        times.push_back(double(timer.nsecsElapsed()) / 1e3 / kEncodes);
        if (length == 0)
            note(QStringLiteral("online query: nothing encoded"));
    }
    return median(times);
}

// What a step prints to the standard output, caught in a file instead of shown, so that the
// figures a further figure prints at a smaller size serve only for its growth.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        std::fflush(stdout);
        if (m_file.open()) {
            m_shown = ::dup(STDOUT_FILENO);
            ::dup2(m_file.handle(), STDOUT_FILENO);
        }
    }
    ~CapturedOutput() { restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // The lines printed since the capture started; the output is shown again.
    QStringList lines()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        std::fflush(stdout);
        if (m_shown < 0)
            return;
        ::dup2(m_shown, STDOUT_FILENO);
        ::close(m_shown);
        m_shown = -1;
    }

    QTemporaryFile m_file;
    int m_shown = -1;
};

// The figures among printed lines ("name: value unit"), in milliseconds.
void readFigures(const QStringList& lines, Figures& figures)
{
    static const QRegularExpression figure(QStringLiteral("^(\\S+): ([0-9.]+) (ms|s)$"));
    for (const QString& line : lines)
        if (const QRegularExpressionMatch match = figure.match(line); match.hasMatch())
            figures[match.captured(1)] =
                match.captured(2).toDouble() * (match.captured(3) == u"s" ? 1000 : 1);
}

QStringList onlyFrom(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--only"));
    return at < 0 || at + 1 >= arguments.size() ? QStringList()
                                                : arguments[at + 1].split(QLatin1Char(','));
}

QList<int> sizesFrom(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--sizes"));
    if (at < 0 || at + 1 >= arguments.size())
        return {10000, 20000, 40000, 100000};
    QList<int> sizes;
    for (const QString& size : arguments[at + 1].split(QLatin1Char(',')))
        sizes.append(size.toInt());
    return sizes;
}

// Edit Multiple Comics on every comic, opened and saved for each kind of field
// (MultipleEditFigures.cpp).
void multipleEdit(ScaleWindow& w)
{
    bench::printMultipleEditFigures(
        {w.menuItem(Actions::kSelectAll), w.menuItem(Actions::kEditItems),
         [&w]() -> CBComicEditWindow* {
             const CBComicEditSheet* sheet = w.parts.commands->editSheet().sheet();
             return sheet ? sheet->window() : nullptr;
         },
         w.session.document()->context()},
        onlyFrom(QApplication::arguments()), kRuns);
}

// A copy of the package at `from`, which the program has never opened.
bool copyPackage(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The first open of a collection of `comics` never opened before (a fresh copy of the package at
// `path` each run, with a fresh home: no backup of it yet, no search texts checked), as the File
// menu opens it: until its window lists the comics, its start-up step has run and it has painted.
void firstOpenFresh(const QString& path, int comics, Figures& figures)
{
    std::vector<double> shown, progress;
    for (int run = 0; run < kRuns; ++run) {
        const QString copy = path + QStringLiteral("-fresh-%1.vdxp").arg(run);
        if (!copyPackage(path, copy)) {
            note(QStringLiteral("first open: the package could not be copied"));
            return;
        }
        ScaleWindow fresh(copy);
        const bench::FirstOpen opened = bench::timeFirstOpen(
            [&] {
                document::PackageError error;
                if (!fresh.session.openDocument(copy, &error)) {
                    note(error.message);
                    return false;
                }
                fresh.window()->resize(1400, 900);
                fresh.window()->show();
                return true;
            },
            [&] {
                return fresh.model().rowCount() >= comics / 2 &&
                       fresh.session.document()->state() == document::CBDocument::State::Ready;
            });
        if (opened.shownMs < 0) {
            note(QStringLiteral("first open: the window did not show %1 comics").arg(comics));
            return;
        }
        shown.push_back(opened.shownMs);
        progress.push_back(opened.progressMs);
        fresh.session.closeDocument(); // waits for its backup pass, outside the figure
        QDir(copy).removeRecursively();
    }
    figures[QStringLiteral("first_open_fresh")] = median(shown);
    figures[QStringLiteral("first_open_progress_shown")] = median(progress);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QList<int> sizes = sizesFrom(QApplication::arguments());

    print(QStringLiteral("online_query_encode_us"), onlineQueryEncodeUs(), "us");

    QTemporaryDir work;
    std::map<int, Figures> bySize;
    std::map<int, Figures> furtherBySize; // by the names the further figures print
    for (const int comics : sizes) {
        const QString path = work.filePath(QStringLiteral("Scale-%1.vdxp").arg(comics));
        if (!makePackage(path, comics))
            return 1;
        const QStringList wanted = onlyFrom(QApplication::arguments());
        if (wanted.isEmpty() || wanted.contains(QStringLiteral("first_open_fresh")))
            firstOpenFresh(path, comics, bySize[comics]);
        ScaleWindow window(path);
        if (!window.open(comics / 2)) {
            note(QStringLiteral("the window did not show %1 comics").arg(comics));
            return 1;
        }
        ScaleCommands commands(window, onlyFrom(QApplication::arguments()));
        commands.run(bySize[comics]);
        const QStringList only = onlyFrom(QApplication::arguments());
        using FurtherFigures = std::vector<std::pair<const char*, void (*)(ScaleWindow&)>>;
        // These run on the collection as made, the size their names give: after the removal's
        // runs it holds a quarter fewer comics, after the import ten thousand more.
        const FurtherFigures further{{"undo_remove_10k", undoRemove10k},
                                     {"udf_rename_100k", udfRename100k},
                                     {"picklist_merge_10k_uses", picklistMerge10kUses},
                                     {"picklist_delete_10k_uses", picklistDelete10kUses},
                                     {"mobile_export_10k", mobileExport10k},
                                     {"orphan_window_open_2k_images", orphanWindowOpen2kImages},
                                     {"quick_search",
                                      [](ScaleWindow& w) {
                                          bench::quickSearchFigures(*w.window(), [&w] {
                                              w.menuItem(Actions::kSelectAll)->trigger();
                                              w.settle();
                                          });
                                      }},
                                     {"multiple_edit", multipleEdit}};
        const FurtherFigures afterRemoval{{"xml_import_10k_via_window", xmlImport10kViaWindow}};
        // Each further figure runs at every size, for its growth; only the lines of the largest
        // size are shown, under the names they print.
        const auto runFurther = [&](const FurtherFigures& figures) {
            for (const auto& [name, figure] : figures)
                if (only.isEmpty() || only.contains(QLatin1String(name))) {
                    CapturedOutput output;
                    figure(window);
                    const QStringList lines = output.lines();
                    readFigures(lines, furtherBySize[comics]);
                    if (comics == sizes.last())
                        for (const QString& line : lines)
                            std::printf("%s\n", qPrintable(line));
                    std::fflush(stdout);
                }
        };
        runFurther(further);
        commands.runRemoval(bySize[comics]);
        runFurther(afterRemoval);
        for (const auto& [name, ms] : bySize[comics])
            note(QStringLiteral("  %1 comics: %2 %3 ms").arg(comics).arg(name).arg(ms, 0, 'f', 1));
        for (const auto& [name, ms] : furtherBySize[comics])
            note(QStringLiteral("  %1 comics: %2 %3 ms").arg(comics).arg(name).arg(ms, 0, 'f', 1));
    }

    const int largest = sizes.last();
    const QString suffix =
        largest == 100000 ? QStringLiteral("_100k") : QStringLiteral("_%1").arg(largest);
    const std::map<QString, QString> names{
        {QStringLiteral("remove_tenth_selected"),
         QStringLiteral("remove_10k_selected_of") + suffix},
    };
    for (const auto& [name, ms] : bySize[largest]) {
        const auto renamed = names.find(name);
        const bool inSeconds = ms >= 1000;
        print((renamed != names.end() ? renamed->second : name + suffix),
              inSeconds ? ms / 1000 : ms, inSeconds ? "s" : "ms");
    }
    for (const auto* figures : {&bySize, &furtherBySize})
        if (figures->count(20000) && figures->count(40000))
            for (const auto& [name, ms] : figures->at(40000))
                if (const auto before = figures->at(20000).find(name);
                    before != figures->at(20000).end())
                    print(QStringLiteral("growth_") + name, ms / std::max(before->second, 1e-3),
                          "x");
    return 0;
}
