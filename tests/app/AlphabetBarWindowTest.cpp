// The alphabet bar of the document window as the application binds it, on the example database:
// a chosen label narrows the folders, the list, the cover views and the status line; "All", the
// field menu and hiding the bar lift the restriction.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowCoverViews.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "folders/CBFolder.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"
#include "ui/CBLinkLabel.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// The first key holds a field name such as "Title", whose first letters the bar offers. The second
// reads 1 once the bar has been hidden and 0 once it is shown again.
constexpr char kFieldKey[] = "kPreferencesFirstLetterField";
constexpr char kHideKey[] = "kPreferencesHideAlphabetBar";

// One open example database in a document window bound as the application binds it; a few
// comics are retitled so that their titles begin with a digit, an accented letter, or hold two
// values.
class AlphabetBarWindowTest : public DocumentWindowFixture
{
protected:
    // The example with "Wound Up", "Escapement" and "Midnight Chime" renamed.
    void openExample()
    {
        // Whatever a test wants in force when the window opens, such as the bar's field or the
        // folder set, has to be stored before this call.
        writeExample();
        openPackage();
        // A semicolon separates two values, with or without a space after it: "1;Salt Flats" is
        // found under both "#" and "S", "Sable; Bridge" under both "S" and "B".
        const QHash<QString, QString> renamed{{u"Wound Up"_s, u"1;Salt Flats"_s},
                                              {u"Escapement"_s, u"Élan Vital"_s},
                                              {u"Midnight Chime"_s, u"Sable; Bridge"_s}};
        for (model::Reflectable* stored : session.context()->fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBComic*>(stored);
            if (comic && renamed.contains(comic->Title()))
                comic->setTitle(renamed.value(comic->Title()));
        }
        QString error;
        // A fatal failure here returns from this helper only; the calling test goes on with its
        // next line.
        ASSERT_TRUE(session.context()->save(&error)) << error.toStdString();
        // The window opened with the old titles, so its folders and list are rebuilt from the
        // saved ones.
        reload();
    }

    // Folders by series, before the database opens.
    void groupBySeries()
    {
        // The preference refers to the folder set by its UUID, so the set has to be stored first.
        const CBFolderGroupSet bySeries = storeFolderSet(u"Series"_s, {u"Series"_s});
        preferences.setApplicationPreference(bySeries.UUID(),
                                             SetPreferenceKeys::currentFolderSetKey(0));
    }

    // Rebuilds the folders and waits until the list is filled again.
    void reload()
    {
        lists().reloadOutlineView();
        waitForList();
    }
    // Waits a fixed time and does not check the result: it returns even when the list is empty, so
    // the caller has to assert the rows it expects.
    void waitForList()
    {
        // The folder is chosen again on the next turn of the event loop.
        QTest::qWait(20);
        QApplication::processEvents();
    }

    // Looked up at each call instead of being kept, so a test can go on using it after closing and
    // reopening the document.
    AlphabetBar& bar() const { return *parts.covers->panes().alphabetBar(); }

    // The tag is 0 for "All", otherwise the label's own character, such as 'B' or '#'. The click
    // is a real mouse event, so a disabled label gets the chance to ignore it.
    void click(int tag)
    {
        QTest::mouseClick(bar().label(tag), Qt::LeftButton);
        waitForList();
    }

    // Rows that are no comics, such as folder rows, are left out, and equal titles count once.
    // Tests that care about the number of rows compare rowCount() as well.
    QSet<QString> listedTitles() const
    {
        QSet<QString> titles;
        for (int row = 0; row < listModel().rowCount(); ++row)
            if (auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row)))
                titles.insert(comic->Title());
        return titles;
    }

    // The texts come in the bar's own order, "All" and "#" before the letters, so callers can
    // compare them with a plain list.
    QStringList enabledLabels() const
    {
        QStringList texts;
        for (const CBLinkLabel* label : bar().labels())
            if (label->isEnabled())
                texts.append(label->text());
        return texts;
    }

    // Found by object name because its text switches between "Hide Alphabet Bar" and "Show
    // Alphabet Bar"; nullptr when the menu has no such item.
    QAction* showHideItem() const
    {
        for (QAction* item : window()->viewMenu()->actions())
            if (item->objectName() == u"showAlphabetBar"_s)
                return item;
        return nullptr;
    }

    QAction* fieldItem(const QString& name) const
    {
        for (QAction* item : bar().fieldMenu()->actions())
            if (item->text() == name)
                return item;
        return nullptr;
    }
};

