#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;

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
class ActionRegistry;
class CBLayoutWindowController;
} // namespace cv::mainwindow

namespace cv::app
{

// The settings windows of a document window, at the end of its Edit menu: Field Names, Field
// Defaults and Preferences (Ctrl+,). The preferences store each change as it is made, in the
// user defaults or, for the index number, in the open database; when the window closes the
// document window shows the changed settings at once (folders, columns, details). Field Names
// renames the list's headers as soon as it is confirmed. The window exists only while a database
// is open, so the items are too. Made once the window's lists are bound; the window keeps it as a
// document part.
class WindowPreferences final : public QObject
{
    Q_OBJECT
public:
    // The action names the menus and other windows reach these commands by.
    static constexpr char kShowPreferences[] = "showPreferences";
    static constexpr char kShowOnlineSearch[] = "showOnlineSearch";
    static constexpr char kShowAutoCapitalization[] = "showAutoCapitalization";
    static constexpr char kShowRecognizedArticles[] = "showRecognizedArticles";
    static constexpr char kShowFolders[] = "showFolders";
    static constexpr char kFieldNames[] = "fieldNames";
    static constexpr char kFieldDefaults[] = "fieldDefaults";

    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        CBApplicationDelegate& registry;
        Alerts& alerts;
        UrlOpener& urlOpener;
        mainwindow::ActionRegistry& actions;
        // The menu the items are appended to.
        QMenu* editMenu = nullptr;
        std::function<void()> refreshDetails;
        std::function<void()> updateStatisticsMenu;
    };

    WindowPreferences(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowPreferences() override;

    // The phone scanner page: its settings button opens `openSettings` over the preferences
    // window, and `extras` adds its own controls to the page (the scanners give both).
    void setPhoneScannerPage(std::function<void(QWidget* parent)> openSettings,
                             std::function<QWidget*(QWidget* parent)> extras)
    {
        m_openPhoneScanner = std::move(openSettings);
        m_phoneScannerExtras = std::move(extras);
    }

    // Runs the preferences window modally on `page` (0: the first page), then shows the changed
    // settings in the document window.
    void showPreferences(int page = 0);
    void showFieldNames();
    void showFieldDefaults();

private:
    void addMenuItems();
    // The list's columns again (new labels, the folder count column), keeping the selection.
    void rebuildColumns();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    QList<QPointer<QAction>> m_items;
    std::function<void(QWidget*)> m_openPhoneScanner;
    std::function<QWidget*(QWidget*)> m_phoneScannerExtras;
};

} // namespace cv::app
