#pragma once

#include <QString>

#include <vector>

namespace cv
{
class Alerts;
}

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{

class DocumentPort;
class MainWindowPort;
class OnlineWindows;

// The update and link commands: which items go to the online database's update and link windows,
// the offer to link unlinked items before an update, and the update-settings window before it.
class UpdateAndLink
{
public:
    static constexpr char kShowAddUpdateWindowKey[] = "kPreferencesShowAddUpdateWindow";

    UpdateAndLink(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                  OnlineWindows& windows, QString pluralItemNoun = QStringLiteral("Comics"));

    // Update: offers to link first when a selected item is not linked, then updates.
    void updateSelectedRootItems();
    // The update after the offer: the settings window first when allowed and wanted.
    void continueUpdatingItems(bool settingsWindowAllowed);

    void linkAllRootItems();
    void linkSelectedRootItems();
    // After adding from files: every item is linked and updated, then the selection updated
    // without the settings window.
    void linkAndUpdateAllRootItems();

    // The older cloud-collection sync links every item, those marked never to link included.
    void setLinkingFromCloud(bool linking) { m_linkingFromCloud = linking; }
    bool isLinkingFromCloud() const { return m_linkingFromCloud; }

private:
    std::vector<model::CBCollectible*> selectedItems() const;
    void showLinkWindow(const std::vector<model::CBCollectible*>& items, bool linkAndUpdate);
    void updateItems();

    DocumentPort& m_document;
    MainWindowPort& m_window;
    Alerts& m_alerts;
    OnlineWindows& m_windows;
    const QString m_pluralItemNoun;
    bool m_linkingFromCloud = false;
};

} // namespace cv::document
