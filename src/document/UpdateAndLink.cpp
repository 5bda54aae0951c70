/*
 * Carries the update and link commands from the menu to the online windows. Each command picks its
 * items, either the main window's selection or the whole document. Linking ends in showLinkWindow
 * and updating in updateItems, and both open nothing for an empty list. An update passes through
 * the link offer, then the settings window, then the update itself, and takes a fresh selection
 * for the last step.
 */
#include "document/UpdateAndLink.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/ItemRemoval.h"
#include "document/MainWindowPort.h"
#include "document/SearchQueue.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "model/entities/CBCollectible.h"

#include <algorithm>

namespace cv::document
{

UpdateAndLink::UpdateAndLink(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                             OnlineWindows& windows, QString pluralItemNoun)
    : m_document(document)
    , m_window(window)
    , m_alerts(alerts)
    , m_windows(windows)
    , m_pluralItemNoun(std::move(pluralItemNoun))
{
}

std::vector<model::CBCollectible*> UpdateAndLink::selectedItems() const
{
    return collectiblesAmong(m_window.selectedObjects());
}

void UpdateAndLink::updateSelectedRootItems()
{
    const std::vector<model::CBCollectible*> items = selectedItems();
    if (items.empty())
        return;
    // One unlinked item is enough to ask, but a Yes hands over the whole selection, linked items
    // included.
    const bool anyUnlinked =
        std::any_of(items.begin(), items.end(), [](const auto* item) { return !item->isLinked(); });
    if (anyUnlinked) {
        AlertQuestion question;
        question.style = AlertStyle::Question;
        question.title = QStringLiteral("Unlinked %1 Found").arg(m_pluralItemNoun);
        question.message = QStringLiteral("You have selected %1 that are not linked to Ostrel. "
                                          "Would you like to link those now?")
                               .arg(m_pluralItemNoun.toLower());
        question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
        // These are positions in the buttons list: 0 is Yes and 1 is No. The test on the answer
        // relies on the same order.
        question.defaultButton = 0;
        question.escapeButton = 1;
        if (m_alerts.ask(question) == 0)
            showLinkWindow(items, true);
    }
    // Reached after Yes and No alike, so declining to link does not cancel the update.
    continueUpdatingItems(true);
}

void UpdateAndLink::continueUpdatingItems(bool settingsWindowAllowed)
{
    // Only a false from runUpdateSettings stops the update. Any setting other than 1, such as the
    // 0 read for an absent key, skips that window and updates directly.
    bool proceed = true;
    if (settingsWindowAllowed &&
        m_document.defaults().intValue(QString::fromLatin1(kShowAddUpdateWindowKey)) == 1)
        proceed = m_windows.runUpdateSettings();
    if (proceed)
        updateItems();
}

void UpdateAndLink::updateItems()
{
    // The selection is read again: linking may have changed what the items hold.
    const std::vector<model::CBCollectible*> items = selectedItems();
    if (items.empty())
        return;
    m_windows.runUpdate(SearchQueues::toUpdate(items));
}

void UpdateAndLink::showLinkWindow(const std::vector<model::CBCollectible*>& items,
                                   bool linkAndUpdate)
{
    if (items.empty())
        return;
    // The cloud flag is read at this moment, so setLinkingFromCloud has to be called before the
    // link command.
    m_windows.runLink(SearchQueues::toLink(items, m_linkingFromCloud), linkAndUpdate);
}

void UpdateAndLink::linkAllRootItems()
{
    showLinkWindow(m_document.allItems(), false);
}

void UpdateAndLink::linkSelectedRootItems()
{
    showLinkWindow(selectedItems(), false);
}

void UpdateAndLink::linkAndUpdateAllRootItems()
{
    showLinkWindow(m_document.allItems(), true);
    continueUpdatingItems(false);
}

} // namespace cv::document
