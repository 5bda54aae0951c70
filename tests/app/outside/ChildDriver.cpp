/*
 * Drives the program as a child process over a line protocol: commands go to its standard input,
 * and answers come back as "note", "row", "done" and "failed" lines on its standard output. start
 * and run both end in waitFor, which takes lines from readLine against one clock and gathers them
 * into a Reply until the expected line, a different ending, the program's end or the timeout.
 * Error output goes to a file in the DriverHome, from which failure messages quote, so the home
 * must outlive the driver.
 */
#include "ChildDriver.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace cv::test
{

using namespace Qt::StringLiterals;

// --- The home -----------------------------------------------------------------------------------

DriverHome::DriverHome()
{
    for (const char* sub : {"home/data", "home/config", "home/Documents", "tmp"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
}

QProcessEnvironment DriverHome::environment() const
{
    // Starts from the caller's own environment, so that variables such as PATH still reach the
    // child; the offscreen platform lets it run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, filePath(u"home"_s));
    environment.insert(u"XDG_DATA_HOME"_s, filePath(u"home/data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, filePath(u"home/config"_s));
    environment.insert(u"TMPDIR"_s, filePath(u"tmp"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return environment;
}

// --- The program --------------------------------------------------------------------------------

ChildDriver::ChildDriver(const DriverHome& home)
    : m_errorFile(home.filePath(u"driver-%1.log"_s.arg(quintptr(this), 0, 16)))
{
    // The error file is named after this object's address, so two drivers alive on one home write
    // to different files. Keeping the channels separate leaves only standard output for waitFor to
    // parse.
    m_process.setProcessEnvironment(home.environment());
    m_process.setStandardErrorFile(m_errorFile);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

ChildDriver::~ChildDriver()
{
    kill();
}

ChildDriver::Reply ChildDriver::start(const QString& packagePath, int createComics)
{
    QStringList arguments{u"--package"_s, packagePath};
    if (createComics > 0)
        arguments << u"--create"_s << QString::number(createComics);
    m_process.start(QStringLiteral(CV_APP_DRIVER), arguments);
    // Covers only the launch of the process; the opening has its own, longer limit below, and a
    // longer one still when comics are made first.
    if (!m_process.waitForStarted(30000)) {
        Reply reply;
        reply.failure = u"the program did not start: "_s + m_process.errorString();
        return reply;
    }
    return waitFor(u"done open"_s, createComics > 0 ? 300000 : 120000);
}

void ChildDriver::send(const QStringList& command)
{
    // A tab or line break inside a field would split it, so fields must hold neither. No event
    // loop need run here: the wait pushes the buffered bytes out before the caller sleeps or
    // kills.
    m_process.write(command.join(u'\t').toUtf8() + '\n');
    m_process.waitForBytesWritten(5000);
}

ChildDriver::Reply ChildDriver::run(const QStringList& command, int timeoutMs)
{
    send(command);
    return waitFor(u"done "_s + command.value(0), timeoutMs);
}

bool ChildDriver::readLine(QString* line, const QElapsedTimer& clock, int timeoutMs)
{
    // Complete lines already buffered are handed out first, even when the time is up or the
    // program has ended. Otherwise it waits in slices of at most a second, so 2500 ms left gives
    // waits of up to 1000, 1000 and 500.
    while (!m_process.canReadLine()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(int(std::min<qint64>(left, 1000)));
    }
    *line = QString::fromUtf8(m_process.readLine()).chopped(1);
    return true;
}

ChildDriver::Reply ChildDriver::waitFor(const QString& expected, int timeoutMs)
{
    Reply reply;
    QElapsedTimer clock;
    clock.start();
    QString line;
    while (readLine(&line, clock, timeoutMs)) {
        // Compared before the endings below, because the expected line is often itself a "done"
        // line.
        if (line == expected) {
            reply.done = true;
            return reply;
        }
        // A command that ended otherwise: what was waited for will not come.
        if (line.startsWith(u"failed "_s) || line.startsWith(u"done "_s)) {
            reply.failure = u"\"%1\" came instead of \"%2\""_s.arg(line, expected);
            return reply;
        }
        // "note removing a b c" is kept as key "removing" with value "a b c"; a repeated key keeps
        // its last value. Lines of no known kind are dropped.
        if (line.startsWith(u"note "_s))
            reply.notes.insert(line.section(u' ', 1, 1), line.section(u' ', 2));
        else if (line.startsWith(u"row "_s))
            reply.rows << line.mid(4);
    }
    if (m_process.state() == QProcess::NotRunning)
        reply.failure = u"the program ended (exit code %1) before \"%2\"; its last words: %3"_s
                            .arg(m_process.exitCode())
                            .arg(expected, errorTail());
    else
        reply.failure = u"no \"%1\" within %2 s; the program's last words: %3"_s.arg(expected)
                            .arg(timeoutMs / 1000)
                            .arg(errorTail());
    return reply;
}

QString ChildDriver::scalar(const QString& sql, QString* failure)
{
    // `failure` is written only when the query fails, so callers can start with an empty string
    // and test it afterwards. A query without rows gives an empty value and no failure.
    const Reply reply = run({u"sql"_s, sql});
    if (!reply.done && failure)
        *failure = reply.failure;
    return reply.rows.value(0);
}

void ChildDriver::kill()
{
    // Makes a second call harmless, as when the destructor follows quit or an earlier kill.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool ChildDriver::quit()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    send({u"quit"_s});
    // An end in time is not enough: a crash or an exit code other than 0 also gives false.
    if (m_process.waitForFinished(60000))
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    kill();
    return false;
}

QString ChildDriver::errorTail() const
{
    QFile file(m_errorFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return QString::fromUtf8(all.right(1500)).simplified();
}

// --- Packages -----------------------------------------------------------------------------------

bool copyFolder(const QString& from, const QString& to)
{
    // QFile::copy goes through a temporary file for each of the thousands of images: seconds.
    std::error_code error;
    // Copying onto an existing folder would mix its contents with those of `from`. The error_code
    // overloads report failure as false instead of throwing.
    if (std::filesystem::exists(QFile::encodeName(to).toStdString(), error))
        return false;
    std::filesystem::copy(QFile::encodeName(from).toStdString(),
                          QFile::encodeName(to).toStdString(),
                          std::filesystem::copy_options::recursive, error);
    return !error;
}

QString storeOf(const QString& packagePath)
{
    return packagePath + u"/Comic_data"_s;
}

} // namespace cv::test
