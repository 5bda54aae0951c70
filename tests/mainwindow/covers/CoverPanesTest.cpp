/*
 * Runs the cover panes as a window would: a tree over eight comics is the first page of a stack,
 * and the panes add thumbnails, cover flow and shelf behind it. Tests choose something in one view
 * and check that the tree and the other views follow, while a manual scheduler decides when
 * delayed details requests fire. The alphabet bar is tested on the same items. The proxy that
 * turns a nested model into flat rows has a test of its own, without the fixture.
 */
#include "CoverFiles.h"

#include "support/folders/MapPreferenceStore.h"
#include "support/ui/ManualScheduler.h"

#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/AlphabetBarSettings.h"
#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/covers/FlatItemsProxy.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "ui/CBLinkLabel.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using namespace std::chrono_literals;
using mainwindow::CoverPathRole;

// The fixture stores the first character of each title here. The panes learn of the role only in
// the tests that call setFirstLetterRole.
constexpr int kFirstLetterRole = Qt::UserRole + 40;

// selectedRows gives one index for each row that is selected across its columns, so a row of this
// two-column model is not counted twice. Sorting removes the dependence on selection order.
QList<int> rowsOf(const QItemSelectionModel& selection)
{
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The item list as the window holds it (a tree view over a two-column model of eight comics)
// with the cover panes put in the same stack.
class CoverPanesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cache = std::make_unique<CoverCache>(thumbnails.path());
        model.setColumnCount(2);
        // The titles are chosen for the alphabet test: four begin with S, one with a digit, and E,
        // M and Q appear once each.
        const QStringList titles = {u"Starfall"_qs, u"Sable"_qs, u"1999"_qs,        u"Ember"_qs,
                                    u"Sable II"_qs, u"Mire"_qs,  u"Starfall II"_qs, u"Quill"_qs};
        for (int row = 0; row < titles.size(); ++row) {
            const QString path = covers.filePath(QStringLiteral("%1.jpg").arg(row));
            ASSERT_TRUE(test::writeCover(path, {200, 300}, QColor::fromHsv(row * 40, 200, 220),
                                         titles[row]));
            auto* item = new QStandardItem(titles[row]);
            item->setData(path, CoverPathRole);
            item->setData(titles[row].left(1), kFirstLetterRole);
            model.appendRow({item, new QStandardItem(QString::number(row))});
        }
        // The model must be set before the panes are made: setModel gives the tree a new selection
        // model, and the panes are handed a reference to the one in use at that time.
        list->setModel(&model);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        stack.addWidget(list);
        panes = std::make_unique<CoverPanes>(
            *list->selectionModel(), CoverPanes::Services{*cache, scheduler, alphabetSettings,
                                                          [](const QString&) { return QIcon(); }});
        // The tree already holds page 0, so the three cover views become pages 1 to 3.
        panes->addViewsTo(stack);
        stack.resize(800, 500);
    }

    void TearDown() override
    {
        // The panes go first, while the views they watch are still there.
        panes.reset();
    }

    // The panes hear of the switch before the page turns, so the selection is in place by the time
    // the view is exposed. The cast relies on the ItemView values matching the page numbers.
    void show(ItemView view)
    {
        panes->setCurrentView(view);
        stack.setCurrentIndex(int(view));
        stack.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
        QApplication::processEvents();
    }

    QTemporaryDir covers;
    QTemporaryDir thumbnails;
    std::unique_ptr<CoverCache> cache;
    test::ManualScheduler scheduler;
    folders::test::MapPreferenceStore store;
    PreferenceAlphabetBarSettings alphabetSettings{store};
    QStandardItemModel model;
    QStackedWidget stack;
    // Owned by the stack, its parent, which is why a plain pointer is enough. It has to be
    // declared after the stack it is created in.
    QTreeView* list = new QTreeView(&stack);
    std::unique_ptr<CoverPanes> panes;
};

