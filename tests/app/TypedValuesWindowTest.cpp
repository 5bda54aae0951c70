// What the comic edit window stores of what the collector types, over a rich collection opened in
// its document window: prices and decimals reach the store exactly as typed; a whole number, a
// decimal or a date that is none is refused with a message while the store keeps its value, in
// Edit Comic, its story editor and Edit Multiple Comics alike (where no comic may get a date that
// does not exist once its own parts fill the boxes left blank); and a pick-list value deleted
// from the manager that the window's "…" button opens stays deleted when the window is saved,
// leaving no empty value behind.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/UserDefaults.h"
#include "editing/QuickFillEditor.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBQuickFillWindowController.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "editing/widgets/CBStoryPanel.h"
#include "foundation/Scrambler.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "registry/UserDefinedFieldRegistry.h"
#include "userfields/widgets/CBUserDefinedTabView.h"
#include "userfields/widgets/LookupItemList.h"
#include "userfields/widgets/PickListPanel.h"
#include "userfields/widgets/UDFClearableLineEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class TypedValuesWindowTest : public DocumentWindowFixture
{
public:
    // Types `text` over the field's text, as a user does after a triple click, on the page of
    // `tabs` that holds the field.
    static void typeInto(QTabWidget& tabs, QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        showTab(tabs, field);
        field->setFocus();
        // Delete in an empty field of several comics would clear the field in all of them.
        if (!field->text().isEmpty()) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
        }
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
    }
    static void typeInto(CBComicEditWindow& edit, QLineEdit* field, const QString& text)
    {
        typeInto(*edit.tabView(), field, text);
    }
    static void showTab(QTabWidget& tabs, QWidget* inside)
    {
        for (QWidget* page = inside; page; page = page->parentWidget())
            if (const int index = tabs.indexOf(page); index >= 0)
                tabs.setCurrentIndex(index);
        QApplication::processEvents();
    }
    static void showTab(CBComicEditWindow& edit, QWidget* inside)
    {
        showTab(*edit.tabView(), inside);
    }

protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openRichCollection(12)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    model::Context& context() const { return *session.context(); }
    model::SqliteDatabase& store() const { return context().store().mainConnection(); }

    QString metaKey(const QString& fieldName) const
    {
        const auto* registry = model::UserDefinedFields::registryOf(&context());
        const auto field = registry ? registry->findUserDefinedFieldByFieldName(fieldName)
                                    : std::nullopt;
        return field ? field->metaKey : QString();
    }

    // Selects the comics in the list and opens Edit Comic... or Edit Multiple Comics... on them.
    CBComicEditWindow* edit(const QList<model::CBComic*>& comics)
    {
        model::ObjectList objects;
        for (model::CBComic* comic : comics)
            objects.append(comic);
        const QString title =
            comics.size() == 1 ? u"Edit Comic..."_s : u"Edit Multiple Comics..."_s;
        // The list chooses again what it showed after the last save, on a later turn; the
        // menus follow the selection once its turn ends, and when the menu opens.
        QAction* command = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const model::ObjectList selected = lists().selection().selectedItems();
                const bool same =
                    selected.size() == objects.size() &&
                    std::all_of(selected.cbegin(), selected.cend(),
                                [&](model::Reflectable* o) { return objects.contains(o); });
                if (!same)
                    lists().selection().setSelectedObjects(objects);
                command = openedMenuItem(u"Edit"_s, title);
                return command && command->isEnabled();
            },
            2000))
            << lists().selection().selectedCount();
        if (!command || !command->isEnabled())
            return nullptr;
        command->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
        return editWindow();
    }

    const userfields::CBUserDefinedTabView::Group* group(CBComicEditWindow& edit,
                                                         const QString& fieldName) const
    {
        return edit.userDefinedTab()->groupFor(metaKey(fieldName));
    }

    // --- The store, read with SQL ---------------------------------------------------------------
    QString storedText(const char* sql, qint64 comicID) const
    {
        model::SqliteStatement statement(store(), QString::fromLatin1(sql));
        statement.bind(1, comicID);
        return statement.step() ? statement.text(0) : u"<no row>"_s;
    }
    // The comic's stored user values, as text.
    QString storedUserValues(qint64 comicID) const
    {
        return unzippedString(
            storedText("SELECT userDefinedValuesXML FROM comic WHERE UniqueID = ?", comicID));
    }
    // The elements of the stored values that belong to the field.
    QStringList elementsIn(const QString& values, const QString& fieldName) const
    {
        static const QRegularExpression element(u"<userdefinedvalue>.*?</userdefinedvalue>"_s);
        QStringList found;
        const QString key = metaKey(fieldName);
        for (const auto& match : element.globalMatch(values))
            if (match.captured().contains(key))
                found.append(match.captured());
        return found;
    }
    QStringList storedElements(qint64 comicID, const QString& fieldName) const
    {
        return elementsIn(storedUserValues(comicID), fieldName);
    }
    // The text of the field's one stored value element; empty when there is none.
    QString valueIn(const QString& values, const QString& fieldName) const
    {
        static const QRegularExpression value(u"<value[^>]*>(.*?)</value>"_s);
        const QStringList elements = elementsIn(values, fieldName);
        EXPECT_LE(elements.size(), 1) << fieldName.toStdString();
        return elements.isEmpty() ? QString() : value.match(elements.first()).captured(1);
    }
    QString storedValue(qint64 comicID, const QString& fieldName) const
    {
        return valueIn(storedUserValues(comicID), fieldName);
    }
    // The same of the story of that title.
    QString storedStoryValue(const QString& storyTitle, const QString& fieldName) const
    {
        model::SqliteStatement statement(
            store(), u"SELECT userDefinedValuesXML FROM story WHERE Title = ?"_s);
        statement.bind(1, storyTitle);
        return statement.step() ? valueIn(unzippedString(statement.text(0)), fieldName)
                                : u"<no row>"_s;
    }
    qint64 count(const char* sql, const QString& name) const
    {
        model::SqliteStatement statement(store(), QString::fromLatin1(sql));
        statement.bind(1, name);
        return statement.step() ? statement.int64(0) : -1;
    }
};

