// The item list: columns from the column set, the stored header sort, rows computed only when
// shown, and the real list view's header clicks, moves and resizes written back.

#include "ComicStoreFixture.h"

#include "folders/CBTableColumnSet.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/list/ListKeys.h"
#include "support/heap/HeapBlocks.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "support/folders/MapPreferenceStore.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::mainwindow::test
{

namespace
{

using folders::test::MapPreferenceStore;

// A key that was never stored also reads as an empty string, so a check against non-empty text
// proves that it was written.
QString pref(const MapPreferenceStore& store, const char* key)
{
    return store.values.value(QString::fromLatin1(key)).toString();
}

// Saves a set with these columns and makes it the current one. addColumnsToListTable() is not told
// which set to use, so the controllers find their columns through this preference. The set is
// returned for tests that look it up again by its UUID.
CBTableColumnSet storeColumnSet(MapPreferenceStore& preferences, const QStringList& keys)
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet();
    QList<CBTableColumn> columns;
    for (const QString& key : keys)
        columns.push_back(CBTableColumn::tableColumnWithKey(key, true, true));
    set.setColumns(columns);
    set.saveSetInDocument(preferences);
    preferences.setApplicationPreference(set.UUID(), QString(SetPreferenceKeys::kCurrentColumnSet));
    return set;
}

// Titles in the model's present row order. The fixture gives every comic its own title, so equal
// lists mean the same order.
QStringList titles(const ItemListModel& model)
{
    QStringList texts;
    for (const model::Reflectable* row : model.rows())
        texts.push_back(row->valueForKey(u"Title").toString());
    return texts;
}

} // namespace

TEST(ListColumns, BuiltFromTheSetAndTheFieldRows)
{
    CBComicApplicationDelegate registry;
    registry.init();
    const auto rowFor = [&](const QString& key) { return registry.tableColumnMetadataForKey(key); };
    const auto header = [&](const CBTableColumn& c) { return c.displayName(&registry); };
    QList<CBTableColumn> columns;
    for (const char* key : {"NoSuchField", "Title", "FolderCount", "Rating", "Age"})
        columns.push_back(CBTableColumn::tableColumnWithKey(QString::fromLatin1(key), true, true));

    struct Case {
        bool counters;
        QStringList keys;
    };
    // NoSuchField has no field row and drops out both times, while FolderCount appears only when
    // counters are asked for.
    for (const Case& c : {Case{false, {"Title", "Rating", "Age"}},
                          Case{true, {"Title", "FolderCount", "Rating", "Age"}}}) {
        const std::vector<ListColumn> built =
            ListColumns::build(columns, rowFor, header, c.counters);
        QStringList keys;
        for (const ListColumn& column : built)
            keys.push_back(column.key);
        EXPECT_EQ(keys, c.keys);
        // The first key with a row is the outline column, whatever came before it.
        EXPECT_EQ(built.front().cell, ListColumn::Cell::Main);
        // Looked up by key because the counter column shifts it from place 1 to place 2.
        const ListColumn& rating = built[size_t(keys.indexOf(u"Rating"_qs))];
        EXPECT_EQ(rating.cell, ListColumn::Cell::Rating);
        EXPECT_TRUE(rating.fixedWidth());
        EXPECT_EQ(rating.row.minWidth, 130);
    }
}

