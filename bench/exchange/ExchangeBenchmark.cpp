// Exports generated collections to XML and imports the file into a new store, printing one
// figure a line as "name: value unit": the export of 10,000 comics, their import, the resident
// memory the import added, and the export of 100,000 comics (which must grow linearly).
//
//   bench_exchange [small=10000] [large=100000]
//
// A large count of 0 leaves out the large export, for timing the import alone.

#include "ComicGenerator.h"

#include "exchange/CBXMLExport.h"
#include "exchange/CBXMLImport.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace cv;
using namespace cv::model;

namespace
{

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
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
double exportAll(const QString& storePath, const SchemaMapping& mapping,
                 const CBApplicationDelegate& registry, const QString& target)
{
    auto store = Store::open(storePath, mapping.schema(), Store::OpenMode::Existing);
    // The export's worker reads through a background context, as here.
    Context context(*store, mapping, Context::Role::Background);
    QElapsedTimer timer;
    timer.start();
    std::vector<Object*> comics = context.fetch({QStringLiteral("Comic")}).objects;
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
    return double(timer.nsecsElapsed()) / 1e9;
}

QString generated(const QTemporaryDir& dir, const SchemaMapping& mapping, int count)
{
    const QString path = dir.filePath(QStringLiteral("Comic_data_%1").arg(count));
    auto store = Store::open(path, mapping.schema(), Store::OpenMode::CreateIfMissing);
    Context context(*store, mapping, Context::Role::Main);
    bench::generateComics(context, count);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int small = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int large = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    CBComicApplicationDelegate registry;
    registry.init();
    CBApplicationDelegate::setShared(&registry);
    QTemporaryDir dir;
    SchemaMapping mapping(entityRegistry());

    const QString smallStore = generated(dir, mapping, small);
    const QString smallXML = dir.filePath(QStringLiteral("small.xml"));
    print("xml_export_10k", exportAll(smallStore, mapping, registry, smallXML), "s");

    {
        const QString fresh = dir.filePath(QStringLiteral("Imported_data"));
        auto store = Store::open(fresh, mapping.schema(), Store::OpenMode::CreateIfMissing);
        // The import's worker saves through a background context, as here.
        Context context(*store, mapping, Context::Role::Background);
        const double before = residentMegabytes();
        QElapsedTimer timer;
        timer.start();
        exchange::CBXMLImport importer(context, registry);
        std::optional<exchange::XMLImportOutcome> outcome;
        QObject::connect(&importer, &exchange::CBXMLImport::finished,
                         [&](const exchange::XMLImportOutcome& o) { outcome = o; });
        importer.start(smallXML, {});
        importer.runToEnd();
        print("xml_import_10k", double(timer.nsecsElapsed()) / 1e9, "s");
        print("xml_import_rss_growth", residentMegabytes() - before, "MB");
        if (!outcome || outcome->imported != small)
            std::fprintf(stderr, "imported %d of %d: %s\n", outcome ? outcome->imported : -1, small,
                         outcome ? qPrintable(outcome->message) : "");
    }

    if (large > 0) {
        const QString largeStore = generated(dir, mapping, large);
        print("xml_export_100k",
              exportAll(largeStore, mapping, registry, dir.filePath(QStringLiteral("large.xml"))),
              "s");
    }
    CBApplicationDelegate::setShared(nullptr);
    return 0;
}
