// The quick search of the document window as a user meets it: texts typed into the real search
// field find their comics by the stored search texts (a creator's surname, a genre, a tag, a
// user-defined value), also right after an edit in the edit window or in the list and after the
// database opens again; a scanned code of an owned comic shows that comic; and "Add Comics" on
// the example database asks first, as the manual add does.

#include "DocumentWindowFixture.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/wiring/WindowAddWindow.h"
#include "app/commands/WindowCommands.h"
#include "document/MenuValidation.h"
#include "document/BarcodeIntake.h"
#include "document/CBComicDocument.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "folders/CBFolder.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/editing/EditInListController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/UserDefinedFields.h"
#include "model/core/Predicate.h"
#include "model/store/Context.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "ui/CBLazyComboBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class QuickSearchWindowTest : public DocumentWindowFixture
{
protected:
    void openExample()
    {
        writeExample();
        openPackage(2);
        QTest::qWait(20);
    }

    model::Context& context() const { return *session.context(); }

    // Types `text` into the search field as a user does (the field emptied first), waits for
    // the search that runs after the pause and answers the titles of the comics it found: the
    // items of the folder tree's top folder, which holds every comic that passes the search.
    QStringList search(const QString& text)
    {
        QLineEdit* field = lists().searchField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
        QTest::qWait(20);
        return foundTitles();
    }
    QStringList foundTitles() const
    {
        QStringList titles;
        if (CBFolder* root = lists().folders().root())
            for (model::Reflectable* item : root->rootItems())
                titles.append(item->valueForKey(u"Title").toString());
        titles.sort();
        return titles;
    }

    model::CBComic* comicAt(int row) const
    {
        return dynamic_cast<model::CBComic*>(listModel().objectAt(row));
    }
    // Two comics of the example with titles of their own.
    std::pair<model::CBComic*, model::CBComic*> twoComics() const
    {
        model::CBComic* first = nullptr;
        for (int row = 0; row < listModel().rowCount(); ++row) {
            model::CBComic* comic = comicAt(row);
            if (!comic || comic->Title().isEmpty())
                continue;
            if (!first)
                first = comic;
            else if (comic->Title() != first->Title())
                return {first, comic};
        }
        return {first, nullptr};
    }

    CBComicEditWindow* openEditWindowOn(model::CBComic* comic)
    {
        lists().selectObjects({comic});
        QTest::qWait(20);
        lists().listView()->setFocus();
        QTest::keyClick(lists().listView(), Qt::Key_Return);
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }
};

// Each text, typed as the user types it (other case, no accents), finds exactly the comics whose
// stored search text holds it.
TEST_F(QuickSearchWindowTest, ACreatorsSurnameFindsTheComicsOfThatCreator)
{
    openExample();
    // A creator of the example and the comics credited to that person.
    QString surname;
    QStringList credited;
    for (model::Reflectable* object : context().fetch({u"Comic"_s}).objects) {
        auto* comic = dynamic_cast<model::CBComic*>(object);
        if (!comic)
            continue;
        for (const model::Object* credit : comic->Creators()) {
            const QString name = credit->valueForKeyPath(u"CreditPerson.DisplayName").toString();
            if (surname.isEmpty() && name.contains(u' '))
                surname = name.section(u' ', -1);
        }
    }
    ASSERT_FALSE(surname.isEmpty()) << "the example credits no creator with a surname";
    for (model::Reflectable* object : context().fetch({u"Comic"_s}).objects) {
        auto* comic = dynamic_cast<model::CBComic*>(object);
        bool byThem = false;
        for (const model::Object* credit : comic->Creators())
            byThem =
                byThem ||
                credit->valueForKeyPath(u"CreditPerson.DisplayName").toString().endsWith(surname);
        if (byThem)
            credited.append(comic->Title());
    }
    credited.sort();
    const qsizetype all = context().fetch({u"Comic"_s}).objects.size();
    ASSERT_LT(credited.size(), all) << "the surname must not be in every comic";

    EXPECT_EQ(search(surname.toLower()), credited);
    EXPECT_EQ(search(surname.toUpper()), credited);
    EXPECT_TRUE(search(u"no comic holds this text"_s).isEmpty());
    // An empty field shows the whole collection again.
    lists().searchField()->clear();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
    EXPECT_EQ(foundTitles().size(), all);
}