TEST(ListSortController, HeaderClicksSortSetsAndReopening)
{
    CBComicApplicationDelegate registry;
    registry.init();
    MapPreferenceStore preferences;
    // Makes a sort-field set current beforehand, so that the check further down can see the header
    // click clear it.
    preferences.setApplicationPreference(u"some-set"_qs,
                                         QString(SetPreferenceKeys::kCurrentSortFieldSet));
    ListSortController sorting(preferences, &registry, [&](const QString& key) {
        return registry.tableColumnMetadataForKey(key);
    });

    std::vector<SortField> sort = sorting.headerClicked(u"Age"_qs, false, u"{{0, 0}, {10, 10}}"_qs);
    // The checks below read the first element, so an empty result has to stop the test.
    ASSERT_EQ(sort.size(), 1u);
    // The path sorted by and the key stored differ: Age sorts on Age.theSortName, while the
    // preferences keep Age.DisplayName_columnKey, with the header's own key and the comparison
    // stored beside it.
    EXPECT_EQ(sort[0].keyPath, u"Age.theSortName"_qs);
    EXPECT_TRUE(sort[0].key.ascending);
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSort), u"Age.DisplayName_columnKey"_qs);
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSortHeader), u"Age"_qs);
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSortSel), u"alphaNumericCompare:"_qs);
    EXPECT_TRUE(preferences.values.value(u"kPreferencesListTableSortAsc"_qs).toBool());
    EXPECT_EQ(pref(preferences, ListKeys::kOutlineViewVisibleRect), u"{{0, 0}, {10, 10}}"_qs);
    // No sort-field set is current after a header click.
    EXPECT_EQ(preferences.values.value(QString(SetPreferenceKeys::kCurrentSortFieldSet)),
              QVariant(u""_qs));

    // A second click on the same column turns the direction round.
    sort = sorting.headerClicked(u"Age"_qs, false, {});
    EXPECT_FALSE(sort[0].key.ascending);
    EXPECT_FALSE(preferences.values.value(u"kPreferencesListTableSortAsc"_qs).toBool());
    // Another column starts ascending again.
    EXPECT_TRUE(sorting.headerClicked(u"Title"_qs, true, {})[0].key.ascending);
    // Title was clicked with true as second argument, and "self" is stored where Age had its
    // column key.
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSort), u"self"_qs);

    // A later run applies the stored sort.
    ListSortController reopened(preferences, &registry, [&](const QString& key) {
        return registry.tableColumnMetadataForKey(key);
    });
    // This controller shares nothing with the first but the preferences and the registry, so the
    // Title sort must come from what was stored.
    const auto applied = reopened.applyPrefsSorting();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->front().keyPath, u"theSortTitle"_qs);

    // A sort-field set sorts as "custom"; reopening turns that into the titles.
    sorting.sortFieldDidChange();
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSort), u"custom"_qs);
    ListSortController again(preferences, &registry, [&](const QString& key) {
        return registry.tableColumnMetadataForKey(key);
    });
    // Called for its effect on the preferences: the stored "custom" becomes Title, ascending.
    again.applyPrefsSorting();
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSort), u"Title"_qs);
    EXPECT_TRUE(preferences.values.value(u"kPreferencesListTableSortAsc"_qs).toBool());
}

TEST(ItemListModel, ComputesOnlyTheRowsAViewShows)
{
    // So many rows that computing them all would go far past the limits below.
    ComicStoreFixture fixture(20000);
    MapPreferenceStore preferences;
    storeColumnSet(preferences, {u"Title"_qs, u"Series"_qs, u"Publisher"_qs, u"Age"_qs});
    ItemListController controller(preferences, fixture.registry);
    controller.addColumnsToListTable(false);
    controller.setRows(fixture.comicRows());
    // Handing over the rows computes none of them; that waits until a view asks for their data.
    EXPECT_EQ(controller.model().computedRowCount(), 0);

    ItemListView view(controller);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    // Rendering into a pixmap makes the view ask for its visible rows, whether or not the window
    // has been painted on screen.
    view.grab();
    const int perScreen = view.viewport()->height() / view.uniformRowHeight();
    const qsizetype firstScreen = controller.model().computedRowCount();
    EXPECT_GT(firstScreen, 0);
    // Leaves room for three screens, each with one partly visible row. If 28 rows fit, the limit
    // is 3 * 29 = 87.
    EXPECT_LE(firstScreen, 3 * (perScreen + 1));

    view.scrollToBottom();
    QApplication::processEvents();
    view.grab();
    // The count adds up over both scroll positions, hence twice the first limit. Computing the
    // rows passed on the way down would break it.
    EXPECT_LE(controller.model().computedRowCount(), 6 * (perScreen + 1));
    // The last row's texts are there when shown.
    const QModelIndex last = controller.model().index(19999, 0);
    EXPECT_FALSE(last.data().toString().isEmpty());
}

