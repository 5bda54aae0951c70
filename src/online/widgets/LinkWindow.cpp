/*
 * Shows the state of a link controller and passes the user's actions back to it; the decisions
 * about searching and linking are the controller's. Its changed signal leads to refresh(), which
 * reloads both tables, puts the selections back and sets the buttons, while two further signals
 * redraw the previews. The m_refreshing flag keeps selections made by the code from returning to
 * the controller as if the user had made them. Cover downloads run beside this, hold back most
 * buttons while they last, and end in a popup or just a refresh.
 */
#include "online/widgets/LinkWindow.h"

#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/DetailsLinkHandler.h"
#include "folders/DetailsRenderer.h"
#include "folders/TemplateKeys.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "foundation/CBDebugger.h"
#include "foundation/UrlOpener.h"
#include "model/entities/CBComic.h"
#include "online/CBSearchComic.h"
#include "online/LinkController.h"
#include "online/LinkCoverDownload.h"
#include "online/widgets/LinkPreviewPages.h"
#include "online/widgets/LinkTableModels.h"
#include "online/widgets/OnlineImageBrowser.h"
#include "online/widgets/PreviewImagePopup.h"
#include "online/widgets/PreviewTemplateChoice.h"
#include "ui/CBLinkLabel.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace cv
{

// The clicks of one preview. Pages carry reply data, so only the details link, web and mail
// addresses and the local item's own cover do anything, each once.
class LinkWindow::PreviewLinks : public DetailsLinkHandler
{
public:
    // The flag tells the two previews apart: with `local` set, a click may open the stored item's
    // cover; in the match preview the same action does nothing.
    PreviewLinks(LinkController& controller, UrlOpener& opener, bool local)
        : m_controller(controller)
        , m_opener(opener)
        , m_local(local)
    {
    }

    LinkContext linkContext() const override
    {
        LinkContext context;
        // Both previews take their local files from the selected queue entry. allFiles() is one
        // string, so "a.cbz; b.cbz" becomes two links, and an empty string gives none.
        if (const LinkController::Entry* entry = m_controller.selectedEntry())
            if (const auto* comic = dynamic_cast<const model::CBComic*>(entry->target.item))
                context.localLinks = comic->allFiles().split(u"; "_s, Qt::SkipEmptyParts);
        return context;
    }

    void performLinkAction(const LinkDecision& decision) override
    {
        using Action = LinkDecision::Action;
        switch (decision.action) {
        case Action::OpenExternal:
            if (decision.url.host() == QLatin1String(LinkPreviewPages::kViewLocalLink).mid(7))
                m_controller.fetchSelectedResultDetails();
            else
                m_opener.openUrl(decision.url);
            break;
        case Action::ShowImage:
            // The target comes from the page, so it is opened only if it is exactly the cover path
            // of the selected item.
            if (m_local && !decision.target.isEmpty() && isShownCover(decision.target))
                m_opener.openUrl(QUrl::fromLocalFile(decision.target));
            break;
        case Action::OpenLocalFile:
            m_opener.openUrl(QUrl::fromLocalFile(decision.target));
            break;
        default:
            break;
        }
    }

private:
    bool isShownCover(const QString& path) const
    {
        // The entry is looked up at the click, so the comparison uses the selection of that moment
        // and not the one for which the page was drawn.
        const LinkController::Entry* entry = m_controller.selectedEntry();
        const auto* comic =
            entry ? dynamic_cast<const model::CBComic*>(entry->target.item) : nullptr;
        return comic && comic->frontCoverImageLocation() == path;
    }

    LinkController& m_controller;
    UrlOpener& m_opener;
    const bool m_local;
};

LinkWindow::LinkWindow(LinkController& controller, CBTemplateManager& templates,
                       document::UserDefaults& defaults, UrlOpener& opener,
                       LinkCoverDownload& covers, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_templates(templates)
    , m_defaults(defaults)
    , m_opener(opener)
    , m_covers(covers)
    , m_localPreview(std::make_unique<TextBrowserDetailsView>())
    , m_resultPreview(std::make_unique<OnlineImageBrowser>())
    , m_localLinks(std::make_unique<PreviewLinks>(controller, opener, true))
    , m_resultLinks(std::make_unique<PreviewLinks>(controller, opener, false))
{
    setWindowTitle(u"Link Comics"_s);
    m_localPreview->setLinkHandler(m_localLinks.get());
    m_resultPreview->setLinkHandler(m_resultLinks.get());
    buildLayout();
    connectActions();
    // Only captions and the title change in this mode; the buttons stay connected to the same
    // controller slots.
    if (m_defaults.intValue(u"kAddFilesScreenIsOpen"_s) != 0) {
        setWindowTitle(u"Update Comics"_s);
        m_link->setText(u"Update All"_s);
        m_linkAll->setText(u"Update All"_s);
    }
    // The controller may hold a queue before this window connects to it, and signals sent earlier
    // are lost, so the first state is fetched by hand.
    refresh();
    showLocalPreview();
    showResultPreview();
}

LinkWindow::~LinkWindow()
{
    // The controller and the cover download are references that the window does not own. They are
    // cut off first, so that none of their signals reaches a slot here while the views are being
    // taken down.
    m_controller.disconnect(this);
    m_covers.disconnect(this);
    // The views go before the link handlers they point to.
    m_localPreview.reset();
    m_resultPreview.reset();
}

void LinkWindow::buildLayout()
{
    m_queueModel = new LinkQueueModel(m_controller, this);
    m_resultModel = new LinkResultModel(m_controller, this);
    m_queueView = new QTableView;
    m_queueView->setObjectName(u"queueTable"_s);
    m_queueView->setModel(m_queueModel);
    m_queueView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_queueView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_queueView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_queueView->horizontalHeader()->setStretchLastSection(true);
    m_queueView->verticalHeader()->hide();
    // Series, issue, status, title, publisher: the status texts are the longest.
    const int queueWidths[] = {170, 60, 290, 240, 170};
    // Five widths serve six columns: the last one, the date, stretches to fill what is left.
    for (int column = 0; column < 5; ++column)
        m_queueView->setColumnWidth(column, queueWidths[column]);
    m_resultView = new QTableView;
    m_resultView->setObjectName(u"resultTable"_s);
    m_resultView->setModel(m_resultModel);
    m_resultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultView->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops cell editors from opening, but not the check boxes: the item delegate toggles
    // those itself and calls the model's setData().
    m_resultView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultView->horizontalHeader()->setStretchLastSection(true);
    m_resultView->verticalHeader()->hide();
    // The first, narrow column holds just the check box; as above, the date column stretches.
    const int resultWidths[] = {28, 200, 50, 150, 130};
    for (int column = 0; column < 5; ++column)
        m_resultView->setColumnWidth(column, resultWidths[column]);

    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them,
        // such as Link, without a click.
        b->setAutoDefault(false);
        return b;
    };
    m_search = button(u"Search"_s, "searchButton");
    m_searchAll = button(u"Search All"_s, "searchAllButton");
    m_stop = button(u"Stop"_s, "stopButton");
    m_skip = button(u"Skip"_s, "skipButton");
    m_reset = button(u"Reset"_s, "resetButton");
    m_remove = button(u"Remove"_s, "removeButton");
    m_criteria = button(u"Edit Search…"_s, "criteriaButton");
    m_link = button(u"Link"_s, "linkButton");
    m_linkAll = button(u"Link All"_s, "linkAllButton");
    m_cancel = button(u"Cancel"_s, "cancelButton");
    m_status = new QLabel;
    m_status->setObjectName(u"statusLine"_s);

    auto* queueButtons = new QHBoxLayout;
    for (QPushButton* b : {m_search, m_searchAll, m_stop, m_skip, m_reset, m_remove, m_criteria})
        queueButtons->addWidget(b);
    queueButtons->addStretch();
    auto* queuePane = new QWidget;
    auto* queueLayout = new QVBoxLayout(queuePane);
    queueLayout->setContentsMargins(0, 0, 0, 0);
    queueLayout->addWidget(new QLabel(u"Comics to link"_s));
    queueLayout->addWidget(m_queueView);
    queueLayout->addLayout(queueButtons);

    auto* previews = new QSplitter(Qt::Horizontal);
    previews->setObjectName(u"previewSplitter"_s);
    auto* localBox = new QWidget;
    auto* localLayout = new QVBoxLayout(localBox);
    localLayout->setContentsMargins(0, 0, 0, 0);
    localLayout->addWidget(new QLabel(u"Your comic"_s));
    localLayout->addWidget(m_localPreview->widget());
    auto* resultBox = new QWidget;
    auto* resultLayout = new QVBoxLayout(resultBox);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(new QLabel(u"Selected match"_s));
    resultLayout->addWidget(m_resultPreview->widget());
    const auto linkLabel = [](const QString& text, const char* name) {
        auto* label = new CBLinkLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        // An explicit hide() keeps the label hidden when its parent is shown; updateLinkLabels()
        // decides later which ones appear.
        label->hide();
        return label;
    };
    m_reportLabel = linkLabel(u"Report an error in this comic"_s, "reportErrorLabel");
    m_missingLabel = linkLabel(u"Report a missing comic"_s, "reportMissingLabel");
    m_frontCoverLabel = linkLabel(u"View front cover"_s, "viewFrontCoverLabel");
    m_backCoverLabel = linkLabel(u"View back cover"_s, "viewBackCoverLabel");
    auto* labels = new QHBoxLayout;
    for (CBLinkLabel* label : {m_frontCoverLabel, m_backCoverLabel, m_reportLabel, m_missingLabel})
        labels->addWidget(label);
    labels->addStretch();
    resultLayout->addLayout(labels);
    previews->addWidget(localBox);
    previews->addWidget(resultBox);

    auto* lower = new QSplitter(Qt::Horizontal);
    auto* resultPane = new QWidget;
    auto* resultPaneLayout = new QVBoxLayout(resultPane);
    resultPaneLayout->setContentsMargins(0, 0, 0, 0);
    resultPaneLayout->addWidget(new QLabel(u"Matches found online"_s));
    resultPaneLayout->addWidget(m_resultView);
    lower->addWidget(resultPane);
    lower->addWidget(previews);
    lower->setSizes({560, 720});

    auto* main = new QSplitter(Qt::Vertical);
    main->addWidget(queuePane);
    main->addWidget(lower);
    // Of extra height, the queue gets one part and the matches with their previews get two.
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_link);
    bottom->addWidget(m_linkAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main, 1);
    layout->addLayout(bottom);
    resize(1280, 820);

    // Both previews offer the same template menu. The widget is captured as well because the
    // position arrives in that widget's own coordinates.
    for (DetailsView* view : {m_localPreview.get(), m_resultPreview.get()}) {
        QWidget* widget = view->widget();
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& position) { showTemplateMenu(widget, position); });
    }
}

