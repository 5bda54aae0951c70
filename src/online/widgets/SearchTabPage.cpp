/*
 * Builds one search tab around a presenter: the query queue, the result tree, the preview pane and
 * a row of buttons. User actions go to the presenter or leave as signals; signals from the
 * presenter and its models lead back to showPreview() and the update methods, which read the state
 * afresh instead of tracking changes. Expanded rows are remembered across resets of the result
 * model. buildLayout() must run before connectTab(), which needs the widgets and the selection
 * models that come with their models.
 */
#include "online/widgets/SearchTabPage.h"

#include "folders/DetailsRenderer.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/OnlineEnvironment.h"
#include "online/PullListPresenter.h"
#include "online/ResultImageKeywords.h"
#include "online/SearchImagesController.h"
#include "online/SearchTabPresenter.h"
#include "online/widgets/PreviewImagePopup.h"
#include "online/widgets/PreviewLinkHandler.h"
#include "online/widgets/PreviewView.h"
#include "online/widgets/SearchImagesWindow.h"
#include "ui/BadgeDelegate.h"
#include "ui/CBOutlineView.h"
#include "ui/ProgressSpinner.h"

#include "document/UserDefaults.h"
#include "editing/CompletionSource.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>

#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// A row's details as a plain page, for a window without a preview template.
QByteArray plainDetailsPage(const CBSearchResult& row)
{
    // Values are escaped before they enter the page, so an ampersand or angle bracket in a title
    // shows as text and cannot change the structure.
    QString page =
        u"<html><body><h2>%1</h2><table>"_s.arg(row.detail(row.titleKey()).toHtmlEscaped());
    const std::pair<const char*, const char*> fields[] = {{"publisherName", "Publisher"},
                                                          {"releaseDate", "Released"},
                                                          {"issueBarcode", "Barcode"},
                                                          {"description", "Description"}};
    for (const auto& [key, label] : fields) {
        const QString value = row.detail(QString::fromLatin1(key));
        // Empty fields get no table row. Both arguments are filled in by one call, so a percent
        // sign followed by a digit inside the value is not mistaken for a placeholder.
        if (!value.isEmpty())
            page += u"<tr><td><b>%1</b></td><td>%2</td></tr>"_s.arg(QString::fromLatin1(label),
                                                                    value.toHtmlEscaped());
    }
    return (page + u"</table></body></html>"_s).toUtf8();
}

} // namespace

