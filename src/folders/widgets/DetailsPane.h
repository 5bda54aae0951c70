#pragma once

#include "folders/DetailsRenderer.h"
#include "folders/Statistics.h"
#include "foundation/Scheduler.h"

#include <QStackedWidget>

#include <chrono>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

namespace cv
{

class BarChartView;
class CBTemplateManager;
class CBTemplateSubItem;
class DetailsView;
class PieChartView;

// What the details pane is to show for the window's selection. The window works it out: the
// key stands for the selected item's main parent (a story's comic, otherwise the item), so that
// a story shows its comic's page; no key means nothing is selected.
struct DetailsSubject {
    const void* key = nullptr;
    // False for a folder row: it has a key but no page.
    bool isCollectible = false;
    // Writes the item's page XML (with its stylesheet instruction) for a details variant; nothing
    // when the item is gone.
    std::function<QByteArray(const CBTemplateSubItem& variant)> writePage;
};

// The detail area of the document window: the selected item's details page, rendered from the
// current details variant, or the statistics charts. Selection changes are gathered for 0.3 s,
// so flicking through the list renders one page; nothing selected shows an empty page in the
// variant's colours. Every link of a page goes through the view's link handler.
class DetailsPane : public QStackedWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRefreshDelay{300};
    enum Tab { DetailsTab = 0, StatisticsTab = 1 };

    // `scheduler` and `templates` must outlive the pane, which owns `view`.
    DetailsPane(std::unique_ptr<DetailsView> view, Scheduler& scheduler,
                const CBTemplateManager& templates, QWidget* parent = nullptr);
    ~DetailsPane() override;

    DetailsView& detailsView() const { return *m_view; }
    PieChartView* pieChart() const { return m_pie; }
    BarChartView* barChart() const { return m_bars; }
    // The statistics tab's options: the charted field kept whatever is chosen, the statistics
    // kept showing when a folder or an item is chosen, and the order (0 by count, 1 by name).
    QCheckBox* lockStatisticsButton() const { return m_lockField; }
    QCheckBox* autoSwitchStatisticsButton() const { return m_lockDetail; }
    QComboBox* statisticsOrderButton() const { return m_order; }

    // Shows the subject's page once no other request came for 0.3 s.
    void showDetailsFor(DetailsSubject subject);
    // Renders the current subject again (the item or the chosen variant changed).
    void refreshDetails();
    // The quick-search text marked in the pages that follow; empty marks nothing.
    void setSearchTerm(const QString& term) { m_searchTerm = term; }

    // The statistics tab's title and charts.
    void setStatistics(const QString& title, const StatisticsCharts& charts);
    QString statisticsTitle() const;

    void setTab(Tab tab) { setCurrentIndex(tab); }

    // Pages loaded so far (the empty page counts), for the window's tests and the debug log.
    int pagesShown() const { return m_pagesShown; }
    // Why the last page could not be rendered; empty when it was.
    QString lastError() const { return m_lastError; }

signals:
    void pageShown();

private:
    QWidget* makeStatisticsTab();
    void update(const void* key);
    void showEmptyPage(const CBTemplateSubItem& variant);
    void showItemPage(const CBTemplateSubItem& variant);

    std::unique_ptr<DetailsView> m_view;
    Scheduler& m_scheduler;
    const CBTemplateManager& m_templates;
    DetailsRenderer m_renderer;
    DetailsSubject m_current;
    ScheduledTask m_pending;
    QString m_searchTerm;
    QLabel* m_statisticsTitle = nullptr;
    QCheckBox* m_lockField = nullptr;
    QCheckBox* m_lockDetail = nullptr;
    QComboBox* m_order = nullptr;
    PieChartView* m_pie = nullptr;
    BarChartView* m_bars = nullptr;
    QScrollArea* m_barScroll = nullptr;
    int m_pagesShown = 0;
    QString m_lastError;
};

} // namespace cv
