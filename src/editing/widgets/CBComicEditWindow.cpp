/*
 * Runs the comic edit dialog. The constructor builds the tabs once; beginView then binds the
 * helper objects for stories, credits, links, genres and tags to the comics edited now, and
 * endView lets go of them, so the same window can step from comic to comic. loadViewFromItem fills
 * covers and user-defined fields from the items and loadItemFromView writes the edited state back,
 * stories last. Link changes are the exception: they go to their proxies as soon as the link panel
 * is confirmed. The m_settings callbacks connect the window to the rest of the program, and a
 * feature whose callback is tested and found unset does nothing.
 */
#include "editing/widgets/CBComicEditWindow.h"

#include "editing/ComicLists.h"
#include "editing/FieldTable.h"
#include "editing/PersonTableModel.h"
#include "editing/PickListChecks.h"
#include "editing/PickListValues.h"
#include "editing/ProxyRows.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBDropActionPopup.h"
#include "editing/widgets/CBLinkPanel.h"
#include "editing/widgets/CBLinkTable.h"
#include "editing/widgets/CBPersonCellDelegate.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "editing/widgets/CBStoryPanel.h"
#include "editing/widgets/ComicDateRefusal.h"
#include "editing/widgets/PickListButtons.h"
#include "editing/widgets/UserValueRefusal.h"
#include "foundation/Alerts.h"
#include "model/core/KindCast.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBComic.h"
#include "model/proxies/CBProxyItem.h"
#include "registry/CBApplicationDelegate.h"
#include "ui/CBImageView.h"
#include "ui/CBLazyComboBox.h"
#include "userfields/CBUserDefinedTabController.h"
#include "userfields/UDFPickListNames.h"
#include "userfields/widgets/CBUserDefinedTabView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace cv
{
namespace
{

// A QList of derived pointers does not convert to a QList of base pointers, so the pointers are
// copied over one by one in the same order.
CBEditItemWindow::Items collectibles(const QList<model::CBComic*>& comics)
{
    CBEditItemWindow::Items items;
    for (model::CBComic* comic : comics)
        items.append(comic);
    return items;
}

// The least size startingSize() asks for. It is no hard minimum: onScreen() can still cut it down,
// so 640 becomes 540 where 600 pixels of height are available.
constexpr int kNarrowestWidth = 720;
constexpr int kLowestHeight = 640;

// The order here is also the order of the columns on the covers tab, from left to right.
const QList<int> kWellTags{CoverWells::Front, CoverWells::Back, CoverWells::PreviewArt,
                           CoverWells::Backdrop};

// A tag without a case of its own is called Backdrop, so a tag added to kWellTags needs a case
// here too.
QString wellTitle(int tag)
{
    switch (tag) {
    case CoverWells::Front:
        return QObject::tr("Front Cover");
    case CoverWells::Back:
        return QObject::tr("Back Cover");
    case CoverWells::PreviewArt:
        return QObject::tr("Preview Art");
    default:
        return QObject::tr("Backdrop");
    }
}

} // namespace

CBComicEditWindow::CBComicEditWindow(QList<model::CBComic*> comics, model::ObjectContext& context,
                                     QUndoStack& undoStack, Alerts& alerts, Host host,
                                     Settings settings, QWidget* parent)
    : CBEditItemWindow(collectibles(comics), undoStack, alerts, std::move(host), parent)
    , m_context(context)
    , m_settings(std::move(settings))
    , m_covers(m_settings.imageFolder, kWellTags, m_settings.temporaryRoot)
    , m_onlineLinkRows(std::make_unique<ProxyRows>(QStringLiteral("CBComicProxyOnlineLink"),
                                                   QStringLiteral("OnlineLinks"),
                                                   QStringLiteral("OnlineLink")))
    , m_localLinkRows(std::make_unique<ProxyRows>(QStringLiteral("CBComicProxyLocalLink"),
                                                  QStringLiteral("LocalLinks"),
                                                  QStringLiteral("LocalLink")))
{
    // The order of these calls matters. Fields and covers must exist before wireConveniences() and
    // resolveFieldNames() look up their controls and labels, and the stories tab before
    // buildOnlineButtons() adds a button to it. Credits are inserted at tab index 1 and genres
    // later at index 3; swapped, the credits tab would push the genres tab one place further.
    setConfirmOnCancel(m_settings.confirmOnCancel);
    buildFields();
    buildCoversTab();
    buildStoriesTab();
    buildCreditsTab();
    buildLinksTab();
    buildGenresTab();
    buildUserDefinedTab();
    wireConveniences();
    buildOnlineButtons();
    resolveFieldNames();
    if (m_settings.openPickList)
        addPickListButtons(*this);
    setSizeGripEnabled(true);
    // A size kept from a larger screen than this one is cut down to what this one shows.
    resize(m_settings.windowSize.isEmpty() ? startingSize() : onScreen(m_settings.windowSize));
}

// Takes the wider of the fixed width and what the tab bar needs, so it must run after the tabs are
// added. With a layout margin of 11 the allowance is 2 * 11 + 40 = 62: a tab bar wanting 800 gives
// 862, while one wanting 600 gives 662 and the fixed 720 wins.
QSize CBComicEditWindow::startingSize() const
{
    // The tab bar's own wish is the width at which no tab hides behind its scroll arrows.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 40;
    return onScreen(
        QSize(std::max(kNarrowestWidth, tabView()->tabBar()->sizeHint().width() + margins),
              kLowestHeight));
}

// Width and height are limited separately, to nine tenths of the area the desktop leaves free. A
// kept size of 1280 x 1000 on a free area of 1440 x 900 meets the limit 1296 x 810 and becomes
// 1280 x 810. Without a screen the size comes back unchanged.
QSize CBComicEditWindow::onScreen(QSize size) const
{
    if (const QScreen* room = screen())
        return size.boundedTo(room->availableGeometry().size() * 0.9);
    return size;
}

void CBComicEditWindow::done(int result)
{
    // However the edit ends, the next one opens at the size the user chose for this one.
    if (m_settings.storeWindowSize)
        m_settings.storeWindowSize(size());
    CBEditItemWindow::done(result);
}

// Defined here because destroying the unique_ptr members needs the complete types behind them,
// which this file includes.
CBComicEditWindow::~CBComicEditWindow() = default;

// Walks the field table once and makes a control for each entry, so a field is added or moved to
// another tab in FieldTable, not here. What follows the loop are the buttons that belong to no
// table entry.
void CBComicEditWindow::buildFields()
{
    titleField()->setIsAutoCapitalisating(true);
    titleField()->setCapitaliser(m_settings.capitaliseWhileTyping);
    QFormLayout* details = addFormTab(tr("Details"), QStringLiteral("tabDetails"));
    QFormLayout* personal = addFormTab(tr("Personal"), QStringLiteral("tabPersonal"));
    QFormLayout* notes = addFormTab(tr("Plot and Notes"), QStringLiteral("tabNotes"));
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        // Stays null for entries of the Main tab; addField() gets the null form for those and the
        // form of the tab for the others.
        QFormLayout* form = nullptr;
        switch (entry.tab) {
        case FieldTable::Tab::Main:
            break;
        case FieldTable::Tab::Details:
            form = details;
            break;
        case FieldTable::Tab::Personal:
            form = personal;
            break;
        case FieldTable::Tab::Notes:
            form = notes;
            break;
        }
        QWidget* control = addField(entry.row, entry.label, form);
        // The result of the cast is used at once, here and for the series below. The table must
        // therefore keep giving these two keys the control types named here; change the type in
        // both places together.
        if (entry.row.key == u"IssueNumber")
            qobject_cast<CBClearableTextIntField*>(control)->setAllowNegativeValues(true);
        if (entry.row.key == u"seriesString")
            qobject_cast<CBClearableComboBox*>(control)->setCapitaliser(
                m_settings.capitaliseWhileTyping);
    }
    auto* sortTitle = new QPushButton(tr("Make Sort Title"), this);
    connect(sortTitle, &QPushButton::clicked, this, &CBComicEditWindow::makeSortTitle);
    auto* capitalize = new QPushButton(tr("Capitalize Title"), this);
    capitalize->setObjectName(QStringLiteral("capitalizeTitleButton"));
    connect(capitalize, &QPushButton::clicked, this, &CBComicEditWindow::capitalizeTitle);
    auto* titleButtons = new QHBoxLayout;
    titleButtons->addWidget(sortTitle);
    titleButtons->addWidget(capitalize);
    titleButtons->addStretch(1);
    mainForm()->addRow(QString(), titleButtons);
    m_clearId = new QPushButton(tr("Unlink"), this);
    connect(m_clearId, &QPushButton::clicked, this, &CBComicEditWindow::clearTavID);
    details->addRow(QString(), m_clearId);
}

