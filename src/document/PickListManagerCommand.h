#pragma once

#include <QString>

namespace cv::document
{

class MainWindowPort;
class PickListManager;

// Opens the pick-list manager, one at a time. Afterwards the folder panel and the details are
// refreshed only when a menu or toolbar item opened it: a field's button in the edit window
// refreshes its own window.
class PickListManagerCommand
{
public:
    enum class Sender { MenuOrToolbar, Control };

    PickListManagerCommand(MainWindowPort& window, PickListManager& manager);

    // False, doing nothing, while the manager is open.
    bool editLookupLists(Sender sender, const QString& listToShow = {});

    bool isOpen() const { return m_open; }
    // The next opening allows merging values; the edit window switches it off for one opening.
    bool allowLookupItemMerge() const { return m_allowMerge; }
    void setAllowLookupItemMerge(bool allow) { m_allowMerge = allow; }

private:
    MainWindowPort& m_window;
    PickListManager& m_manager;
    bool m_open = false;
    bool m_allowMerge = true;
};

} // namespace cv::document