// What the edit window stores (a title, a new creator, genre and tag) is found as soon as OK has
// saved, and again by the store's index after the database opens anew.
TEST_F(QuickSearchWindowTest, WhatTheEditWindowStoresIsFoundRightAwayAndAfterReopening)
{
    openExample();
    auto [comic, other] = twoComics();
    ASSERT_NE(comic, nullptr);
    ASSERT_NE(other, nullptr);
    CBComicEditWindow* edit = openEditWindowOn(comic);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->selectedCollectibles(), CBEditItemWindow::Items{comic});
    const QString title = u"Quiet Harbour Crossing"_s;
    edit->titleField()->setText(title);

    edit->genresView()->newValueField()->setText(u"Zydeco Noir"_s);
    QTest::mouseClick(edit->genresView()->addButton(), Qt::LeftButton);
    edit->tagsView()->newValueField()->setText(u"Gifted By Ada"_s);
    QTest::mouseClick(edit->tagsView()->addButton(), Qt::LeftButton);
    edit->tabView()->setCurrentWidget(edit->findChild<QWidget*>(u"tabCredits"_s));
    CBLazyComboBox* box = edit->creditBox();
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "Quentin Oyelaran");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    ASSERT_EQ(parts.commands->editSheet().sheet()->window(), nullptr);
    ASSERT_FALSE(context().hasChanges()) << "OK saved the database";

    const struct {
        const char16_t* typed;
        const char* what;
    } cases[] = {{u"harbour cross", "the title"},
                 {u"oyelaran", "a creator's surname"},
                 {u"ZYDECO", "a genre"},
                 {u"gifted by ada", "a tag"}};
    for (const auto& c : cases)
        EXPECT_EQ(search(QString::fromUtf16(c.typed)), QStringList{title}) << c.what;

    lists().searchField()->clear();
    reopen(2);
    for (const auto& c : cases)
        EXPECT_EQ(search(QString::fromUtf16(c.typed)), QStringList{title})
            << c.what << " after reopening";
}

// Edits in the list (a user-defined value and a title) are found once they are stored, and a
// value the comic no longer holds finds it no more.
TEST_F(QuickSearchWindowTest, WhatAnEditInTheListStoresIsFound)
{
    openExample();
    UserDefinedFieldRegistry& fields = session.document()->userDefinedFields();
    const QString shelf = model::CBUserDefinedField::generateMetaKey(context());
    model::UserDefinedFields::addUserDefinedField(fields, shelf, u"Shelf"_s,
                                                  UserDefinedFieldType::Text, u"1"_s, 0, context());
    document::PackageError error;
    ASSERT_TRUE(session.saveDocument(&error)) << error.message.toStdString();
    std::vector<mainwindow::ListColumn> columns = listModel().columns();
    columns.push_back(mainwindow::ListColumns::column(registry.tableColumnMetadataForKey(shelf),
                                                      u"Shelf"_s, 120, false));
    listModel().setColumns(std::move(columns));

    auto [comic, other] = twoComics();
    ASSERT_NE(comic, nullptr);
    ASSERT_NE(other, nullptr);
    const QString oldTitle = other->Title();
    mainwindow::ItemListView& view = *lists().listView();
    const auto typeInCell = [&](model::CBComic* item, const QString& key, const QString& text) {
        const QModelIndex index =
            listModel().index(listModel().rowOf(item), listModel().columnOfKey(key));
        ASSERT_TRUE(index.isValid()) << key.toStdString();
        view.scrollTo(index);
        view.setFocus();
        view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        QTest::keyClick(&view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(index));
        ASSERT_NE(editor, nullptr) << key.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };

    QAction* toggle = parts.commands->registry().find(
        QLatin1String(mainwindow::MenuActionNames::kToggleEditModeButton));
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    ASSERT_TRUE(parts.commands->editInList().isOn());
    typeInCell(comic, shelf, u"Shelf Nine Left"_s);
    typeInCell(other, u"Title"_s, u"Typed Marquee Édition"_s);
    toggle->trigger();
    ASSERT_FALSE(context().hasChanges()) << "leaving the mode saved the database";
    ASSERT_TRUE(QTest::qWaitFor([this] { return listModel().rowCount() > 2; }));

    EXPECT_EQ(search(u"shelf nine"_s), QStringList{comic->Title()}) << "a user-defined value";
    EXPECT_EQ(search(u"marquee edition"_s), QStringList{u"Typed Marquee Édition"_s})
        << "a title, accents ignored";
    EXPECT_FALSE(search(oldTitle).contains(u"Typed Marquee Édition"_s))
        << "the replaced title finds the comic no more";
}