// --- Prices and decimals ------------------------------------------------------------------------

TEST_F(TypedValuesWindowTest, PricesAndDecimalsReachTheStoreAsTyped)
{
    struct Case {
        const char* price;
        double number;
        const char* decimal; // typed into the decimal user field "Grade"
    };
    const Case cases[] = {{"3.99", 3.99, "3.14159"}, {"0.1", 0.1, "0.1"},
                          {"12.345", 12.345, "12.345"}};
    const QList<model::CBComic*> comics = listedComics();
    ASSERT_GE(comics.size(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        model::CBComic* comic = comics.first();
        const qint64 id = comic->uniqueID();
        CBComicEditWindow* window = edit({comic});
        ASSERT_NE(window, nullptr);
        typeInto(*window, qobject_cast<QLineEdit*>(window->control(u"PurchasePrice"_s)),
                 QString::fromLatin1(c.price));
        typeInto(*window, group(*window, u"Grade"_s)->line, QString::fromLatin1(c.decimal));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

        model::SqliteStatement exact(store(),
                                     u"SELECT PurchasePrice = ?, CAST(PurchasePrice AS TEXT) "
                                     "FROM comic WHERE UniqueID = ?"_s);
        exact.bind(1, c.number);
        exact.bind(2, id);
        ASSERT_TRUE(exact.step());
        EXPECT_EQ(exact.int64(0), 1) << exact.text(1).toStdString();
        EXPECT_EQ(exact.text(1), QString::fromLatin1(c.price));
        EXPECT_EQ(storedValue(id, u"Grade"_s), QString::fromLatin1(c.decimal));

        // The window shows the price as typed, and OK without a change keeps both values.
        window = edit({comic});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(window->control(u"PurchasePrice"_s))->text(),
                  QString::fromLatin1(c.price));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        EXPECT_EQ(storedText("SELECT CAST(PurchasePrice AS TEXT) FROM comic WHERE UniqueID = ?",
                             id),
                  QString::fromLatin1(c.price));
        EXPECT_EQ(storedValue(id, u"Grade"_s), QString::fromLatin1(c.decimal));
    }

    // Edit Multiple: every comic gets the decimal as typed.
    CBComicEditWindow* window = edit({comics[1], comics[2]});
    ASSERT_NE(window, nullptr);
    typeInto(*window, group(*window, u"Grade"_s)->line, u"2.71828"_s);
    typeInto(*window, qobject_cast<QLineEdit*>(window->control(u"PurchasePrice"_s)), u"0.1"_s);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr);
    for (model::CBComic* comic : {comics[1], comics[2]}) {
        EXPECT_EQ(storedValue(comic->uniqueID(), u"Grade"_s), u"2.71828"_s);
        EXPECT_EQ(storedText("SELECT CAST(PurchasePrice AS TEXT) FROM comic WHERE UniqueID = ?",
                             comic->uniqueID()),
                  u"0.1"_s);
    }
}

// The price typed into the Quick Fill sheet is the purchase price of the comics added next; one
// added by hand and saved with OK has it as typed.
TEST_F(TypedValuesWindowTest, TheQuickFillPriceReachesTheStoreAsTyped)
{
    {
        // The sheet over the user's settings, as the add window shows it.
        QuickFillEditor editor(
            defaults, [] { return QStringList(); }, [](const QString&) {});
        CBQuickFillWindowController sheet(editor, window());
        sheet.show();
        sheet.priceField()->setFocus();
        QTest::keyClicks(sheet.priceField(), u"3.99"_s);
        emit sheet.priceField()->editingFinished();
        sheet.commitWindow();
    }
    QAction* add = parts.commands->menuBar().actionFor(u"addManually"_s);
    ASSERT_NE(add, nullptr);
    add->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editWindow() != nullptr; }));
    CBComicEditWindow* window = editWindow();
    const QString title = u"Bought at the Fair"_s;
    window->titleField()->setFocus();
    QTest::keyClicks(window->titleField(), title);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr);
    model::SqliteStatement stored(store(), u"SELECT PurchasePrice = ?, CAST(PurchasePrice AS "
                                           "TEXT) FROM comic WHERE Title = ?"_s);
    stored.bind(1, 3.99);
    stored.bind(2, title);
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(stored.int64(0), 1) << stored.text(1).toStdString();
    EXPECT_EQ(stored.text(1), u"3.99"_s);
}

// --- Whole numbers and dates ---------------------------------------------------------------------

// Where a case types its text: the whole-number or the decimal field, or the date's boxes split
// in the user's date order, or the date's year box as one text.
enum class Into { WholeNumber, Decimal, DateBoxes, YearBox };