// Lays out one grid column for each tag: title, picture, caption and buttons from top to bottom.
// Buttons and delegate callbacks change m_covers first and then call showWell(), since the picture
// views do not follow m_covers by themselves.
void CBComicEditWindow::buildCoversTab()
{
    auto* page = new QWidget(tabView());
    page->setObjectName(QStringLiteral("tabCovers"));
    auto* grid = new QGridLayout(page);
    int column = 0;
    for (int tag : kWellTags) {
        auto* title = new QLabel(wellTitle(tag), page);
        auto* well = new CBImageView(page);
        // The delegate callbacks receive the view and not its tag, so the tag travels with the
        // view as a dynamic property that they and fileDropped() read back.
        well->setProperty("tag", tag);
        well->setMinimumSize(140, 200);
        auto* caption = new QLabel(page);
        caption->setWordWrap(true);
        auto* clear = new QPushButton(tr("Clear"), page);
        connect(clear, &QPushButton::clicked, this, [this, tag] {
            m_covers.clearCover(tag);
            showWell(tag);
        });
        auto* browse = new QPushButton(tr("Browse..."), page);
        connect(browse, &QPushButton::clicked, this, [this, tag] { browseForCover(tag); });
        auto* find = new QPushButton(tr("Find..."), page);
        connect(find, &QPushButton::clicked, this, [this, tag] { findCover(tag); });
        CBImageViewDelegate delegate;
        delegate.didDroppedFile = [this](const QString& path, CBImageView& view) {
            return fileDropped(path, view);
        };
        delegate.didDroppedData = [this](const QImage& image, CBImageView& view) {
            const int wellTag = view.property("tag").toInt();
            m_covers.processImageData(wellTag, image);
            showWell(wellTag);
        };
        const auto cleared = [this](CBImageView& view) {
            const int wellTag = view.property("tag").toInt();
            m_covers.clearCover(wellTag);
            showWell(wellTag);
        };
        delegate.didCutData = cleared;
        delegate.didDeleteData = cleared;
        well->setDelegate(std::move(delegate));
        m_wellTitles.insert(tag, title);
        grid->addWidget(title, 0, column);
        grid->addWidget(well, 1, column);
        grid->addWidget(caption, 2, column);
        grid->addWidget(clear, 3, column);
        grid->addWidget(browse, 4, column);
        grid->addWidget(find, 5, column);
        if (tag == CoverWells::Front) {
            auto* upload = new QPushButton(tr("Upload"), page);
            connect(upload, &QPushButton::clicked, this, &CBComicEditWindow::uploadCover);
            grid->addWidget(upload, 6, column);
        }
        m_wells.insert(tag, well);
        m_captions.insert(tag, caption);
        ++column;
    }
    // Gives spare height to the picture row, so the captions and buttons keep their own height
    // when the window grows.
    grid->setRowStretch(1, 1);
    tabView()->addTab(page, tr("Covers"));

    // One popup serves all the wells. It does not know which well a drop was made on; m_covers
    // keeps that as the pending tag from fileDropped() until the answer comes.
    m_dropPopup = new CBDropActionPopup(this);
    connect(m_dropPopup, &CBDropActionPopup::chosen, this, [this](int button, bool dontAsk) {
        // Read before the answer is handed over, so that the well to redraw does not depend on
        // what answering does to the pending drop.
        const int tag = m_covers.pendingTag();
        if (const std::optional<int> setting = m_covers.answerPendingDrop(button, dontAsk)) {
            // Kept in m_settings as well as stored, so that the next drop in this window, or a
            // story panel opened later, follows the new setting at once.
            m_settings.dropSetting = *setting;
            if (m_settings.storeDropSetting)
                m_settings.storeDropSetting(*setting);
        }
        showWell(tag);
    });
}

// The table is only a display of m_stories: row n shows story n, and refreshStories() rebuilds the
// rows after a change. The buttons act on the story selected in m_stories, not on the table's
// selection, which is why the table's signals pass the row on.
void CBComicEditWindow::buildStoriesTab()
{
    m_storiesTab = new QWidget(tabView());
    m_storiesTab->setObjectName(QStringLiteral("tabStories"));
    auto* layout = new QVBoxLayout(m_storiesTab);
    m_storiesTable = new QTableWidget(0, 3, m_storiesTab);
    m_storiesTable->setObjectName(QStringLiteral("storiesTable"));
    m_storiesTable->setHorizontalHeaderLabels({tr("#"), tr("Title"), tr("Issue")});
    m_storiesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_storiesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_storiesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_storiesTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_storiesTable->verticalHeader()->hide();
    layout->addWidget(m_storiesTable, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add Story"), m_storiesTab);
    auto* remove = new QPushButton(tr("Remove"), m_storiesTab);
    auto* edit = new QPushButton(tr("Edit..."), m_storiesTab);
    add->setObjectName(QStringLiteral("addStory"));
    remove->setObjectName(QStringLiteral("removeStory"));
    edit->setObjectName(QStringLiteral("editStory"));
    auto* up = new QPushButton(tr("Up"), m_storiesTab);
    auto* down = new QPushButton(tr("Down"), m_storiesTab);
    connect(up, &QPushButton::clicked, this, [this] { moveStory(true); });
    connect(down, &QPushButton::clicked, this, [this] { moveStory(false); });
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch(1);
    buttons->addWidget(edit);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CBComicEditWindow::addStory);
    connect(remove, &QPushButton::clicked, this, &CBComicEditWindow::removeStory);
    connect(edit, &QPushButton::clicked, this, &CBComicEditWindow::editStory);
    // editStory() takes no row and works with the selection of m_stories, so the clicked row has
    // to be selected there before the panel opens.
    connect(m_storiesTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (m_stories && row >= 0) {
            m_stories->select(row);
            editStory();
        }
    });
    connect(m_storiesTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_stories && row >= 0)
            m_stories->select(row);
    });
    tabView()->addTab(m_storiesTab, tr("Stories"));
}