// Clearing the search shows the folder tree the search started from, which holds the same
// folders and comics, and the list in the order it had, rather than building the whole
// collection's tree and sorting its comics again; but not once the collection or another filter
// changed while the search showed.
TEST_F(QuickSearchWindowTest, ClearingTheSearchShowsTheTreeFromBeforeItUnlessSomethingChanged)
{
    openExample();
    mainwindow::StatusLineController& status = lists().statusLine();
    const auto comicCount = [this](const QString& predicate) {
        model::FetchRequest request{u"Comic"_s};
        if (!predicate.isEmpty())
            request.predicate = model::Predicate::parse(predicate);
        return context().fetch(request).objects.size();
    };
    struct Case {
        const char* what;
        std::function<void(model::CBComic& found)> whileSearching;
        bool sameTree;
        QString shown; // the comics shown after clearing, as a predicate ("": all)
    };
    const Case cases[] = {
        {"nothing else happened", [](model::CBComic&) {}, true, {}},
        {"the comic found was removed",
         [this](model::CBComic& found) {
             lists().selectObjects({&found});
             QTest::qWait(20);
             const int rows = listModel().rowCount();
             alerts.answerNext(1); // "Confirm delete": Yes
             parts.commands->menuBar()
                 .actionFor(QLatin1String(document::MenuActions::kRemoveItem))
                 ->trigger();
             ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == rows - 1; }));
         },
         false,
         {}},
        {"a status filter was chosen",
         [&status](model::CBComic&) { status.setCollectionStatusGroup(12); }, false,
         u"CollectionStatus == 2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.setCollectionStatusGroup(0);
        ASSERT_TRUE(search(QString()).size() > 1);
        const auto [comic, other] = twoComics();
        ASSERT_NE(comic, nullptr);
        const QString title = comic->Title();
        CBFolder* before = lists().folders().root();
        ASSERT_NE(before, nullptr);
        const QString marker = u"The tree before the search"_s;
        before->setFolderTitle(marker);
        // Held here, the list's rows cannot be freed and their place taken by a new sort.
        const model::ObjectList rowsBefore = listModel().rows();

        ASSERT_TRUE(search(title).contains(title));
        c.whileSearching(*comic);
        const qsizetype expected = comicCount(c.shown);
        const QStringList shown = search(QString());

        ASSERT_NE(lists().folders().root(), nullptr);
        EXPECT_EQ(lists().folders().root()->folderTitle() == marker, c.sameTree);
        EXPECT_EQ(listModel().rows().constData() == rowsBefore.constData(), c.sameTree)
            << "whether the list shows the rows it had sorted before the search";
        EXPECT_EQ(shown.size(), expected);
        EXPECT_EQ(listModel().rowCount(), expected);
    }
    status.setCollectionStatusGroup(0);
}

// A scanned code of an owned comic puts the code into the search field, and the search shows
// that comic alone.
TEST_F(QuickSearchWindowTest, AScannedCodeOfAnOwnedComicShowsThatComic)
{
    openExample();
    auto [owned, other] = twoComics();
    ASSERT_NE(owned, nullptr);
    owned->setBarcode(u"76194134180000111"_s);
    parts.commands->saveChanges();

    parts.commands->addWindow().barcodes().receiveBarcodes({u"7619413418 0000111"_s});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lists().searchField()->text() == u"76194134180000111"_s; }, 3000));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !lists().statusLine().isQuickSearchPending(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(foundTitles(), QStringList{owned->Title()});
    EXPECT_FALSE(parts.commands->addWindow().host().isOpen());
}

// Closes the add window once it runs modally; counts the runs seen.
class AddWindowRuns
{
public:
    explicit AddWindowRuns(AddWindowHost& host)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &host] {
            if (QApplication::activeModalWidget() != &host.window())
                return;
            ++count;
            host.window().close();
        });
        m_timer.start(20);
    }
    int count = 0;

private:
    QTimer m_timer;
};

// "Add Comics" on the example package asks whether to make a new database: "Yes" runs no add
// window, "No" runs it, and the next command asks again.
TEST_F(QuickSearchWindowTest, AddComicsOnTheExampleDatabaseAsksFirst)
{
    packagePath = ExampleDatabase::examplePath();
    ASSERT_FALSE(packagePath.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(packagePath).absolutePath()));
    openExample();
    QAction* addComics = nullptr;
    for (QAction* top : window()->menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->text().remove(u'&') == u"Add Comics..."_s)
                    addComics = item;
    ASSERT_NE(addComics, nullptr);

    struct Case {
        const char* name;
        int answer; // 0 "Yes", 1 "No"
        int runs;
    };
    for (const Case& c :
         {Case{"Yes: make a new database", 0, 0}, Case{"No: add to the example", 1, 1},
          Case{"No again: the question comes back", 1, 1}}) {
        SCOPED_TRACE(c.name);
        const qsizetype asked = alerts.asked().size();
        alerts.answerNext(c.answer);
        AddWindowRuns runs(parts.commands->addWindow().host());
        addComics->trigger();
        ASSERT_EQ(alerts.asked().size(), asked + 1);
        const AlertQuestion& question = alerts.asked().constLast();
        EXPECT_EQ(question.title, u"Confirm"_s);
        EXPECT_EQ(question.buttons, (QStringList{u"Yes"_s, u"No"_s}));
        EXPECT_EQ(question.defaultButton, 0);
        EXPECT_EQ(question.informativeText,
                  u"The example database is currently active.\nDo you want to create a new "
                  "database now?\n\nTo create a new database select YES.\n\nTo add data to the "
                  "example database select No."_s);
        EXPECT_EQ(runs.count, c.runs);
        EXPECT_FALSE(parts.commands->addWindow().host().isOpen());
    }
    EXPECT_TRUE(alerts.scriptUsedUp());
}

} // namespace
} // namespace cv::app
