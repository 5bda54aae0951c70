#include "editing/widgets/CBComicEditSheet.h"

#include "editing/EditNeighbours.h"
#include "model/core/KindCast.h"
#include "model/entities/CBComic.h"

#include <memory>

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

CBEditItemWindow::Host
CBComicEditSheet::hostSteppingThrough(const std::vector<model::CBCollectible*>& items,
                                      const QList<model::CBComic*>& edited) const
{
    CBEditItemWindow::Host host = m_host;
    // Several comics are edited in place, never stepped through: the list of every comic is not
    // gathered for them.
    if (edited.size() != 1) {
        host.canSelectNeighbour = [](int) { return false; };
        host.selectNeighbour = [](int) -> std::optional<CBEditItemWindow::Items> {
            return std::nullopt;
        };
        return host;
    }
    // Previous and Next step through the comics of the list, in its order, one comic at a time.
    QList<model::CBCollectible*> listed;
    for (model::CBCollectible* item : items) {
        if (dynamic_cast<model::CBComic*>(item))
            listed.append(item);
    }
    auto neighbours = std::make_shared<EditNeighbours>(listed, edited.first());
    host.canSelectNeighbour = [neighbours](int step) { return neighbours->canMove(step); };
    host.selectNeighbour = [neighbours](int step) -> std::optional<CBEditItemWindow::Items> {
        if (model::CBCollectible* next = neighbours->move(step)) {
            // As for the comics the edit was opened on: the window shows the texts the comic
            // derives from its related records.
            next->loadTransients();
            return CBEditItemWindow::Items{next};
        }
        return std::nullopt;
    };
    return host;
}

void CBComicEditSheet::open(const std::vector<model::CBCollectible*>& items,
                            const std::vector<model::CBCollectible*>& selected)
{
    // The selection holds each item once: the comics are taken as they come, with no set of
    // them made again for a large selection.
    QList<model::CBComic*> comics;
    comics.reserve(qsizetype(selected.size()));
    for (model::CBCollectible* item : selected) {
        if (auto* comic = model::kindCast<model::CBComic>(item))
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
    m_window = new CBComicEditWindow(comics, m_context, m_undoStack, m_alerts,
                                     hostSteppingThrough(items, comics), m_settings, m_mainWindow);
    m_window->beginSheet(m_mainWindow, [this](int code) {
        // The window deletes itself later; the next edit must not wait for that.
        m_window = nullptr;
        if (m_ended)
            m_ended(code);
    });
}

void CBComicEditSheet::setIsAddedManually(bool added)
{
    if (m_window)
        m_window->setAddedManually(added);
}

} // namespace cv