SearchTabPage::SearchTabPage(SearchTabPresenter& tab, const Setup& setup,
                             OnlineEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_environment(environment)
    , m_linkHandler(new PreviewLinkHandler(tab, environment, this))
{
    // The order counts: widgets first, then the handlers and connections that use them, then the
    // first drawing. m_linkHandler already exists by now, as updateButtons() asks it about
    // downloads.
    buildLayout(setup);
    // One object serves both roles: the general link policy of the browser, and the preview's own
    // clicks with their image address.
    m_preview->setLinkHandler(m_linkHandler);
    m_preview->setPreviewHandler(m_linkHandler);
    connectTab();
    showPreview(nullptr);
    updateStatus();
    updateSpinner();
    updateButtons();
}

SearchTabPage::~SearchTabPage() = default;

void SearchTabPage::buildLayout(const Setup& setup)
{
    auto* layout = new QVBoxLayout(this);
    // Without a placeholder text the tab has no entry row, so code outside this block must allow
    // for m_entry and m_entryButton being absent.
    if (!setup.entryPlaceholder.isEmpty()) {
        auto* entryRow = new QHBoxLayout;
        m_entry = new QLineEdit(this);
        m_entry->setPlaceholderText(setup.entryPlaceholder);
        m_entry->setClearButtonEnabled(true);
        m_entryButton = new QPushButton(setup.buttonText, this);
        entryRow->addWidget(m_entry, 1);
        entryRow->addWidget(m_entryButton);
        layout->addLayout(entryRow);
        const auto submit = [this] { emit entrySubmitted(m_entry->text()); };
        connect(m_entry, &QLineEdit::returnPressed, this, submit);
        connect(m_entryButton, &QPushButton::clicked, this, submit);
        // textEdited comes from typing only, so the setText() inside capitaliseFirstLetter() does
        // not call it again.
        if (setup.capitalisesFirstLetter)
            connect(m_entry, &QLineEdit::textEdited, this, &SearchTabPage::capitaliseFirstLetter);
    }

    m_queueView = new QTableView(this);
    // Setting a model gives the view a new selection model, so this must happen before
    // connectTab() connects to it.
    m_queueView->setModel(&m_tab.queue());
    m_queueView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_queueView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_queueView->horizontalHeader()->setStretchLastSection(true);
    m_queueView->verticalHeader()->hide();
    m_queueView->setColumnWidth(0, 160);

    m_outline = new CBOutlineView(this);
    m_outline->setModel(&m_tab.results());
    m_outline->setItemDelegateForColumn(0, new BadgeDelegate(m_outline));
    m_outline->setUniformRowHeights(true);
    m_outline->header()->resizeSection(0, 320);
    // A tree header is not clickable by default, and sortByColumn() depends on its sectionClicked
    // signal. The sort arrow stays hidden until the first sort.
    m_outline->header()->setSectionsClickable(true);
    m_outline->header()->setSortIndicatorShown(false);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);

    m_preview = new PreviewView(this);
    m_preview->setMinimumWidth(280);

    auto* resultSplitter = new QSplitter(Qt::Horizontal, this);
    resultSplitter->addWidget(m_outline);
    resultSplitter->addWidget(m_preview);
    resultSplitter->setStretchFactor(0, 3);
    resultSplitter->setStretchFactor(1, 2);

    m_queueSplitter = new QSplitter(Qt::Horizontal, this);
    m_queueSplitter->addWidget(m_queueView);
    m_queueSplitter->addWidget(resultSplitter);
    // Extra width goes to the results, while the queue pane keeps its size; the sizes below are
    // just the starting split.
    m_queueSplitter->setStretchFactor(1, 1);
    m_queueSplitter->setSizes({300, 990});
    layout->addWidget(m_queueSplitter, 1);

    auto* buttons = new QHBoxLayout;
    m_status = new QLabel(this);
    m_spinner = new ProgressSpinner(this);
    m_spinner->setFixedSize(16, 16);
    m_searchAll = new QPushButton(tr("Search All"), this);
    m_addSelected = new QPushButton(tr("Add Selected"), this);
    m_addSelected->setDefault(true);
    m_paperback = new QPushButton(tr("Add as Paperback"), this);
    // Collapses or opens the queue pane; checked while it is open.
    m_queueToggle = new QPushButton(tr("Queue"), this);
    m_queueToggle->setCheckable(true);
    m_queueToggle->setChecked(true);
    buttons->addWidget(m_queueToggle);
    buttons->addWidget(m_searchAll);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_status, 1);
    m_inDatabaseFilter = new QComboBox(this);
    m_inDatabaseFilter->addItems({tr("All"), tr("In Database"), tr("Not In Database")});
    m_inDatabaseFilter->setToolTip(tr("Which issues show below a series"));
    buttons->addWidget(m_inDatabaseFilter);
    // Kept so that addListChoice() can insert further widgets into this row later.
    m_buttons = buttons;
    buttons->addWidget(m_paperback);
    buttons->addWidget(m_addSelected);
    layout->addLayout(buttons);
    // Both modes search straight from the entry row, so they are off when the tab has no entry
    // button.
    m_searchesAtOnce = setup.searchesAtOnce && m_entryButton;
    m_searchesWhenCollapsed = setup.searchesWhenCollapsed && m_entryButton;
    m_queueButtonText = setup.buttonText;
    // A tab that searches at once has no use for the queue, so the pane goes together with its
    // toggle and its search button.
    if (m_searchesAtOnce) {
        m_queueView->hide();
        m_queueToggle->hide();
        m_searchAll->hide();
    }

    // One button starts and cancels; the choice is made at the moment of the click, and
    // updateEntryButton() keeps the text in line with it.
    connect(m_searchAll, &QPushButton::clicked, this, [this] {
        if (m_tab.isSearching())
            m_tab.cancel();
        else
            m_tab.searchAll();
    });
    // Reached by the user's toggling only: setQueueVisible() blocks the button's signals when it
    // changes the button itself.
    connect(m_queueToggle, &QPushButton::toggled, this, [this](bool open) {
        setQueueVisible(open);
        emit queueVisibilityChanged(open);
    });
    // activated reports a choice by the user, not a change of index made by code.
    connect(m_inDatabaseFilter, &QComboBox::activated, this,
            &SearchTabPage::inDatabaseFilterChosen);
    connect(m_addSelected, &QPushButton::clicked, this, &SearchTabPage::addSelectedRequested);
    connect(m_paperback, &QPushButton::clicked, this, &SearchTabPage::addAsPaperbackRequested);

    // The queue's own commands: its context menu, and Delete in the queue table.
    m_queueView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_queueView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // An item view reports the position relative to its viewport. The temporary that owns the
        // menu lives until exec() has returned.
        queueMenu()->exec(m_queueView->viewport()->mapToGlobal(at));
    });
    auto* remove = new QShortcut(QKeySequence::Delete, m_queueView);
    // Delete removes queries only while the table itself has the focus, so it still edits text in
    // the entry field.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this,
            [this] { m_tab.removeSearches(queueSelection()); });
}