void LinkWindow::connectActions()
{
    // A change of state redraws the tables and buttons only. The previews have their own signals,
    // so their pages are not rendered again at each step of a search.
    connect(&m_controller, &LinkController::changed, this, &LinkWindow::refresh);
    connect(&m_controller, &LinkController::localPreviewChanged, this,
            &LinkWindow::showLocalPreview);
    connect(&m_controller, &LinkController::resultPreviewChanged, this,
            &LinkWindow::showResultPreview);
    // The controller ends the dialog through done(), which does not pass through reject(), so
    // cancel() is not called a second time.
    connect(&m_controller, &LinkController::closeRequested, this,
            [this](bool committed) { done(committed ? Accepted : Rejected); });
    // setModel() gives a view a new selection model, so this connection has to come after
    // buildLayout() has set the models.
    connect(m_queueView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LinkWindow::queueSelectionChanged);
    connect(m_queueView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The selection is narrowed to the clicked row first, because searchSelected() has no row
        // argument and works on what the controller has selected.
        m_controller.setSelectedRows({index.row()});
        m_controller.searchSelected();
    });
    connect(m_resultView, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // A click in the check column is a tick and goes through the model's setData(); only the
        // other columns choose the match to show.
        if (index.column() != 0)
            m_controller.selectResultRow(index.row());
    });
    connect(m_resultView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { m_controller.resultDoubleClicked(index.row()); });
    connect(m_search, &QPushButton::clicked, &m_controller, &LinkController::searchSelected);
    connect(m_searchAll, &QPushButton::clicked, &m_controller, &LinkController::searchAll);
    connect(m_stop, &QPushButton::clicked, &m_controller, &LinkController::stop);
    connect(m_skip, &QPushButton::clicked, &m_controller, &LinkController::skipSelected);
    connect(m_reset, &QPushButton::clicked, &m_controller, &LinkController::resetSelected);
    connect(m_remove, &QPushButton::clicked, &m_controller, &LinkController::removeSelected);
    connect(m_criteria, &QPushButton::clicked, this, &LinkWindow::editCriteria);
    connect(m_link, &QPushButton::clicked, &m_controller, &LinkController::linkSelected);
    connect(m_linkAll, &QPushButton::clicked, &m_controller, &LinkController::linkAll);
    connect(m_cancel, &QPushButton::clicked, this, &LinkWindow::reject);
    // The labels depend on the row selected in the view, which the keyboard can move without a
    // click, so they follow the selection itself.
    connect(m_resultView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LinkWindow::updateLinkLabels);
    connect(m_reportLabel, &CBLinkLabel::clicked, this, &LinkWindow::reportErrorToOstrel);
    connect(m_missingLabel, &CBLinkLabel::clicked, this, &LinkWindow::reportMissingResults);
    // The numbers are the cover types that LinkCoverDownload::coverAddress() takes: 1 for the
    // front, 2 for the back.
    connect(m_frontCoverLabel, &CBLinkLabel::clicked, this, [this] { viewCover(1); });
    connect(m_backCoverLabel, &CBLinkLabel::clicked, this, [this] { viewCover(2); });
    connect(&m_covers, &LinkCoverDownload::finished, this, &LinkWindow::coverDownloaded);
    connect(&m_covers, &LinkCoverDownload::failed, this, &LinkWindow::coverFailed);
}