// Gives the notification center of the model environment, or, for a context without one, a center
// the window makes on first use. That one is kept in a member, so the credits, the characters and
// the story panel share it and the returned reference stays valid while the window lives.
model::NotificationCenter& CBComicEditWindow::notifications()
{
    if (model::ModelEnvironment* env = m_context.environment())
        return env->notificationCenter();
    if (!m_ownNotifications)
        m_ownNotifications = std::make_unique<model::NotificationCenter>();
    return *m_ownNotifications;
}

void CBComicEditWindow::buildCreditsTab()
{
    m_creditsTab = new QWidget(tabView());
    m_creditsTab->setObjectName(QStringLiteral("tabCredits"));
    const QStringList roles = hostMetadata() ? hostMetadata()->AllRoles() : QStringList();
    m_credits = new CBPersonListEditor(CBPersonListEditor::Kind::Credits, m_context,
                                       notifications(), roles, m_creditsTab);
    m_characters = new CBPersonListEditor(CBPersonListEditor::Kind::Characters, m_context,
                                          notifications(), roles, m_creditsTab);
    // The edit column of a row opens its person in the pick-list manager where the program
    // has one, else in the person editor of the list.
    for (CBPersonListEditor* list : {m_credits, m_characters}) {
        // Without a pick-list manager no lookup is set, and the list falls back to its own person
        // editor.
        if (!m_settings.openPickList)
            continue;
        list->setEditLookup([this](int tag, const QString& displayName) {
            if (const auto button = ComicLists::pickListButton(tag))
                m_settings.openPickList(button->listName, displayName);
        });
    }
    auto* layout = new QVBoxLayout(m_creditsTab);
    // Spare height is shared 3 to 2: of 500 pixels the credits get 300 and the characters 200.
    layout->addWidget(m_credits, 3);
    layout->addWidget(m_characters, 2);
    tabView()->insertTab(1, m_creditsTab, tr("Credits"));
}

CBEditableTableView* CBComicEditWindow::creditsTable() const
{
    return m_credits->table();
}

PersonTableModel* CBComicEditWindow::creditsModel() const
{
    return m_credits->model();
}

CBLazyComboBox* CBComicEditWindow::creditBox() const
{
    return m_credits->box();
}

namespace
{

// Link types by their number, as links name them.
QStringList linkTypeNames()
{
    // The position in this list is the stored TypeID: 0 is Other, 1 is Image, 4 is URL. Append new
    // types at the end; an insertion or a new order would give existing links another type name.
    return {QObject::tr("Other"),       QObject::tr("Image"),    QObject::tr("Movie"),
            QObject::tr("Trailer URL"), QObject::tr("URL"),      QObject::tr("eBook"),
            QObject::tr("Audio Book"),  QObject::tr("Playlist"), QObject::tr("Other Image"),
            QObject::tr("Trailer")};
}

} // namespace

// The two views are made in any case, but their PickListChecks only with host metadata. That is
// why later code tests m_genres and m_tags for null and uses the views without a test.
void CBComicEditWindow::buildGenresTab()
{
    auto* page = new QWidget(tabView());
    page->setObjectName(QStringLiteral("tabGenres"));
    auto* layout = new QHBoxLayout(page);
    m_genresView = new CBPickListChecksView(tr("Genres"), page);
    m_tagsView = new CBPickListChecksView(tr("Tags"), page);
    layout->addWidget(m_genresView);
    layout->addWidget(m_tagsView);
    tabView()->insertTab(3, page, tr("Genres and Tags"));
    if (hostMetadata()) {
        m_genres =
            std::make_unique<PickListChecks>(*hostMetadata(), m_context, QStringLiteral("Genre"));
        m_tags =
            std::make_unique<PickListChecks>(*hostMetadata(), m_context, QStringLiteral("Tag"));
    }
}

// Builds the web half and then the file half from the same code. The lambdas capture `web` by
// value, so each table and button keeps working on its own set of links after the loop has ended.
void CBComicEditWindow::buildLinksTab()
{
    m_linksTab = new QWidget(tabView());
    m_linksTab->setObjectName(QStringLiteral("tabLinks"));
    auto* layout = new QVBoxLayout(m_linksTab);
    for (const bool web : {true, false}) {
        auto* table = new CBLinkTable(m_linksTab);
        table->setObjectName(web ? QStringLiteral("onlineLinkTable")
                                 : QStringLiteral("localLinkTable"));
        const ComicLists::LinkTable kind =
            web ? ComicLists::LinkTable::Online : ComicLists::LinkTable::Local;
        // The test and linkDropped() read the data with the same linkDrop() call and the same
        // kind, so data accepted by the test also yields a link in the handler. The handler can
        // still refuse it when several items are edited.
        table->setDropTest(
            [kind](const QMimeData& data) { return ComicLists::linkDrop(kind, data).has_value(); });
        table->setDropHandler(
            [this, web](const QMimeData& data) { return linkDropped(web, data); });
        connect(table, &QTableWidget::cellDoubleClicked, this, [this, web] { editLink(web); });
        auto* buttons = new QHBoxLayout;
        auto* add =
            new QPushButton(web ? tr("Add Web Link...") : tr("Add File Link..."), m_linksTab);
        auto* edit = new QPushButton(tr("Edit..."), m_linksTab);
        auto* remove = new QPushButton(tr("Remove"), m_linksTab);
        auto* open = new QPushButton(tr("Open"), m_linksTab);
        // The starting type is an index into linkTypeNames(): 4, URL, for a web link and 1, Image,
        // for a file link. The user can change it in the panel.
        connect(add, &QPushButton::clicked, this, [this, web] { addLink(web, web ? 4 : 1); });
        connect(edit, &QPushButton::clicked, this, [this, web] { editLink(web); });
        connect(remove, &QPushButton::clicked, this, [this, web] { removeLink(web); });
        connect(open, &QPushButton::clicked, this, [this, web] { openLink(web); });
        buttons->addWidget(add);
        buttons->addWidget(edit);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        buttons->addWidget(open);
        layout->addWidget(new QLabel(web ? tr("Web Links") : tr("File Links"), m_linksTab));
        layout->addWidget(table, 1);
        layout->addLayout(buttons);
        (web ? m_onlineLinks : m_localLinks) = table;
    }
    tabView()->addTab(m_linksTab, tr("Links"));
}