QList<int> SearchTabPage::queueSelection() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_queueView->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows() promises no order, so callers get the rows sorted ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::unique_ptr<QMenu> SearchTabPage::queueMenu()
{
    auto menu = std::make_unique<QMenu>(m_queueView);
    // The actions below work on this copy, taken when the menu is built, not on the selection at
    // the time they are triggered.
    const QList<int> rows = queueSelection();
    QAction* search =
        menu->addAction(tr("Search Selected"), this, [this, rows] { m_tab.searchSelected(rows); });
    // A running pass blocks a further search from here, while Reset and Remove stay available.
    search->setEnabled(!rows.isEmpty() && !m_tab.isPassRunning());
    QAction* reset =
        menu->addAction(tr("Reset"), this, [this, rows] { m_tab.resetSearches(rows); });
    reset->setEnabled(!rows.isEmpty());
    // Unlike the entries above, this one gathers its rows when triggered, so queries added in the
    // meantime are included.
    QAction* resetAll = menu->addAction(tr("Reset All"), this, [this] {
        QList<int> all;
        for (int row = 0; row < m_tab.queue().count(); ++row)
            all.append(row);
        m_tab.resetSearches(all);
    });
    resetAll->setEnabled(m_tab.queue().count() > 0);
    menu->addSeparator();
    QAction* remove =
        menu->addAction(tr("Remove"), this, [this, rows] { m_tab.removeSearches(rows); });
    remove->setEnabled(!rows.isEmpty());
    return menu;
}

