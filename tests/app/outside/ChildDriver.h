#pragma once

// The program in a process of its own (tests/support/appdriver): what the tests need to drive it
// from outside and to kill it at a chosen moment.

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace cv::test
{

// A home of its own for the program's runs: HOME, the XDG folders, the settings file and the
// temporary folder all lie inside, so that what a killed run leaves behind goes with it.
class DriverHome
{
public:
    DriverHome();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
};

// One run of the program, fed commands line by line. Killed when it goes.
class ChildDriver
{
public:
    struct Reply {
        bool done = false;
        // Why the command did not end as done: the program's own words, or what the wait saw.
        QString failure;
        QMap<QString, QString> notes;
        QStringList rows;
    };

    explicit ChildDriver(const DriverHome& home);
    ~ChildDriver();
    ChildDriver(const ChildDriver&) = delete;
    ChildDriver& operator=(const ChildDriver&) = delete;

    // Starts the program on the package (made first with `createComics` comics when given) and
    // waits until it has opened it.
    Reply start(const QString& packagePath, int createComics = 0);
    // Sends one command (fields joined by tabs) and waits until it is done or failed.
    Reply run(const QStringList& command, int timeoutMs = 120000);
    // Sends one command without waiting.
    void send(const QStringList& command);
    // Waits for the line `line` (notes and rows before it go into the reply).
    Reply waitFor(const QString& line, int timeoutMs = 120000);
    // The one value of the first row of `sql` as the program reads it; empty when the query
    // failed (the failure goes to `failure`).
    QString scalar(const QString& sql, QString* failure = nullptr);
    // Kills the program at once (SIGKILL) and waits for its end.
    void kill();
    // Asks the program to close its database and end; kills it when it does not in time. True
    // when it ended by itself.
    bool quit();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The end of what the program wrote on its error output, for failure messages.
    QString errorTail() const;

private:
    // Reads one line within the remaining time; empty and false when none came.
    bool readLine(QString* line, const QElapsedTimer& clock, int timeoutMs);

    QProcess m_process;
    QString m_errorFile;
};

// Copies the folder `from` (a package) to `to`, which must not exist.
bool copyFolder(const QString& from, const QString& to);

// The store file of a package.
QString storeOf(const QString& packagePath);

} // namespace cv::test