TEST_F(CoverPanesTest, ViewsTakeTheirPagesInTheStack)
{
    EXPECT_EQ(stack.widget(0), list);
    EXPECT_EQ(stack.widget(1), panes->thumbnails());
    EXPECT_EQ(stack.widget(2), panes->coverFlow());
    EXPECT_EQ(stack.widget(3), panes->shelf());
    EXPECT_EQ(panes->thumbnails()->model()->rowCount(), 8);
    EXPECT_EQ(panes->coverFlow()->currentIndex(), 0);

    // A window's placeholders give way to the views.
    QStackedWidget window;
    auto* list = new QWidget;
    window.addWidget(list);
    QList<QPointer<QWidget>> standIns;
    // Three plain widgets stand where the cover views belong, at pages 1 to 3, as in a window laid
    // out before the panes exist.
    for (int page = 1; page <= 3; ++page) {
        standIns.append(new QWidget);
        window.addWidget(standIns.last());
    }
    auto other =
        std::make_unique<CoverPanes>(*this->list->selectionModel(),
                                     CoverPanes::Services{*cache, scheduler, alphabetSettings,
                                                          [](const QString&) { return QIcon(); }});
    other->addViewsTo(window);
    // Still four pages: the views replaced the placeholders and were not added behind them.
    ASSERT_EQ(window.count(), 4);
    EXPECT_EQ(window.widget(0), list);
    EXPECT_EQ(window.widget(2), other->coverFlow());
    EXPECT_EQ(window.widget(3), other->shelf());
    // Deferred deletions normally wait for the event loop, which does not run here. Sending them
    // by hand lets the QPointers show that the placeholders are really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& standIn : standIns)
        EXPECT_TRUE(standIn.isNull());
    other.reset();
}

// The tree must follow both in its selection and in its current index, and the other two cover
// views in their selection. Details follow 860 ms after the choice.
TEST_F(CoverPanesTest, ChoosingCoverFlowIndexThreeSelectsItInTheListAndAsksLaterForDetails)
{
    show(ItemView::CoverFlow);
    QSignalSpy details(panes.get(), &CoverPanes::detailsRequested);
    panes->coverFlow()->setCurrentIndex(3);

    EXPECT_EQ(rowsOf(*list->selectionModel()), QList<int>{3});
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(panes->thumbnails()->selectedRows(), QList<int>{3});
    EXPECT_EQ(panes->shelf()->selectedRows(), QList<int>{3});
    scheduler.advance(859ms);
    EXPECT_EQ(details.count(), 0);
    scheduler.advance(1ms);
    ASSERT_EQ(details.count(), 1);
    // The request carries an index of the window's own model, not one of the flat proxy that the
    // cover views show.
    EXPECT_EQ(details.first().first().toModelIndex(), model.index(3, 0));
    ASSERT_TRUE(panes->selectedCoverItems().has_value());
    EXPECT_EQ(*panes->selectedCoverItems(), QModelIndexList{model.index(3, 0)});
}

TEST_F(CoverPanesTest, ThumbnailClicksReachTheListAndClearingClearsIt)
{
    show(ItemView::Thumbnails);
    QSignalSpy details(panes.get(), &CoverPanes::detailsRequested);
    QSignalSpy tab(panes.get(), &CoverPanes::detailTabRequested);
    ThumbnailView& thumbs = *panes->thumbnails();
    const QRect cell = thumbs.visualRect(thumbs.model()->index(5, 0));
    // Item views take mouse input on their viewport, so the click goes there, at the centre of the
    // cell for row 5.
    QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, {}, cell.center());

    EXPECT_EQ(rowsOf(*list->selectionModel()), QList<int>{5});
    EXPECT_EQ(panes->coverFlow()->currentIndex(), 5);
    EXPECT_EQ(panes->shelf()->selectedRows(), QList<int>{5});
    EXPECT_EQ(details.count(), 0) << "details wait for the next turn";
    scheduler.advance(0ms);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details.first().first().toModelIndex(), model.index(5, 0));
    // Choosing a comic also asks for detail tab 0.
    EXPECT_EQ(tab.first().first().toInt(), 0);

    thumbs.clearSelection();
    EXPECT_TRUE(rowsOf(*list->selectionModel()).isEmpty());
}