void SearchTabPage::connectTab()
{
    ResultTreeModel& results = m_tab.results();
    connect(m_queueView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SearchTabPage::showQueueSelection);
    connect(m_queueView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { m_tab.searchRow(index.row()); });
    // Clicks and the keyboard both move the current row; the preview follows it.
    connect(m_outline->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // For a valid row the page is not drawn here; that is left to the presenter's
                // previewRequested signal. Without a row the preview is cleared directly.
                m_tab.setSelectedResult(ResultTreeModel::resultAt(index));
                if (!index.isValid())
                    showPreview(nullptr);
                updateButtons();
            });
    connect(m_outline, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (CBSearchResult* result = ResultTreeModel::resultAt(index)) {
            // When showAllIssues() returns true the double-click has been used up, and no details
            // are fetched.
            if (m_tab.showAllIssues(*result))
                return;
            m_tab.setSelectedResult(result);
            SearchTabPresenter::fetchDetails(*result);
        }
    });
    connect(m_linkHandler, &PreviewLinkHandler::coverSearchRequested, this,
            &SearchTabPage::searchCover);
    connect(m_linkHandler, &PreviewLinkHandler::coverDownloaded, this, &SearchTabPage::showCover);
    connect(m_linkHandler, &PreviewLinkHandler::downloadingChanged, this, [this](bool downloading) {
        // An empty text removes the message, so the status line returns to the query. The buttons
        // are refreshed because Search All is disabled during a cover download.
        showMessage(downloading ? tr("Downloading image") : QString());
        updateButtons();
    });
    connect(m_outline->header(), &QHeaderView::sectionClicked, this, &SearchTabPage::sortByColumn);
    m_preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { previewMenu()->exec(m_preview->mapToGlobal(at)); });
    connect(m_outline, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // outlineMenu() returns null for rows that have no commands; otherwise the pointer keeps
        // the menu alive until exec() returns.
        if (const std::unique_ptr<QMenu> menu = outlineMenu(m_outline->indexAt(at)))
            menu->exec(m_outline->viewport()->mapToGlobal(at));
    });
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        CBSearchResult* result = ResultTreeModel::resultAt(index);
        // The expanded signal looks the same for the user and for restoreExpanded(); the flag
        // tells them apart, and a restored row goes to reopen() instead of expand().
        if (result && m_restoringExpansion)
            m_tab.reopen(*result);
        else if (result)
            m_tab.expand(*result);
    });
    // Expansion has to be read before the reset, while the old rows still exist, and applied after
    // it, once the new ones do.
    connect(&results, &QAbstractItemModel::modelAboutToBeReset, this,
            &SearchTabPage::rememberExpanded);
    connect(&results, &QAbstractItemModel::modelReset, this, &SearchTabPage::restoreExpanded);
    // Ticking a row changes its data, and with it the number of checked rows that the buttons
    // depend on.
    connect(&results, &QAbstractItemModel::dataChanged, this, &SearchTabPage::updateButtons);
    // Opening a collapsed row from here also emits expanded, so the handler above runs just as it
    // does for the user.
    connect(&m_tab, &SearchTabPresenter::expansionRequested, this,
            [this](CBSearchResult* row) { m_outline->expand(m_tab.results().indexOf(row)); });
    connect(&m_tab, &SearchTabPresenter::selectionRequested, this, [this](CBSearchResult* row) {
        // The parent is opened first so that the row can be seen. Making it current then passes
        // through currentChanged, which tells the presenter.
        const QModelIndex index = m_tab.results().indexOf(row);
        m_outline->expand(index.parent());
        m_outline->setCurrentIndex(index);
        updateButtons();
    });
    connect(&m_tab, &SearchTabPresenter::previewRequested, this, &SearchTabPage::showPreview);
    connect(&m_tab, &SearchTabPresenter::shownRowsChanged, this, [this] {
        // A message about the former rows would otherwise keep hiding the status of the query now
        // shown.
        m_message.clear();
        showPreview(nullptr);
        updateStatus();
        updateButtons();
    });
    connect(&m_tab, &SearchTabPresenter::searchingChanged, this, [this](bool) {
        // The button texts, the status line and the spinner all depend on whether a search runs,
        // so they change together.
        updateEntryButton();
        updateStatus();
        updateSpinner();
    });
    connect(&m_tab.queue(), &QAbstractItemModel::dataChanged, this, &SearchTabPage::updateStatus);
    connect(&m_tab.queue(), &QAbstractItemModel::rowsInserted, this, [this] {
        // Brings the newest query into view; the first one added also makes Search All available.
        m_queueView->scrollToBottom();
        updateButtons();
    });
}

std::unique_ptr<QMenu> SearchTabPage::previewMenu()
{
    auto menu = std::make_unique<QMenu>(m_preview);
    // The template choices need both the registry and the settings; without either, the menu
    // offers just the cover search.
    if (m_templates && m_defaults) {
        const auto entries = m_templates->templatesMenuWithType(
            QString::fromLatin1(TemplateKeys::kTypePreview),
            m_defaults->stringValue(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplate)),
            m_defaults->stringValue(
                QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplateVariant)));
        for (const TemplateMenuEntry& entry : entries) {
            QMenu* sub = menu->addMenu(entry.title);
            for (const TemplateMenuEntry::Variant& variant : entry.variants) {
                QAction* action = sub->addAction(variant.title);
                action->setCheckable(true);
                action->setChecked(variant.checked);
                // The action captures the pointer itself, not the loop's entry, which is gone by
                // the time the action runs.
                const CBTemplateSubItem* chosen = variant.variant;
                connect(action, &QAction::triggered, this, [this, chosen] {
                    if (chosen)
                        chooseTemplate(*chosen);
                });
            }
        }
        // Avoids a separator at the top of a menu that has no templates above it.
        if (!entries.empty())
            menu->addSeparator();
    }
    QAction* findCover =
        menu->addAction(tr("Find Cover Image"), this, &SearchTabPage::findCoverForSelected);
    findCover->setEnabled(m_tab.selectedResult() != nullptr);
    return menu;
}

