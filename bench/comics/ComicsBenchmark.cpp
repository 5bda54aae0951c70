// Opens a store of N synthetic comics (generated first when the file is missing) and prints, one
// figure a line as "name: value unit": loading comics, pick lists and persons into the main
// context against a raw SELECT of the same rows, find-or-create by name, a folder-style group-by
// on series, a CONTAINS[cd] search and the resident memory after loading; then the resident
// memory of the real program (launched on a package holding a copy of the store) after it first
// painted its window.
//
//   bench_comics [count=100000] [store path]
//
// A missing store is generated first by a child process (`bench_comics COUNT PATH
// --generate-only`), which then brings it to the program's current store version.

#include "ComicGenerator.h"
#include "ProgramLaunch.h"
#include "RawSelect.h"

#include "document/DocumentMigrations.h"

#include "model/core/KeyPath.h"
#include "model/core/Predicate.h"
#include "model/entities/CBItem.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/Migration.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <memory>

using namespace cv::model;

namespace
{

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The processor time this process used so far: on a busy machine the wall time of a phase also
// counts the time other processes held the processor.
double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

void generate(const QString& path, const SchemaMapping& mapping, int count)
{
    {
        auto store = Store::open(path, mapping.schema(), Store::OpenMode::CreateIfMissing);
        Context context(*store, mapping, Context::Role::Main);
        QElapsedTimer timer;
        timer.start();
        cv::bench::generateComics(context, count);
        print("generate_comics", double(timer.elapsed()) / 1000.0, "s");
    }
    // The program's own updates run here once, as on a collection kept from an older version:
    // every timed open then finds a store at the current version, as a user's ordinary start
    // does, instead of the first one paying the update (and the copy made before it).
    QElapsedTimer timer;
    timer.start();
    Store::open(path, mapping.schema(), Store::OpenMode::Existing,
                cv::document::documentMigrations(mapping.schema()));
    print("update_generated_store", double(timer.elapsed()) / 1000.0, "s");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("Comic_data"));
    SchemaMapping mapping(entityRegistry());
    if (argc > 3 && QByteArray(argv[3]) == "--generate-only") {
        generate(path, mapping, count);
        return 0;
    }
    // The store is written by a process of its own: the heap a generation leaves behind (freed,
    // but kept by the allocator) would otherwise count in the load's resident memory.
    if (!QFile::exists(path)) {
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedChannels);
        generator.start(QCoreApplication::applicationFilePath(),
                        {QString::number(count), path, QStringLiteral("--generate-only")});
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0 || !QFile::exists(path)) {
            std::fprintf(stderr, "the store could not be generated\n");
            return 1;
        }
    }

    QElapsedTimer timer;
    timer.start();
    const double processorBefore = processorSeconds();
    // As the document opens it: the pages are checked beside the load, which waits for the check.
    auto store = Store::open(path, mapping.schema(), Store::OpenMode::Existing,
                             cv::document::documentMigrations(mapping.schema()),
                             Store::IntactCheck::Alongside);
    auto context = std::make_unique<Context>(*store, mapping, Context::Role::Main);
    std::vector<Object*> comics;
    for (const QString& entity : cv::bench::loadedEntities()) {
        FetchRequest request;
        request.entityName = entity;
        FetchResult result = context->fetch(request);
        if (entity == u"Comic")
            comics = result.objects;
    }
    store->confirmIntact();
    const double load = double(timer.nsecsElapsed()) / 1e9;
    const double loadProcessor = processorSeconds() - processorBefore;
    print("open_and_load_100k_comics", load, "s");
    const double raw = cv::bench::rawSelectSeconds(*store, mapping);
    print("raw_select_same_rows", raw, "s");
    print("load_to_raw_ratio", raw > 0 ? load / raw : 0, "x");

    constexpr int lookups = 20000;
    timer.restart();
    for (int i = 0; i < lookups; ++i)
        CBItem::objectWithEntityNameAndProperty(QStringLiteral("CreditPerson"),
                                                QStringLiteral("DisplayName"),
                                                Value(cv::bench::personName(i % 4000)), *context);
    print("find_or_create_by_name", double(timer.nsecsElapsed()) / 1e3 / lookups, "us");

    timer.restart();
    // A folder groups by the key path its row names, compiled once when the tables were linked.
    const KeyPath seriesName(u"Series.DisplayName");
    QHash<QString, int> groups;
    for (const Object* comic : comics)
        ++groups[seriesName.evaluate(*comic).toString()];
    print("group_by_series", double(timer.nsecsElapsed()) / 1e6, "ms");

    timer.restart();
    const Predicate search =
        Predicate::parse(u"Title CONTAINS[cd] %@", {Value(QStringLiteral("spider"))});
    int hits = 0;
    for (const Object* comic : comics)
        hits += search.evaluate(*comic) ? 1 : 0;
    print("contains_cd_search", double(timer.nsecsElapsed()) / 1e6, "ms");
    print("resident_memory_after_load", residentMegabytes(), "MB");
    const size_t comicCount = comics.size();
    // The program's own figure, once this process has let go of its store.
    context.reset();
    store.reset();
    QTemporaryDir launchFolder;
    const QString package = launchFolder.filePath(QStringLiteral("Large.vdxp"));
    const auto launch = cv::bench::makePackageFromStore(package, path)
                            ? cv::bench::launchToFirstPaint(
                                  QStringLiteral(CV_APP_BINARY),
                                  launchFolder.filePath(QStringLiteral("home")), {package})
                            : std::nullopt;
    if (launch)
        print("resident_memory_after_first_screen", launch->residentMb, "MB");
    std::fprintf(stderr, "comics %zu, series groups %lld, search hits %d\n", comicCount,
                 qint64(groups.size()), hits);
    std::fprintf(stderr, "open and load processor time: %.3f s\n", loadProcessor);
    return launch ? 0 : 1;
}
