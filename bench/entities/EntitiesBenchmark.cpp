// Prints the cost of find-or-create by name over 5,000 values of one pick list, of reading the
// comics of genres after a reopen and of finding series by online id, on the main context of a
// real store, one figure a line as "name: value unit".

#include "model/entities/CBItem.h"
#include "model/entities/CBSeries.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace cv::model;

namespace
{

constexpr int Values = 5000;
constexpr int Lookups = 2000;
const QString Entity = QStringLiteral("Genre");

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

QString nameOf(int i)
{
    return QStringLiteral("Genre %1").arg(i);
}

// Microseconds per find-or-create of the names `first`, `first + step`, ...
double perLookup(Context& context, int first, int step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Lookups; ++i)
        CBItem::objectWithEntityNameAndProperty(Entity, QStringLiteral("DisplayName"),
                                                Value(nameOf(first + i * step)), context);
    return double(timer.nsecsElapsed()) / 1e3 / Lookups;
}

// A genre's comics after a reopen come from the comics' join table; the main context reads every
// genre's comics in one pass the first time one of them is asked.
bool joinReads(Store& store, const SchemaMapping& mapping)
{
    constexpr int Comics = 2000;
    constexpr int Genres = 50;
    {
        Context context(store, mapping, Context::Role::Main);
        for (int i = 0; i < Comics; ++i) {
            CBItem* comic = CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context);
            comic->addToMany(*comic->propertyNamed(u"Genres"),
                             CBItem::objectWithEntityNameAndProperty(
                                 QStringLiteral("Genre"), QStringLiteral("DisplayName"),
                                 Value(QStringLiteral("Shelf %1").arg(i % Genres)), context));
        }
        if (!context.save())
            return false;
    }
    Context context(store, mapping, Context::Role::Main);
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    for (int g = 0; g < Genres; ++g)
        total += CBItem::objectWithEntityNameAndProperty(
                     QStringLiteral("Genre"), QStringLiteral("DisplayName"),
                     Value(QStringLiteral("Shelf %1").arg(g)), context)
                     ->valueForKey(u"used")
                     .toInt();
    print("used_of_50_genres_over_2000_comics_after_reopen", double(timer.nsecsElapsed()) / 1e6,
          "ms");
    if (total != Comics)
        return false;
    timer.restart();
    for (int i = 1; i <= 1000; ++i)
        CBSeries::objectWithSeriesID(QString::number(i % 100 + 1), QStringLiteral("Series"),
                                     QStringLiteral("DisplayName"),
                                     Value(QStringLiteral("Series %1").arg(i % 100)), context);
    print("find_or_create_series_by_online_id", double(timer.nsecsElapsed()) / 1e3 / 1000,
          "us/lookup");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SchemaMapping mapping(entityRegistry());
    auto store = Store::open(dir.filePath(QStringLiteral("Comic_data")), mapping.schema(),
                             Store::OpenMode::CreateIfMissing);
    {
        Context context(*store, mapping, Context::Role::Main);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Values; ++i)
            CBItem::newObjectWithEntityNameWithDisplayName(Entity, nameOf(i), context);
        print("create_5000_values", double(timer.elapsed()), "ms");
        // Unsaved values: the lookups see the context's inserted objects.
        print("find_existing_unsaved", perLookup(context, 0, 2), "us/lookup");
        timer.restart();
        if (!context.save())
            return 1;
        print("save_5000_values", double(timer.elapsed()), "ms");
        print("find_existing_saved", perLookup(context, 1, 2), "us/lookup");
        print("find_or_create_missing", perLookup(context, Values, 1), "us/lookup");
    }
    {
        Context reopened(*store, mapping, Context::Role::Main);
        print("find_existing_fresh_context", perLookup(reopened, 0, 1), "us/lookup");
    }
    return joinReads(*store, mapping) ? 0 : 1;
}
