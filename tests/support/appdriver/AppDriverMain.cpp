// app_driver --package <path> [--create <comics>]
//
// Opens the package (after making it, with a rich collection of that many comics, when --create
// is given) in the document window and plays the commands read from standard input (see
// AppDriver.h). The home, the settings file and the temporary folder are the ones the caller's
// environment names; the program ends with its parent.

#include "AppDriver.h"

#include "document/UserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QSocketNotifier>

#include <sys/prctl.h>

#include <csignal>
#include <unistd.h>

namespace
{

// Reads standard input as it comes and hands each whole line to the driver; the end of the input
// quits, as a closed pipe means the caller has gone.
class LineReader
{
public:
    explicit LineReader(cv::test::AppDriver& driver)
        : m_driver(driver)
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readSome(); });
    }

private:
    void readSome()
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            m_notifier.setEnabled(false);
            m_driver.enqueue(QStringLiteral("quit"));
            return;
        }
        m_partial.append(buffer, got);
        qsizetype end = 0;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
            if (!line.trimmed().isEmpty())
                m_driver.enqueue(line);
        }
    }

    cv::test::AppDriver& m_driver;
    QSocketNotifier m_notifier;
    QByteArray m_partial;
};

} // namespace

int main(int argc, char** argv)
{
    // A test that dies never leaves its program running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 1;
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCommandLineParser parser;
    const QCommandLineOption package(QStringLiteral("package"), QStringLiteral("The package."),
                                     QStringLiteral("path"));
    const QCommandLineOption create(QStringLiteral("create"),
                                    QStringLiteral("Make it with this many comics."),
                                    QStringLiteral("comics"));
    parser.addOptions({package, create});
    parser.process(application);
    if (!parser.isSet(package))
        return 2;

    // The test fixture under the driver gives each run a fresh home; this program stays in the
    // one it was given, so that a second run finds the settings and backups of the first.
    const QByteArray home[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"),
                               qgetenv("XDG_CONFIG_HOME")};
    cv::test::AppDriver driver(cv::document::UserDefaults::standardFilePath());
    qputenv("HOME", home[0]);
    qputenv("XDG_DATA_HOME", home[1]);
    qputenv("XDG_CONFIG_HOME", home[2]);

    const bool opened = parser.isSet(create)
                            ? driver.create(parser.value(package), parser.value(create).toInt())
                            : driver.open(parser.value(package));
    if (!opened)
        return 3;
    LineReader reader(driver);
    return driver.quitRequested() ? 0 : application.exec();
}