struct TypedCase {
    Into into;
    const char* locale; // the user's language, which orders the date's parts
    const char* typed;
    const char* stored; // nullptr: refused, the store keeps what it had
};

// Types the case into the open window, or the story editor, whose pages `tabs` holds.
void typeCase(QTabWidget& tabs, const userfields::CBUserDefinedTabView::Group& group,
              const TypedCase& c)
{
    const QString typed = QString::fromLatin1(c.typed);
    if (c.into == Into::WholeNumber || c.into == Into::Decimal || c.into == Into::YearBox) {
        TypedValuesWindowTest::typeInto(
            tabs, group.line ? static_cast<QLineEdit*>(group.line) : group.combo->lineEdit(),
            typed);
        return;
    }
    // The parts in the order the user's short date writes them.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QList<std::pair<qsizetype, QComboBox*>> order{{format.indexOf(u'd'), group.day},
                                                  {format.indexOf(u'M'), group.month},
                                                  {format.indexOf(u'y'), group.combo}};
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const QStringList parts = typed.split(u'/');
    ASSERT_EQ(parts.size(), 3);
    for (int i = 0; i < 3; ++i)
        TypedValuesWindowTest::typeInto(tabs, order[i].second->lineEdit(), parts[i]);
}

TEST_F(TypedValuesWindowTest, WholeNumbersAndDatesAreStoredOrRefusedWithTheOldValueKept)
{
    const TypedCase cases[] = {
        {Into::WholeNumber, "en_GB", "abc12", nullptr},
        {Into::WholeNumber, "en_GB", "12abc", nullptr},
        {Into::WholeNumber, "en_GB", " 42 ", "42"},
        {Into::Decimal, "en_GB", "1.5kg", nullptr},
        {Into::DateBoxes, "en_GB", "31/2/1990", nullptr},
        {Into::DateBoxes, "en_GB", "29/2/2000", "29-2-2000"},
        {Into::DateBoxes, "en_US", "2/29/1999", nullptr},
        {Into::YearBox, "en_GB", "31/2/1990", nullptr},
    };
    // The comics that hold a value of every user-defined field.
    QList<model::CBComic*> comics;
    for (model::CBComic* comic : listedComics())
        if (!storedValue(comic->uniqueID(), u"Copies Printed"_s).isEmpty())
            comics.append(comic);
    ASSERT_GE(comics.size(), 3);
    // One comic, then two at once.
    const QList<QList<model::CBComic*>> runs{{comics[0]}, {comics[1], comics[2]}};
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const QString fieldName = c.into == Into::WholeNumber ? u"Copies Printed"_s
                                  : c.into == Into::Decimal   ? u"Grade"_s
                                                              : u"Graded On"_s;
        for (const QList<model::CBComic*>& run : runs) {
            SCOPED_TRACE(run.size() == 1 ? "Edit Comic" : "Edit Multiple Comics");
            QStringList before;
            for (model::CBComic* comic : run)
                before.append(storedValue(comic->uniqueID(), fieldName));
            ASSERT_FALSE(before.first().isEmpty()) << "the collection holds a value";
            const qsizetype asked = alerts.asked().size();
            CBComicEditWindow* window = edit(run);
            ASSERT_NE(window, nullptr);
            const auto* field = group(*window, fieldName);
            ASSERT_NE(field, nullptr);
            typeCase(*window->tabView(), *field, c);
            if (!c.stored)
                alerts.answerNext(0); // "OK"
            QTest::mouseClick(window->okButton(), Qt::LeftButton);

            if (c.stored) {
                EXPECT_EQ(editWindow(), nullptr) << "OK ends the edit";
                EXPECT_EQ(alerts.asked().size(), asked);
                for (model::CBComic* comic : run)
                    EXPECT_EQ(storedValue(comic->uniqueID(), fieldName),
                              QString::fromLatin1(c.stored));
                continue;
            }
            ASSERT_EQ(alerts.asked().size(), asked + 1) << "the user is told";
            const AlertQuestion& told = alerts.asked().last();
            EXPECT_EQ(told.title, u"Invalid Value"_s);
            EXPECT_TRUE(told.message.contains(QString::fromLatin1(c.typed).trimmed()))
                << told.message.toStdString();
            EXPECT_TRUE(told.informativeText.contains(fieldName))
                << told.informativeText.toStdString();
            ASSERT_EQ(editWindow(), window) << "the edit stays open";
            EXPECT_EQ(window->tabView()->currentWidget(), window->userDefinedTab());
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
            ASSERT_EQ(editWindow(), nullptr);
            for (qsizetype i = 0; i < run.size(); ++i)
                EXPECT_EQ(storedValue(run[i]->uniqueID(), fieldName), before[i]);
        }
    }
}

