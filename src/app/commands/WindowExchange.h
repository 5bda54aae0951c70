#pragma once

#include "exchange/CBXMLImport.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class PreferenceStore;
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

namespace cv::exchange
{
class BackgroundXMLImport;
class ProgressSheet;
} // namespace cv::exchange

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
        // The application preferences through the open document (the column and sort sets).
        PreferenceStore& preferences;
        // The application's New Collection command (asks where, then opens the new database in
        // this window); empty where there is none.
        std::function<void()> newDatabase = {};
    };

    static constexpr char kRunXMLExport[] = "runXMLExport";
    static constexpr char kRunXMLImport[] = "runXMLImport";
    static constexpr char kRunTxtExport[] = "runTxtExport";
    static constexpr char kRunTxtImport[] = "runTxtImport";
    static constexpr char kUpdateFileLinks[] = "updateFileLinks";
    static constexpr char kMoveImages[] = "moveImages";

    WindowExchange(mainwindow::CBLayoutWindowController& window, WindowCommands& commands,
                   Services services);
    ~WindowExchange() override;

    QMenu* importMenu() const { return m_import; }
    QMenu* exportMenu() const { return m_export; }
    // Imports the file into the open database, on a thread of its own, behind a progress sheet
    // on the window.
    void startXMLImport(const QString& file, const QString& coverFolder);
    bool isImporting() const;

    // Imports `file` into the database open in `window` the way File > Import > XML File... does
    // once the user has chosen it (progress sheet, worker, list refresh), and returns when the
    // import has ended and the window shows its result. For measuring the program's own path.
    static exchange::XMLImportOutcome
    importXMLThroughWindow(mainwindow::CBLayoutWindowController& window, const QString& file,
                           const QString& coverFolder = {});

signals:
    // The XML import started from this window has ended and the window shows its result.
    void xmlImportFinished(const cv::exchange::XMLImportOutcome& outcome);

private:
    void addFileMenus();
    void routeCommands();
    void runXMLExport();
    void runXMLImport();
    void runTxtExport();
    void runTxtImport();
    void removeOrphanImages();
    void addDatabaseItems();
    void updateFileLinks();
    void moveImages();
    // After a window changed stored paths: saved, and the window shows the new state.
    void pathsChanged();
    void xmlImportEnded(const exchange::XMLImportOutcome& outcome);

    mainwindow::CBLayoutWindowController& m_window;
    WindowCommands& m_commands;
    Services m_services;
    QPointer<QMenu> m_import;
    QPointer<QMenu> m_export;
    std::unique_ptr<exchange::BackgroundXMLImport> m_xmlImport;
    QPointer<exchange::ProgressSheet> m_progress;
};

} // namespace cv::app