void SearchTabPage::chooseTemplate(const CBTemplateSubItem& variant)
{
    // Expects m_templates and m_defaults to be set; previewMenu() offers this choice only when
    // both are.
    m_templates->setPreviewTemplate(&variant);
    // The base path and the XSL file come from the parent item and the CSS file from the variant.
    // Without a parent the former style stays, though the variant is still saved.
    if (const CBTemplateItem* parent = variant.parent()) {
        m_defaults->setValue(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplate),
                             parent->defaultDescription());
        m_template =
            ResultPreview::Template{parent->basePath(), parent->xslFile(), variant.cssFile()};
    }
    m_defaults->setValue(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplateVariant),
                         variant.defaultDescription());
    emit previewTemplateChosen(&variant);
    // Redraws the selected row at once in the new style.
    showPreview(m_tab.selectedResult());
}

void SearchTabPage::findCoverForSelected()
{
    searchCover(m_tab.selectedResult());
}

void SearchTabPage::searchCover(CBSearchResult* row)
{
    if (!row)
        return;
    QPointer<CBSearchResult> target(row);
    // Must be declared before the window, which keeps a reference to it: locals are destroyed in
    // reverse order, so the controller goes last.
    SearchImagesController controller(m_environment);
    controller.setKeywords(ResultImageKeywords::keywords(*row));
    controller.setImageParams(ResultImageKeywords::params(*row));
    SearchImagesWindow window(controller, this);
    window.load(true);
    // The result of exec() is not used; whether a picture was chosen is read from the controller's
    // filePath().
    window.exec();
    // The row may have left with its query while the window was open.
    if (!target || controller.filePath().isEmpty())
        return;
    target->setLocalFrontCover(controller.filePath());
    showPreview(target);
}

void SearchTabPage::showCover(const QString& filePath)
{
    auto* popup = new PreviewImagePopup(filePath, this);
    // open() returns at once, so no code here is left to delete the popup; it deletes itself when
    // it closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setWindowModality(Qt::WindowModal);
    popup->open();
}

void SearchTabPage::sortByColumn(int column)
{
    // The pull list sorts by title whichever header is clicked, and keeps that order.
    const bool pullList = m_pullList && &m_tab == static_cast<SearchTabPresenter*>(m_pullList);
    // Having m_pullList is not enough to be the pull list tab, as other tabs use it for their
    // menus. On the pull list all columns share key 0, so a click on column 2 and then on column 0
    // reverses the order.
    const int key = pullList ? 0 : column;
    // A column not sorted before counts as descending, so its first click sorts ascending, the
    // second descending, and so on.
    const bool ascending = !m_lastSorts.value(key, false);
    m_lastSorts.insert(key, ascending);
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_outline->header()->setSortIndicatorShown(true);
    // The arrow goes on the clicked column, on the pull list too, where the rows are ordered by
    // title.
    m_outline->header()->setSortIndicator(column, order);
    if (pullList)
        m_pullList->sortByTitle(ascending);
    else
        m_tab.results().sort(column, order);
}

std::unique_ptr<QMenu> SearchTabPage::outlineMenu(const QModelIndex& index)
{
    // Leaves just top-level rows that have a series id and children; for others the caller gets
    // null and shows no menu.
    CBSearchResult* row = ResultTreeModel::resultAt(index);
    // Issues are not followed, and a row without a series id could never be shown again.
    if (!m_pullList || !row || row->parentResult() || row->detail(u"seriesID"_s).isEmpty() ||
        !row->hasChildren())
        return nullptr;
    auto menu = std::make_unique<QMenu>(m_outline);
    // Removing needs no more than this copied id, so that action works even if the row is deleted
    // while the menu is open. Adding needs the row itself.
    const QString seriesID = row->detail(u"seriesID"_s);
    if (m_pullList->seriesIDs().contains(seriesID)) {
        menu->addAction(tr("Remove From Pull List"), this,
                        [this, seriesID] { m_pullList->removeSeries(seriesID); });
    } else {
        // The row may be gone once the menu has closed; the action works on its stored values.
        QPointer<CBSearchResult> series(row);
        menu->addAction(tr("Add To Pull List"), this, [this, series] {
            if (series)
                m_pullList->addSeries(*series);
        });
    }
    return menu;
}