ProxyRows& CBComicEditWindow::links(bool web) const
{
    return web ? *m_onlineLinkRows : *m_localLinkRows;
}

// Table rows follow the order of the proxies, and selectedLink() turns a row number straight back
// into a proxy. After a link is added or removed this must run before the table is used again, or
// a row would stand for the wrong link.
void CBComicEditWindow::refreshLinks()
{
    const QStringList types = linkTypeNames();
    for (const bool web : {true, false}) {
        CBLinkTable* table = linkTable(web);
        const QList<model::CBProxyItem*> proxies = links(web).rows();
        table->setRowCount(int(proxies.size()));
        for (int row = 0; row < proxies.size(); ++row) {
            const model::CBProxyItem* link = proxies[row];
            const qint64 type = link->valueForKey(u"TypeID").toInt();
            table->setItem(row, 0,
                           new QTableWidgetItem(link->valueForKey(u"Description").toString()));
            table->setItem(row, 1, new QTableWidgetItem(link->valueForKey(u"URL").toString()));
            // A type number outside the list shows as the first name: with ten names, 12 becomes
            // Other.
            table->setItem(row, 2, new QTableWidgetItem(types.value(int(type), types.first())));
        }
    }
}

// With no current row the table gives -1 as the index, so callers test the result for null before
// they use it.
model::CBProxyItem* CBComicEditWindow::selectedLink(bool web) const
{
    return links(web).at(linkTable(web)->currentRow());
}

// Shows the panel and waits for it. `link` goes in as the starting values and comes out as what
// the panel holds at the end, even after Cancel, so callers must look at the returned code before
// they use it. m_linkPanel points to a local object and is reset before that object goes out of
// scope.
int CBComicEditWindow::runLinkPanel(bool web, LinkPanelState& link, bool browseFirst)
{
    CBLinkPanel panel(web ? CBLinkPanel::Kind::Online : CBLinkPanel::Kind::Local, linkTypeNames(),
                      this);
    panel.setLink(link);
    m_linkPanel = &panel;
    const int code = panel.runOn(this, browseFirst);
    m_linkPanel = nullptr;
    link = panel.link();
    return code;
}

void CBComicEditWindow::addLink(bool web, int typeId, const QString& url)
{
    if (!isEditingSingleItem())
        return;
    LinkPanelState link{url, QString(), typeId};
    // A web link may come from the clipboard; a file link starts with the file chooser.
    if (web && link.url.isEmpty()) {
        if (const auto copied =
                LinkPanelState::urlFromClipboard(QApplication::clipboard()->mimeData()))
            link.url = *copied;
    }
    // The file chooser comes first only for a file link without a path: the Add File Link button
    // passes no path and gets the chooser, while a dropped file already has one and goes straight
    // to the panel.
    if (runLinkPanel(web, link, !web && link.url.isEmpty()) != CBWindowController::kCommitted)
        return;
    const model::CBItem::PropertyValues values{
        {QStringLiteral("TypeID"), model::Value(qint64(link.typeId))},
        {QStringLiteral("URL"), model::Value(link.url)},
        {QStringLiteral("Description"), model::Value(link.description)}};
    // The table is rebuilt only when a link was really added.
    if (links(web).add(values, m_context))
        refreshLinks();
}

// Works on a copy of the link's values and writes them to the proxy only after OK, so a cancelled
// panel leaves the link as it was. The values do not wait for loadItemFromView().
void CBComicEditWindow::editLink(bool web)
{
    model::CBProxyItem* proxy = selectedLink(web);
    if (!proxy)
        return;
    LinkPanelState link{proxy->valueForKey(u"URL").toString(),
                        proxy->valueForKey(u"Description").toString(),
                        int(proxy->valueForKey(u"TypeID").toInt())};
    if (runLinkPanel(web, link, false) != CBWindowController::kCommitted)
        return;
    // The proxy writes each value through to every link it stands for.
    proxy->setValueForKey(u"TypeID", model::Value(qint64(link.typeId)));
    proxy->setValueForKey(u"URL", model::Value(link.url));
    proxy->setValueForKey(u"Description", model::Value(link.description));
    refreshLinks();
}

void CBComicEditWindow::removeLink(bool web)
{
    model::CBProxyItem* proxy = selectedLink(web);
    if (!proxy)
        return;
    links(web).remove(proxy);
    refreshLinks();
}

void CBComicEditWindow::openLink(bool web)
{
    const model::CBProxyItem* proxy = selectedLink(web);
    if (!proxy || !m_settings.openUrl)
        return;
    const QString url = proxy->valueForKey(u"URL").toString();
    if (url.isEmpty())
        return;
    // A web link is parsed as a URL, a file link is not: fromLocalFile() takes the text as a plain
    // path. A file named "cover#2.png" keeps its whole name that way, where parsing would take
    // "#2" for a fragment.
    m_settings.openUrl(web ? QUrl(url) : QUrl::fromLocalFile(ComicLists::localLinkPath(url)));
}

// Says at once whether the drop is accepted and leaves the work to a timer, because the panel
// waits for the user and would hold up the drag and drop. The mime data is not sure to live that
// long, so the lambda carries a copy of the parsed drop. With `this` as context the timer does
// nothing once the window is gone.
bool CBComicEditWindow::linkDropped(bool web, const QMimeData& data)
{
    const auto drop = ComicLists::linkDrop(
        web ? ComicLists::LinkTable::Online : ComicLists::LinkTable::Local, data);
    if (!drop || !isEditingSingleItem())
        return false;
    // The panel opens once the drop is over.
    QTimer::singleShot(10, this,
                       [this, web, drop = *drop] { addLink(web, drop.typeId, drop.url); });
    return true;
}

// Ties rating, read box and read date together: a rating can turn the box on and set the date, a
// click on the box can set the date, and a typed date can turn the box on. They do not set each
// other off in circles, because clicked and textEdited are sent for user input and not for the
// values setReadBoxOn() and setReadDate() put in.
void CBComicEditWindow::wireConveniences()
{
    auto* rating = qobject_cast<QSpinBox*>(control(QStringLiteral("MyRating")));
    // Unlike the signals used below, valueChanged is also sent when code sets the value.
    // m_loading, which loadViewFromItem() raises, tells the two apart.
    connect(rating, &QSpinBox::valueChanged, this, [this](int value) {
        // Only what the user does counts; loading the view never marks anything read.
        if (m_loading)
            return;
        const auto outcome =
            ComicEditRules::ratingChanged(value, m_settings.read, m_settings.today());
        if (outcome.setRead)
            setReadBoxOn();
        if (outcome.readDate)
            setReadDate(*outcome.readDate);
    });
    auto* read = qobject_cast<QCheckBox*>(control(QStringLiteral("ReadIt")));
    connect(read, &QCheckBox::clicked, this, [this, read] {
        if (const auto date = ComicEditRules::readDateForReadBox(
                read->checkState() != Qt::Unchecked, m_settings.read, m_settings.today()))
            setReadDate(*date);
    });
    // These three boxes have to be editable: a combo box that is not has no line edit to connect
    // to.
    for (const char* key : {"ReadYear", "ReadMonth", "ReadDay"}) {
        auto* box = qobject_cast<QComboBox*>(control(QString::fromLatin1(key)));
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            if (ComicEditRules::readDateTyped(text))
                setReadBoxOn();
        });
    }
}

