#pragma once

#include <QObject>
#include <QPointer>

class QMenu;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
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

namespace cv::app
{

class WindowCommands;

// The document window's import, export and file-maintenance commands: File > Import and
// File > Export, and the Database menu's image items. Each opens its window modally over the
// open database, with the settings read from the user's defaults.
class WindowExchange final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
    };

    static constexpr char kRunXMLExport[] = "runXMLExport";

    WindowExchange(mainwindow::CBLayoutWindowController& window, WindowCommands& commands,
                   Services services);
    ~WindowExchange() override;

    QMenu* importMenu() const { return m_import; }
    QMenu* exportMenu() const { return m_export; }

private:
    void addFileMenus();
    void routeCommands();
    void runXMLExport();

    mainwindow::CBLayoutWindowController& m_window;
    WindowCommands& m_commands;
    Services m_services;
    QPointer<QMenu> m_import;
    QPointer<QMenu> m_export;
};

} // namespace cv::app
