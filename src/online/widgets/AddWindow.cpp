/*
 * Builds the add window around an AddWindowPresenter, which decides the current tab while the
 * window only follows. One tab index ties together the toolbar button, the page in the stack and
 * the presenter's tab. A click on a button asks the presenter for the tab, and its
 * currentTabChanged signal comes back to showTab(). Text entered on a page goes through
 * submitEntry() to the title or barcode presenter, and the adding pipeline's signals drive the
 * progress line. done() stores the state when the window closes, and the next showEvent() tells
 * the presenter that it is open again.
 */
#include "online/widgets/AddWindow.h"

#include "document/UserDefaults.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateSubItem.h"
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBSearchComic.h"
#include "online/InDatabaseFilter.h"
#include "online/OnlineEnvironment.h"
#include "online/PullListPresenter.h"
#include "online/ReleaseListPresenter.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/MissingBarcodePanel.h"
#include "online/widgets/PreviewTemplateChoice.h"
#include "online/widgets/SearchTabPage.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

#include <utility>

namespace cv
{

// The order matters: the stack must exist before buildPages() fills it, and the pages and buttons
// must exist before showTab() selects one of them.
AddWindow::AddWindow(AddWindowPresenter& presenter, document::UserDefaults& defaults,
                     QWidget* parent)
    : CBWindowController(parent)
    , m_presenter(presenter)
    , m_defaults(defaults)
{
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    auto* progressRow = new QHBoxLayout;
    m_progressLabel = new QLabel(this);
    m_progressBar = new QProgressBar(this);
    // The bar counts in thousandths, since the pipeline reports a fraction: 0.25 becomes 250 in
    // showProgress().
    m_progressBar->setRange(0, 1000);
    m_progressBar->setMaximumWidth(260);
    m_progressBar->hide();
    progressRow->addWidget(m_progressLabel, 1);
    progressRow->addWidget(m_progressBar);
    layout->addLayout(progressRow);

    buildPages();

    // The geometry is binary and is kept as Base64 text. A missing setting decodes to an empty
    // array, and restoreGeometry() refuses data it cannot read; both cases fall back to the
    // default size.
    const QByteArray geometry =
        QByteArray::fromBase64(m_defaults.value(QLatin1String(kGeometryKey)).toString().toLatin1());
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(kDefaultWidth, kDefaultHeight);

    CBAddController& pipeline = m_presenter.pipeline();
    // Both signals lead to the same slot, which reads the current values from the pipeline itself.
    connect(&pipeline, &CBAddController::progressChanged, this, &AddWindow::showProgress);
    connect(&pipeline, &CBAddController::runDidStart, this, &AddWindow::showProgress);
    connect(&pipeline, &CBAddController::runDidEnd, this, [this] {
        m_progressBar->hide();
        // The progress text ends with what the run did, and why it stopped when it did.
        m_progressLabel->setText(m_presenter.pipeline().summaryText());
        for (SearchTabPage* page : m_pages)
            page->updateButtons();
    });
    connect(&m_presenter, &AddWindowPresenter::currentTabChanged, this, &AddWindow::showTab);
    connect(&m_presenter, &AddWindowPresenter::closeRequested, this, &AddWindow::accept);
    // The signal connected above reports later changes only, so the tab that is current now is
    // shown by hand.
    showTab(m_presenter.currentTab());
}

AddWindow::~AddWindow() = default;

void AddWindow::buildPages()
{
    // Names and setups are looked up by tab index, so their order must follow the tab constants of
    // AddWindowPresenter, and TabCount must not exceed the five entries.
    const std::array<QString, 5> names{tr("Title"), tr("Barcode"), tr("New Releases"),
                                       tr("Daily Updates"), tr("Pull List")};
    // Only the title and barcode tabs get an entry field's texts; the three list tabs use the
    // default setup.
    const std::array<SearchTabPage::Setup, 5> setups{{
        {tr("Series title"), tr("Search"), true, false, true},
        {tr("Scan or type a barcode"), tr("Add To Queue"), false, true},
        {},
        {},
        {},
    }};
    auto* group = new QActionGroup(this);
    // Keeps exactly one tab button pressed, so checking one in showTab() releases the previous
    // one.
    group->setExclusive(true);
    for (int index = 0; index < AddWindowPresenter::TabCount; ++index) {
        QAction* action = m_toolBar->addAction(names[static_cast<size_t>(index)]);
        action->setCheckable(true);
        group->addAction(action);
        // The click does not switch the stack itself. If the presenter changes tab, showTab()
        // follows, and it does the same for a change that no click caused.
        connect(action, &QAction::triggered, this, [this, index] { m_presenter.selectTab(index); });
        m_tabActions[static_cast<size_t>(index)] = action;

        auto* page = new SearchTabPage(m_presenter.tab(index), setups[static_cast<size_t>(index)],
                                       m_presenter.services().environment, m_stack);
        // The list tabs hold one query of their own; only the search tabs show their queue.
        page->setQueueVisible(index == AddWindowPresenter::BarcodeTab &&
                              m_presenter.isQueueVisible());
        page->queueToggle()->setVisible(index == AddWindowPresenter::BarcodeTab);
        // Only the barcode page offers the toggle, and its state is passed to the presenter, which
        // supplied the initial visibility above.
        if (index == AddWindowPresenter::BarcodeTab)
            connect(page, &SearchTabPage::queueVisibilityChanged, this,
                    [this](bool visible) { m_presenter.setQueueVisible(visible); });
        // Pages are added in index order, so the stack's own index equals the tab index that
        // showTab() passes to it.
        m_stack->addWidget(page);
        m_pages[static_cast<size_t>(index)] = page;
        // The index is captured by value, so that submitEntry() knows which page the text came
        // from.
        connect(page, &SearchTabPage::entrySubmitted, this,
                [this, index](const QString& text) { submitEntry(index, text); });
        // The filter mode doubles as the index in the combo box, here and in
        // chooseInDatabaseFilter().
        page->inDatabaseFilter()->setCurrentIndex(InDatabaseFilter::mode(m_defaults));
        connect(page, &SearchTabPage::inDatabaseFilterChosen, this,
                &AddWindow::chooseInDatabaseFilter);
        // A template chosen on one page styles the previews of all of them.
        connect(page, &SearchTabPage::previewTemplateChosen, this,
                [this](const CBTemplateSubItem* variant) { setPreviewTemplate(variant); });
        connect(page, &SearchTabPage::addAsPaperbackRequested, this,
                [this] { m_presenter.addChecked(); });
        // The checked rows, or with none the selected issue.
        connect(page, &SearchTabPage::addSelectedRequested, this,
                [this] { m_presenter.addChecked(); });
        // What the last run did stays shown until the user searches again.
        connect(&m_presenter.tab(index), &SearchTabPresenter::searchingChanged, this,
                [this](bool searching) {
                    if (searching && !m_presenter.pipeline().isRunning())
                        m_progressLabel->clear();
                });
    }
    // One code of a pass found nothing: the user may say what it is.
    connect(&m_presenter.barcodeTab(), &SearchTabPresenter::missingResultReportOffered, this,
            &AddWindow::offerMissingReport);
    // The cast gives null if the tab has another kind of presenter, and the pages are then handed
    // null. Every page receives the pull list, not only the page of its own tab.
    auto* pullList =
        qobject_cast<PullListPresenter*>(&m_presenter.tab(AddWindowPresenter::PullListTab));
    for (SearchTabPage* page : m_pages)
        page->setPullList(pullList);
    auto* titles = new QStringListModel(m_presenter.titleTab().ownSeriesTitles(), this);
    // Series added or renamed while the window lives are offered too.
    connect(&m_presenter.titleTab(), &TitleTabPresenter::ownSeriesTitlesChanged, titles,
            &QStringListModel::setStringList);
    // The completer reads the model rather than a copied list, so titles that change later show up
    // without building it again. Case is ignored: typing "star" also offers a title that begins
    // with "Star".
    auto* completer = new QCompleter(titles, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    page(AddWindowPresenter::TitleTab)->setCompletions(completer);
    addNewReleasesChoice();
}

void AddWindow::addNewReleasesChoice()
{
    auto* releases =
        qobject_cast<ReleaseListPresenter*>(&m_presenter.tab(AddWindowPresenter::NewReleasesTab));
    // Without a release list presenter there is no choice to show, and newReleasesChoice() stays
    // null.
    if (!releases)
        return;
    auto* choice = new QComboBox(this);
    // The position of each entry is the filter number that is read from and passed to the
    // presenter, so entries cannot be reordered here alone.
    choice->addItems({tr("Pull List"), tr("In Database"), tr("All New Releases")});
    choice->setCurrentIndex(releases->selectedFilter());
    choice->setToolTip(tr("Which series' new releases show"));
    // activated comes only from the user's choice, not from the setCurrentIndex() call above.
    connect(choice, &QComboBox::activated, releases, &ReleaseListPresenter::setSelectedFilter);
    page(AddWindowPresenter::NewReleasesTab)->addListChoice(choice);
    m_newReleasesChoice = choice;
}

SearchTabPage* AddWindow::currentPage() const
{
    return qobject_cast<SearchTabPage*>(m_stack->currentWidget());
}

void AddWindow::setPreviewTemplate(const ResultPreview::Template& style)
{
    for (SearchTabPage* page : m_pages)
        page->setPreviewTemplate(style);
}

void AddWindow::setPreviewTemplate(const CBTemplateSubItem* variant)
{
    // A missing variant, or one without a parent template, leaves the pages styled as they are.
    if (!variant || !variant->parent())
        return;
    // The style is put together from two levels: the base path and XSL file come from the parent
    // template, the CSS file from the variant.
    const CBTemplateItem& style = *variant->parent();
    setPreviewTemplate(
        ResultPreview::Template{style.basePath(), style.xslFile(), variant->cssFile()});
}

// Hands each page the registry and the defaults first, then styles all of them alike from the
// current choice.
void AddWindow::setTemplates(CBTemplateManager& templates)
{
    for (SearchTabPage* page : m_pages)
        page->setTemplates(&templates, &m_defaults);
    setPreviewTemplate(currentPreviewTemplate(templates));
}

void AddWindow::chooseInDatabaseFilter(int mode)
{
    // Stored before the loop, because applyInDatabaseFilter() is passed no mode and the new one
    // has to be in place when the tabs filter again.
    m_defaults.setValue(QLatin1String(InDatabaseFilter::kSettingKey), mode);
    // One choice for every tab, as one setting.
    for (SearchTabPage* shown : m_pages) {
        shown->inDatabaseFilter()->setCurrentIndex(mode);
        shown->tab().applyInDatabaseFilter();
    }
}

QString AddWindow::tabTitle(int index)
{
    switch (index) {
    case AddWindowPresenter::NewReleasesTab:
        return tr("Add Comics Automatically - New Releases");
    case AddWindowPresenter::DailyUpdatesTab:
        return tr("Add Comics Automatically - Daily Updates");
    case AddWindowPresenter::PullListTab:
        return tr("Add Comics Automatically - Favorites");
    default:
        // Both search tabs, title and barcode.
        return tr("Add Comics Automatically - Search");
    }
}

// Reached from the presenter's signal and once from the constructor. setChecked() does not emit
// triggered, so this cannot loop back into selectTab(). An index outside the five tabs makes
// tabAction() throw.
void AddWindow::showTab(int index)
{
    m_stack->setCurrentIndex(index);
    tabAction(index)->setChecked(true);
    setWindowTitle(tabTitle(index));
}

void AddWindow::setAddAsPaperbackEnabled(bool enabled)
{
    for (SearchTabPage* page : m_pages)
        page->setAddAsPaperbackEnabled(enabled);
}

// Takes one of three routes: a barcode searched at once, a barcode put in the queue, or a title
// search. Text from any other tab is ignored.
void AddWindow::submitEntry(int tab, const QString& text)
{
    SearchTabPage* target = page(tab);
    // With its queue pane collapsed the barcode tab searches a typed code at once.
    if (tab == AddWindowPresenter::BarcodeTab && target->searchesAtOnce()) {
        BarcodeTabPresenter& barcodes = m_presenter.barcodeTab();
        // Read before the call below, which can change both states. If a search or pass was
        // already running, a false answer is not reported as a bad code.
        const bool cancelling = barcodes.isSearching() || barcodes.isPassRunning();
        if (!barcodes.searchCodeNow(text) && !cancelling)
            target->showMessage(
                BarcodeTabPresenter::outcomeText(BarcodeTabPresenter::QueueOutcome::NoBookCode));
        return;
    }
    if (tab == AddWindowPresenter::BarcodeTab) {
        const auto outcome = m_presenter.barcodeTab().queueCode(text);
        target->showMessage(BarcodeTabPresenter::outcomeText(outcome));
        // A refused code stays in the field so the user can correct it; after any other outcome
        // the field is emptied for the next scan.
        if (outcome != BarcodeTabPresenter::QueueOutcome::NoBookCode)
            target->entry()->clear();
        return;
    }
    // The typed title stays: the user may search it again or refine it.
    if (tab == AddWindowPresenter::TitleTab)
        m_presenter.titleTab().performSearch(text);
}

void AddWindow::offerMissingReport(CBSearchComic* search)
{
    // Without a barcode there is nothing the user could identify, so no panel opens.
    if (!search || search->barcode().isEmpty())
        return;
    auto* panel =
        new MissingBarcodePanel(m_presenter.services().environment, search->barcode(), this);
    // No pointer to the panel is kept, so it has to delete itself when it is closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->open();
}

void AddWindow::showProgress()
{
    const CBAddController& pipeline = m_presenter.pipeline();
    // A progress signal that arrives after the run must not bring the bar back or overwrite the
    // summary written when the run ended.
    if (!pipeline.isRunning())
        return;
    m_progressBar->show();
    m_progressBar->setValue(static_cast<int>(pipeline.allItemsProgress() * 1000));
    // The line for the whole run is preferred; the line of the single item fills in while that one
    // is empty.
    m_progressLabel->setText(pipeline.allItemsValue().isEmpty() ? pipeline.oneItemValue()
                                                                : pipeline.allItemsValue());
}

void AddWindow::showEvent(QShowEvent* event)
{
    // Reads the flag and clears it in one step. opened() is thus called only when the window is
    // shown after a close, not on the first show or on a repeated show event while it is open.
    if (std::exchange(m_closed, false))
        m_presenter.opened();
    CBWindowController::showEvent(event);
}

void AddWindow::done(int result)
{
    // The state is stored once per opening, even if done() is called again before the next show.
    // The base call below runs each time.
    if (!m_closed) {
        m_closed = true;
        // The pane's visibility is passed on before close(), so the presenter has the final value
        // when it closes.
        m_presenter.setQueueVisible(page(AddWindowPresenter::BarcodeTab)->isQueueVisible());
        m_presenter.close();
        m_defaults.setValue(QLatin1String(kGeometryKey),
                            QString::fromLatin1(saveGeometry().toBase64()));
        // The next opening does not report this one's run as its own.
        m_progressLabel->clear();
    }
    CBWindowController::done(result);
}

} // namespace cv

#include "moc_AddWindow.cpp"