// A set of titles as one sorted line, for readable failures.
std::string text(const QSet<QString>& titles)
{
    // A QSet has no fixed iteration order; sorting makes equal sets give equal strings, so tests
    // can compare the text itself.
    QStringList sorted(titles.cbegin(), titles.cend());
    sorted.sort();
    return sorted.join(u" | "_s).toStdString();
}

// The titles are decoded as UTF-8 because "Élan Vital" is not plain ASCII.
QSet<QString> titles(std::initializer_list<const char*> texts)
{
    QSet<QString> set;
    for (const char* text : texts)
        set.insert(QString::fromUtf8(text));
    return set;
}

// The twelve titles after openExample() has renamed three of them; an unrestricted list has to
// show exactly these.
const QSet<QString> kAllTitles =
    titles({"1;Salt Flats", "Élan Vital", "The Balance Wheel", "Sable; Bridge", "Blank Charts",
            "Dead Reckoning", "Terra Incognita", "Rain on Marrow Street", "Three Hands",
            "Closing Time", "Anchors Aweigh-ish", "All Hands on Deck Chair"});

} // namespace

// Each click replaces the restriction before it instead of narrowing it further: after "B" has
// left three comics, "#" shows two that were not among them.
TEST_F(AlphabetBarWindowTest, AChosenLetterNarrowsTheListCoversAndStatusLine)
{
    defaults.setValue(QString::fromLatin1(kFieldKey), u"Title"_s);
    openExample();
    ASSERT_EQ(text(listedTitles()), text(kAllTitles));
    // "E" is missing since "Élan Vital" counts under "#", and "T" is there for "Terra Incognita"
    // and "Three Hands", not for "The Balance Wheel".
    EXPECT_EQ(enabledLabels(), (QStringList{u"All"_s, u"#"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s,
                                            u"R"_s, u"S"_s, u"T"_s}))
        << "titles sort without a leading \"The\"";
    parts.covers->showItemView(1);

    struct Case {
        int label;
        QSet<QString> kept;
    };
    const Case cases[] = {
        // "The Balance Wheel" sorts as "Balance Wheel"; "Sable; Bridge" has B as second value.
        {'B', titles({"The Balance Wheel", "Blank Charts", "Sable; Bridge"})},
        // A digit or an accented letter is no letter a to z, in any value.
        {'#', titles({"1;Salt Flats", "Élan Vital"})},
        {'S', titles({"1;Salt Flats", "Sable; Bridge"})},
        {'T', titles({"Terra Incognita", "Three Hands"})},
        {0, kAllTitles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        click(c.label);
        EXPECT_EQ(bar().selection(), c.label);
        EXPECT_EQ(text(listedTitles()), text(c.kept));
        // The set of titles would hide a comic listed twice or a row that is no comic; the row
        // count shows both.
        EXPECT_EQ(listModel().rowCount(), c.kept.size());
        EXPECT_EQ(parts.covers->panes().thumbnails()->model()->rowCount(), c.kept.size());
        // The number after "of" follows the restriction: the text ends in " of 3" for "B" and in "
        // of 12" for "All".
        EXPECT_TRUE(lists().statusLine().statusText().endsWith(u" of %1"_s.arg(c.kept.size())))
            << lists().statusLine().statusText().toStdString();
        // Every letter with items stays on offer while one is chosen.
        EXPECT_TRUE(bar().label('D')->isEnabled());
        EXPECT_FALSE(bar().label('Z')->isEnabled());
    }
}

// No field is stored before the opening, so the bar has no letters to offer until the menu sets
// one.
TEST_F(AlphabetBarWindowTest, WithoutAFieldOnlyAllReactsUntilTheMenuChoosesOne)
{
    openExample();
    EXPECT_EQ(enabledLabels(), QStringList{u"All"_s});
    // The selection has to stay at 0, the tag of "All", and the list has to stay whole.
    click('B');
    EXPECT_EQ(bar().selection(), 0) << "a pale label does not react";
    EXPECT_EQ(text(listedTitles()), text(kAllTitles));

    ASSERT_NE(fieldItem(u"Series"_s), nullptr);
    QAction* title = fieldItem(u"Title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(bar().fieldMenu()->actions().at(1)->isSeparator());
    title->trigger();
    waitForList();
    // Choosing from the menu also stores the field's name under the same key that other tests
    // write beforehand.
    EXPECT_EQ(defaults.value(QString::fromLatin1(kFieldKey)), QVariant(u"Title"_s));
    EXPECT_TRUE(title->isChecked());
    click('C');
    EXPECT_EQ(text(listedTitles()), text(titles({"Closing Time"})));

    // Another field lifts the restriction and offers its own letters: the series' sort names.
    fieldItem(u"Series"_s)->trigger();
    waitForList();
    EXPECT_EQ(bar().selection(), 0);
    EXPECT_EQ(text(listedTitles()), text(kAllTitles));
    // Four series give three letters: "Captain Ferrule" and "The Clockwork Heron" share "C",
    // "Marrow Street" gives "M" and "Starlight Cartographers" gives "S".
    EXPECT_EQ(enabledLabels(), (QStringList{u"All"_s, u"C"_s, u"M"_s, u"S"_s}))
        << "the series' sort names drop a leading \"The\"";
}

// The letter restricts the folder tree as well as the list, and it has to survive a change of
// folder.
TEST_F(AlphabetBarWindowTest, AChosenLetterStaysWhenAnotherFolderIsChosen)
{
    groupBySeries();
    defaults.setValue(QString::fromLatin1(kFieldKey), u"Title"_s);
    openExample();
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    ASSERT_EQ(folders.rowCount(folders.index(0, 0)), 4);

    click('T');
    EXPECT_EQ(text(listedTitles()), text(titles({"Terra Incognita", "Three Hands"})));
    // Only the series with such a title keep a folder.
    const QModelIndex root = folders.index(0, 0);
    // The two titles under "T" belong to different series, so two of the four folders remain, each
    // with one comic.
    ASSERT_EQ(folders.rowCount(root), 2);
    for (int row = 0; row < folders.rowCount(root); ++row) {
        lists().folders().selectFolder(folders.folderAt(folders.index(row, 0, root)));
        waitForList();
        EXPECT_EQ(listModel().rowCount(), 1);
        EXPECT_EQ(bar().selection(), 'T');
    }
    click(0);
    // The root index is fetched again because the click changes the tree, and a QModelIndex must
    // not be kept across a change of its model.
    EXPECT_EQ(folders.rowCount(folders.index(0, 0)), 4);
}

// In this layout the list's rows are folders instead of comics, so the letter has to reduce both
// the number of rows and what each row holds.
TEST_F(AlphabetBarWindowTest, InTheTwoPanelLayoutsTheListsFolderRowsHoldOnlyTheLettersItems)
{
    groupBySeries();
    defaults.setValue(QString::fromLatin1(kFieldKey), u"Title"_s);
    openExample();
    window()->switchLayout(5);
    waitForList();
    ASSERT_TRUE(window()->is2Layout());
    ASSERT_EQ(listModel().rowCount(), 4) << "one row per series";

    click('T');
    ASSERT_EQ(listModel().rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const auto* folder = dynamic_cast<const CBFolder*>(listModel().objectAt(row));
        ASSERT_NE(folder, nullptr);
        // Four rows shrinking to two is not enough: each remaining folder must also count only its
        // one comic under "T", not its whole series.
        EXPECT_EQ(folder->folderCount(), 1);
    }
    // The cover views show the folder rows with their comics.
    parts.covers->showItemView(1);
    // The proxy's rows are mapped back to the list's model. Rows that stand for a folder fail the
    // cast, so only comics are collected.
    const FlatItemsProxy& flat = parts.covers->panes().flatItems();
    QSet<QString> covered;
    for (int row = 0; row < flat.rowCount(); ++row)
        if (auto* comic =
                dynamic_cast<model::CBComic*>(listModel().objectAt(flat.sourceIndex(row))))
            covered.insert(comic->Title());
    EXPECT_EQ(text(covered), text(titles({"Terra Incognita", "Three Hands"})));
}

// Here the bar's field is also what the folders are grouped by, so a letter selects whole folders
// with all their comics.
TEST_F(AlphabetBarWindowTest, ByTheFieldsOwnFoldersALetterKeepsTheFoldersBeginningWithIt)
{
    groupBySeries();
    defaults.setValue(QString::fromLatin1(kFieldKey), u"Series"_s);
    openExample();
    for (model::Reflectable* stored : session.context()->fetch({u"Series"_s}).objects) {
        auto* series = dynamic_cast<model::Object*>(stored);
        if (series && series->valueForKey(u"DisplayName").toString() == u"Marrow Street"_s) {
            // Both names change together: the bar takes a series' letter from its sort name, while
            // the folder is expected under its new display name.
            series->setValueForKey(u"DisplayName", u"7 Marrow Street"_s);
            series->setValueForKey(u"SortName", u"7 marrow street"_s);
        }
    }
    QString error;
    ASSERT_TRUE(session.context()->save(&error)) << error.toStdString();
    reload();

    mainwindow::FolderTreeModel& folders = lists().folders().model();
    const auto folderTitles = [&] {
        // Only the part of a folder's text before the first " (" is kept, so the comparison is by
        // name alone.
        QStringList shown;
        const QModelIndex root = folders.index(0, 0);
        for (int row = 0; row < folders.rowCount(root); ++row)
            shown.append(folders.index(row, 0, root).data().toString().section(u" ("_s, 0, 0));
        return shown;
    };
    struct Case {
        int label;
        QStringList folders;
        int items;
    };
    // The item counts 3, 6 and 3 add up to the twelve comics, so each comic is found under exactly
    // one of these labels.
    const Case cases[] = {
        // A series beginning with a digit is found under "#", folder and comics alike.
        {'#', {u"7 Marrow Street"_s}, 3},
        {'C', {u"Captain Ferrule"_s, u"The Clockwork Heron"_s}, 6},
        {'S', {u"Starlight Cartographers"_s}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        click(c.label);
        EXPECT_EQ(folderTitles(), c.folders);
        // folderCount() counts comics here, not subfolders: under "C" the root has two folders but
        // a count of 6.
        EXPECT_EQ(lists().folders().root()->folderCount(), c.items);
    }
}

TEST_F(AlphabetBarWindowTest, HidingTheBarWhileALetterIsChosenShowsEverythingAndIsKept)
{
    defaults.setValue(QString::fromLatin1(kFieldKey), u"Title"_s);
    openExample();
    click('B');
    // Makes sure that a restriction is in force, so that the full list after hiding proves it was
    // lifted.
    ASSERT_EQ(listModel().rowCount(), 3);
    QAction* showHide = showHideItem();
    ASSERT_NE(showHide, nullptr);
    EXPECT_EQ(showHide->text(), u"Hide Alphabet Bar"_s);
    // Measured while the bar is still visible; once it is hidden, the splitter has to grow by
    // exactly the bar's height.
    const int splitterHeight = window()->folderSplitView()->height();

    showHide->trigger();
    waitForList();
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(showHide->text(), u"Show Alphabet Bar"_s);
    EXPECT_EQ(bar().selection(), 0);
    EXPECT_EQ(text(listedTitles()), text(kAllTitles));
    EXPECT_EQ(window()->folderSplitView()->height(), splitterHeight + AlphabetBar::kHeight);
    EXPECT_EQ(defaults.intValue(QString::fromLatin1(kHideKey)), 1);

    // The next opening of the database shows the window without the bar.
    session.closeDocument();
    // The example is not written again, and the hide setting stored above is still 1 when the
    // window opens.
    openPackage();
    EXPECT_TRUE(bar().isHidden());
    // The item is looked up again because showHide came from the window before the close.
    EXPECT_EQ(showHideItem()->text(), u"Show Alphabet Bar"_s);
    showHideItem()->trigger();
    EXPECT_FALSE(bar().isHidden());
    // Showing the bar stores 0 again, so the setting follows both directions.
    EXPECT_EQ(defaults.intValue(QString::fromLatin1(kHideKey)), 0);
}

} // namespace cv::app