TEST(ItemListModel, SortsGappyValuesAndKeepsTheSelectionOnItsObjects)
{
    ComicStoreFixture fixture(30);
    MapPreferenceStore preferences;
    storeColumnSet(preferences, {u"Title"_qs, u"Age"_qs});
    ItemListController controller(preferences, fixture.registry);
    controller.addColumnsToListTable(false);
    controller.setRows(fixture.comicRows());
    ItemListView view(controller);
    ItemListModel& model = controller.model();

    view.selectionModel()->select(model.index(4, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Remembered as an object, because its row number changes with the sorting.
    const model::Reflectable* selected = model.objectAt(4);
    controller.headerClicked(1, {});
    // Comics without an age come first; ties order by UniqueID, the same every time.
    const QStringList first = titles(model);
    // The fixture leaves every third comic without an age, so 10 of the 30 rows have none and the
    // last row must have one.
    EXPECT_TRUE(model.objectAt(0)->valueForKey(u"Age").isNil());
    EXPECT_FALSE(model.objectAt(29)->valueForKey(u"Age").isNil());
    // The rows come in once in stored order and once already sorted. Both must give the same list,
    // so ties cannot depend on the order of the input.
    controller.setRows(fixture.comicRows());
    EXPECT_EQ(titles(model), first);
    controller.setRows(model.rows());
    EXPECT_EQ(titles(model), first);

    controller.headerClicked(0, {});
    // The row is looked up from the object, since the sorts since the first selection may have
    // moved it.
    view.selectionModel()->select(model.index(model.rowOf(selected), 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The second click on Title reverses the order, which puts Title 000030 on top and moves the
    // selected comic. The selection has to follow the object and not stay on its row number.
    controller.headerClicked(0, {});
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model.objectAt(rows.first().row()), selected);
    EXPECT_EQ(model.objectAt(0)->valueForKey(u"Title").toString(), u"Title 000030"_qs);
}

// A large collection's issue numbers are a few hundred recurring ones: sorting the list by its
// Issue column reads every comic's issue text without making one per comic, and orders the
// numbers as numbers, an extension after its number.
TEST(ItemListModel, SortByIssueMakesNoTextPerComic)
{
    constexpr int kComics = 2000;
    ComicStoreFixture fixture(kComics);
    for (int i = 0; i < kComics; ++i) {
        // 7 and 120 have no common factor, so each run of 120 comics takes every number from 1 to
        // 120 once, in scattered order: 1, 8, 15 and so on.
        fixture.comics[size_t(i)]->setValueForKey(u"IssueNumber", double((i * 7) % 120 + 1));
        // Comic 0 has number 1, so its issue reads "1b" and is the one text beyond the 120 plain
        // numbers.
        if (i == 0)
            fixture.comics[size_t(i)]->setValueForKey(u"IssueExtension", u"b"_qs);
    }
    MapPreferenceStore preferences;
    storeColumnSet(preferences, {u"Title"_qs, u"Issue"_qs});
    ItemListController controller(preferences, fixture.registry);
    controller.addColumnsToListTable(false);
    controller.setRows(fixture.comicRows());

    // Counted right around the click, so that building the fixture and the model stays out of the
    // difference.
    const auto before = cv::test::heapBlocksMadeByThisThread();
    controller.headerClicked(1, {});
    const auto after = cv::test::heapBlocksMadeByThisThread();

    const ItemListModel& model = controller.model();
    QStringList issues;
    // Collapses neighbouring equal issues into one entry. An issue whose comics were not all
    // together would be listed twice, so the size of 121 also proves the grouping.
    for (const model::Reflectable* row : model.rows()) {
        const QString issue = row->valueForKey(u"issueFull").toString();
        if (issues.isEmpty() || issues.back() != issue)
            issues.push_back(issue);
    }
    ASSERT_EQ(issues.size(), 120 + 1);
    EXPECT_EQ(issues.mid(0, 3), (QStringList{u"1"_qs, u"1b"_qs, u"2"_qs}));
    // Sorting as text would put 10 before 2. The extra "1b" moves the numbers after it one place
    // on, so 9 stands at index 9.
    EXPECT_EQ(issues.mid(9, 3), (QStringList{u"9"_qs, u"10"_qs, u"11"_qs}));
    EXPECT_EQ(issues.back(), u"120"_qs);
    // The order has been checked by now, so a build without the count skips just the comparison
    // below.
    if (!before)
        GTEST_SKIP() << "the heap's blocks are not counted in this build";
    // The limit is 2000 / 10 = 200 blocks, while one new text per comic would take about 2000.
    EXPECT_LT(*after - *before, std::size_t(kComics / 10));
}

TEST(ItemListView, HeaderClickMoveAndResizePersist)
{
    ComicStoreFixture fixture(12);
    MapPreferenceStore preferences;
    const CBTableColumnSet set =
        storeColumnSet(preferences, {u"Title"_qs, u"Series"_qs, u"Rating"_qs});
    ItemListController controller(preferences, fixture.registry);
    controller.addColumnsToListTable(false);
    controller.setRows(fixture.comicRows());
    ItemListView view(controller);
    view.resize(700, 400);
    view.show();
    QApplication::processEvents();
    QHeaderView* header = view.horizontalHeader();

    // Sends a real click to the middle of a section. The position is asked for on every call, so
    // earlier moves and resizes do not matter: a section at 200 that is 100 wide is hit at 250.
    const auto clickHeader = [&](int logical) {
        const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QApplication::processEvents();
    };
    clickHeader(1);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(pref(preferences, ListKeys::kListTableSortHeader), u"Series"_qs);
    clickHeader(1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(preferences.values.value(u"kPreferencesListTableSortAsc"_qs).toBool());

    // A rating column may not become the first one; a text column may.
    header->moveSection(2, 0);
    QApplication::processEvents();
    // The refused move has been undone, so Title is first again.
    EXPECT_EQ(header->logicalIndex(0), 0);
    header->moveSection(1, 0);
    QApplication::processEvents();
    // Reads the set from the preferences on every call, so the checks see what has been saved and
    // not the copy held in this test.
    const auto stored = [&] {
        return CBTableColumnSet::columnSetInDocument(preferences, &fixture.registry, set.UUID());
    };
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->columns().front().columnKey(), u"Series"_qs);
    EXPECT_EQ(controller.model().columns().front().key, u"Series"_qs);
    // The main cell belongs to whichever column is first, so Series has taken it over from Title.
    EXPECT_EQ(controller.model().columns().front().cell, ListColumn::Cell::Main);

    // The model's columns have taken the new order, so section 1 is now Title, where it was Series
    // before the move. The wait below keeps the event loop running until the delayed save arrives.
    header->resizeSection(1, 222);
    // Saved once the dragging pauses.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return stored()->tableColumnForKey(u"Title"_qs)->width() == 222.0f; }, 5000));
    // The rating column keeps its 130 points.
    EXPECT_EQ(header->sectionSize(2), 130);
    EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Fixed);

    // A new window builds the moved order with the stored width.
    ItemListController reopened(preferences, fixture.registry);
    reopened.addColumnsToListTable(false);
    ItemListView again(reopened);
    EXPECT_EQ(reopened.model().columns()[1].key, u"Title"_qs);
    EXPECT_EQ(again.horizontalHeader()->sectionSize(1), 222);
    // The stored sort is still by Series, which is section 0 in the moved order.
    EXPECT_EQ(again.horizontalHeader()->sortIndicatorSection(), 0);
}

} // namespace cv::mainwindow::test

namespace cv::mainwindow::test
{

TEST(ItemListView, FirstClickOnARowKeepsItsRatingTheSecondSetsIt)
{
    ComicStoreFixture fixture(5);
    MapPreferenceStore preferences;
    storeColumnSet(preferences, {u"Title"_qs, u"Rating"_qs});
    ItemListController controller(preferences, fixture.registry);
    controller.addColumnsToListTable(false);
    controller.setRows(fixture.comicRows());
    ItemListView view(controller);
    view.resize(500, 300);
    view.show();
    QApplication::processEvents();

    // Column 1 is Rating, the second key of the stored set.
    const QModelIndex cell = controller.model().index(2, 1);
    const QRect rect = view.visualRect(cell);
    // 4 * 13 + 6 = 58 points from the cell's left edge: past four stars of 13 points, and about
    // the middle of the fifth.
    const QPoint fifthStar(rect.left() + 4 * 13 + 6, rect.center().y());
    const model::Reflectable* comic = controller.model().objectAt(2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, fifthStar);
    EXPECT_EQ(view.selectionModel()->selectedRows().first().row(), 2);
    // The first click went into selecting the row, so the comic has no rating yet.
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 0);
    // The same click on the same spot, but the row is selected now, so this one reaches the stars.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, fifthStar);
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 5);
    // The model has to show the new rating without being given its rows again.
    EXPECT_EQ(cell.data().toInt(), 5);
}

} // namespace cv::mainwindow::test