void CBComicEditWindow::setReadBoxOn()
{
    auto* read = qobject_cast<QCheckBox*>(control(QStringLiteral("ReadIt")));
    // With several items the box may offer a third, undecided state. It is taken away first, so
    // that later clicks only switch between on and off.
    read->setTristate(false);
    read->setCheckState(Qt::Checked);
}

// Texts and keys are paired by their position, so both lists must stay in the order year, month,
// day.
void CBComicEditWindow::setReadDate(const ComicEditRules::ReadDate& date)
{
    const QStringList texts{date.year, date.month, date.day};
    const QStringList keys{QStringLiteral("ReadYear"), QStringLiteral("ReadMonth"),
                           QStringLiteral("ReadDay")};
    for (int i = 0; i < keys.size(); ++i)
        qobject_cast<QComboBox*>(control(keys[i]))->setCurrentText(texts[i]);
}

QList<model::CBComic*> CBComicEditWindow::comics() const
{
    // Asked more than once as the window opens over every comic of a large selection: the class
    // descriptions answer the kind without comparing type names.
    QList<model::CBComic*> result;
    // Room for the whole selection. Items that are no comics are left out below, so the result can
    // be shorter than selectedCollectibles() and its indexes need not match.
    result.reserve(selectedCollectibles().size());
    for (model::CBCollectible* item : selectedCollectibles()) {
        if (auto* comic = model::kindCast<model::CBComic>(item))
            result.append(comic);
    }
    return result;
}

// Puts the names the user gave to fields in place of the built-in labels. An empty name or a
// missing label changes nothing, so a field without a name of its own keeps the label it was built
// with.
void CBComicEditWindow::resolveFieldNames()
{
    const CBApplicationDelegate* metadata = hostMetadata();
    if (!metadata)
        return;
    const auto userLabel = [metadata](const QString& fieldID) {
        return fieldID.isEmpty() ? QString() : metadata->fieldNameMetadataForKey(fieldID).fieldName;
    };
    // The colon follows the built-in label, as the user's name comes without one: for a label
    // "Series:" the name "Run" becomes "Run:", while a label without a colon gets just the name.
    const auto relabel = [](QLabel* label, const QString& name, bool colon) {
        if (label && !name.isEmpty())
            label->setText(colon ? name + u':' : name);
    };
    relabel(labelOf(QStringLiteral("Title")), userLabel(QStringLiteral("107")), true);
    for (const FieldTable::Entry& entry : FieldTable::comic())
        relabel(labelOf(entry.row.key), userLabel(entry.fieldID), entry.label.endsWith(u':'));
    // The wells are named by the cover fields.
    const QHash<int, QString> wellFields{{CoverWells::Front, QStringLiteral("147")},
                                         {CoverWells::Back, QStringLiteral("148")},
                                         {CoverWells::PreviewArt, QStringLiteral("149")},
                                         {CoverWells::Backdrop, QStringLiteral("150")}};
    for (auto it = m_wellTitles.cbegin(); it != m_wellTitles.cend(); ++it)
        relabel(it.value(), userLabel(wellFields.value(it.key())), false);
}

void CBComicEditWindow::fillPickLists()
{
    const CBApplicationDelegate* metadata = hostMetadata();
    if (!metadata)
        return;
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        // Takes the combo boxes whose value is saved as plain text. runPickListManager() picks its
        // fields by the same two conditions; keep both in step, or a box would get new values
        // without its text being followed.
        if (entry.row.control != FieldControl::ComboBox || entry.row.save != SaveRule::Text)
            continue;
        auto* box = qobject_cast<CBClearableComboBox*>(control(entry.row.key));
        const QString entity =
            PickListValues::entityForKey(*metadata, QStringLiteral("CBComic"), entry.row.key);
        if (box && !entity.isEmpty())
            box->setPickListValues(PickListValues::displayNames(m_context, entity));
    }
}

void CBComicEditWindow::beginView()
{
    // The values as the store holds them now: a value typed into the previous item is offered
    // for the next one.
    fillPickLists();
    // Runs before the helpers below are bound, because they ask for the comics and for the number
    // of items edited now.
    CBEditItemWindow::beginView();
    // Everything below is made anew for the comics edited now, so that after Previous or Next
    // no list, table or proxy still shows or writes to the comic edited before.
    const QList<model::CBComic*> edited = comics();
    // Decides what the rest of the method binds. For three comics it is false: `owner` is null,
    // the stories and links tabs are hidden and the link rows are ended, while genres and tags
    // still start with all three. For one comic the lists get that comic as owner and both tabs
    // show.
    const bool single = isEditingSingleItem();
    // For several items m_stories stays null, as endView() left it, and refreshStories() then just
    // empties the table.
    if (single && !edited.isEmpty())
        m_stories = std::make_unique<StoryListEditor>(*edited.first(), m_context, undoStack());
    refreshStories();
    const int storiesIndex = tabView()->indexOf(m_storiesTab);
    // The tab is looked up by its page, since tabs inserted in front of it have moved its index.
    tabView()->setTabVisible(storiesIndex, single);
    model::CBComic* owner = single && !edited.isEmpty() ? edited.first() : nullptr;
    m_credits->setOwner(owner);
    m_characters->setOwner(owner);
    model::ObjectList items;
    for (model::CBComic* comic : edited)
        items.append(comic);
    for (ProxyRows* rows : {m_onlineLinkRows.get(), m_localLinkRows.get()}) {
        if (owner)
            rows->begin({owner});
        else
            rows->end();
    }
    for (const auto& [checks, view] :
         {std::pair{m_genres.get(), m_genresView}, std::pair{m_tags.get(), m_tagsView}}) {
        if (checks)
            checks->begin(items);
        // Set even when `checks` is null, so the view does not keep checks from before. The second
        // argument tells it that several items are edited.
        view->setChecks(checks, !single);
    }
    refreshLinks();
    // Links are edited for one item only.
    tabView()->setTabVisible(tabView()->indexOf(m_linksTab), single);
    m_clearId->setEnabled(single);
}

// Undoes what beginView() bound, before the base class ends its own part. A helper added to
// beginView() has to be released here as well, or it would hold on to a comic that is no longer
// edited.
void CBComicEditWindow::endView()
{
    // A trade paperback add started for this comic must not turn its issues into stories of
    // the next one.
    m_tradePaperbackAddPending = false;
    m_stories.reset();
    endPickLists();
    endLists();
    m_userDefined->discardProxies();
    CBEditItemWindow::endView();
}

