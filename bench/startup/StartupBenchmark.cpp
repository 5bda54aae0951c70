// Times a launch of the real program from process start to the first paint of its document
// window, on the example database (unpacked on a first launch, reopened on a second) and on a
// generated database of 100,000 comics. Each launch gets empty home and XDG folders and the
// offscreen platform; the program is asked to quit after that paint and to print the steady
// clock at that moment. Prints the median of the runs, one figure a line as "name: value unit".
//
//   bench_startup [--runs N] [--store PATH] [--app PATH]
//
// --store copies a ready store of 100,000 comics (as bench_comics writes it) into the package
// instead of generating one.

#include "ComicGenerator.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "model/store/Context.h"
#include "model/store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{

constexpr int kComics = 100000;
constexpr int kTimeoutMs = 120000;

qint64 steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An environment with nothing of the user's: a first launch sees empty folders.
QProcessEnvironment isolatedEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// One launch: seconds from starting the process to the end of the window's first paint, or
// nullopt when the program never painted it.
std::optional<double> timeLaunch(const QString& app, const QString& home,
                                 const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(home));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList line{QStringLiteral("--exit-after-first-paint")};
    line << arguments;
    const qint64 start = steadyMicroseconds();
    process.start(app, line);
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "the program did not finish: %s\n",
                     qPrintable(process.readAllStandardError()));
        return std::nullopt;
    }
    const QByteArray marker = "first_paint_steady_us: ";
    for (const QByteArray& out : process.readAllStandardOutput().split('\n')) {
        if (out.startsWith(marker))
            return double(out.mid(marker.size()).toLongLong() - start) / 1e6;
    }
    std::fprintf(stderr, "no paint reported (exit %d): %s\n", process.exitCode(),
                 qPrintable(process.readAllStandardError()));
    return std::nullopt;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void print(const char* name, double value)
{
    std::printf("%s: %.3f s\n", name, value);
    std::fflush(stdout);
}

// A database package of `kComics` generated comics, or holding a copy of `store`.
bool makeLargePackage(const QString& path, const QString& store)
{
    using namespace cv;
    const document::DatabasePackage package(path);
    if (!store.isEmpty()) {
        return QDir().mkpath(package.imagesPath()) && QFile::copy(store, package.storePath());
    }
    document::DocumentPreferences preferences;
    document::PackageError error;
    const model::SchemaMapping& mapping = document::documentSchemaMapping();
    auto created = package.create(mapping, preferences, document::BundleInfo::userSeed(), &error);
    if (!created) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return false;
    }
    model::Context context(*created, mapping, model::Context::Role::Main);
    bench::generateComics(context, kComics);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    int runs = 3;
    QString store;
    QString app = QStringLiteral(CV_APP_BINARY);
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--runs")
            runs = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == u"--store")
            store = arguments[i + 1];
        else if (arguments[i] == u"--app")
            app = arguments[i + 1];
    }

    QTemporaryDir work;
    std::vector<double> first, again, large;
    for (int run = 0; run < runs; ++run) {
        const QString home = work.filePath(QStringLiteral("example-%1").arg(run));
        if (const auto seconds = timeLaunch(app, home, {}))
            first.push_back(*seconds);
        if (const auto seconds = timeLaunch(app, home, {}))
            again.push_back(*seconds);
    }
    print("first_window_example", median(first));
    print("first_window_example_reopened", median(again));

    const QString package = work.filePath(QStringLiteral("Large.vdxp"));
    if (!makeLargePackage(package, store))
        return 1;
    for (int run = 0; run < runs; ++run) {
        const QString home = work.filePath(QStringLiteral("large-%1").arg(run));
        if (const auto seconds = timeLaunch(app, home, {package}))
            large.push_back(*seconds);
    }
    print("first_window_100k", median(large));
    return first.empty() || large.empty() ? 1 : 0;
}
