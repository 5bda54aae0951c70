#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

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

namespace cv::exchange
{
class ServiceDiscovery;
}

namespace cv::mainwindow
{
class ActionRegistry;
class CBLayoutWindowController;
} // namespace cv::mainwindow

namespace cv::app
{

// File > Export to the mobile app (`runMobileExport:`): opens the "MobileExport" window modally
// over the document window, with the devices the avahi daemon finds, the folder the user last
// chose and the main window's selection.
class WindowMobileExport final : public QObject
{
    Q_OBJECT
public:
    static constexpr char kActionName[] = "runMobileExport:";

    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
        UrlOpener& urlOpener;
        mainwindow::ActionRegistry& actions;
    };

    WindowMobileExport(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowMobileExport() override;

    QAction* action() const { return m_action; }
    void runMobileExport();

private:
    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    QPointer<QAction> m_action;
};

} // namespace cv::app