void CBComicEditWindow::endLists()
{
    m_credits->setOwner(nullptr);
    m_characters->setOwner(nullptr);
    m_onlineLinkRows->end();
    m_localLinkRows->end();
}

void CBComicEditWindow::buildUserDefinedTab()
{
    // The view is given the controller by reference, so the controller is made first and kept in a
    // member.
    m_userDefined = std::make_unique<userfields::CBUserDefinedTabController>(
        m_context, UserDefinedListType::Items);
    m_userDefinedView = new userfields::CBUserDefinedTabView(*m_userDefined, tabView());
    tabView()->addTab(m_userDefinedView, userfields::CBUserDefinedTabView::userDefinedTitle(
                                             m_settings.udfHeaderTitle));
    m_userDefinedView->showUserDefinedFields();
    // The tab holds its own lists while the manager runs; the comic's fields are held here.
    m_userDefinedView->setPickListOpener([this](const QString& metaKey, const QString& current) {
        runPickListManager(metaKey, current, false);
    });
}

// Each view loses its checks before those checks are ended, so no view is left showing checks that
// have no items. Used when the view ends and also around a run of the pick-list manager, which
// sets them up again afterwards.
void CBComicEditWindow::endPickLists()
{
    m_genresView->setChecks(nullptr, false);
    m_tagsView->setChecks(nullptr, false);
    for (PickListChecks* checks : {m_genres.get(), m_tags.get()}) {
        if (checks)
            checks->end();
    }
}

// The base class may leave the window open after all, so isGoingToEnd() is asked after its call.
// In that case the edit goes on and the wells may still need the dropped pictures.
void CBComicEditWindow::cancelWindow()
{
    CBEditItemWindow::cancelWindow();
    // The pictures dropped during this edit are of no use any more.
    if (isGoingToEnd())
        m_covers.discardTemporaryFiles();
}

void CBComicEditWindow::loadViewFromItem()
{
    // Set back when the method is left by whichever way, so ratings loaded below are not taken for
    // the user's and later ones are.
    const QScopedValueRollback loading(m_loading, true);
    CBEditItemWindow::loadViewFromItem();
    m_covers.load(selectedCollectibles());
    for (int tag : kWellTags)
        showWell(tag);
    // The user-defined tab: its checkbox lists' proxies for the items edited now, then values.
    model::ObjectList items;
    for (model::CBComic* comic : comics())
        items.append(comic);
    // The order counts: the controller first learns which items are edited, then drops the proxies
    // of earlier ones, makes new ones and loads the values; only then can the view show them.
    // updateItem() loads the view again in the middle of an edit, so old proxies can be there even
    // when the items are the same.
    m_userDefined->setSelectedCollectibles(items);
    m_userDefined->discardProxies();
    m_userDefined->prepareItemForBeginEdit();
    m_userDefined->loadUserDefinedFieldsFromItem();
    m_userDefinedView->showStates();
}

// Writes the whole view into the items. Besides the normal end of an edit, updateItem() and
// submitComicToOstrel() call it while the window stays open, so what it does must leave the view
// fit for further editing and for a second call.
void CBComicEditWindow::loadItemFromView()
{
    CBEditItemWindow::loadItemFromView();
    // The credits' and characters' typed texts become persons and roles.
    if (const CBApplicationDelegate* metadata = hostMetadata()) {
        m_credits->commit(*metadata);
        m_characters->commit(*metadata);
    }
    // Several items: a cleared credit or character table takes every record off every item.
    if (isEditingMultiple()) {
        // Done after the commit above, so that a cleared table also removes what the commit has
        // just added.
        const QList<model::CBComic*> edited = comics();
        const std::vector<model::Object*> owners(edited.begin(), edited.end());
        for (CBPersonListEditor* list : {m_credits, m_characters}) {
            if (list->table()->isClearMultipleValuesSet())
                list->removeAll(owners);
        }
    }
    // Several items: the genre and tag choices reach every item now, on OK only.
    model::ObjectList items;
    for (model::CBComic* comic : comics())
        items.append(comic);
    for (PickListChecks* checks : {m_genres.get(), m_tags.get()}) {
        if (checks)
            checks->applyOnSave(items);
    }
    // The covers may still be files in the temporary folder, so they are saved before that
    // folder's files are thrown away.
    m_covers.save(selectedCollectibles(), m_settings.saveImageIn);
    m_covers.discardTemporaryFiles();
    // The user-defined values, then the checkbox lists.
    m_userDefinedView->readStates();
    // readStates() must come first: it takes over what the controls show, and the values written
    // here would otherwise be those from before the user's changes.
    m_userDefined->saveUserDefinedFieldsToItem();
    m_userDefined->prepareItemForEndEdit();
    // The stories last: their values must not be overwritten by the item's.
    if (m_stories)
        m_stories->pushAll();
}

// The dates are checked first, and the user-defined values only when the dates are accepted. The
// user therefore meets the refusals one after the other, not two alerts at once.
bool CBComicEditWindow::otherControlsReadable()
{
    return ComicDateRefusal::allowsSave(*this, alerts()) &&
           UserValueRefusal::allowsSave(*m_userDefinedView, *tabView(), alerts());
}

CBImageView* CBComicEditWindow::well(int tag) const
{
    return m_wells.value(tag);
}

// Shows what m_covers holds for the tag now. Call it after a change to a well, as nothing else
// redraws it. A message takes the place of the path in the caption until there is none; a tag
// without a well is ignored.
void CBComicEditWindow::showWell(int tag)
{
    if (CBImageView* view = m_wells.value(tag))
        view->setImage(m_covers.image(tag));
    if (QLabel* caption = m_captions.value(tag)) {
        const QString message = m_covers.message(tag);
        const QString path = m_covers.caption(tag);
        caption->setText(message.isEmpty() ? path : message);
    }
}

void CBComicEditWindow::browseForCover(int tag)
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose a Picture"), QString(),
                                                      tr("Pictures (*.jpg *.jpeg *.png)"));
    if (file.isEmpty())
        return;
    m_covers.setCover(tag, file);
    showWell(tag);
}

// The search runs for the last item of the selection, the same one uploadCover() uses. A tag
// without a search setup does nothing, and a search that brings back no file leaves the well as it
// is.
void CBComicEditWindow::findCover(int tag)
{
    const auto setup = CoverWells::searchSetup(tag);
    if (!setup || !m_settings.findCover || selectedCollectibles().isEmpty())
        return;
    if (const auto file = m_settings.findCover(*selectedCollectibles().last(), tag, *setup)) {
        m_covers.setCover(tag, *file);
        showWell(tag);
    }
}

