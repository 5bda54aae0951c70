#pragma once

#include <QObject>

#include <functional>

class QAction;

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

namespace cv::model
{
class Context;
} // namespace cv::model

namespace cv::mainwindow
{
class ActionRegistry;
class CBLayoutWindowController;
} // namespace cv::mainwindow

namespace cv::app
{

// Database > User Defined Fields...: the "UserDefinedFields" window over the open database, run
// modally. When it closes the document window shows the fields as they are now without a
// restart: the folder tree, the list's columns and sorting (the selection kept), the details, the
// statistics menu and the column and sort field menus are made again. The same happens once an
// opening database has read its fields, as the window was made before they were known.
class WindowUserDefinedFields final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        PreferenceStore& preferences;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
        mainwindow::ActionRegistry& actions;
        // Writes the open database's changes.
        std::function<void()> saveChanges;
        std::function<void()> refreshDetails;
        // The statistics, column-field and sort-field menus again.
        std::function<void()> rebuildMenus;
    };

    WindowUserDefinedFields(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowUserDefinedFields() override;

    void manageUserDefinedFields();

private:
    void runWindow(model::Context& context);
    // The folders, columns, sorting, details and menus made again, the selection kept.
    void rebuildKeepingSelection();
    void rebuildWindow();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
};

} // namespace cv::app
