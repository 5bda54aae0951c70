#include "editing/widgets/CBComicEditSheet.h"

#include "model/entities/CBComic.h"

namespace cv
{

CBComicEditSheet::CBComicEditSheet(QWidget* mainWindow, model::ObjectContext& context,
                                   QUndoStack& undoStack, Alerts& alerts,
                                   CBEditItemWindow::Host host,
                                   CBComicEditWindow::Settings settings,
                                   std::function<void(int)> ended)
    : m_mainWindow(mainWindow)
    , m_context(context)
    , m_undoStack(undoStack)
    , m_alerts(alerts)
    , m_host(std::move(host))
    , m_settings(std::move(settings))
    , m_ended(std::move(ended))
{
}

CBComicEditSheet::~CBComicEditSheet()
{
    // A window still open would report to a sheet that is gone.
    delete m_window.data();
}

void CBComicEditSheet::open(const std::vector<model::CBCollectible*>& /*items*/,
                            const std::vector<model::CBCollectible*>& selected)
{
    QList<model::CBComic*> comics;
    for (model::CBCollectible* item : selected) {
        if (auto* comic = dynamic_cast<model::CBComic*>(item); comic && !comics.contains(comic))
            comics.append(comic);
    }
    // One edit at a time; the document asks for no second one while a window is open.
    if (m_window)
        return;
    if (comics.isEmpty()) {
        if (m_ended)
            m_ended(CBWindowController::kCancelled);
        return;
    }
    m_window = new CBComicEditWindow(comics, m_context, m_undoStack, m_alerts, m_host, m_settings,
                                     m_mainWindow);
    m_window->beginSheet(m_mainWindow, [this](int code) {
        // The window deletes itself later; the next edit must not wait for that.
        m_window = nullptr;
        if (m_ended)
            m_ended(code);
    });
}

} // namespace cv
