// The order of the item list before the user chose one: a collector's, by series and then issue
// number from the lowest, in the example database as in a new collection; a header click is
// still the user's own order, kept for the next run.

#include "DocumentWindowFixture.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/entities/CBItem.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class ListOrderWindowTest : public DocumentWindowFixture
{
protected:
    void showEveryComic()
    {
        lists().folders().selectFolder(lists().folders().root());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() >= 12; }));
    }
    // Each row's series sort name and issue number, top to bottom.
    QList<std::pair<QString, int>> shownOrder() const
    {
        QList<std::pair<QString, int>> order;
        for (int row = 0; row < listModel().rowCount(); ++row) {
            const model::Reflectable* comic = listModel().objectAt(listModel().index(row, 0));
            if (!comic)
                continue;
            order.append({comic->valueForKeyPath(u"Series.sortString").toString(),
                          int(comic->valueForKey(u"IssueNumber").toInt())});
        }
        return order;
    }
};

TEST_F(ListOrderWindowTest, TheExampleListsEachSeriesFromItsFirstIssue)
{
    writeExample();
    openPackage(1);
    showEveryComic();
    const QList<std::pair<QString, int>> order = shownOrder();
    ASSERT_EQ(order.size(), 12);
    QStringList seen;
    for (qsizetype row = 1; row < order.size(); ++row) {
        const auto& [series, issue] = order.at(row);
        const auto& [previousSeries, previousIssue] = order.at(row - 1);
        if (series == previousSeries) {
            EXPECT_EQ(issue, previousIssue + 1) << series.toStdString() << " row " << row;
            continue;
        }
        EXPECT_LT(previousSeries.compare(series, Qt::CaseInsensitive), 0)
            << previousSeries.toStdString() << " before " << series.toStdString();
        EXPECT_EQ(issue, 1) << series.toStdString() << " starts at issue " << issue;
        EXPECT_FALSE(seen.contains(series)) << series.toStdString() << " comes twice";
        seen.append(previousSeries);
    }
}

TEST_F(ListOrderWindowTest, AHeaderClickIsTheUsersOrderAndStaysForTheNextRun)
{
    writeExample();
    openPackage(1);
    showEveryComic();
    QHeaderView* header = lists().listView()->header();
    const int issueColumn = listModel().columnOfKey(u"Issue"_s);
    ASSERT_GE(issueColumn, 0);
    // Two clicks on Issue: issue numbers from the highest, whatever the series.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(issueColumn) + 5, header->height() / 2));
    const auto descending = [&] {
        const QList<std::pair<QString, int>> order = shownOrder();
        for (qsizetype row = 1; row < order.size(); ++row)
            if (order.at(row).second > order.at(row - 1).second)
                return false;
        return !order.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(descending));

    reopen(1);
    showEveryComic();
    EXPECT_TRUE(descending()) << "the next run lists by series again";
}

} // namespace
} // namespace cv::app