// The story editor of Edit Comic checks its User Defined tab as the comic's own tab is checked:
// its OK and its Next refuse a value that is none, with the same message; the editor stays open
// on the story and the field, and the story keeps what it held.
TEST_F(TypedValuesWindowTest, TheStoryEditorStoresOrRefusesAsTheComicWindowDoes)
{
    enum class Press { Ok, Next };
    struct StoryCase {
        TypedCase typed;
        Press press; // the story editor's button pressed after typing
    };
    const StoryCase cases[] = {
        {{Into::WholeNumber, "en_GB", "abc12", nullptr}, Press::Ok},
        {{Into::WholeNumber, "en_GB", "12abc", nullptr}, Press::Next},
        {{Into::Decimal, "en_GB", "1.5kg", nullptr}, Press::Ok},
        {{Into::DateBoxes, "en_GB", "31/2/1990", nullptr}, Press::Ok},
        {{Into::DateBoxes, "en_US", "2/29/1999", nullptr}, Press::Next},
        {{Into::WholeNumber, "en_GB", " 42 ", "42"}, Press::Next},
        {{Into::DateBoxes, "en_GB", "29/2/2000", "29-2-2000"}, Press::Ok},
    };
    // A comic whose first story holds a value of every user-defined field.
    model::CBComic* comic = nullptr;
    QString storyTitle;
    for (model::CBComic* listed : listedComics()) {
        const std::vector<model::CBComicStory*> stories = listed->rankedStories();
        if (comic || stories.size() < 2)
            continue;
        const QString title = stories.front()->valueForKey(u"Title").toString();
        if (!storedStoryValue(title, u"Copies Printed"_s).isEmpty()) {
            comic = listed;
            storyTitle = title;
        }
    }
    ASSERT_NE(comic, nullptr);
    for (const StoryCase& sc : cases) {
        const TypedCase& c = sc.typed;
        SCOPED_TRACE(std::string(c.typed) + " in " + c.locale +
                     (sc.press == Press::Ok ? ", OK" : ", Next"));
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const QString fieldName = c.into == Into::WholeNumber ? u"Copies Printed"_s
                                  : c.into == Into::Decimal   ? u"Grade"_s
                                                              : u"Graded On"_s;
        const qsizetype asked = alerts.asked().size();
        // Edit Comic..., the Stories tab, the first story, Edit.
        CBComicEditWindow* window = edit({comic});
        ASSERT_NE(window, nullptr);
        window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabStories"_s));
        auto* stories = window->findChild<QTableView*>(u"storiesTable"_s);
        ASSERT_TRUE(stories && stories->model()->rowCount() >= 2);
        stories->selectRow(0);
        QTest::mouseClick(window->findChild<QPushButton*>(u"editStory"_s), Qt::LeftButton);
        CBStoryPanel* panel = window->storyPanel();
        ASSERT_NE(panel, nullptr);
        const auto* title = qobject_cast<QLineEdit*>(panel->control(u"Title"_s));
        ASSERT_EQ(title->text(), storyTitle);
        const QString before = storedStoryValue(storyTitle, fieldName);
        ASSERT_FALSE(before.isEmpty()) << "the story holds a value";
        auto* tabs = panel->findChild<QTabWidget*>();
        auto* tab = panel->findChild<userfields::CBUserDefinedTabView*>(u"storyUdfTab"_s);
        ASSERT_TRUE(tabs && tab);
        const auto* field = tab->groupFor(metaKey(fieldName));
        ASSERT_NE(field, nullptr);
        typeCase(*tabs, *field, c);
        if (!c.stored)
            alerts.answerNext(0); // "OK"
        QTest::mouseClick(sc.press == Press::Ok ? panel->okButton() : panel->nextButton(),
                          Qt::LeftButton);

        if (c.stored) {
            EXPECT_EQ(alerts.asked().size(), asked);
            if (sc.press == Press::Next) {
                ASSERT_EQ(window->storyPanel(), panel);
                EXPECT_NE(title->text(), storyTitle) << "Next shows the next story";
                QTest::mouseClick(panel->okButton(), Qt::LeftButton);
            }
            ASSERT_EQ(window->storyPanel(), nullptr) << "OK ends the story's edit";
            QTest::mouseClick(window->okButton(), Qt::LeftButton);
            ASSERT_EQ(editWindow(), nullptr);
            EXPECT_EQ(storedStoryValue(storyTitle, fieldName), QString::fromLatin1(c.stored));
            continue;
        }
        ASSERT_EQ(alerts.asked().size(), asked + 1) << "the user is told";
        const AlertQuestion& told = alerts.asked().last();
        EXPECT_EQ(told.title, u"Invalid Value"_s);
        EXPECT_TRUE(told.message.contains(QString::fromLatin1(c.typed).trimmed()))
            << told.message.toStdString();
        EXPECT_TRUE(told.informativeText.contains(fieldName))
            << told.informativeText.toStdString();
        ASSERT_EQ(window->storyPanel(), panel) << "the story editor stays open";
        EXPECT_EQ(title->text(), storyTitle) << "on the same story";
        EXPECT_EQ(tabs->currentWidget(), tab);
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(window->storyPanel(), nullptr);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
        EXPECT_EQ(storedStoryValue(storyTitle, fieldName), before);
    }
}

