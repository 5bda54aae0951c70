// The search queue's own commands through the add window's widgets: the queue table's context
// menu searches, resets or removes the selected queries, Delete removes them, and the pane's
// toggle collapses the queue (an add then takes only the shown query's rows).

#include "online/ResultFixture.h"

#include "document/UserDefaults.h"
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/CBSearchComic.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/NullAddTarget.h"
#include "online/widgets/SearchTabPage.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

class QueueCommandsTest : public test::ResultFixture
{
protected:
    QueueCommandsTest()
        : pipeline(target, alerts)
        , userDefaults(QString())
    {
    }
    void SetUp() override
    {
        test::ResultFixture::SetUp();
        presenter = std::make_unique<AddWindowPresenter>(services, pipeline, userDefaults,
                                                         supportDir.path());
        window = std::make_unique<AddWindow>(*presenter, userDefaults);
        window->show();
        presenter->receiveBarcodes(
            {u"76194130012300111"_s, u"76194130012300211"_s, u"76194130012300311"_s});
    }
    void TearDown() override
    {
        window.reset();
        presenter.reset();
    }

    SearchTabPage& page() const { return *window->page(AddWindowPresenter::BarcodeTab); }
    void selectRow(int row) const
    {
        page().queueView()->selectionModel()->select(page().queueView()->model()->index(row, 0),
                                                     QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    }
    // Triggers the queue menu's item of that text for the selected rows.
    bool trigger(const QString& text) const
    {
        const std::unique_ptr<QMenu> menu = page().queueMenu();
        for (QAction* action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    QStringList statuses() const
    {
        QStringList texts;
        for (int row = 0; row < presenter->barcodeTab().queue().count(); ++row)
            texts << presenter->barcodeTab().queue().searchAt(row)->searchStatus();
        return texts;
    }

    test::NullAddTarget target;
    CBAddController pipeline;
    document::UserDefaults userDefaults;
    QTemporaryDir supportDir;
    std::unique_ptr<AddWindowPresenter> presenter;
    std::unique_ptr<AddWindow> window;
};

TEST_F(QueueCommandsTest, SearchSelectedResetAndRemove)
{
    SearchTabPresenter& tab = presenter->barcodeTab();
    ASSERT_EQ(tab.queue().count(), 3);

    // Search Selected searches the selected query only.
    selectRow(1);
    QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
    ASSERT_TRUE(trigger(u"Search Selected"_s));
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(statuses(), (QStringList{u"Not Searched"_s, u"1 Result"_s, u"Not Searched"_s}));
    int searches = 0;
    for (const test::FakeOnlineRequest& request : server.requests())
        searches += request.path == u"/searchseries.php"_s ? 1 : 0;
    EXPECT_EQ(searches, 1);

    // Reset makes it a query not yet searched, without rows.
    selectRow(1);
    ASSERT_TRUE(trigger(u"Reset"_s));
    EXPECT_EQ(statuses(), QStringList(3, u"Not Searched"_s));
    EXPECT_TRUE(tab.shownResults().empty());

    // Remove and the Delete key take queries out of the queue.
    selectRow(0);
    ASSERT_TRUE(trigger(u"Remove"_s));
    ASSERT_EQ(tab.queue().count(), 2);
    EXPECT_EQ(tab.queue().searchAt(0)->barcode(), u"76194130012300211"_s);
    selectRow(1);
    page().queueView()->setFocus();
    QTest::keyClick(page().queueView(), Qt::Key_Delete);
    ASSERT_EQ(tab.queue().count(), 1);
    EXPECT_EQ(tab.queue().searchAt(0)->barcode(), u"76194130012300211"_s);

    // Nothing selected: nothing to search, reset or remove.
    page().queueView()->selectionModel()->clearSelection();
    EXPECT_FALSE(trigger(u"Remove"_s));
    EXPECT_FALSE(trigger(u"Search Selected"_s));
}

TEST_F(QueueCommandsTest, TheToggleCollapsesTheQueuePane)
{
    ASSERT_TRUE(page().queueToggle()->isVisible());
    EXPECT_TRUE(page().isQueueVisible());
    page().queueToggle()->click();
    EXPECT_FALSE(page().isQueueVisible());
    EXPECT_FALSE(presenter->isQueueVisible());
    page().queueToggle()->click();
    EXPECT_TRUE(page().isQueueVisible());
    EXPECT_TRUE(presenter->isQueueVisible());
    // The list tabs have no queue to toggle.
    EXPECT_FALSE(window->page(AddWindowPresenter::NewReleasesTab)
                     ->queueToggle()
                     ->isVisibleTo(window->page(AddWindowPresenter::NewReleasesTab)));
}

} // namespace
} // namespace cv