void CBComicEditWindow::uploadCover()
{
    if (selectedCollectibles().isEmpty())
        return;
    model::CBCollectible& item = *selectedCollectibles().last();
    const std::optional<QString> front = m_covers.path(CoverWells::Front);
    QString error;
    bool uploaded = false;
    if (!front || front->isEmpty()) {
        error = tr("No cover specified");
    } else if (m_settings.uploadCover) {
        // The picture now shown is the one uploaded; the item keeps its own cover.
        const model::Value stored = item.valueForKey(u"FrontCover");
        // The callback gets an item and no separate picture, so the item carries the shown cover
        // during the call and gets its stored one back afterwards, whether the upload worked or
        // not. The callback must be done with the item when it returns.
        item.setValueForKey(u"FrontCover", model::Value(*front));
        uploaded = m_settings.uploadCover(item, error);
        item.setValueForKey(u"FrontCover", stored);
    }
    alerts().ask({AlertStyle::Information,
                  {},
                  tr("Cover Upload to TAV Cloud"),
                  uploaded ? tr("Cover uploaded successfully.")
                           : tr("Error while uploading cover. %1").arg(error),
                  {tr("OK")},
                  0,
                  0});
}

// True means the drop has been dealt with. False comes back when the user has to be asked: the
// popup is then open, the drop stays pending in m_covers, and the handler of `chosen` in
// buildCoversTab() finishes it and redraws the well.
bool CBComicEditWindow::fileDropped(const QString& path, CBImageView& view)
{
    const int tag = view.property("tag").toInt();
    const CoverWells::DropAction action = m_covers.dropFile(tag, path, m_settings.dropSetting);
    if (action != CoverWells::DropAction::Ask) {
        showWell(tag);
        return true;
    }
    m_dropPopup->popupAt(view.mapToGlobal(view.rect().center()));
    return false;
}

void CBComicEditWindow::refreshStories()
{
    // Emptying the table makes its current row -1, which the currentCellChanged handler ignores,
    // so m_stories keeps its selection while the rows are rebuilt. Without that row test the
    // selection would be lost here.
    m_storiesTable->setRowCount(0);
    if (!m_stories)
        return;
    m_storiesTable->setRowCount(m_stories->count());
    for (int row = 0; row < m_stories->count(); ++row) {
        const StoryBuffer* buffer = m_stories->at(row);
        m_storiesTable->setItem(
            row, 0, new QTableWidgetItem(QString::number(buffer->value(u"Rank"_qs).toInt())));
        m_storiesTable->setItem(row, 1,
                                new QTableWidgetItem(buffer->value(u"Title"_qs).toString()));
        m_storiesTable->setItem(
            row, 2,
            new QTableWidgetItem(
                StoryBuffer::issueFull(buffer->value(u"IssueNumber"_qs),
                                       buffer->value(u"IssueExtension"_qs).toString(), 0)
                    .toString()));
    }
    // Puts the table back on the story selected in m_stories. The handler then selects the same
    // story again, which changes nothing.
    const int selected = m_stories->selectedIndex();
    m_storiesTable->setCurrentCell(selected, 1);
}

void CBComicEditWindow::addStory()
{
    if (!m_stories || !m_stories->addStory())
        return;
    refreshStories();
    editStory();
}

void CBComicEditWindow::removeStory()
{
    if (!m_stories)
        return;
    m_stories->removeSelected();
    refreshStories();
}

void CBComicEditWindow::editStory()
{
    // The panel is opened without waiting for it, so this method can be called again while one is
    // up; the last test keeps it to one panel at a time.
    if (!m_stories || !m_stories->canAlterStory() || m_storyPanel)
        return;
    m_storyPanel = new CBStoryPanel(
        *m_stories,
        {m_settings.dropSetting, m_settings.saveImageIn, m_settings.imageFolder,
         m_settings.temporaryRoot, m_settings.findStoryCover},
        this,
        {&m_context, &notifications(), hostMetadata() ? hostMetadata()->AllRoles() : QStringList(),
         hostMetadata(), m_settings.capitalization, m_settings.sortWords, m_settings.udfHeaderTitle,
         m_settings.openPickList ? std::function<void(const QString&, const QString&)>(
                                       [this](const QString& list, const QString& value) {
                                           runPickListManagerOverStories(list, value);
                                       })
                                 : nullptr,
         &alerts()});
    // The panel edits the live m_stories, which endView() destroys. Being modal to this window it
    // keeps the user from stepping to another comic until it is closed.
    m_storyPanel->setWindowModality(Qt::WindowModal);
    m_storyPanel->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_storyPanel, &QDialog::finished, this, [this] {
        m_storyPanel->deleteLater();
        // Cleared at once and not when the deletion happens, so that another story can be opened
        // right away.
        m_storyPanel = nullptr;
        refreshStories();
    });
    m_storyPanel->open();
}

// Finds the list behind a button's tag and hands its name to the manager. If the button belongs to
// a combo box, the text shown there, saved or not, is the value to start on.
void CBComicEditWindow::openEditLookup(int tag)
{
    if (!m_settings.openPickList)
        return;
    const auto button = ComicLists::pickListButton(tag);
    QString preselected;
    QComboBox* box = nullptr;
    if (button && !button->fieldKey.isEmpty()) {
        if ((box = qobject_cast<QComboBox*>(control(button->fieldKey))))
            preselected = box->currentText();
    }
    // The last argument is true because this call does not come from the user-defined tab; that
    // tab's own opener passes false, having put its lists on hold already.
    runPickListManager(button ? button->listName : QString(""), preselected, true);
}

// The manager can rename or delete values that this window shows, so nothing here may hold on to
// them meanwhile. The method notes fields and checks, ends the checks, runs the manager, starts
// the checks again with the noted states and brings the field texts up to date. Choices not saved
// yet survive this way.
void CBComicEditWindow::runPickListManager(const QString& list, const QString& value,
                                           bool holdUserDefined)
{
    if (!m_settings.openPickList)
        return;
    // The values the pick-list fields show, by identity.
    struct Shown {
        QComboBox* box;
        QString text;
        PickListFieldValue named;
    };
    std::vector<Shown> shown;
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        if (entry.row.control != FieldControl::ComboBox || entry.row.save != SaveRule::Text)
            continue;
        if (auto* box = qobject_cast<QComboBox*>(control(entry.row.key))) {
            const QString text = box->currentText();
            // The value behind the text is looked up now, while it still has its old name. If
            // "Horor" is renamed to "Horror" in the manager, the text alone would lead nowhere
            // afterwards, but `named` leads to the new name.
            shown.push_back(
                {box, text, pickListFieldValue(m_context, hostMetadata(), entry.row.key, text)});
        }
    }
    // The genres' and tags' checks and the checkbox lists hold the values themselves.
    const PickListChecks::CheckStates genres =
        m_genres ? m_genres->checkStates() : PickListChecks::CheckStates();
    const PickListChecks::CheckStates tags =
        m_tags ? m_tags->checkStates() : PickListChecks::CheckStates();
    // Asked before endPickLists() lets the items go. The genres' items serve for the tags too,
    // because beginView() starts both with the same list and both exist or are missing together.
    const model::ObjectList items = m_genres ? m_genres->items() : model::ObjectList();
    endPickLists();
    std::optional<userfields::CBUserDefinedTabView::PickListHold> userDefined;
    if (holdUserDefined)
        userDefined = m_userDefinedView->holdPickLists();

    // Has to return only after the manager is closed, as everything below reads the values as the
    // manager left them.
    runPickListManagerOverStories(list, value);

    if (userDefined)
        m_userDefinedView->resumePickLists(*userDefined);
    for (const auto& [checks, view, states] :
         {std::tuple{m_genres.get(), m_genresView, &genres},
          std::tuple{m_tags.get(), m_tagsView, &tags}}) {
        // No items means the checks were not running before, so they are not started now.
        if (!checks || items.isEmpty())
            continue;
        // begin() starts from the items, which need not hold the latest choices; the noted states
        // put those back before the view shows the checks.
        checks->begin(items);
        checks->restoreChecks(*states);
        view->setChecks(checks, items.size() > 1);
    }
    // The fields offer the values as they are now and show a renamed value by its new name and
    // a deleted one not at all.
    fillPickLists();
    // Comes after fillPickLists(), since filling a box may touch its text. A box that already
    // shows the right text is left alone, so it does not report a change nobody made.
    for (const Shown& field : shown) {
        const QString now = pickListFieldTextAfter(m_context, field.named, field.text);
        if (field.box->currentText() != now)
            field.box->setEditText(now);
    }
}

