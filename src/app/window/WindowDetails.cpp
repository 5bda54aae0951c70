#include "app/window/WindowDetails.h"

#include "app/commands/DetailsContextMenu.h"
#include "app/window/RatingPopup.h"

#include "document/MenuValidation.h"
#include "document/TemplateTexts.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBImagePopupController.h"
#include "folders/CBFolder.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "folders/widgets/WebEngineModule.h"
#include "foundation/CBDebugger.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/xml/DetailsPage.h"
#include "model/xml/ItemXmlWriter.h"
#include "registry/CBApplicationDelegate.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QDate>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace cv::app
{

namespace
{

TemplateSettings templateSettings(const document::UserDefaults& defaults, const QString& userFolder)
{
    const auto text = [&defaults](const char* key) {
        return defaults.stringValue(QLatin1String(key));
    };
    return {text(TemplateKeys::kDefaultDetailTemplate),
            text(TemplateKeys::kDefaultDetailTemplateVariant),
            text(TemplateKeys::kDefaultPreviewTemplate),
            text(TemplateKeys::kDefaultPreviewTemplateVariant), userFolder};
}

std::unique_ptr<DetailsView> makeView(bool useWebEngine)
{
    if (useWebEngine) {
        QString problem;
        if (std::unique_ptr<DetailsView> view = WebEngineModule::makeView(&problem))
            return view;
        CV_DEBUG(QStringLiteral("The details show in the text browser: %1").arg(problem));
    }
    return std::make_unique<TextBrowserDetailsView>();
}

} // namespace

WindowDetails::WindowDetails(mainwindow::CBLayoutWindowController& window, Services services,
                             bool useWebEngine)
    : m_window(window)
    , m_services(std::move(services))
    , m_templates(m_services.templateFolder,
                  templateSettings(m_services.defaults,
                                   m_services.defaults.stringValue(
                                       QLatin1String(TemplateKeys::kUserTemplateFolder))))
{
    m_templates.refreshTemplates();
    // A template named in the settings that is not installed (a setting from another version)
    // leaves the pane without a page: the first view template stands in.
    if (!m_templates.detailsTemplate()) {
        for (const CBTemplateItem* item : m_templates.templates()) {
            if (item->itemType() == QLatin1String(TemplateKeys::kTypeView) &&
                !item->subItems().empty()) {
                m_templates.setDetailsTemplate(item->subItems().front().get());
                break;
            }
        }
    }
    std::unique_ptr<DetailsView> view = makeView(useWebEngine);
    view->setLinkHandler(this);
    m_pane = new DetailsPane(std::move(view), m_scheduler, m_templates);
    m_pane->setObjectName(QStringLiteral("detailsPane"));

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    m_tabs->addTab(tr("Details"));
    m_tabs->addTab(tr("Statistics"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    connect(m_tabs, &QTabBar::currentChanged, m_pane, [this](int tab) {
        m_pane->setTab(DetailsPane::Tab(tab));
        if (showsStatistics() && m_statistics)
            m_statistics->buildStatistics();
    });

    m_container = new QWidget;
    m_container->setObjectName(QStringLiteral("detailArea"));
    auto* layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pane, 1);
    window.setDetailView(m_container);

    // The page view's own entries give way to the pane's.
    m_contextMenu = new DetailsContextMenu(
        m_templates, m_services.defaults,
        {[this] { refresh(); },
         [this] {
             if (m_commands.dispatch)
                 m_commands.dispatch(QLatin1String(document::MenuActions::kSearchImages));
         }},
        this);
    QWidget* page = m_pane->detailsView().widget();
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this, [this, page](const QPoint& at) {
        // A scrolling view reports the position in its viewport.
        const auto* scrolling = qobject_cast<QAbstractScrollArea*>(page);
        popupContextMenu(scrolling ? scrolling->viewport()->mapToGlobal(at)
                                   : page->mapToGlobal(at));
    });

    mainwindow::DocumentLists& lists = *window.lists();
    connect(lists.listView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WindowDetails::selectionChanged);
    makeStatistics();
    connect(&lists.folders(), &mainwindow::FolderPanelController::treeAboutToBeRebuilt, this,
            [this] { m_current = nullptr; });
    // The quick-search text is marked in the page; a page already up is shown again with it.
    mainwindow::StatusLineController& statusLine = lists.statusLine();
    m_pane->setSearchTerm(statusLine.currentSearchString());
    connect(&statusLine, &mainwindow::StatusLineController::currentSearchStringChanged, this,
            [this](const QString& text) {
                m_pane->setSearchTerm(text);
                m_pane->refreshDetails();
            });
    selectionChanged();
}

WindowDetails::~WindowDetails()
{
    // An open popup would commit to an item of a database that is going away.
    if (m_ratingPopup) {
        m_ratingPopup->disconnect(this);
        delete m_ratingPopup.data();
    }
    delete m_imagePopup.data();
    // The pane holds on to the scheduler and the templates kept here.
    delete m_container.data();
}

RatingPopup* WindowDetails::ratingPopup() const
{
    return m_ratingPopup.data();
}

void WindowDetails::popupContextMenu(const QPoint& globalPos)
{
    m_contextMenu->popup(globalPos);
}

void WindowDetails::refresh()
{
    selectionChanged();
    m_pane->refreshDetails();
}

void WindowDetails::selectionChanged()
{
    mainwindow::DocumentLists& lists = *m_window.lists();
    showDetailsFor(lists.selection().newestSelectedObject());
}

void WindowDetails::showDetailsOf(const QModelIndex& index)
{
    showDetailsFor(index.isValid() ? m_window.lists()->list().model().objectAt(index) : nullptr);
}

void WindowDetails::requestTab(int tab)
{
    // With "Keep Statistics" on, choosing a folder or an item leaves the face as it is.
    if (!m_tabKept && !(m_statistics && m_statistics->keepsStatistics()))
        m_tabs->setCurrentIndex(tab);
}

void WindowDetails::showDetailsFor(model::Reflectable* object)
{
    auto* item = dynamic_cast<model::CBItem*>(object);
    // A story shows its comic's page.
    m_current = item ? dynamic_cast<model::CBCollectible*>(item->mainParent()) : nullptr;
    m_pane->showDetailsFor(subjectFor(object));
}

DetailsSubject WindowDetails::subjectFor(model::Reflectable* object)
{
    if (!object)
        return {};
    auto* comic = dynamic_cast<model::CBComic*>(m_current);
    if (!comic)
        return {object, false, {}};
    // The page is written after the pane's delay, by which time a save (ours or one merged from
    // another thread) may have deleted the comic: it is looked up again by its id then.
    return {
        comic, true, [this, id = comic->objectID()](const CBTemplateSubItem& variant) {
            const auto* comic =
                dynamic_cast<const model::CBComic*>(m_services.context.objectWithID(id));
            if (!comic)
                return QByteArray();
            const model::Context::OwnListsOnly ownLists(m_services.context);
            const CBTemplateItem* details = variant.parent();
            const model::ItemXmlWriter writer = model::ItemXmlWriter::forEnvironment(
                m_services.registry, m_services.context.environment());
            const QString page = model::DetailsPage::build(
                {details->basePath(), details->xslFile(), variant.cssFile()},
                QStringLiteral("comic"),
                document::TemplateTexts::localizedTemplateTextXML(m_services.defaults.stringValue(
                    QLatin1String(document::TemplateTexts::kUDFHeaderTitleKey))),
                document::TemplateTexts::metadataXML(m_services.registry),
                writer.toXMLString(*comic));
            return page.toUtf8();
        }};
}

void WindowDetails::makeStatistics()
{
    mainwindow::FolderPanelController& folders = m_window.lists()->folders();
    m_statistics = std::make_unique<WindowStatistics>(
        WindowStatistics::Services{m_services.context, m_services.registry,
                                   m_window.lists()->folderEnvironment(),
                                   [&folders] {
                                       const CBFolder* root = folders.root();
                                       return root ? root->folderStructure() : QStringList();
                                   },
                                   m_services.defaults},
        *m_pane);
    // A rebuilt tree may group by other fields or filter other items: the chart follows it.
    connect(&folders, &mainwindow::FolderPanelController::treeRebuilt, this, [this] {
        if (showsStatistics())
            m_statistics->rebuildAfterReload();
    });
}

bool WindowDetails::showsStatistics() const
{
    return m_tabs->currentIndex() == DetailsPane::StatisticsTab;
}

LinkContext WindowDetails::linkContext() const
{
    LinkContext context;
    if (const auto* comic = dynamic_cast<const model::CBComic*>(m_current)) {
        context.selectionIsComic = true;
        const QString files = comic->allFiles();
        if (!files.isEmpty())
            context.localLinks = files.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    }
    return context;
}

void WindowDetails::performLinkAction(const LinkDecision& decision)
{
    switch (decision.action) {
    case LinkDecision::Action::OpenExternal:
        if (m_services.openUrl)
            m_services.openUrl(decision.url);
        return;
    case LinkDecision::Action::OpenLocalFile:
        if (m_services.openUrl)
            m_services.openUrl(decision.target.contains(QLatin1String("://"))
                                   ? QUrl(decision.target)
                                   : QUrl::fromLocalFile(decision.target));
        return;
    case LinkDecision::Action::SearchCover:
        // The window's command of that name, as the Online menu's item runs it.
        if (m_commands.dispatch)
            m_commands.dispatch(QLatin1String(document::MenuActions::kSearchImages));
        return;
    case LinkDecision::Action::EditRating:
        editRating();
        return;
    case LinkDecision::Action::ShowImage:
        showImage(decision.target);
        return;
    case LinkDecision::Action::ToggleRead:
        toggleRead();
        return;
    case LinkDecision::Action::Load:
    case LinkDecision::Action::Refuse:
    case LinkDecision::Action::Ignore:
        // The view loads or refuses the page itself; an ignored click has nothing to carry out.
        return;
    }
}

void WindowDetails::editRating()
{
    CV_DEBUG(QStringLiteral("Needs to display edit rating dialog"));
    // A second click on the link commits what the open popup shows before it opens again.
    if (m_ratingPopup)
        m_ratingPopup->close();
    m_ratingPopup.clear();
    model::CBCollectible* item = m_current;
    if (!item)
        return;
    auto* popup = new RatingPopup(int(item->valueForKey(u"MyRating").toInt()), m_pane->window());
    m_ratingPopup = popup;
    // The rating goes to the item shown now, and only while it is still the one shown.
    connect(popup, &RatingPopup::committed, this, [this, item](int rating) {
        m_ratingPopup.clear();
        commitRating(item, rating);
    });
    popup->popupAt(QCursor::pos());
}

void WindowDetails::commitRating(model::CBCollectible* item, int rating)
{
    // A popup closed without a change, or for an item no longer shown, changes nothing.
    if (!item || item != m_current || item->valueForKey(u"MyRating").toInt() == rating)
        return;
    if (rating == 0)
        CV_DEBUG(QStringLiteral("hier zou het dus foutgaan"));
    item->setValueForKey(u"MyRating", model::Value(qint64(std::max(rating, 0))));
    if (m_services.defaults.boolValue(QStringLiteral("kPreferencesRatingChangesReadSeenIt")) &&
        rating != 0) {
        // A rated comic has been read; the date is stamped only when it is marked read here.
        item->setValueForKey(u"ReadIt", model::Value(true));
        if (m_services.defaults.boolValue(QStringLiteral("kPreferencesReadItSeenItChangesDate"))) {
            const QDate today = QDate::currentDate();
            item->setValueForKey(u"ReadYear", model::Value(QString::number(today.year())));
            item->setValueForKey(u"ReadMonth", model::Value(QString::number(today.month())));
            item->setValueForKey(u"ReadDay", model::Value(QString::number(today.day())));
        }
    }
    itemChanged();
}

void WindowDetails::toggleRead()
{
    auto* comic = dynamic_cast<model::CBComic*>(m_current);
    if (!comic)
        return;
    const bool read = comic->valueForKey(u"ReadIt").toBool();
    const qint64 times = comic->valueForKey(u"ReadTimes").toInt();
    comic->setValueForKey(u"ReadTimes", model::Value(qint64(times <= 0 ? 1 : 0)));
    comic->setValueForKey(u"ReadIt", model::Value(!read));
    itemChanged();
}

void WindowDetails::showImage(const QString& source)
{
    if (source.isEmpty())
        return;
    auto* popup = qobject_cast<CBImagePopupController*>(m_imagePopup.data());
    if (!popup) {
        popup = new CBImagePopupController(m_pane->window());
        popup->setObjectName(QStringLiteral("detailsImagePopup"));
        m_imagePopup = popup;
    }
    popup->showImage(source);
    popup->show();
    popup->raise();
}

void WindowDetails::itemChanged()
{
    if (m_commands.save)
        m_commands.save();
    // The list's columns and folders show the new value; the list keeps its selection.
    m_window.lists()->reloadOutlineView();
    refresh();
}

} // namespace cv::app

#include "moc_WindowDetails.cpp"
