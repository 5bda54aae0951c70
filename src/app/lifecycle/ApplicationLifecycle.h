#pragma once

#include <QString>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

class DocumentOpener;

// The application's start-up and shutdown, in the order the application has always followed,
// free of widgets: what it needs of the open database, the browser and the field registry
// comes in through interfaces.
class ApplicationLifecycle
{
public:
    struct Services {
        document::UserDefaults& defaults;
        DocumentOpener& documents;
        UrlOpener& urlOpener;
        // Writes the field-names file at shutdown; may be null.
        const CBApplicationDelegate* registry = nullptr;
        // Where the example database lives and the archive it is unpacked from (empty when this
        // build carries none).
        QString examplePath;
        QString exampleArchive;
        // Asked when the database cannot be saved at quit; none: the quit goes ahead.
        Alerts* alerts = nullptr;
    };

    explicit ApplicationLifecycle(Services services);

    // At creation, before the registered defaults exist: the template defaults, and the add-files
    // window is marked closed.
    void setupDefaults();
    // Before databases open: the debug log when asked for (else no debug or information lines
    // reach standard error), then the registered defaults.
    void willFinishLaunching(bool debugLogRequested);
    // When launch completes: the old split sizes go once, the example is unpacked when missing,
    // the launch is counted, the last database (else the example) opens, and the one-time
    // conversions of older settings run.
    void didFinishLaunching();
    // Before the user's Quit goes ahead: the open database is saved. When that fails the user
    // chooses: try again, quit without saving (the unsaved changes are dropped), or cancel, which
    // answers false and leaves the program running with the changes kept.
    bool shouldTerminate();
    // The same before the open database closes (Close Without Saving).
    bool shouldCloseDocument();
    // When the user quits: settings flushed, the database saved and closed, the log closed last.
    void willTerminate();

    // Launches completed so far.
    qint64 runCount() const;

    // The address of the maker's page opened on the first launch; empty while the maker's site
    // is not set.
    QString installCompletedAddress() const;

private:
    bool saveOrAsk(const QString& leaveButton, const QString& loss);
    void dropOldSplitSizes();
    void installExample();
    void countLaunch();
    void reopenLastDatabase();
    void copyOldDownloadSettings();
    void renumberBackCoverSetting();

    Services m_services;
};

} // namespace cv::app
