// Exports generated collections to XML and imports the file into a new store, printing one
// figure a line as "name: value unit": the export of 10,000 comics, the package for the mobile
// app of the same comics, their import, the resident memory the import added, and the export of
// 100,000 comics (which must grow linearly).
//
//   bench_exchange [--export-only] [--export-import] [--stores DIR] [small=10000] [large=100000]
//
// --export-only skips the import; --stores keeps the generated stores and the exported files in
// DIR and reuses the stores on the next run, so runs compared back to back export the same stores
// without generating them, and their files can be compared. With --stores the small store is also
// written as text with every column the lists offer ("small.txt", untimed), so a change to the
// walk both exports share can be checked byte for byte. A large count of 0 leaves out the large
// export, for timing the import alone. --export-import writes the imported store to DIR as
// "imported.xml" afterwards (untimed), so a change to the import can be checked against the
// earlier file byte for byte, clock readings and the random hashes aside.

#include "ComicGenerator.h"

#include "exchange/CBMobileExport.h"
#include "exchange/CBTxtExport.h"
#include "exchange/CBXMLExport.h"
#include "exchange/CBXMLImport.h"
#include "model/core/Object.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "registry/CBComicApplicationDelegate.h"
#include "registry/ComicRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

using namespace cv;
using namespace cv::model;

