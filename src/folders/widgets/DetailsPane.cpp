#include "folders/widgets/DetailsPane.h"

#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/ChartGeometry.h"
#include "folders/EmptyDetailsPage.h"
#include "folders/SearchTermMarker.h"
#include "folders/widgets/BarChartView.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/PieChartView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace cv
{

namespace
{

QList<double> asValues(const QList<int>& counts)
{
    QList<double> values;
    values.reserve(counts.size());
    for (const int count : counts)
        values.append(count);
    return values;
}

} // namespace

DetailsPane::DetailsPane(std::unique_ptr<DetailsView> view, Scheduler& scheduler,
                         const CBTemplateManager& templates, QWidget* parent)
    : QStackedWidget(parent)
    , m_view(std::move(view))
    , m_scheduler(scheduler)
    , m_templates(templates)
{
    addWidget(m_view->widget());
    addWidget(makeStatisticsTab());
}

DetailsPane::~DetailsPane()
{
    // The view's widget is a child of this stack; the stack must not delete it a second time.
    m_pending.cancel();
    removeWidget(m_view->widget());
    m_view->widget()->setParent(nullptr);
}

QWidget* DetailsPane::makeStatisticsTab()
{
    // The charts draw white on the dark backdrop they are made for.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x22, 0x26, 0x2e));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x22, 0x26, 0x2e));
    auto* content = new QWidget;
    content->setPalette(dark);
    content->setAutoFillBackground(true);

    m_statisticsTitle = new QLabel(content);
    QFont titleFont = m_statisticsTitle->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    m_statisticsTitle->setFont(titleFont);
    m_statisticsTitle->setAlignment(Qt::AlignCenter);

    // A chart lower than its minimum draws nothing, so each is given that height; side by side,
    // both fit in the same height.
    m_pie = new PieChartView(content);
    m_pie->setMinimumSize(160, int(kChartMinimumHeight));
    m_bars = new BarChartView;
    m_barScroll = new QScrollArea(content);
    m_barScroll->setFrameShape(QFrame::NoFrame);
    m_barScroll->setWidgetResizable(false);
    m_barScroll->setWidget(m_bars);
    m_barScroll->setMinimumHeight(int(kChartMinimumHeight) +
                                  m_barScroll->horizontalScrollBar()->sizeHint().height());

    auto* charts = new QHBoxLayout;
    charts->addWidget(m_pie, 1);
    charts->addWidget(m_barScroll, 2);
    m_lockField = new QCheckBox(tr("Lock Field"), content);
    m_lockField->setObjectName(QStringLiteral("lockStatisticsButton"));
    m_lockField->setToolTip(tr("Keep charting this field when the folders are grouped anew"));
    m_lockDetail = new QCheckBox(tr("Keep Statistics"), content);
    m_lockDetail->setObjectName(QStringLiteral("autoSwitchStatisticsButton"));
    m_lockDetail->setToolTip(tr("Keep the statistics showing when a folder or a comic is chosen"));
    m_order = new QComboBox(content);
    m_order->setObjectName(QStringLiteral("statisticsOrderButton"));
    m_order->addItems({tr("By Count"), tr("By Name")});
    m_order->setToolTip(tr("Order the values by their count, largest first, or by name"));
    // The options share the title's line, so that the charts keep the height they need to
    // draw at the window's first size; the check boxes keep light boxes on the dark backdrop.
    for (QCheckBox* box : {m_lockField, m_lockDetail}) {
        QPalette boxes = box->palette();
        boxes.setColor(QPalette::Base, Qt::white);
        boxes.setColor(QPalette::Text, Qt::black);
        box->setPalette(boxes);
    }
    auto* heading = new QHBoxLayout;
    heading->addWidget(m_lockField);
    heading->addWidget(m_lockDetail);
    heading->addWidget(m_statisticsTitle, 1);
    heading->addWidget(m_order);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(heading);
    layout->addLayout(charts, 1);

    // The pane shares its splitter with the item list: a pane lower than the charts scrolls
    // rather than ask the list for room, whatever the divider's stored place.
    auto* tab = new QScrollArea;
    tab->setFrameShape(QFrame::NoFrame);
    tab->setWidgetResizable(true);
    tab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab->setPalette(dark);
    tab->setBackgroundRole(QPalette::Window);
    tab->setWidget(content);
    return tab;
}

void DetailsPane::showDetailsFor(DetailsSubject subject)
{
    m_current = std::move(subject);
    m_pending = m_scheduler.singleShot(kRefreshDelay, [this, key = m_current.key] { update(key); });
}

void DetailsPane::refreshDetails()
{
    showDetailsFor(m_current);
}

void DetailsPane::update(const void* key)
{
    if (key != m_current.key) {
        qDebug() << "Timer collectible different from current selected one...uhoh...";
        return;
    }
    // Without a details variant there is nothing to style a page with: the old one stays.
    const CBTemplateSubItem* variant = m_templates.detailsTemplate();
    if (!variant || !variant->parent())
        return;
    if (!key)
        showEmptyPage(*variant);
    else if (m_current.isCollectible && m_current.writePage)
        showItemPage(*variant);
}

void DetailsPane::showEmptyPage(const CBTemplateSubItem& variant)
{
    m_view->showPage(emptyDetailsPage(variant.cssFile()), variant.parent()->basePath());
    m_lastError.clear();
    ++m_pagesShown;
    emit pageShown();
}

void DetailsPane::showItemPage(const CBTemplateSubItem& variant)
{
    const QByteArray xml = m_current.writePage(variant);
    if (xml.isEmpty()) {
        // The item is gone: the pane shows what it shows with nothing selected.
        showEmptyPage(variant);
        return;
    }
    const RenderResult page = m_renderer.render(xml);
    if (!page.ok()) {
        // A broken template or page leaves the last page up rather than a blank pane.
        m_lastError = page.error;
        qWarning() << "Details page not rendered:" << page.error;
        return;
    }
    m_lastError.clear();
    m_view->showPage(markSearchTerm(page.html, m_searchTerm), variant.parent()->basePath());
    ++m_pagesShown;
    emit pageShown();
}

void DetailsPane::setStatistics(const QString& title, const StatisticsCharts& charts)
{
    m_statisticsTitle->setText(title);
    if (charts.pie)
        m_pie->setSegments(asValues(charts.pie->values), charts.pie->texts);
    else
        m_pie->setSegments({}, {});
    m_bars->setSegments(asValues(charts.barValues), charts.barTexts);
}

QString DetailsPane::statisticsTitle() const
{
    return m_statisticsTitle->text();
}

} // namespace cv

#include "moc_DetailsPane.cpp"
