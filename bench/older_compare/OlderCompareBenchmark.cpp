// The older sync's list building over a generated collection: 10,000 comics in a real store
// against a fetched document of 10,000 records (every tenth differs, a few on each side have no
// twin), compared field by field in a context of its own, as the window's worker does, and
// sorted. Prints "older_compare_10k: <seconds> s" (the median of three runs).

#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlElements.h"
#include "registry/CBComicApplicationDelegate.h"
#include "sync/NimboraListBuilder.h"
#include "sync/NimboraSyncLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace cv;

// Measures how long it takes to turn a fetched document into a sorted list of sync actions against
// a stored collection. The comics are created and saved first, and each one's own XML, altered in
// places, becomes its record in the document. Three runs then parse that document, compare it in a
// fresh context and sort the result. Setup stays outside the timing, and a failed save or parse
// ends the program with code 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kItems = 10'000;
    QTemporaryDir dir;
    CBComicApplicationDelegate metadata;
    metadata.init();
    metadata.initFieldNameMetadata();
    const model::SchemaMapping mapping(model::entityRegistry());
    auto store = model::Store::open(dir.filePath(QStringLiteral("Comic_data")), mapping.schema(),
                                    model::Store::OpenMode::CreateIfMissing);
    QString records;
    {
        // This scope destroys the filling context before the runs start, so they work from what
        // was saved to the store.
        model::Context main(*store, mapping, model::Context::Role::Main);
        const model::ItemXmlElements elements(metadata, QLocale(), QDateTime::currentDateTime());
        const model::CloudItemXml writer(elements);
        std::vector<model::CBItem*> series;
        for (int s = 0; s < 200; ++s) {
            model::CBItem* one = model::CBItem::objectWithEntityNameAndProperty(
                QStringLiteral("Series"), QStringLiteral("DisplayName"),
                model::Value(QStringLiteral("Series %1").arg(s)), main);
            series.push_back(one);
        }
        for (int i = 0; i < kItems; ++i) {
            auto* comic = dynamic_cast<model::CBComic*>(
                model::CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main));
            comic->setNimboraHash(QStringLiteral("hash-%1").arg(i));
            comic->setTitle(QStringLiteral("Title %1").arg(i));
            comic->setIssueNumber(i % 100 + 1);
            // With 200 series, each is shared by 50 comics.
            comic->setValueForKey(u"Series", model::Value(series[size_t(i % 200)]));
            comic->setValueForKey(u"CurrentValue", model::Value(1.5 + i % 7));
            comic->setValueForKey(u"PublicationYear", model::Value(QStringLiteral("1990")));
            comic->setValueForKey(u"PublicationMonth", model::Value(QStringLiteral("5")));
            // The record is written from the finished comic and only this text is altered below,
            // so the differences exist in the document and not in the store.
            QString record = writer.toXMLString(*comic);
            // Changes the title in 1,000 records while their hash stays the same, so they still
            // have a twin that differs.
            if (i % 10 == 0)
                record.replace(QStringLiteral("<title>Title"), QStringLiteral("<title>Cloud"));
            // Picks 1, 501, up to 9501: 20 records, none of them among the changed titles, since
            // no such number divides by ten. Record 501 gets the hash cloud-501, which leaves both
            // it and the stored comic hash-501 without a twin.
            if (i % 500 == 1)
                record.replace(QStringLiteral("<hash>hash-"), QStringLiteral("<hash>cloud-"));
            records += record;
        }
        if (!main.save()) {
            std::fprintf(stderr, "could not save the collection\n");
            return 1;
        }
    }
    // Wraps the joined records in the response envelope and encodes them once; the runs share
    // these bytes.
    const QByteArray document =
        (QStringLiteral("<pelmora><response><message>OK</message><iserror>0</iserror></response>"
                        "<data><comicinfo><comiclist>") +
         records + QStringLiteral("</comiclist></comicinfo></data></pelmora>"))
            .toUtf8();

    std::vector<double> seconds;
    size_t listed = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Parsing is inside the timed part, so the figure covers the way from raw bytes to sorted
        // actions.
        XmlParseResult parsed = XmlDocument::parse(document);
        if (!parsed.ok()) {
            std::fprintf(stderr, "the document did not parse\n");
            return 1;
        }
        // Moves the parsed tree into shared, read-only ownership, the form in which the builder
        // receives it; parsed.document must not be used after this.
        const auto shared = std::make_shared<const XmlDocument>(std::move(*parsed.document));
        // A new context for each run keeps objects loaded by one run from speeding up the next.
        model::Context context(*store, mapping, model::Context::Role::Background);
        sync::NimboraSyncLog log(dir.filePath(QStringLiteral("nimborasynch.log")));
        const sync::NimboraListBuilder builder(metadata, sync::NimboraListBuilder::comicActions(),
                                               &log);
        sync::NimboraActionList list =
            builder.createSyncItemsFromXML(shared, sync::kNimboraFetchUp, context);
        // Sorts in place and still counts towards the time, which is taken on the next line.
        sync::NimboraListBuilder::sort(list.actions);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        listed = list.actions.size();
    }
    // With three times in ascending order, index 1 is the median; another number of runs would
    // need another index.
    std::sort(seconds.begin(), seconds.end());
    // Goes to stderr so that stdout holds only the figure. The count is that of the last run.
    std::fprintf(stderr, "actions listed: %zu\n", listed);
    std::printf("older_compare_10k: %.3f s\n", seconds[1]);
    return 0;
}
