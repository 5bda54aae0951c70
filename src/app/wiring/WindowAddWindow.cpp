#include "app/wiring/WindowAddWindow.h"

#include "app/lifecycle/AppVersion.h"
#include "app/wiring/PickListNames.h"

#include "document/TPBMerge.h"
#include "document/UserDefaults.h"
#include "editing/QuickFillEditor.h"
#include "editing/widgets/CBQuickFillWindowController.h"
#include "folders/CBTemplateManager.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "model/core/Value.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLookupItem.h"
#include "model/store/Context.h"
#include "online/AddWindowPresenter.h"
#include "online/OwnedSeries.h"
#include "online/ReleaseListPresenter.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"
#include "online/widgets/SearchTabPage.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace cv::app
{

namespace
{

// Whether a batch of saved changes adds, removes or renames a series.
bool touchesSeries(const model::ChangeSet& changes)
{
    const auto isSeries = [](const model::Object* object) {
        return object && object->entityName() == model::EntityNames::Series;
    };
    return std::any_of(changes.inserted.begin(), changes.inserted.end(), isSeries) ||
           std::any_of(changes.updated.begin(), changes.updated.end(),
                       [&](const auto& update) {
                           return isSeries(update.first) &&
                                  update.second.contains(QStringLiteral("DisplayName"));
                       }) ||
           std::any_of(
               changes.deleted.begin(), changes.deleted.end(),
               [](const model::ObjectId& id) { return id.entity == model::EntityNames::Series; });
}

} // namespace

WindowAddWindow::WindowAddWindow(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_settings(m_services.defaults, AppVersion::current().appVersion())
    , m_environment(m_network, m_settings, m_services.alerts, m_services.urlOpener)
    , m_searchServices{m_environment, m_services.metadata, m_services.defaults,
                       [this](const QString& onlineId) {
                           return m_adder.resultExistsInDatabase(onlineId);
                       }}
    , m_adder(m_services.context, m_services.metadata, m_services.alerts)
    , m_target(m_adder)
    , m_runTarget(m_target, m_adder)
    , m_pipeline(m_runTarget, m_services.alerts, &m_services.notifications)
    , m_intake(m_scheduler, m_services.defaults, *this, *this)
{
    m_environment.setLimits(m_settings.limits());
    m_runTarget.setRunEnded([this](const std::vector<model::CBComic*>& added) { runEnded(added); });
}

WindowAddWindow::~WindowAddWindow()
{
    // The window's searches and results report to the pipeline: they go first.
    m_host.reset();
}

AddWindowHost& WindowAddWindow::host()
{
    if (!m_host) {
        m_host = std::make_unique<AddWindowHost>(m_searchServices, m_pipeline, m_services.defaults,
                                                 m_services.supportFolder, m_services.mainWindow);
        prepareWindow();
        emit windowMade(m_host->window());
    }
    return *m_host;
}

QStringList WindowAddWindow::ownSeriesTitles() const
{
    QStringList titles;
    for (model::Object* object :
         m_services.context.fetch({QString(model::EntityNames::Series)}).objects) {
        const auto* series = dynamic_cast<model::CBLookupItem*>(object);
        if (series && !series->DisplayName().isEmpty())
            titles.append(series->DisplayName());
    }
    titles.sort(Qt::CaseInsensitive);
    titles.removeDuplicates();
    return titles;
}

void WindowAddWindow::prepareWindow()
{
    AddWindowPresenter& presenter = m_host->presenter();
    refreshOwnSeriesTitles();
    m_seriesChanges = m_services.context.addChangeObserver([this](const model::ChangeSet& changes) {
        if (touchesSeries(changes))
            refreshOwnSeriesTitles();
    });
    refreshOwnedSeries();
    m_host->window().setTemplates(m_services.templates);
    connect(&presenter, &AddWindowPresenter::runFinished, this, &WindowAddWindow::runFinished);
    presenter.setQuickFill([this] { return runQuickFill(); });
    // The paperback button switches the option on before the checked issues are added.
    AddWindow& window = m_host->window();
    for (int index = 0; index < AddWindowPresenter::TabCount; ++index) {
        SearchTabPage* page = window.page(index);
        QObject::disconnect(page, &SearchTabPage::addAsPaperbackRequested, &window, nullptr);
        connect(page, &SearchTabPage::addAsPaperbackRequested, this,
                &WindowAddWindow::addAsPaperback);
    }
}

void WindowAddWindow::refreshOwnSeriesTitles()
{
    if (m_host)
        m_host->presenter().titleTab().setOwnSeriesTitles(ownSeriesTitles());
}

void WindowAddWindow::refreshOwnedSeries()
{
    // Daily updates list only the series the collection holds, and new releases may; matched
    // by online id.
    const QSet<qint64> owned = ownedSeriesIDs(m_services.context);
    for (const int index :
         {AddWindowPresenter::DailyUpdatesTab, AddWindowPresenter::NewReleasesTab}) {
        if (auto* list = dynamic_cast<ReleaseListPresenter*>(&m_host->presenter().tab(index)))
            list->setOwnedSeriesIDs(owned);
    }
}

void WindowAddWindow::setPaperbackRun(document::AddAsTPBRun* run, std::function<bool()> mergeRun)
{
    m_paperbackRun = run;
    m_mergeRun = std::move(mergeRun);
}

void WindowAddWindow::addAsPaperback()
{
    if (m_paperbackRun && !m_issuesForEditWindow)
        m_paperbackRun->setAddAsTPB(true);
    host().presenter().addChecked();
}

void WindowAddWindow::runEnded(const std::vector<model::CBComic*>& added)
{
    if (m_issuesForEditWindow) {
        m_issuesForEditWindow->insert(m_issuesForEditWindow->end(), added.begin(), added.end());
        // The issues become stories of the edited comic once the window has closed.
        if (!added.empty() && m_host)
            QMetaObject::invokeMethod(
                &m_host->window(), [window = &m_host->window()] { window->commitWindow(); },
                Qt::QueuedConnection);
        return;
    }
    if (!m_paperbackRun || !m_paperbackRun->addAsTPB())
        return;
    for (model::CBComic* comic : added)
        m_paperbackRun->noteAdded(comic);
    // The merged comics are gone: what the run selects afterwards, and what its summary
    // counts, is the paperback.
    if (m_mergeRun && m_mergeRun()) {
        m_adder.forgetCollectibles(added);
        host().presenter().pipeline().noteMergedIntoPaperback(static_cast<int>(added.size()));
    }
}

void WindowAddWindow::runFinished(bool openEditWindow)
{
    // The edit window's paperback add takes its issues itself.
    if (!openEditWindow || m_issuesForEditWindow || !m_services.editSelection)
        return;
    // The add window is modal, so an edit window over the main window could take no input
    // while it shows: the add window closes and the edit window follows.
    m_editAfterClose = true;
    if (m_host)
        m_host->window().commitWindow();
}

QPoint WindowAddWindow::quickFillPosition(const QSize& frameSize)
{
    // Beside the pointer, which is on the add button the user just clicked; the add buttons sit
    // at the window's lower right, so near the screen's edge the sheet is kept on the screen.
    const QPoint pointer = QCursor::pos();
    QPoint at = pointer - QPoint(120, 20);
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect room = screen->availableGeometry();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frameSize.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frameSize.height())));
    return at;
}