TEST_F(CoverPanesTest, FolderRowsShowNoDetails)
{
    // Row 2 plays the folder. Its selection still reaches the tree, but the scheduler has no
    // details to deliver for it.
    panes->setCollectibleTest([](const QModelIndex& item) { return item.row() != 2; });
    show(ItemView::Shelf);
    QSignalSpy details(panes.get(), &CoverPanes::detailsRequested);
    panes->shelf()->selectRows({2}, false);
    // The signal is sent by hand in place of a user's click, after the shelf itself has been given
    // the same selection.
    emit panes->shelf()->rowsSelected({2});
    scheduler.advance(0ms);
    EXPECT_EQ(details.count(), 0);
    EXPECT_EQ(rowsOf(*list->selectionModel()), QList<int>{2});
}

TEST_F(CoverPanesTest, ListSelectionReachesTheCoverViewsAfterTheItemsChange)
{
    show(ItemView::List);
    // The Rows flag widens the selection to both columns; without it only the first cell would be
    // selected, and selectedRows would leave the row out.
    list->selectionModel()->select(model.index(6, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(panes->coverFlow()->currentIndex(), 6);

    // Another folder: the rows change while the list shows; the covers catch up on the switch.
    model.removeRow(0);
    // Row 1 is chosen in the shortened model of seven rows, so the views can only agree on it if
    // the flat rows were rebuilt after the removal.
    list->selectionModel()->select(model.index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(panes->flatItems().rowCount(), 7);
    show(ItemView::Thumbnails);
    EXPECT_EQ(panes->thumbnails()->selectedRows(), QList<int>{1});
    EXPECT_EQ(panes->shelf()->selectedRows(), QList<int>{1});
    EXPECT_EQ(panes->coverFlow()->currentIndex(), 1);

    // Rows removed while a cover view shows: it takes the list's selection at once.
    list->selectionModel()->select(model.index(4, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The last of seven rows goes. It lies below the selected row 4, so that selection keeps its
    // number and the cover views must still show it.
    model.removeRow(6);
    EXPECT_EQ(panes->thumbnails()->selectedRows(), QList<int>{4});
    // The answer may be absent or may name items, but it must not be a present, empty list while
    // the tree has a selection.
    EXPECT_FALSE(panes->selectedCoverItems().has_value() && panes->selectedCoverItems()->isEmpty());
}

TEST_F(CoverPanesTest, AlphabetBarOffersTheLettersOfTheItems)
{
    panes->setFirstLetterRole(kFirstLetterRole);
    QStringList enabled;
    for (const CBLinkLabel* label : panes->alphabetBar()->labels()) {
        if (label->isEnabled())
            enabled.append(label->text());
    }
    // "1999" is offered under "#", and the four S titles share one label. Labels without items are
    // disabled and so do not appear here.
    EXPECT_EQ(enabled, (QStringList{u"All"_qs, u"#"_qs, u"E"_qs, u"M"_qs, u"Q"_qs, u"S"_qs}));

    QSignalSpy chosen(panes.get(), &CoverPanes::alphabetSelectionChanged);
    QTest::mouseClick(panes->alphabetBar()->label('M'), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the letter as its character code, 77 for M.
    EXPECT_EQ(chosen.first().first().toInt(), int('M'));
    // The window keeps only the M items; the other letters stay on offer.
    model.removeRows(0, 5);
    EXPECT_TRUE(panes->alphabetBar()->label('S')->isEnabled());
}

// A table of source shapes: flat rows map one to one, an outline maps parent before children.
TEST(FlatItemsProxy, MapsRowsOfFlatAndNestedSources)
{
    QStandardItemModel source;
    for (const char* title : {"A", "B", "C"})
        source.appendRow(new QStandardItem(QString::fromLatin1(title)));
    FlatItemsProxy flat;
    flat.setSourceModel(&source);
    EXPECT_EQ(flat.rowCount(), 3);
    EXPECT_EQ(flat.flatRow(source.index(2, 0)), 2);
    EXPECT_EQ(flat.index(1).data().toString(), u"B"_qs);

    // Adding a child shifts the flat rows behind it, and the proxy answers with a full reset: two
    // children, two resets. Indexes into the proxy taken earlier are invalid after that.
    QSignalSpy resets(&flat, &QAbstractItemModel::modelReset);
    source.item(1)->appendRow({new QStandardItem(u"B.1"_qs)});
    source.item(1)->appendRow({new QStandardItem(u"B.2"_qs)});
    EXPECT_EQ(resets.count(), 2);
    QStringList order;
    for (int row = 0; row < flat.rowCount(); ++row)
        order.append(flat.index(row).data().toString());
    EXPECT_EQ(order, (QStringList{u"A"_qs, u"B"_qs, u"B.1"_qs, u"B.2"_qs, u"C"_qs}));
    // The second child of B. The flat order is A 0, B 1, B.1 2, B.2 3, C 4, so it is row 3, and C
    // has moved from 2 to 4.
    const QModelIndex child = source.index(1, 0, source.index(1, 0));
    EXPECT_EQ(flat.flatRow(child), 3);
    EXPECT_EQ(flat.sourceIndex(3), child);
    EXPECT_EQ(flat.flatRow(source.index(2, 0)), 4);

    QSignalSpy changed(&flat, &QAbstractItemModel::dataChanged);
    source.item(2)->setText(u"C!"_qs);
    ASSERT_EQ(changed.count(), 1);
    // The change to C must be reported at its flat row, 4, although it is row 2 in the source.
    EXPECT_EQ(changed.first().first().toModelIndex().row(), 4);

    QStandardItemModel other;
    // `other` is empty, so this index is invalid, and -1 is the answer for it.
    EXPECT_EQ(flat.flatRow(other.index(0, 0)), -1);
    // Five flat rows end at 4, so row 5 is the first one past the end.
    EXPECT_FALSE(flat.sourceIndex(5).isValid());
    {
        // This source dies at the end of the block while the proxy still uses it. The proxy has to
        // notice that by itself, since nobody sets another source.
        auto gone = std::make_unique<QStandardItemModel>(2, 1);
        flat.setSourceModel(gone.get());
        EXPECT_EQ(flat.rowCount(), 2);
    }
    EXPECT_EQ(flat.rowCount(), 0) << "a destroyed source leaves no rows behind";
}

// What a new user sees: run with CV_SCREENSHOT_DIR set (and, under a real display,
// CV_SCREENSHOT_HOLD_MS to keep the window up for a screen grab).
TEST_F(CoverPanesTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    panes->setFirstLetterRole(kFirstLetterRole);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panes->alphabetBar());
    layout->addWidget(&stack, 1);
    window.resize(900, 560);
    window.setWindowTitle(u"Cover panes"_qs);
    // Pages are taken in this order; row 3 is selected beforehand, so the pictures show the same
    // comic chosen.
    const std::pair<ItemView, const char*> shots[] = {
        {ItemView::Thumbnails, "panes-thumbnails.png"},
        {ItemView::CoverFlow, "panes-coverflow.png"},
        {ItemView::Shelf, "panes-shelf.png"}};
    list->selectionModel()->select(model.index(3, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto& [view, file] : shots) {
        show(view);
        // Waits in real time for covers to load and for any slide to finish before the picture is
        // taken.
        QTest::qWait(1500);
        ASSERT_TRUE(window.grab().save(QDir(folder).filePath(QString::fromLatin1(file))));
        QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
    }
    // The stack is a member of the fixture, but the layout made it a child of the local window. It
    // must be detached here, or the window's destructor would delete an object that was not made
    // with new.
    layout->removeWidget(&stack);
    stack.setParent(nullptr);
}

} // namespace
} // namespace cv
