/*
 * Creates the add window and its presenter on first use and keeps both for later calls. window()
 * obtains the presenter through presenter(), so the presenter always exists first, and the
 * destructor takes them down in the opposite order. A closed window is shown again by the next
 * runAddWindow(), not rebuilt.
 */
#include "online/widgets/AddWindowHost.h"

#include "online/AddWindowPresenter.h"
#include "online/widgets/AddWindow.h"

namespace cv
{

AddWindowHost::AddWindowHost(const SearchResultServices& services, CBAddController& pipeline,
                             document::UserDefaults& defaults, QString supportFolder,
                             QWidget* parentWindow)
    : m_services(services)
    , m_pipeline(pipeline)
    , m_defaults(defaults)
    , m_supportFolder(std::move(supportFolder))
    , m_parentWindow(parentWindow)
{
}

AddWindowHost::~AddWindowHost()
{
    // The window shows the presenter's models: it goes first.
    m_window.reset();
    m_presenter.reset();
}

AddWindowPresenter& AddWindowHost::presenter()
{
    if (!m_presenter)
        m_presenter = std::make_unique<AddWindowPresenter>(m_services, m_pipeline, m_defaults,
                                                           m_supportFolder);
    return *m_presenter;
}

AddWindow& AddWindowHost::window()
{
    if (!m_window)
        m_window = std::make_unique<AddWindow>(presenter(), m_defaults, m_parentWindow.data());
    return *m_window;
}

void AddWindowHost::sendToAddWindow(const QStringList& barcodes)
{
    // Made before the codes are delivered, so the window is already connected to the presenter and
    // follows the tab change.
    window();
    presenter().receiveBarcodes(barcodes);
}

int AddWindowHost::runAddWindow()
{
    AddWindow& addWindow = window();
    addWindow.centerOnMainWindow();
    return addWindow.showModal();
}

bool AddWindowHost::isOpen() const
{
    return m_window && m_window->isVisible();
}

} // namespace cv

#include "moc_AddWindowHost.cpp"
