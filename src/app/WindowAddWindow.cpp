/*
 * Connects the online add window to the open database and to barcodes arriving from outside. The
 * window's host is created on first use and then kept, so a run and an incoming barcode share the
 * same window. Comics found there pass through the pipeline to the target and the adder, which
 * works on the main context. The class also serves the barcode intake, answering its questions
 * about open windows and owned comics and carrying out its requests.
 */
#include "app/WindowAddWindow.h"

#include "folders/CBTemplateManager.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLookupItem.h"
#include "model/store/Context.h"
#include "online/AddWindowPresenter.h"
#include "online/OwnedSeries.h"
#include "online/ReleaseListPresenter.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"

#include <QApplication>
#include <QLineEdit>

namespace cv::app
{

// The parameter has been moved from once m_services is set, so the later initialisers read the
// member. Members receive references to one another, which ties their lifetimes together.
WindowAddWindow::WindowAddWindow(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_environment(m_network, m_settings, m_services.alerts, m_services.urlOpener)
    , m_searchServices{m_environment, m_services.metadata, m_services.defaults}
    , m_adder(m_services.context, m_services.metadata, m_services.alerts)
    , m_target(m_adder)
    , m_pipeline(m_target, m_services.alerts, &m_services.notifications)
    , m_intake(m_scheduler, m_services.defaults, *this, *this)
{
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
        // Runs once per host, and only after m_host is set, because it works through that pointer.
        prepareWindow();
    }
    return *m_host;
}

// Reads the names of the stored series, skips nameless ones and returns them sorted. Sorting
// ignores case but removing duplicates does not, so "Saga" and "saga" both stay.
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
    const QStringList own = ownSeriesTitles();
    presenter.titleTab().setOwnSeriesTitles(own);
    // Daily updates list only the series the collection holds, matched by online id.
    if (auto* daily = dynamic_cast<ReleaseListPresenter*>(
            &presenter.tab(AddWindowPresenter::DailyUpdatesTab)))
        daily->setOwnedSeriesIDs(ownedSeriesIDs(m_services.context));
    m_host->window().setTemplates(m_services.templates);
}

void WindowAddWindow::run()
{
    // A second request while the window is open does nothing, so the save and the list reload
    // below belong to the run that opened it.
    if (host().isOpen())
        return;
    host().runAddWindow();
    // The run saved its own adds; anything else changed meanwhile is saved now, and the lists
    // show what came in.
    if (m_services.save)
        m_services.save();
    m_services.lists.reloadOutlineView();
}

bool WindowAddWindow::isModalWindowRunning() const
{
    // Counts modal widgets of the whole application, message boxes included.
    return QApplication::activeModalWidget() != nullptr;
}

bool WindowAddWindow::isEditWindowOpen() const
{
    // The callback is optional; without it the edit window counts as closed.
    return m_services.isEditWindowOpen && m_services.isEditWindowOpen();
}

void WindowAddWindow::sendToEditWindow(const QStringList& barcodes)
{
    if (m_services.sendToEditWindow)
        m_services.sendToEditWindow(barcodes);
}

void WindowAddWindow::sendToAddWindow(const QStringList& barcodes)
{
    // May create the host when barcodes arrive before the window was first used.
    host().sendToAddWindow(barcodes);
}

void WindowAddWindow::beep()
{
    QApplication::beep();
}

bool WindowAddWindow::ownsItemWithBarcode(const QString& barcode) const
{
    // Goes through the comics until one has exactly this barcode, so the cost grows with the
    // collection when none matches.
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