void SearchTabPage::addListChoice(QWidget* choice)
{
    // New choices go directly before the database filter, so several of them appear in the order
    // they were added.
    m_buttons->insertWidget(m_buttons->indexOf(m_inDatabaseFilter), choice);
}

void SearchTabPage::setQueueVisible(bool visible)
{
    m_queueView->setVisible(visible);
    // Without the blocker setChecked() would emit toggled, and a change made by code would be
    // announced as queueVisibilityChanged.
    const QSignalBlocker blocker(m_queueToggle);
    m_queueToggle->setChecked(visible);
    updateEntryButton();
}

bool SearchTabPage::searchesAtOnce() const
{
    // A tab with m_searchesWhenCollapsed switches with the pane: with the queue open the entry is
    // queued, with it closed the entry is searched directly.
    return m_searchesAtOnce || (m_searchesWhenCollapsed && !isQueueVisible());
}

void SearchTabPage::updateEntryButton()
{
    // A running pass over the open queue is cancelled as a whole.
    if (!m_tab.isSearching())
        m_searchAll->setText(tr("Search All"));
    else
        m_searchAll->setText(isQueueVisible() ? tr("Cancel Search All") : tr("Cancel Search"));
    // Search All is updated above in any case; tabs without an entry row stop here.
    if (!m_entryButton)
        return;
    if (!searchesAtOnce())
        m_entryButton->setText(m_queueButtonText);
    else
        m_entryButton->setText(m_tab.isSearching() ? tr("Cancel Search") : tr("Search"));
}

bool SearchTabPage::isQueueVisible() const
{
    // isHidden() looks at the pane's own state. isVisible() would also be false whenever the tab
    // or window around it is not showing.
    return !m_queueView->isHidden();
}

void SearchTabPage::setCompletions(QCompleter* completer)
{
    if (m_entry)
        m_entry->setCompleter(completer);
}

void SearchTabPage::showMessage(const QString& text)
{
    // The message takes the place of the query status until it is replaced or emptied.
    m_message = text;
    updateStatus();
}

void SearchTabPage::showQueueSelection()
{
    const QModelIndex current = m_queueView->currentIndex();
    // When the queue loses its current row, the query shown last stays on display.
    if (current.isValid())
        m_tab.showQuery(current.row());
}

void SearchTabPage::setPreviewTemplate(const ResultPreview::Template& style)
{
    m_template = style;
    // The page shown when the window was made had no style yet: a blank white pane.
    showPreview(m_tab.selectedResult());
}

void SearchTabPage::showPreview(CBSearchResult* result)
{
    // The cast gives null for no result and for results of another kind, so each later use of
    // comic checks it first.
    const auto* comic = qobject_cast<const CBSearchResultComic*>(result);
    // There are three outcomes: a styled page when there are details and a template, a plain page
    // when the template is absent or fails, and an offer to fetch when there are no details yet.
    if (result && !result->detailXML().isEmpty()) {
        if (m_template) {
            const QByteArray page = ResultPreview::detailsPage(
                result->detailXML(), result->remotePreviewArt(), *m_template);
            const RenderResult rendered = DetailsRenderer().render(page);
            // A template that does not render falls through to the plain page, so the details are
            // still readable.
            if (rendered.ok()) {
                m_preview->showPage(rendered.html, m_template->basePath);
                return;
            }
        }
        m_preview->showPage(plainDetailsPage(*result), {});
        return;
    }
    // Fetching is offered for a comic that has a checkbox and no children; for an empty selection
    // the page is built without the offer.
    const bool canFetch = comic && !comic->shouldHideCheckBox() && !comic->hasChildren();
    m_preview->showPage(
        ResultPreview::fetchOfferPage(comic ? comic->previewDescription() : QString(), canFetch,
                                      m_template ? m_template->cssFile : QString()),
        m_template ? m_template->basePath : QString());
}

