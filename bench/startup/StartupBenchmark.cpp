// Times a launch of the real program from process start until its document window has painted
// and nothing has painted for 50 ms since (the end of the last paint counts), on the example
// database (unpacked on a first launch, reopened on a second) and on a generated database of
// 100,000 comics, and beside each launch on that database the raw SELECT of the rows its load reads
// (first_window_to_raw_ratio). Each launch gets empty home and XDG folders and the offscreen
// platform; the program is asked to quit at that quiet moment and to print the steady clock at the
// end of that last paint, and its resident memory then. Prints the median of the runs, one figure a
// line as "name: value unit".
//
//   bench_startup [--runs N] [--store PATH] [--app PATH]
//
// --store copies a ready store of 100,000 comics (as bench_comics writes it) into the package
// instead of generating one.

#include "ComicGenerator.h"
#include "ProgramLaunch.h"
#include "RawSelect.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentMigrations.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{

constexpr int kComics = 100000;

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
    if (!store.isEmpty())
        return bench::makePackageFromStore(path, store);
    const document::DatabasePackage package(path);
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

// The raw SELECT of the rows the program's load reads from the package's store.
double rawSelectSeconds(const QString& packagePath)
{
    using namespace cv;
    const model::SchemaMapping& mapping = document::documentSchemaMapping();
    const document::DatabasePackage package(packagePath);
    const auto store =
        model::Store::open(package.storePath(), mapping.schema(), model::Store::OpenMode::Existing,
                           document::documentMigrations(mapping.schema()));
    return bench::rawSelectSeconds(*store, mapping);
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
        if (const auto launch = cv::bench::launchToFirstPaint(app, home, {}))
            first.push_back(launch->seconds);
        if (const auto launch = cv::bench::launchToFirstPaint(app, home, {}))
            again.push_back(launch->seconds);
    }
    print("first_window_example", median(first));
    print("first_window_example_reopened", median(again));

    const QString package = work.filePath(QStringLiteral("Large.vdxp"));
    if (!makeLargePackage(package, store))
        return 1;
    std::vector<double> raw, resident;
    for (int run = 0; run < runs; ++run) {
        const QString home = work.filePath(QStringLiteral("large-%1").arg(run));
        if (const auto launch = cv::bench::launchToFirstPaint(app, home, {package})) {
            large.push_back(launch->seconds);
            resident.push_back(launch->residentMb);
        }
        // Beside each launch, on the machine as loaded as it was: the same rows read raw.
        raw.push_back(rawSelectSeconds(package));
    }
    print("first_window_100k", median(large));
    print("raw_select_same_rows", median(raw));
    std::printf("first_window_to_raw_ratio: %.3f x\n",
                median(raw) > 0 ? median(large) / median(raw) : 0);
    std::printf("resident_memory_after_first_screen: %.1f MB\n", median(resident));
    std::fflush(stdout);
    return first.empty() || large.empty() ? 1 : 0;
}
