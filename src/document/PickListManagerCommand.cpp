/*
 * Runs the pick-list manager under a flag that refuses a second opening meanwhile, then refreshes
 * the main window where the sender calls for it.
 */
#include "document/PickListManagerCommand.h"

#include "document/CommandWindows.h"
#include "document/MainWindowPort.h"

#include <utility>

namespace cv::document
{

PickListManagerCommand::PickListManagerCommand(MainWindowPort& window, PickListManager& manager)
    : m_window(window)
    , m_manager(manager)
{
}

bool PickListManagerCommand::editLookupLists(Sender sender, const QString& listToShow)
{
    if (m_open)
        return false;
    m_open = true;
    // Restored to true before the run, so a ban on merging covers one opening.
    const bool allowMerge = std::exchange(m_allowMerge, true);
    m_manager.run(listToShow, allowMerge);
    m_open = false;
    if (sender == Sender::MenuOrToolbar) {
        m_window.reloadOutlineView();
        m_window.refreshDetails();
    }
    return true;
}

} // namespace cv::document