namespace
{

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Seconds of processor time this process has used: on a loaded machine it varies far less than
// the time on the clock.
double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

struct Timing {
    double wall = 0;
    double processor = 0;
};

void printTiming(const char* name, const Timing& timing)
{
    print(name, timing.wall, "s");
    print((std::string(name) + "_cpu").c_str(), timing.processor, "s");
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

// Seconds the export of every comic of the store at `storePath` to `target` took.
Timing exportAll(const QString& storePath, const SchemaMapping& mapping,
                 const CBApplicationDelegate& registry, const QString& target)
{
    auto store = Store::open(storePath, mapping.schema(), Store::OpenMode::Existing);
    // The export's worker reads through a background context, as here.
    Context context(*store, mapping, Context::Role::Background);
    QElapsedTimer timer;
    timer.start();
    const double processorBefore = processorSeconds();
    std::vector<Object*> comics;
    {
        // As the worker's first look-up, in one read transaction.
        const Context::ReadScope reading(context);
        comics = context.fetch({QStringLiteral("Comic")}).objects;
    }
    exchange::CBXMLExport exporter;
    std::optional<exchange::ExportOutcome> outcome;
    QObject::connect(&exporter, &exchange::CBXMLExport::finished,
                     [&](const exchange::ExportOutcome& o) { outcome = o; });
    exchange::XMLExportHead head;
    head.creationDate = QDateTime::currentDateTime();
    exporter.startExport(target, head, context, registry, std::move(comics));
    exporter.runToEnd();
    if (!outcome || outcome->kind != exchange::ExportOutcome::Kind::Written)
        std::fprintf(stderr, "the export failed\n");
    return {double(timer.nsecsElapsed()) / 1e9, processorSeconds() - processorBefore};
}

// Seconds the package for the mobile app of every comic of the store at `storePath` took, written
// as a file into `folder` the way the export window's file choice writes it.
Timing mobileExportAll(const QString& storePath, const SchemaMapping& mapping,
                       const CBApplicationDelegate& registry, const QString& folder)
{
    struct Quiet final : exchange::CBMobileDeviceUploadDelegate {
        bool shouldCancel() const override { return false; }
        void setProgress(float, const QString&) override {}
    };
    auto store = Store::open(storePath, mapping.schema(), Store::OpenMode::Existing);
    exchange::MobileExportLists lists;
    {
        Context context(*store, mapping, Context::Role::Background);
        const Context::ReadScope reading(context);
        for (Object* comic : context.fetch({QStringLiteral("Comic")}).objects)
            lists.inserts.push_back(comic->objectID());
    }
    QDir().mkpath(folder + QStringLiteral("/support"));
    exchange::MobileExportSources sources;
    sources.store = store.get();
    sources.mapping = &mapping;
    sources.metadata = &registry;
    sources.supportFolder = folder + QStringLiteral("/support");
    exchange::MobileExportTarget target;
    target.toFile = true;
    target.folder = folder;
    QElapsedTimer timer;
    timer.start();
    const double processorBefore = processorSeconds();
    Quiet delegate;
    const exchange::MobileExportResult result =
        exchange::CBMobileExport(sources).startExport(lists, target, delegate);
    if (result.outcome != exchange::MobileExportResult::Outcome::Succeeded)
        std::fprintf(stderr, "the mobile export failed: %s\n", qPrintable(result.message));
    return {double(timer.nsecsElapsed()) / 1e9, processorSeconds() - processorBefore};
}

// Every comic of the store at `storePath` as text with every column, as the worker reads them.
void exportText(const QString& storePath, const SchemaMapping& mapping, const QString& target)
{
    auto store = Store::open(storePath, mapping.schema(), Store::OpenMode::Existing);
    Context context(*store, mapping, Context::Role::Background);
    std::vector<Object*> comics;
    {
        const Context::ReadScope reading(context);
        comics = context.fetch({QStringLiteral("Comic")}).objects;
    }
    exchange::CBTxtExport exporter;
    const auto rows = comic::tableColumnRows();
    exporter.setColumns({rows.begin(), rows.end()});
    bool written = false;
    QObject::connect(&exporter, &exchange::CBTxtExport::finished,
                     [&](const exchange::ExportOutcome& o) {
                         written = o.kind == exchange::ExportOutcome::Kind::Written;
                     });
    exporter.startExport(target, std::move(comics), &context);
    exporter.runToEnd();
    if (!written)
        std::fprintf(stderr, "the text export failed\n");
}

QString generated(const QString& folder, const SchemaMapping& mapping, int count)
{
    const QString path = folder + QStringLiteral("/Comic_data_%1").arg(count);
    if (QFileInfo::exists(path))
        return path; // kept from an earlier run
    auto store = Store::open(path, mapping.schema(), Store::OpenMode::CreateIfMissing);
    Context context(*store, mapping, Context::Role::Main);
    bench::generateComics(context, count);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool exportOnly = arguments.removeAll(QStringLiteral("--export-only")) > 0;
    const bool exportImport = arguments.removeAll(QStringLiteral("--export-import")) > 0;
    QString storeFolder;
    if (const auto at = arguments.indexOf(QStringLiteral("--stores")); at >= 0) {
        storeFolder = arguments.value(at + 1);
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
        QDir().mkpath(storeFolder);
    }
    const int small = arguments.size() > 0 ? arguments[0].toInt() : 10000;
    const int large = arguments.size() > 1 ? arguments[1].toInt() : 100000;
    CBComicApplicationDelegate registry;
    registry.init();
    CBApplicationDelegate::setShared(&registry);
    QTemporaryDir dir;
    const bool keepStores = !storeFolder.isEmpty();
    if (!keepStores)
        storeFolder = dir.path();
    SchemaMapping mapping(entityRegistry());

    const QString smallStore = generated(storeFolder, mapping, small);
    const QString smallXML = storeFolder + QStringLiteral("/small.xml");
    printTiming("xml_export_10k", exportAll(smallStore, mapping, registry, smallXML));
    if (keepStores)
        exportText(smallStore, mapping, storeFolder + QStringLiteral("/small.txt"));
    printTiming("mobile_export_10k", mobileExportAll(smallStore, mapping, registry,
                                                     dir.filePath(QStringLiteral("mobile"))));

    if (!exportOnly) {
        const QString fresh = dir.filePath(QStringLiteral("Imported_data"));
        auto store = Store::open(fresh, mapping.schema(), Store::OpenMode::CreateIfMissing);
        // The import's worker saves through a background context, as here.
        Context context(*store, mapping, Context::Role::Background);
        const double before = residentMegabytes();
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = processorSeconds();
        exchange::CBXMLImport importer(context, registry);
        std::optional<exchange::XMLImportOutcome> outcome;
        QObject::connect(&importer, &exchange::CBXMLImport::finished,
                         [&](const exchange::XMLImportOutcome& o) { outcome = o; });
        importer.start(smallXML, {});
        importer.runToEnd();
        printTiming("xml_import_10k",
                    {double(timer.nsecsElapsed()) / 1e9, processorSeconds() - processorBefore});
        print("xml_import_rss_growth", residentMegabytes() - before, "MB");
        if (!outcome || outcome->imported != small)
            std::fprintf(stderr, "imported %d of %d: %s\n", outcome ? outcome->imported : -1, small,
                         outcome ? qPrintable(outcome->message) : "");
        if (keepStores && exportImport)
            exportAll(fresh, mapping, registry, storeFolder + QStringLiteral("/imported.xml"));
    }

    if (large > 0) {
        const QString largeStore = generated(storeFolder, mapping, large);
        printTiming("xml_export_100k", exportAll(largeStore, mapping, registry,
                                                 storeFolder + QStringLiteral("/large.xml")));
    }
    CBApplicationDelegate::setShared(nullptr);
    return 0;
}