bool WindowAddWindow::runQuickFill()
{
    if (m_services.defaults.integerValue(QStringLiteral("kPreferencesQuickFillHidePopup")) != 0)
        return true;
    model::Context& context = m_services.context;
    QuickFillEditor editor(
        m_services.defaults,
        [&context] { return sortedPickListNames(&context, QStringLiteral("Store")); },
        [&context](const QString& name) {
            model::CBItem::objectWithEntityNameAndProperty(QStringLiteral("Store"),
                                                           QStringLiteral("DisplayName"),
                                                           model::Value(name), context);
        });
    bool confirmed = false;
    connect(&editor, &QuickFillEditor::continueWithAdding, this,
            [&confirmed] { confirmed = true; });
    CBQuickFillWindowController sheet(editor, m_host ? &m_host->window() : m_services.mainWindow);
    sheet.adjustSize();
    sheet.move(quickFillPosition(sheet.size()));
    // Once shown its frame is known: the whole sheet, frame and all, stays on the screen.
    QTimer::singleShot(0, &sheet,
                       [&sheet] { sheet.move(quickFillPosition(sheet.frameGeometry().size())); });
    sheet.showModal();
    return confirmed;
}

void WindowAddWindow::selectAddedComics()
{
    const std::vector<model::CBComic*> added = m_adder.takeLastCollectiblesToSelect();
    if (!added.empty())
        m_services.lists.selectObjects(model::ObjectList{added.back()});
}

std::vector<model::CBComic*> WindowAddWindow::runForPaperbackIssues()
{
    if (host().isOpen())
        return {};
    AddWindow& window = host().window();
    window.setAddAsPaperbackEnabled(false);
    m_issuesForEditWindow.emplace();
    host().runAddWindow();
    std::vector<model::CBComic*> added = std::move(*m_issuesForEditWindow);
    m_issuesForEditWindow.reset();
    window.setAddAsPaperbackEnabled(true);
    m_services.lists.reloadOutlineView();
    return added;
}

void WindowAddWindow::run()
{
    if (host().isOpen())
        return;
    m_editAfterClose = false;
    // What earlier runs added counts as the collection's own.
    host();
    refreshOwnedSeries();
    refreshOwnSeriesTitles();
    host().runAddWindow();
    // The run saved its own adds; anything else changed meanwhile is saved now, and the lists
    // show what came in with the last added comic selected.
    if (m_services.save)
        m_services.save();
    m_services.lists.reloadOutlineView();
    selectAddedComics();
    // The list restores its selection on the next turn of the event loop; the edit window
    // opens on it after that.
    if (std::exchange(m_editAfterClose, false))
        QTimer::singleShot(0, this, [edit = m_services.editSelection] { edit(); });
}

bool WindowAddWindow::isModalWindowRunning() const
{
    return QApplication::activeModalWidget() != nullptr;
}

bool WindowAddWindow::isEditWindowOpen() const
{
    return m_services.isEditWindowOpen && m_services.isEditWindowOpen();
}

void WindowAddWindow::sendToEditWindow(const QStringList& barcodes)
{
    if (m_services.sendToEditWindow)
        m_services.sendToEditWindow(barcodes);
}

void WindowAddWindow::sendToAddWindow(const QStringList& barcodes)
{
    host().sendToAddWindow(barcodes);
}

void WindowAddWindow::beep()
{
    QApplication::beep();
}

bool WindowAddWindow::ownsItemWithBarcode(const QString& barcode) const
{
    for (model::Object* object : m_services.context.fetch({QStringLiteral("Comic")}).objects) {
        const auto* item = dynamic_cast<model::CBCollectible*>(object);
        if (item && item->getBarcode() == barcode)
            return true;
    }
    return false;
}

void WindowAddWindow::showOwnedItem(const QString& barcode)
{
    // The quick search filters the list on each change of its text.
    m_services.lists.searchField()->setText(barcode);
}

} // namespace cv::app

#include "moc_WindowAddWindow.cpp"