// The part of a manager run that the story panel needs too. The panel calls it directly, while
// runPickListManager() wraps it with the care for this window's own fields.
void CBComicEditWindow::runPickListManagerOverStories(const QString& list, const QString& value)
{
    // The stories' buffers hold user-defined values by name: a value the manager deletes would be
    // made again, without its image, when OK writes the buffers back.
    const userfields::UDFPickListNames names = userfields::UDFPickListNames::take(m_context);
    m_settings.openPickList(list, value);
    // The names must be taken before the manager runs and asked after it. The callback refers to
    // the local `names`, so it is valid only during this call.
    if (m_stories)
        m_stories->followPickListValues([&names](const QString& metaKey, const QString& text) {
            return names.textNow(metaKey, text);
        });
}

void CBComicEditWindow::moveStory(bool up)
{
    if (m_stories && m_stories->moveSelected(up))
        refreshStories();
}

// Of several scanned codes the last one counts: "111" and then "222" leaves "222". Each selected
// item gets it at once, and the field is set as well so that view and items agree. An empty list
// changes nothing.
void CBComicEditWindow::processBarcodes(const QStringList& codes)
{
    if (codes.isEmpty())
        return;
    const QString code = codes.last();
    for (model::CBCollectible* item : selectedCollectibles())
        item->setBarcode(code);
    auto* isbn = qobject_cast<QLineEdit*>(control(QStringLiteral("ISBN")));
    isbn->setText(code);
    tabView()->setCurrentIndex(0);
    isbn->setFocus();
}

// Works on the title as typed, which may not be in the item yet. If the rules give no result, the
// sort title stays as it is.
void CBComicEditWindow::makeSortTitle()
{
    if (const auto sorted = ComicEditRules::sortTitle(titleField()->text(), m_settings.sortWords))
        qobject_cast<QLineEdit*>(control(QStringLiteral("TitleSort")))->setText(*sorted);
}

void CBComicEditWindow::capitalizeTitle()
{
    if (const auto capitalized =
            ComicEditRules::capitalizedTitle(titleField()->text(), m_settings.capitalization))
        titleField()->setText(*capitalized);
}

// Changes the items directly, without waiting for OK, so the field has to be brought in line by
// hand. One item shows what it holds after the clearing; for several the field is emptied.
void CBComicEditWindow::clearTavID()
{
    for (model::CBCollectible* item : selectedCollectibles())
        item->clearTavID();
    if (auto* field = qobject_cast<QLineEdit*>(control(QStringLiteral("tavID"))))
        field->setText(isEditingSingleItem()
                           ? selectedCollectibles().first()->valueForKey(u"tavID").toString()
                           : QString());
}

void CBComicEditWindow::addScreenFinished(const QList<model::CBComic*>& added)
{
    // Only the add run this window started; any other leaves the edit alone.
    if (!m_tradePaperbackAddPending)
        return;
    // Lowered before anything else is done, so one add run is taken over once, even when there is
    // no story list to receive it.
    m_tradePaperbackAddPending = false;
    if (!m_stories)
        return;
    // The box is set only when at least one issue became a story; with none added it keeps its
    // state.
    if (m_stories->addTradePaperbackIssues(added) > 0) {
        auto* tpb = qobject_cast<QCheckBox*>(control(QStringLiteral("IsTPB")));
        tpb->setTristate(false);
        tpb->setCheckState(Qt::Checked);
    }
    refreshStories();
}

// A button is made even where its callback is unset; its slot then returns without doing anything.
// The slots also return while the window is about to end, so a late click cannot start new work.
void CBComicEditWindow::buildOnlineButtons()
{
    const auto button = [this](const QString& title, const char* name, auto slot) {
        auto* made = new QPushButton(title, this);
        made->setObjectName(QLatin1String(name));
        connect(made, &QPushButton::clicked, this, slot);
        return made;
    };
    QPushButton* update = button(tr("Update"), "updateButton", &CBComicEditWindow::updateItem);
    // Several items are updated from the list's command, one at a time from here.
    update->setEnabled(isEditingSingleItem());
    auto* row = new QHBoxLayout;
    row->addWidget(update);
    row->addWidget(
        button(tr("Submit to Ostrel"), "submitButton", &CBComicEditWindow::submitComicToOstrel));
    row->addStretch(1);
    mainForm()->addRow(QString(), row);
    if (m_storiesTab && m_storiesTab->layout())
        m_storiesTab->layout()->addWidget(
            button(tr("Add Issues..."), "addTPBIssuesButton", &CBComicEditWindow::addTPBIssues));
}

void CBComicEditWindow::updateItem()
{
    if (!m_settings.updateItems || isGoingToEnd())
        return;
    // What was typed goes into the items first, so the update fills in around it and the view
    // then shows the updated items.
    loadItemFromView();
    // The callback must have finished the items when it returns, because the view is loaded from
    // them straight after.
    m_settings.updateItems(comics());
    loadViewFromItem();
}

// The items take over the view first, so what is submitted is what the user sees, even if OK was
// never pressed. The view is not loaded again afterwards, unlike in updateItem().
void CBComicEditWindow::submitComicToOstrel()
{
    if (!m_settings.submitItems || isGoingToEnd())
        return;
    loadItemFromView();
    m_settings.submitItems(comics());
}

void CBComicEditWindow::addTPBIssues()
{
    if (!m_settings.addPaperbackIssues || !isEditingSingleItem() || isGoingToEnd())
        return;
    beginTradePaperbackAdd();
    // Waits for the add screen. If the edit moves on in the meantime, endView() lowers the pending
    // flag and addScreenFinished() ignores the comics that come back.
    const QList<model::CBComic*> added = m_settings.addPaperbackIssues();
    addScreenFinished(added);
}

} // namespace cv

#include "moc_CBComicEditWindow.cpp"
