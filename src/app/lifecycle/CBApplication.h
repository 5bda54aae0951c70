#pragma once

#include "app/commands/WindowDatabaseCommands.h"
#include "app/lifecycle/AppVersion.h"
#include "app/lifecycle/RowHeights.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

#include <memory>

namespace cv::document
{
struct PackageError;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

class KeyEventFilter;

// The application object: the one QApplication of the process. It owns the application's
// services and the open database, runs start-up and shutdown, and answers what every window
// asks of the application: versions, the list font and its row heights, the date lists, the
// support folder.
class CBApplication : public QApplication
{
    Q_OBJECT
    Q_PROPERTY(QFont defaultFont READ defaultFont WRITE setDefaultFont NOTIFY defaultFontChanged)
    Q_PROPERTY(QString defaultFontName READ defaultFontName NOTIFY defaultFontChanged)
    Q_PROPERTY(QStringList arrayOfYears READ arrayOfYears CONSTANT)
    Q_PROPERTY(QStringList arrayOfMonths READ arrayOfMonths CONSTANT)
    Q_PROPERTY(QStringList arrayOfDays READ arrayOfDays CONSTANT)
public:
    CBApplication(int& argc, char** argv);
    ~CBApplication() override;

    static CBApplication* shared();

    // Launches (the command line read, databases opened, the start window when none is) and runs
    // the event loop; answers the exit code.
    int run();

    static AppVersion version() { return AppVersion::current(); }

    QFont defaultFont() const { return m_defaultFont; }
    QString defaultFontName() const { return m_defaultFont.family(); }
    double tableRowHeight() const { return m_rowHeights.tableRowHeight; }
    double sourceListRowHeight() const { return m_rowHeights.sourceListRowHeight; }
    // Makes `font` the list font and derives the row heights; while a database is open the font
    // is also stored as the user's choice.
    void setDefaultFont(const QFont& font);

    // Built on first use; the years keep the year of that first use for the whole run.
    QStringList arrayOfYears() const;
    QStringList arrayOfMonths() const;
    QStringList arrayOfDays() const;

    bool hasMainWindowDocument() const;
    // A new path in the temporary folder; nothing is created.
    static QString temporaryFile();
    // The application's support folder, made when missing; empty when it cannot be.
    static QString supportFolder();

    KeyEventFilter& keyEventFilter() const;

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    void defaultFontChanged();

private:
    // Gives a new document window the open database's lists.
    void bindDocumentWindow(mainwindow::CBLayoutWindowController& window);
    // What the window's database commands ask of the application.
    ApplicationCommands applicationCommands();
    struct Services;

    void newDocument();
    void openDocument();
    void openRecent(const QString& path);
    void closeDocument();
    void quitApplication();
    // The shutdown sequence, once.
    void terminate();
    void updateStartWindow();
    // Whether the open database may close or give way to another now; when not, the user is told
    // why under `failureTitle`.
    bool documentMayGo(const QString& failureTitle);
    void reportFailure(const QString& title, const document::PackageError& error);

    QFont m_defaultFont;
    RowHeights m_rowHeights;
    mutable QStringList m_years;
    bool m_terminated = false;
    std::unique_ptr<Services> m_services;
};

} // namespace cv::app