void SearchTabPage::rememberExpanded()
{
    m_expanded.clear();
    ResultTreeModel& results = m_tab.results();
    // Only the top level is walked, so expansion deeper in the tree is not remembered.
    for (int row = 0; row < results.rowCount(); ++row) {
        const QModelIndex index = results.index(row, 0);
        // Rows are replaced by a reset, so they are remembered by content, not by pointer. The
        // separator keeps pairs apart: "1" with "23" and "12" with "3" would both read "123"
        // without it.
        if (m_outline->isExpanded(index))
            m_expanded.insert(ResultTreeModel::resultAt(index)->identifier() + u'\x1f' +
                              index.data().toString());
    }
}

void SearchTabPage::restoreExpanded()
{
    // Not the user's opening: the pull list would ask for a series' issues again, and its reply
    // would reset the rows and come back here, without end.
    const QScopedValueRollback restoring(m_restoringExpansion, true);
    ResultTreeModel& results = m_tab.results();
    for (int row = 0; row < results.rowCount(); ++row) {
        const QModelIndex index = results.index(row, 0);
        // Has to be built exactly as in rememberExpanded(), or no row is recognised again.
        const QString key =
            ResultTreeModel::resultAt(index)->identifier() + u'\x1f' + index.data().toString();
        if (m_expanded.contains(key))
            m_outline->expand(index);
    }
    // The new rows may have other checks than the old ones, and a reset sends no dataChanged.
    updateButtons();
}

void SearchTabPage::updateStatus()
{
    // The order sets the priority: a message first, then the running query, then the status of the
    // query shown.
    if (!m_message.isEmpty()) {
        m_status->setText(m_message);
        return;
    }
    // While a query is asked the line says what for, so a slow answer is not taken for none.
    if (const CBSearchComic* running = m_tab.runningQuery()) {
        // A query by barcode has no series title, so the barcode is named instead; with neither,
        // the line says just that a search runs.
        const QString subject =
            !running->seriesTitle().isEmpty() ? running->seriesTitle() : running->barcode();
        m_status->setText(subject.isEmpty() ? tr("Searching...")
                                            : tr("Searching for \"%1\"...").arg(subject));
        return;
    }
    const CBSearchComic* shown = m_tab.shownQuery();
    m_status->setText(shown ? shown->searchStatus() : QString());
}

void SearchTabPage::capitaliseFirstLetter(const QString& typed)
{
    // Also when a longer text is cut back to one character.
    const QString shown = AutocompleteRules::comboText(typed);
    // Text that needs no change is left alone, as setText() would clear the undo history.
    if (shown == typed)
        return;
    // setText() moves the cursor to the end. Putting it back lets the user go on typing in the
    // middle of the text.
    const int cursor = m_entry->cursorPosition();
    m_entry->setText(shown);
    m_entry->setCursorPosition(cursor);
}

void SearchTabPage::updateSpinner()
{
    if (m_tab.isSearching())
        m_spinner->startAnimation();
    else
        m_spinner->stopAnimation();
}

void SearchTabPage::setAddAsPaperbackEnabled(bool enabled)
{
    // This only permits the button; updateButtons() decides from the number of checked rows
    // whether it shows.
    m_addAsPaperbackEnabled = enabled;
    updateButtons();
}

void SearchTabPage::updateButtons()
{
    // Checked rows go before the selection. With one checked the button reads Add Checked and is
    // enabled whatever is selected; with none it depends on the selected result.
    const int checked = m_tab.checkedCount();
    m_addSelected->setText(checked > 0 ? tr("Add Checked") : tr("Add Selected"));
    m_addSelected->setEnabled(checked > 0 ||
                              SearchTabPresenter::canAddBySelection(m_tab.selectedResult()));
    // One comic is no paperback: the button shows once two are checked.
    const bool paperback = m_addAsPaperbackEnabled && checked > 1;
    m_paperback->setEnabled(paperback);
    m_paperback->setVisible(paperback);
    // A cover download in the preview holds the searches back until it has ended.
    m_searchAll->setEnabled(m_tab.queue().count() > 0 && !m_linkHandler->isDownloadingCover());
}

} // namespace cv

#include "moc_SearchTabPage.cpp"