// The Cancel button, the Escape key and the window's close box lead here. The controller is asked
// first, and its closeRequested signal calls done().
void LinkWindow::reject()
{
    // The controller's close request ends the dialog.
    m_controller.cancel();
    // result() stays Rejected until something sets another value, so a cancel() that brings no
    // close request leaves the window open.
    if (isVisible() && result() != Rejected)
        QDialog::reject();
}

void LinkWindow::refresh()
{
    // Selecting rows below sends selectionChanged, and the controller may answer a change with
    // another changed signal. The flag stops a nested refresh and makes queueSelectionChanged()
    // ignore the rows selected here.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Reloading comes before selecting, because a model reset clears the selection of its view.
    m_queueModel->reload();
    m_resultModel->reload();
    selectQueueRows();
    selectResultRow();
    const LinkController::Buttons buttons = m_controller.buttons();
    // A cover being fetched for a look holds the steps back like a query in flight.
    const bool free = !m_covers.isRunning();
    m_search->setEnabled(buttons.search && free);
    // One flag of the controller, skip, governs Skip, Reset, Remove and Edit Search together.
    m_skip->setEnabled(buttons.skip && free);
    m_reset->setEnabled(buttons.skip && free);
    m_remove->setEnabled(buttons.skip && free);
    m_criteria->setEnabled(buttons.skip && free);
    m_link->setEnabled(buttons.link && free);
    m_linkAll->setEnabled(buttons.linkAll && free);
    // Stop follows the controller alone, so a running cover download does not take it away.
    m_stop->setEnabled(buttons.stop);
    // Only the caption changes; in both states a click calls the controller's searchAll().
    m_searchAll->setText(buttons.searchAllIsStop ? u"Stop"_s : u"Search All"_s);
    m_status->setText(free ? m_controller.statusValue() : u"Downloading image"_s);
    // Called directly, because the labels also depend on the queue entry and on the download, and
    // those can change while the selected match stays the same.
    updateLinkLabels();
    m_refreshing = false;
}

