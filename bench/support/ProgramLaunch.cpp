/*
 * Measures how long the real program takes to paint its first window, and prepares the database
 * package such a launch opens. The launch runs the program as a child process that prints its
 * paint moment as a steady-clock reading; subtracting a reading taken here just before the start
 * gives the duration, so both sides must use the same clock and unit. Failures are described on
 * stderr and returned as nullopt or false.
 */
#include "ProgramLaunch.h"

#include "document/DatabasePackage.h"
#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "model/store/Migration.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "model/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdio>

namespace cv::bench
{

namespace
{

constexpr int kTimeoutMs = 120000;

qint64 steadyMicroseconds()
{
    // On Linux the steady clock has one epoch for all processes, which is what makes a reading
    // printed by the child comparable with one taken here. Wall-clock time could be adjusted
    // between the two.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An environment with nothing of the user's: a first launch sees empty folders.
QProcessEnvironment isolatedEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Values inherited from the user's session would take precedence over HOME, so each folder is
    // redirected too: XDG_CACHE_HOME becomes home/xdg_cache_home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        // The XDG runtime folder has to be accessible to its owner alone; the others simply get
        // the same mode.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

std::optional<Launch> launchToFirstPaint(const QString& app, const QString& home,
                                         const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(home));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList line{QStringLiteral("--exit-after-first-paint")};
    line << arguments;
    const qint64 start = steadyMicroseconds();
    process.start(app, line);
    // False also when the program could not be started at all, not only after the 120 seconds.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end, so that its remaining error output can be read and
        // the QProcess is not destroyed while it still runs.
        process.waitForFinished();
        std::fprintf(stderr, "the program did not finish: %s\n",
                     qPrintable(process.readAllStandardError()));
        return std::nullopt;
    }
    const QByteArray marker = "first_paint_steady_us: ";
    const QByteArray resident = "first_paint_resident_kb: ";
    std::optional<Launch> launch;
    for (const QByteArray& out : process.readAllStandardOutput().split('\n')) {
        // With start at 5000000 and a printed 5750000 the launch took 0.75 seconds. The memory
        // line counts only after the paint line; 204800 kB become 200 MB.
        if (out.startsWith(marker))
            launch = Launch{double(out.mid(marker.size()).toLongLong() - start) / 1e6, 0};
        else if (launch && out.startsWith(resident))
            launch->residentMb = double(out.mid(resident.size()).toLongLong()) / 1024.0;
    }
    if (launch)
        return launch;
    std::fprintf(stderr, "no paint reported (exit %d): %s\n", process.exitCode(),
                 qPrintable(process.readAllStandardError()));
    return std::nullopt;
}

namespace
{

// Brings the store at `path` to the program's current version.
bool updateStore(const QString& path)
{
    const model::Schema& schema = document::documentSchemaMapping().schema();
    // The opened store is not kept: opening is wanted only for the migrations it runs on the file.
    try {
        model::Store::open(path, schema, model::Store::OpenMode::Existing,
                           document::documentMigrations(schema));
        return true;
    } catch (const model::StoreError& error) {
        std::fprintf(stderr, "the store copy could not be updated: %s\n",
                     qPrintable(error.message()));
        return false;
    }
}

} // namespace

// The steps run in order and stop at the first failure, leaving what was made so far. QFile::copy
// does not overwrite, so the package must not hold a store yet.
bool makePackageFromStore(const QString& packagePath, const QString& store)
{
    const document::DatabasePackage package(packagePath);
    // The copy is the program's to write, whatever the source's permissions. A store from an
    // older version is updated here, once: every timed launch is then an ordinary start.
    return QDir().mkpath(package.imagesPath()) && QFile::copy(store, package.storePath()) &&
           QFile::setPermissions(package.storePath(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           updateStore(package.storePath());
}

} // namespace cv::bench
