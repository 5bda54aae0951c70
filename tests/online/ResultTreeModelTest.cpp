#include "ResultFixture.h"

#include "online/CBSearchResultComic.h"
#include "online/ResultTreeModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using test::ResultFixture;

class ResultTreeModelTest : public ResultFixture
{
protected:
    std::unique_ptr<CBSearchResult> row(const QString& title)
    {
        auto result = std::make_unique<CBSearchResultComic>(services);
        result->setDetail(QStringLiteral("title"), title);
        return result;
    }
};

// A view holds the rows it counted, so a series whose "Loading..." row gives way to one issue
// must reset the model even though the count stays 1; a check change is only a redraw.
TEST_F(ResultTreeModelTest, ChangedChildrenResetWhatAViewCounted)
{
    CBSearchResult::Children top;
    top.push_back(row(QStringLiteral("Series")));
    CBSearchResult& series = *top.front();
    series.setHasChildren(true);
    series.setLoadingChild(row(QStringLiteral("Loading...")));

    ResultTreeModel model({QStringLiteral("title")}, {QStringLiteral("Title")});
    model.setResults(&top);
    const QModelIndex at = model.indexOf(&series);
    ASSERT_EQ(model.rowCount(at), 1);
    EXPECT_EQ(ResultTreeModel::resultAt(model.index(0, 0, at)), series.loadingChild());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
    CBSearchResult::Children issues;
    issues.push_back(row(QStringLiteral("#1")));
    CBSearchResult* issue = issues.front().get();
    series.setChildren(std::move(issues));
    model.resultChanged(series);
    EXPECT_EQ(resets.count(), 1);
    const QModelIndex again = model.indexOf(&series);
    ASSERT_EQ(model.rowCount(again), 1);
    EXPECT_EQ(ResultTreeModel::resultAt(model.index(0, 0, again)), issue);

    series.setIsChecked(CBSearchResult::Checked);
    model.resultChanged(series);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_GE(redraws.count(), 1);
}

} // namespace
} // namespace cv