void LinkWindow::selectQueueRows()
{
    QItemSelection selection;
    // Each row is selected from its first to its last column, 0 to 5, because selectedRows()
    // reports a row only when the whole of it is selected. With no selected rows the empty
    // selection clears the view.
    for (int row : m_controller.selectedRows())
        selection.select(m_queueModel->index(row, 0),
                         m_queueModel->index(row, m_queueModel->columnCount() - 1));
    m_queueView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void LinkWindow::selectResultRow()
{
    // A reload forgets the view's selection; the shown match stays the selected row.
    const CBSearchResult* shown = m_controller.selectedResult();
    // Begins at 1 because row 0 is "None". The match is found by its address, and with none shown
    // the loop does not run, so the table stays without a selection.
    for (int row = 1; shown && row < m_resultModel->rowCount(); ++row) {
        if (m_controller.resultAtRow(row) == shown) {
            m_resultView->selectionModel()->select(m_resultModel->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
            return;
        }
    }
}

void LinkWindow::queueSelectionChanged()
{
    // During a refresh the selection is being copied from the controller, and sending it back
    // would be a false user action.
    if (m_refreshing)
        return;
    QList<int> rows;
    for (const QModelIndex& index : m_queueView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in the order they were picked. Picking row 4 and then adding
    // row 1 would give 4, 1; the controller gets 1, 4, the order of the queue.
    std::sort(rows.begin(), rows.end());
    m_controller.setSelectedRows(rows);
}

// Turns page XML into HTML with the stylesheet named inside it and hands it to the view. The
// counter goes up only when a page really reaches the view; without a template, or when rendering
// fails, the previous page stays and the count is unchanged.
void LinkWindow::showPage(DetailsView& view, const QByteArray& pageXml, int& counter)
{
    const CBTemplateSubItem* variant = currentPreviewTemplate(m_templates);
    if (!variant || !variant->parent())
        return;
    const RenderResult rendered = DetailsRenderer().render(pageXml);
    if (!rendered.ok())
        return;
    // The template's folder goes along with the HTML as the base for what the page refers to.
    view.showPage(rendered.html, variant->parent()->basePath());
    ++counter;
}

void LinkWindow::showLocalPreview()
{
    const CBTemplateSubItem* variant = currentPreviewTemplate(m_templates);
    const LinkController::Entry* entry = m_controller.selectedEntry();
    // With no selected entry the last local page stays on screen, unlike the match preview, which
    // gets a blank placeholder page.
    if (!variant || !entry)
        return;
    showPage(*m_localPreview, LinkPreviewPages::localPageXml(entry->target, *variant),
             m_localPages);
}

void LinkWindow::showResultPreview()
{
    const CBTemplateSubItem* variant = currentPreviewTemplate(m_templates);
    if (!variant || !variant->parent())
        return;
    const CBSearchResult* result = m_controller.selectedResult();
    const QString details = result ? LinkPreviewPages::detailXMLOf(*result) : QString();
    // Details that have arrived are rendered through the template. Otherwise the placeholder is
    // shown, with the link that fetches them, or with an empty body when no match is selected.
    if (!details.isEmpty()) {
        showPage(*m_resultPreview, LinkPreviewPages::resultPageXml(details, *variant),
                 m_resultPages);
        return;
    }
    // The placeholder is finished HTML, so it skips the renderer and goes straight to the view;
    // that is why the counter is raised here by hand.
    m_resultPreview->showPage(LinkPreviewPages::placeholderHtml(result, *variant),
                              variant->parent()->basePath());
    ++m_resultPages;
}

// Reads the row from the view, whereas selectedResult() is the match the controller shows in the
// preview. The two can differ, for example after an arrow key. Reports use this one and covers use
// the shown match.
CBSearchResult* LinkWindow::resultOnSelectedRow() const
{
    const QModelIndexList rows = m_resultView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_controller.resultAtRow(rows.first().row());
}

void LinkWindow::updateLinkLabels()
{
    const CBSearchResult* selected = resultOnSelectedRow();
    // A match can be reported only if it has an issueID, since the report names the comic by it.
    m_reportLabel->setVisible(selected && !selected->detail(u"issueID"_s).isEmpty());
    const LinkController::Entry* entry = m_controller.selectedEntry();
    // Offered only once the query has been searched and came back with nothing; an entry still
    // waiting also has no results, so isSearched() is needed.
    m_missingLabel->setVisible(entry && entry->search && entry->search->isSearched() &&
                               entry->results.empty());
    const CBSearchResult* shown = m_controller.selectedResult();
    const QString details = shown ? LinkPreviewPages::detailXMLOf(*shown) : QString();
    const bool free = !m_covers.isRunning();
    // A cover label appears only when the shown match's details give an address for that cover
    // type. A match whose details have not been fetched passes an empty string.
    m_frontCoverLabel->setVisible(!LinkCoverDownload::coverAddress(details, 1).isEmpty());
    m_backCoverLabel->setVisible(!LinkCoverDownload::coverAddress(details, 2).isEmpty());
    // Only one cover is fetched at a time, and viewCover() ignores a request while another runs.
    m_frontCoverLabel->setEnabled(free);
    m_backCoverLabel->setEnabled(free);
}

void LinkWindow::reportErrorToOstrel()
{
    const CBSearchResult* result = resultOnSelectedRow();
    // A message row names no comic to report.
    if (!result || result->detail(u"issueID"_s).isEmpty())
        return;
    // Without a report site set, this opens nothing and says so in the debug log.
    document::WebPages(m_defaults, m_opener)
        .reportToOstrelWithQueryString(u"comic=%1&guid="_s.arg(result->detail(u"issueID"_s)),
                                       false);
}

void LinkWindow::reportMissingResults()
{
    CV_DEBUG(u"No report is made for a comic without matches"_s);
}

void LinkWindow::viewCover(int coverType)
{
    // The address is worked out again at the click, from the match shown now, so nothing has to be
    // remembered when the label is set up.
    const CBSearchResult* shown = m_controller.selectedResult();
    const QString address =
        shown ? LinkCoverDownload::coverAddress(LinkPreviewPages::detailXMLOf(*shown), coverType)
              : QString();
    if (address.isEmpty() || m_covers.isRunning())
        return;
    m_covers.start(address);
    // Follows start(), so that isRunning() is already set when refresh() disables the buttons and
    // puts "Downloading image" in the status line.
    refresh();
}

void LinkWindow::coverDownloaded(const QString& path)
{
    // Reads the download state again, which gives back the buttons and the normal status text
    // before the popup covers the window.
    refresh();
    auto* popup = new PreviewImagePopup(path, this);
    // open() returns at once and no pointer is kept, so the popup has to delete itself when it is
    // closed.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setWindowModality(Qt::WindowModal);
    popup->open();
}

void LinkWindow::coverFailed()
{
    // A failed download opens no popup; the controls and the status line are just set again from
    // the present state.
    refresh();
}

void LinkWindow::editCriteria()
{
    QString seriesTitle;
    QString issueNumber;
    // Supplies the texts the fields start with. If the controller returns false, no sheet is
    // opened.
    if (!m_controller.beginCriteria(&seriesTitle, &issueNumber))
        return;
    auto* sheet = new QDialog(this);
    sheet->setObjectName(u"criteriaSheet"_s);
    sheet->setWindowTitle(u"Search Criteria"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* series = new QLineEdit(seriesTitle);
    series->setObjectName(u"seriesTitleField"_s);
    auto* number = new QLineEdit(issueNumber);
    number->setObjectName(u"issueNumberField"_s);
    auto* form = new QFormLayout(sheet);
    form->addRow(u"Series:"_s, series);
    form->addRow(u"Issue number:"_s, number);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    // Only OK hands the texts to the controller; Cancel closes the sheet without calling it. The
    // two fields are children of the sheet, whose deletion on closing is deferred, so they still
    // exist when this runs.
    connect(sheet, &QDialog::accepted, this, [this, series, number] {
        m_controller.updateCriteria(series->text(), number->text());
    });
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

std::unique_ptr<QMenu> LinkWindow::templateMenu()
{
    auto menu = std::make_unique<QMenu>();
    // The saved template and variant names are passed in so that the entries come back with the
    // current choice marked.
    const auto entries = m_templates.templatesMenuWithType(
        QString::fromLatin1(TemplateKeys::kTypePreview),
        m_defaults.value(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplate)).toString(),
        m_defaults.value(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplateVariant))
            .toString());
    // Each template becomes a submenu and each of its variants a checkable action in it; the
    // submenus belong to the menu and go with it.
    for (const TemplateMenuEntry& entry : entries) {
        QMenu* sub = menu->addMenu(entry.title);
        for (const TemplateMenuEntry::Variant& variant : entry.variants) {
            QAction* action = sub->addAction(variant.title);
            action->setCheckable(true);
            action->setChecked(variant.checked);
            // The action holds a bare pointer to the variant, so the template has to stay loaded
            // for as long as the menu is in use.
            const CBTemplateSubItem* chosen = variant.variant;
            connect(action, &QAction::triggered, this, [this, chosen] {
                if (chosen)
                    chooseTemplate(*chosen);
            });
        }
    }
    return menu;
}

void LinkWindow::showTemplateMenu(QWidget* view, const QPoint& position)
{
    // The menu is built anew each time, so its check marks follow the latest choice. exec() waits
    // until the menu closes, which means the chosen action has run before the menu is destroyed.
    const std::unique_ptr<QMenu> menu = templateMenu();
    menu->exec(view->mapToGlobal(position));
}

void LinkWindow::chooseTemplate(const CBTemplateSubItem& variant)
{
    // The manager is told first, because both previews ask it for the current template when they
    // are redrawn below. The names are saved as well, since templateMenu() reads its check marks
    // from there.
    m_templates.setPreviewTemplate(&variant);
    if (const CBTemplateItem* parent = variant.parent())
        m_defaults.setValue(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplate),
                            parent->defaultDescription());
    m_defaults.setValue(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplateVariant),
                        variant.defaultDescription());
    // Both pages are built again from data already at hand; changing the template sends no new
    // query.
    showLocalPreview();
    showResultPreview();
}

} // namespace cv

#include "moc_LinkWindow.cpp"
