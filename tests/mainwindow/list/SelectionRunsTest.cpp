// The list's selection at the sizes a collector selects: what selecting objects, or restoring a
// selection after a reload, hands the selection model (one range per run of neighbouring rows,
// whatever order the objects come in), and what the selection answers, read from those ranges.

#include "ComicStoreFixture.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "support/folders/MapPreferenceStore.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace cv::mainwindow::test
{
namespace
{

TEST(SelectionController, SelectsAndRestoresObjectsAsOneRangePerRunOfRows)
{
    ComicStoreFixture fixture(3000);
    folders::test::MapPreferenceStore preferences;
    ItemListController controller(preferences, fixture.registry);
    controller.addColumnsToListTable(false);
    controller.setRows(fixture.comicRows());
    ItemListView view(controller);
    ItemListModel& model = controller.model();
    QItemSelectionModel& selectionModel = *view.selectionModel();
    SelectionController selection(model, selectionModel);

    struct Case {
        const char* what;
        std::function<bool(int)> selects;
        bool reversed;
        qsizetype ranges;
    };
    const Case cases[] = {
        {"every row", [](int) { return true; }, false, 1},
        {"every row, the objects in reverse order", [](int) { return true; }, true, 1},
        {"blocks of 100 rows with gaps of 100", [](int row) { return (row / 100) % 2 == 0; }, false,
         15},
        {"the first and the last row", [](int row) { return row == 0 || row == 2999; }, true, 2},
    };
    for (const Case& c : cases) {
        model::ObjectList inRowOrder;
        for (int row = 0; row < model.rowCount(); ++row)
            if (c.selects(row))
                inRowOrder.append(model.objectAt(row));
        model::ObjectList objects = inRowOrder;
        if (c.reversed)
            std::reverse(objects.begin(), objects.end());
        for (const bool byRestore : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byRestore ? ", restored" : ", selected"));
            selection.selectItemByIdx(1);
            if (byRestore)
                selection.restore({objects, {}});
            else
                selection.setSelectedObjects(objects);
            EXPECT_EQ(selectionModel.selection().size(), c.ranges);
            EXPECT_EQ(selection.selectedCount(), inRowOrder.size());
            EXPECT_EQ(selection.selectedItemRowCount(), inRowOrder.size());
            EXPECT_EQ(selection.selectedItems(), inRowOrder);
            EXPECT_EQ(selection.lastSelectedObject(), inRowOrder.last());
            EXPECT_EQ(selectionModel.selectedRows().size(), inRowOrder.size());
            // The first object handed over is the current row, where the list scrolls to.
            EXPECT_EQ(model.objectAt(selectionModel.currentIndex().row()), objects.first());
        }
    }
}

} // namespace
} // namespace cv::mainwindow::test