// Edit Multiple Comics fills the date boxes left blank with each comic's own parts. Parts that
// would then give some comic a date that does not exist (day 31 onto a comic of September, day 29
// onto February 1999) are refused, naming those comics and the dates they would get, and no comic
// changes; parts that give every comic a real date are stored, each comic keeping its other parts.
TEST_F(TypedValuesWindowTest, EditMultipleChecksTheDateEachComicWouldGet)
{
    QLocale::setDefault(QLocale(u"en_GB"_s));
    const QString date = u"Graded On"_s;
    const QString copies = u"Copies Printed"_s;
    QHash<QString, model::CBComic*> holding; // the comics by the date they hold
    for (model::CBComic* comic : listedComics())
        holding.insert(storedValue(comic->uniqueID(), date), comic);
    model::CBComic* january = holding.value(u"1-1-1990"_s);
    model::CBComic* september = holding.value(u"9-9-1998"_s);
    model::CBComic* february = holding.value(u"3-3-1992"_s);
    ASSERT_TRUE(january && september && february);
    {
        // Edit Comic gives one of them 28 February 1999.
        CBComicEditWindow* window = edit({february});
        ASSERT_NE(window, nullptr);
        typeCase(*window->tabView(), *group(*window, date),
                 {Into::DateBoxes, "en_GB", "28/2/1999", nullptr});
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
        ASSERT_EQ(storedValue(february->uniqueID(), date), u"28-2-1999"_s);
    }

    struct Case {
        const char* typed; // day/month/year in the boxes, blank parts left empty
        const char* shown; // the parts typed as the message quotes them
        QList<model::CBComic*> comics;
        bool refused;
        // Refused: the date named for each comic, nullptr when the comic is not named.
        // Stored: each comic's date afterwards.
        QList<const char*> dates;
    };
    const Case cases[] = {
        {"31//", "31", {january, september}, true, {nullptr, "31/9/1998"}},
        {"29//", "29", {january, february}, true, {nullptr, "29/2/1999"}},
        {"31//", "31", {september, february}, true, {"31/9/1998", "31/2/1999"}},
        {"29//2000", "29/2000", {january, february}, false, {"29-1-2000", "29-2-2000"}},
        {"//1999", "1999", {september, february}, true, {nullptr, "29/2/1999"}},
        {"/2/", "2", {january, september}, false, {"29-2-2000", "9-2-1998"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList datesBefore;
        QStringList copiesBefore;
        for (model::CBComic* comic : c.comics) {
            datesBefore.append(storedValue(comic->uniqueID(), date));
            copiesBefore.append(storedValue(comic->uniqueID(), copies));
        }
        const qsizetype asked = alerts.asked().size();
        CBComicEditWindow* window = edit(c.comics);
        ASSERT_NE(window, nullptr);
        typeCase(*window->tabView(), *group(*window, date),
                 {Into::DateBoxes, "en_GB", c.typed, nullptr});
        typeInto(*window, group(*window, copies)->line, u"777"_s);
        if (c.refused)
            alerts.answerNext(0); // "OK"
        QTest::mouseClick(window->okButton(), Qt::LeftButton);

        if (!c.refused) {
            EXPECT_EQ(alerts.asked().size(), asked);
            ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
            for (qsizetype i = 0; i < c.comics.size(); ++i) {
                EXPECT_EQ(storedValue(c.comics[i]->uniqueID(), date),
                          QString::fromLatin1(c.dates[i]));
                EXPECT_EQ(storedValue(c.comics[i]->uniqueID(), copies), u"777"_s);
            }
            continue;
        }
        ASSERT_EQ(alerts.asked().size(), asked + 1) << "the user is told";
        const AlertQuestion& told = alerts.asked().last();
        EXPECT_EQ(told.title, u"Invalid Value"_s);
        EXPECT_TRUE(told.message.contains(u"\u201c%1\u201d"_s.arg(QString::fromLatin1(c.shown))))
            << told.message.toStdString();
        EXPECT_TRUE(told.informativeText.contains(date)) << told.informativeText.toStdString();
        const QStringList lines = told.informativeText.split(u'\n');
        for (qsizetype i = 0; i < c.comics.size(); ++i) {
            const QString named = c.comics[i]->undoString() + u": "_s;
            const bool listed = std::any_of(lines.cbegin(), lines.cend(),
                                            [&](const QString& l) { return l.startsWith(named); });
            EXPECT_EQ(listed, c.dates[i] != nullptr) << named.toStdString();
            if (c.dates[i])
                EXPECT_TRUE(lines.contains(named + QString::fromLatin1(c.dates[i])))
                    << told.informativeText.toStdString();
        }
        ASSERT_EQ(editWindow(), window) << "the edit stays open";
        EXPECT_EQ(window->tabView()->currentWidget(), window->userDefinedTab());
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
        for (qsizetype i = 0; i < c.comics.size(); ++i) {
            EXPECT_EQ(storedValue(c.comics[i]->uniqueID(), date), datesBefore[i]);
            EXPECT_EQ(storedValue(c.comics[i]->uniqueID(), copies), copiesBefore[i]);
        }
    }
}

// --- The comic's own dates ------------------------------------------------------------------------

// The comic's release, cover, read and purchase dates, each in a day, a month and a year box, are
// checked as the user-defined dates are: a date that does not exist is refused with the same
// message, the window stays open on the date's tab and the store keeps the comic's date; a date
// left partial (a year alone, a month and year) is stored. Edit Multiple Comics fills the boxes
// left blank with each comic's own parts and refuses parts that would give some comic a day its
// month has not, naming those comics.
TEST_F(TypedValuesWindowTest, TheComicsOwnDatesAreStoredOrRefusedWithTheOldDateKept)
{
    QLocale::setDefault(QLocale(u"en_GB"_s));
    struct Case {
        const char* stem;  // the date's keys without "Year", "Month" and "Day"
        const char* typed; // day/month/year typed into the boxes, blank parts left empty
        const char* shown; // the parts typed as the message quotes them
        QList<int> months; // the comics edited, by the month each holds at first
        bool refused;
        // Refused: the date named for each comic, nullptr when the comic is not named.
        // Stored: each comic's day/month/year afterwards.
        QList<const char*> dates;
    };
    const Case cases[] = {
        // Edit Comic.
        {"Release", "31/2/1990", "31/2/1990", {5}, true, {nullptr}},
        {"Publication", "29/2/1999", "29/2/1999", {5}, true, {nullptr}},
        {"Purchase", "32/1/1990", "32/1/1990", {5}, true, {nullptr}},
        {"Read", "31/4/2001", "31/4/2001", {5}, true, {nullptr}},
        {"Purchase", "29/2/2000", "", {5}, false, {"29/2/2000"}},
        {"Read", "//1999", "", {5}, false, {"//1999"}},
        {"Release", "/6/1999", "", {5}, false, {"/6/1999"}},
        // Edit Multiple Comics.
        {"Release", "31//", "31", {9, 1}, true, {"31/9/1978", nullptr}},
        {"Purchase", "30//", "30", {1, 2}, true, {nullptr, "30/2/1971"}},
        {"Publication", "31/2/", "31/2", {1, 3}, true, {nullptr, nullptr}},
        {"Read", "31//", "", {1, 3}, false, {"31/1/1970", "31/3/1972"}},
    };
    const auto storedDate = [this](const char* stem, qint64 id) {
        const QString sql = u"SELECT COALESCE(%1Day, '') || '/' || COALESCE(%1Month, '') || "
                            "'/' || COALESCE(%1Year, '') FROM comic WHERE UniqueID = ?"_s;
        return storedText(sql.arg(QString::fromLatin1(stem)).toLatin1().constData(), id);
    };
    QHash<int, model::CBComic*> byMonth; // the comics by the release month they hold at first
    for (model::CBComic* comic : listedComics())
        byMonth.insert(storedDate("Release", comic->uniqueID()).section(u'/', 1, 1).toInt(), comic);
    for (const Case& c : cases) {
        QList<model::CBComic*> comics;
        for (const int month : c.months)
            comics.append(byMonth.value(month));
        ASSERT_FALSE(comics.contains(nullptr)) << "the collection holds every month";
        SCOPED_TRACE(std::string(c.stem) + " " + c.typed +
                     (comics.size() == 1 ? " in Edit Comic" : " in Edit Multiple Comics"));
        QStringList before;
        for (model::CBComic* comic : comics)
            before.append(storedDate(c.stem, comic->uniqueID()));
        const qsizetype asked = alerts.asked().size();
        CBComicEditWindow* window = edit(comics);
        ASSERT_NE(window, nullptr);
        const QString stem = QString::fromLatin1(c.stem);
        const QStringList parts = QString::fromLatin1(c.typed).split(u'/');
        ASSERT_EQ(parts.size(), 3);
        const QStringList boxes{stem + u"Day"_s, stem + u"Month"_s, stem + u"Year"_s};
        for (int i = 0; i < 3; ++i) {
            auto* box = qobject_cast<QComboBox*>(window->control(boxes[i]));
            ASSERT_TRUE(box && box->lineEdit()) << boxes[i].toStdString();
            typeInto(*window, box->lineEdit(), parts[i]);
        }
        window->tabView()->setCurrentIndex(0);
        if (c.refused)
            alerts.answerNext(0); // "OK"
        QTest::mouseClick(window->okButton(), Qt::LeftButton);

        if (!c.refused) {
            EXPECT_EQ(alerts.asked().size(), asked);
            ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";
            for (qsizetype i = 0; i < comics.size(); ++i)
                EXPECT_EQ(storedDate(c.stem, comics[i]->uniqueID()),
                          QString::fromLatin1(c.dates[i]));
            continue;
        }
        if (alerts.asked().size() != asked + 1) {
            ADD_FAILURE() << "the user is not told";
            for (qsizetype i = 0; i < comics.size(); ++i)
                EXPECT_EQ(storedDate(c.stem, comics[i]->uniqueID()), before[i]);
            continue;
        }
        const AlertQuestion& told = alerts.asked().last();
        EXPECT_EQ(told.title, u"Invalid Value"_s);
        EXPECT_TRUE(told.message.contains(u"\u201c%1\u201d"_s.arg(QString::fromLatin1(c.shown))))
            << told.message.toStdString();
        QString label = window->labelOf(stem + u"Year"_s)->text().remove(u':');
        EXPECT_TRUE(told.informativeText.contains(label.replace(u"Year"_s, u"Date"_s) +
                                                  u" keeps its value"_s))
            << told.informativeText.toStdString();
        const QStringList lines = told.informativeText.split(u'\n');
        for (qsizetype i = 0; i < comics.size(); ++i) {
            const QString named = comics[i]->undoString() + u": "_s;
            const bool listed = std::any_of(lines.cbegin(), lines.cend(),
                                            [&](const QString& l) { return l.startsWith(named); });
            EXPECT_EQ(listed, c.dates[i] != nullptr) << named.toStdString();
            if (c.dates[i])
                EXPECT_TRUE(lines.contains(named + QString::fromLatin1(c.dates[i])))
                    << told.informativeText.toStdString();
        }
        ASSERT_EQ(editWindow(), window) << "the edit stays open";
        QWidget* page = window->tabView()->currentWidget();
        EXPECT_TRUE(page && page->isAncestorOf(window->control(stem + u"Year"_s)))
            << "on the date's tab";
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(editWindow(), nullptr);
        for (qsizetype i = 0; i < comics.size(); ++i)
            EXPECT_EQ(storedDate(c.stem, comics[i]->uniqueID()), before[i]);
    }
}

// --- Pick-list values deleted from the window's manager ------------------------------------------

struct DeletedValueCase {
    const char* list;  // the list's name in the manager
    const char* value; // the value deleted
    bool userDefined;
    bool inStory; // the comic edited holds it in a story rather than itself
};

class DeletedValueTest : public TypedValuesWindowTest
{
protected:
    void deleteFromTheWindowsManager(const DeletedValueCase& c);

    // The next pick-list manager: the value chosen, deleted ("Yes": it is in use), then
    // `afterDelete`, and the manager closed with OK.
    std::unique_ptr<test::ModalAnswer> deleteInNextManager(const QString& valueName,
                                                           std::function<void()> afterDelete = {})
    {
        return test::onNextModal([this, valueName, afterDelete](QWidget& modal) {
            auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
            ASSERT_NE(manager, nullptr);
            // A panel the manager opens on the field's value shortly after is closed first.
            QTest::qWait(100);
            if (manager->panel())
                QTest::mouseClick(manager->panel()->cancelButton(), Qt::LeftButton);
            QTableView* values = manager->mainTableView();
            int row = -1;
            for (int r = 0; r < values->model()->rowCount() && row < 0; ++r)
                for (int column = 0; column < values->model()->columnCount(); ++column)
                    if (values->model()->index(r, column).data().toString() == valueName)
                        row = r;
            ASSERT_GE(row, 0);
            values->clearSelection();
            QTest::mouseClick(values->viewport(), Qt::LeftButton, {},
                              values->visualRect(values->model()->index(row, 1)).center());
            alerts.answerNext(1);
            QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
            if (afterDelete)
                afterDelete();
            QTest::mouseClick(manager->okButton(), Qt::LeftButton);
        });
    }

    // The names the window offers or shows for the list.
    QStringList shownNames(CBComicEditWindow& window, const DeletedValueCase& c) const
    {
        QStringList names;
        if (!c.userDefined) {
            QListWidget* list = window.genresView()->list();
            for (int row = 0; row < list->count(); ++row)
                names.append(list->item(row)->text());
            return names;
        }
        const auto* g = group(window, QString::fromLatin1(c.list));
        if (g->combo) {
            for (int i = 0; i < g->combo->count(); ++i)
                names.append(g->combo->itemText(i));
            names.append(g->combo->currentText());
        }
        if (g->table)
            for (int row = 0; row < g->table->rowCount(); ++row)
                names.append(g->table->item(row, 1)->text());
        return names;
    }
    QAbstractButton* listButton(CBComicEditWindow& window, const DeletedValueCase& c) const
    {
        if (!c.userDefined)
            return window.findChild<QToolButton*>(u"pickListButton11"_s);
        return group(window, QString::fromLatin1(c.list))->listButton;
    }
    // The value's stored name in the store, counted.
    qint64 storedCount(const DeletedValueCase& c) const
    {
        if (!c.userDefined)
            return count("SELECT count(*) FROM lookup_value WHERE entity = 'Genre' AND "
                         "DisplayName = ?",
                         QString::fromLatin1(c.value));
        model::SqliteStatement statement(
            store(), u"SELECT count(*) FROM person WHERE DisplayName = ? AND FieldMetaKey = ?"_s);
        statement.bind(1, QString::fromLatin1(c.value));
        statement.bind(2, metaKey(QString::fromLatin1(c.list)));
        return statement.step() ? statement.int64(0) : -1;
    }
};

// Opens the edit window on a comic holding the value, deletes the value in the manager its "…"
// button opens, and saves the comic with OK.
void DeletedValueTest::deleteFromTheWindowsManager(const DeletedValueCase& c)
{
    const QString valueName = QString::fromLatin1(c.value);
    const QString images = session.document()->package().imagesPath();
    // The value shows a picture of its own, as the pick-list manager's image field sets it.
    QString image;
    for (model::Object* object : context().fetch({c.userDefined ? u"UserDefinedLookupItem"_s
                                                                : u"Genre"_s})
                                     .objects) {
        if (object->valueForKey(u"DisplayName").toString() != valueName)
            continue;
        if (c.userDefined) {
            const QString file = valueName.toLower().replace(u' ', u'_') + u"_image.jpg"_s;
            QFile::copy(QDir(images).filePath(u"list_genre_image.jpg"_s),
                        QDir(images).filePath(file));
            object->setValueForKey(u"Image", model::Value(file));
        }
        const QString named = object->valueForKey(u"Image").toString();
        ASSERT_FALSE(named.isEmpty());
        image = QDir(images).filePath(named);
    }
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(QFileInfo::exists(image)) << image.toStdString();
    ASSERT_EQ(storedCount(c), 1);

    // A comic that holds the value.
    model::CBComic* holder = nullptr;
    for (model::CBComic* comic : listedComics()) {
        bool holds = false;
        if (c.inStory) {
            for (model::Reflectable* object : comic->valueForKey(u"Stories").toObjects()) {
                auto* story = dynamic_cast<model::CBItem*>(object);
                const model::CBUserDefinedValue* value =
                    story ? story->userDefinedValues().getUserDefinedValueForMetaKey(
                                metaKey(QString::fromLatin1(c.list)))
                          : nullptr;
                holds = holds || (value && value->stringValue().split(u';').contains(valueName));
            }
        } else if (c.userDefined) {
            holds = storedUserValues(comic->uniqueID()).contains(u">%1<"_s.arg(valueName));
        } else {
            for (model::Reflectable* genre : comic->valueForKey(u"Genres").toObjects())
                holds = holds || genre->valueForKey(u"DisplayName").toString() == valueName;
        }
        if (holds && !holder)
            holder = comic;
    }
    ASSERT_NE(holder, nullptr);
    const qint64 id = holder->uniqueID();
    CBComicEditWindow* window = edit({holder});
    ASSERT_NE(window, nullptr);
    QAbstractButton* button = listButton(*window, c);
    ASSERT_NE(button, nullptr);
    showTab(*window, button);
    ASSERT_TRUE(shownNames(*window, c).contains(valueName));

    // The manager on the field's list: the value chosen, deleted ("Yes": it is in use), closed.
    bool imageAfterDelete = false;
    auto ran = deleteInNextManager(valueName, [&] { imageAfterDelete = QFileInfo::exists(image); });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(storedCount(c), 0) << "the manager deleted it";
    EXPECT_FALSE(shownNames(*window, c).contains(valueName)) << "the window let it go";

    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr);
    EXPECT_EQ(storedCount(c), 0) << "OK did not bring it back";
    EXPECT_FALSE(storedUserValues(id).contains(valueName));
    for (const char* fieldName : {"Box", "Variants"})
        for (const QString& element : storedElements(id, QString::fromLatin1(fieldName)))
            EXPECT_TRUE(element.contains(u"<value"_s)) << "an empty element: "
                                                       << element.toStdString();
    // The picture is left as the delete left it.
    EXPECT_EQ(QFileInfo::exists(image), imageAfterDelete);
    // Opened again, the comic shows nothing of it.
    window = edit({holder});
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(shownNames(*window, c).contains(valueName));
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
}

TEST_F(DeletedValueTest, StaysDeletedWhenTheComicIsSaved)
{
    const DeletedValueCase cases[] = {{"Genre", "Genre 1", false, false},
                                      {"Box", "Box A", true, false},
                                      {"Variants", "Gold", true, false},
                                      {"Box", "Box D", true, true}};
    for (const DeletedValueCase& c : cases) {
        SCOPED_TRACE(c.value);
        deleteFromTheWindowsManager(c);
    }
}

// The story editor's list button runs the same manager: a value deleted there, that the comic's
// other story holds too, is not made again when the story editor and then the comic are saved.
TEST_F(DeletedValueTest, StaysDeletedWhenDeletedFromTheStoryEditor)
{
    const QString list = u"Variants"_s;
    const QString valueName = u"Foil"_s;
    const DeletedValueCase c{"Variants", "Foil", true, true};
    ASSERT_EQ(storedCount(c), 1);
    // A comic both of whose stories hold the value.
    model::CBComic* holder = nullptr;
    for (model::CBComic* comic : listedComics()) {
        const std::vector<model::CBComicStory*> stories = comic->rankedStories();
        const bool both =
            stories.size() == 2 && std::all_of(stories.cbegin(), stories.cend(), [&](auto* story) {
                const model::CBUserDefinedValue* value =
                    story->userDefinedValues().getUserDefinedValueForMetaKey(metaKey(list));
                return value && value->stringValue().split(u';').contains(valueName);
            });
        if (both && !holder)
            holder = comic;
    }
    ASSERT_NE(holder, nullptr);

    // Edit Comic..., the first story's Edit, its User Defined tab, the list's "…" button.
    CBComicEditWindow* window = edit({holder});
    ASSERT_NE(window, nullptr);
    window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabStories"_s));
    auto* stories = window->findChild<QTableView*>(u"storiesTable"_s);
    ASSERT_TRUE(stories && stories->model()->rowCount() == 2);
    stories->selectRow(0);
    QTest::mouseClick(window->findChild<QPushButton*>(u"editStory"_s), Qt::LeftButton);
    CBStoryPanel* panel = window->storyPanel();
    ASSERT_NE(panel, nullptr);
    auto* tabs = panel->findChild<QTabWidget*>();
    auto* tab = panel->findChild<userfields::CBUserDefinedTabView*>(u"storyUdfTab"_s);
    ASSERT_TRUE(tabs && tab);
    const auto* group = tab->groupFor(metaKey(list));
    ASSERT_TRUE(group && group->listButton);
    showTab(*tabs, group->listButton);
    auto ran = deleteInNextManager(valueName);
    QTest::mouseClick(group->listButton, Qt::LeftButton);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(storedCount(c), 0) << "the manager deleted it";

    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    ASSERT_EQ(window->storyPanel(), nullptr);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(editWindow(), nullptr);
    EXPECT_EQ(storedCount(c), 0) << "OK did not bring it back";
    for (const model::CBComicStory* story : holder->rankedStories())
        EXPECT_FALSE(unzippedString(story->valueForKey(u"userDefinedValuesXML").toString())
                         .contains(valueName));
}

} // namespace
} // namespace cv::app
