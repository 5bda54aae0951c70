// Prints the cost of find-or-create by name over 5,000 values of one pick list, on the main
// context of a real store, one figure a line as "name: value unit".

#include "model/entities/CBItem.h"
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
    Context reopened(*store, mapping, Context::Role::Main);
    print("find_existing_fresh_context", perLookup(reopened, 0, 1), "us/lookup");
    return 0;
}
