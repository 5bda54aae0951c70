#pragma once

#include "app/commands/DocumentAdapters.h"
#include "document/CommandWindows.h"
#include "document/PickListManagerCommand.h"
#include "foundation/QtScheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class CBComicDocument;
class UserDefaults;
} // namespace cv::document

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::model
{
class CBItem;
}

namespace cv::userfields
{
class LookupItemList;
}

namespace cv::app
{

class WindowCommands;
class WindowDetails;

// The pick-list manager of a document window: Database > Edit Pick Lists..., the toolbar's
// Pick Lists item, the folder menu's "Edit <field>" and "Manage <field> List" and the edit
// window's pick-list buttons all open it, one at a time, through the document's command.
class WindowPickLists final : public QObject, private document::PickListManager
{
    Q_OBJECT
public:
    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
        UrlOpener& urlOpener;
    };

    // `commands` and `details` are the window's parts; each must outlive this one.
    WindowPickLists(mainwindow::CBLayoutWindowController& window, WindowCommands& commands,
                    WindowDetails& details, Services services);
    ~WindowPickLists() override;

    document::PickListManagerCommand& command() { return m_command; }
    // The manager's window while it runs; nullptr otherwise.
    userfields::LookupItemList* openWindow() const { return m_open; }

    // Opens the manager on a list with a value's name chosen and merging off: the edit
    // window's pick-list buttons.
    void openFromEditWindow(const QString& list, const QString& preselected);

private:
    void run(const QString& listToShow, bool allowMerge) override;
    void openFromFolderMenu(QAction* sender, bool editValue);
    void routeCommands();

    mainwindow::CBLayoutWindowController& m_window;
    WindowCommands& m_commands;
    Services m_services;
    ListWindowPort m_windowPort;
    document::PickListManagerCommand m_command;
    QtScheduler m_scheduler;
    // What the next opening starts on, set by the opener just before it runs.
    QString m_displayNameToEdit;
    model::CBItem* m_itemToEdit = nullptr;
    userfields::LookupItemList* m_open = nullptr;
};

} // namespace cv::app
