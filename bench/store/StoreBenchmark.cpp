// Prints the store's figures over a generated collection of 100,000 items, one per line as
// "name: value unit".

#include "model/core/ClassInfo.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "support/model/RecordingUndoSink.h"
#include "support/model/StandInEntities.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

using namespace cv::model;
using namespace cv::standin;

namespace
{

// The figure names printed below spell these sizes out (100k, 10k, 50k, 300k), so a changed
// constant leaves its name stating the old size.
constexpr int Items = 100000;
constexpr int PickValues = 5000;
constexpr int ChildrenPerItem = 3;
constexpr int SaveItems = 10000;
constexpr int MergeRows = 10000;
constexpr int FindOrCreateItems = 10000;
constexpr int UndoItems = 10000;
constexpr int TaggedItems = 50000;
// taggedBooks makes one tag more than this and leaves it off every book, which gives tagAll a link
// that does not exist yet.
constexpr int TagsPerItem = 3;

// Flushes at once, so a figure already measured is not lost from the buffer when a later qFatal
// aborts the run.
void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Reads the timer without stopping it, so a caller must take the value before doing anything it
// does not want counted.
double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Upcasts first so that the Value is built from a Reflectable pointer; reading such a value back
// through toObject therefore needs a dynamic_cast to Object, as measureCollection does for the
// publisher.
Value ref(Object* object)
{
    return Value(static_cast<Reflectable*>(object));
}

// Builds everything in one background context and writes it with a single save at the end. Nothing
// is returned: the later steps find the collection by opening the store's file again.
void generate(Store& store, const SchemaMapping& mapping)
{
    Context context(store, mapping, Context::Role::Background);
    std::vector<Object*> values[3];
    const char* entities[3] = {"Publisher", "Format", "Genre"};
    for (int i = 0; i < PickValues; ++i) {
        // The remainder picks both the entity and the list the value goes into, so the two stay in
        // step. With 5,000 values the lists hold 1,667, 1,667 and 1,666 entries.
        Object* value = context.insertNewObject(QString::fromLatin1(entities[i % 3]));
        value->setValueForKey(u"UniqueID", context.nextUniqueID(*value));
        value->setValueForKey(u"DisplayName", QStringLiteral("Value %1").arg(i));
        value->setValueForKey(u"SortName", QStringLiteral("value %1").arg(i));
        values[i % 3].push_back(value);
    }
    const QString notes = QString(600, QLatin1Char('x'));
    for (int i = 0; i < Items; ++i) {
        Object* book = context.insertNewObject(u"Book");
        book->setValueForKey(u"UniqueID", context.nextUniqueID(*book));
        book->setValueForKey(u"Title", QStringLiteral("Item number %1").arg(i));
        book->setValueForKey(u"Notes", notes);
        // Prices run from 1.5 to 7.5 in steps of 1. The count in measureCollection relies on this
        // spread, and the 99.0 it writes later differs from each of these prices.
        book->setValueForKey(u"Price", 1.5 + i % 7);
        book->setValueForKey(u"NimboraHash", QStringLiteral("%1-hash").arg(i));
        // Spreads the links over each list instead of pointing all books at one value. Item 10
        // with l = 1 gives (70 + 13) % 1667 = 83, the Format named "Value 250", since 83 * 3 + 1 =
        // 250. The lists must not be empty, or the remainder divides by zero.
        for (int l = 0; l < 3; ++l)
            book->setValueForKey(QString::fromLatin1(entities[l]),
                                 ref(values[l][size_t((i * 7 + l * 13) % values[l].size())]));
        // Stories go in with Rank 3, 2, 1, so insertion order is the reverse of Rank order.
        for (int s = ChildrenPerItem; s >= 1; --s) {
            Object* story = context.insertNewObject(u"Story");
            story->setValueForKey(u"Title", QStringLiteral("Story %1").arg(s));
            story->setValueForKey(u"Rank", s);
            // The link is set from the story's side; the book's Stories, counted later, must come
            // out as three from these links alone.
            story->setValueForKey(u"Book", ref(book));
        }
    }
    QString error;
    if (!context.save(&error))
        qFatal("generating the collection failed: %s", qPrintable(error));
}

// The baseline for the load: plain SQLite reading two tables, without Store or Context. Opening
// and closing the connection are inside the time. The long Notes text and the stories are not
// selected.
double rawSelect(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Sums up what is read so that the compiler cannot drop the reads as unused; the comparison at
    // the end makes the sum matter to the result.
    qint64 sink = 0;
    for (const char* sql :
         {"SELECT id, UniqueID, Title, Price, Read, Pages, Added, Thumbnail, NimboraHash, "
          "publisher_id, format_id, genre_id FROM book",
          "SELECT id, entity, UniqueID, DisplayName, SortName FROM pick"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // Text is turned into a QString, so the baseline also pays for decoding UTF-8.
                // Other columns go through int64, where SQLite gives 0 for NULL and cuts a REAL
                // such as 1.5 down to 1.
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    sink += QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(statement, c)))
                                .size();
                else
                    sink += sqlite3_column_int64(statement, c);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return sink == 42 ? 0 : seconds(timer);
}

// Takes the resident size the Linux kernel reports for this process, or 0 where the file cannot be
// opened or has no such line.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Skips the six characters of the label and takes the first number, which is in kB:
        // "VmRSS:  204800 kB" gives 204800 / 1024 = 200 MB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Find-or-create as an import does it: a lookup by name, an insert when nothing is found, all
// unsaved, so every lookup also searches the inserts before it.
double findOrCreate(Context& context, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        FetchRequest request;
        request.entityName = QStringLiteral("Genre");
        request.predicate =
            Predicate::parse(u"DisplayName == %@", {QStringLiteral("Imported %1").arg(i)});
        // Each lookup has to miss. A hit means the names were already in the store or the context,
        // and the loop would then be timing something else.
        if (!context.fetch(request).objects.empty())
            qFatal("an imported name was found before it was made");
        Object* genre = context.insertNewObject(u"Genre");
        genre->setValueForKey(u"DisplayName", QStringLiteral("Imported %1").arg(i));
    }
    return seconds(timer);
}

// Deleting many items in one step and undoing it.
double undoBulkDelete(const QString& folder, const SchemaMapping& mapping, int count)
{
    // A file of its own in the shared folder, so this figure neither sees nor changes the
    // generated collection.
    auto store = Store::open(Store::fileInPackage(folder, QStringLiteral("Undo")), mapping.schema(),
                             Store::OpenMode::CreateIfMissing);
    cv::model::test::RecordingUndoSink undo;
    Context main(*store, mapping, Context::Role::Main, &undo);
    Object* publisher = main.insertNewObject(u"Publisher");
    for (int i = 0; i < count; ++i) {
        Object* book = main.insertNewObject(u"Book");
        book->setValueForKey(u"Title", QStringLiteral("Item %1").arg(i));
        book->setValueForKey(u"Publisher", ref(publisher));
    }
    // Saved before the delete, so that the delete and its undo work on stored items and not on
    // fresh inserts.
    QString error;
    if (!main.save(&error))
        qFatal("save failed: %s", qPrintable(error));
    FetchRequest all;
    all.entityName = QStringLiteral("Book");
    const std::vector<Object*> books = main.fetch(all).objects;
    // Drops what the inserts recorded, and the group then makes the whole delete one step, so a
    // single undoLast brings back all the books.
    undo.clear();
    undo.beginGroup();
    for (Object* book : books)
        main.deleteObject(*book);
    undo.endGroup();
    // Settles the delete before the timer starts; the time covers the undoLast call alone.
    main.processPendingChanges();
    QElapsedTimer timer;
    timer.start();
    undo.undoLast();
    const double elapsed = seconds(timer);
    if (main.fetch(all).objects.size() != books.size())
        qFatal("undo did not bring every item back");
    return elapsed;
}

// Books with three tags each, saved in a store of their own.
struct TaggedBooks {
    // The order of these three matters: members are destroyed in reverse, so the context goes
    // before the sink and the store it was given. Holding them by pointer also keeps their
    // addresses fixed when the struct is moved.
    std::unique_ptr<Store> store;
    std::unique_ptr<cv::model::test::RecordingUndoSink> undo;
    std::unique_ptr<Context> main;
    std::vector<Object*> books;
    std::vector<Object*> tags;
};

// Shared setup for undoBulkDeleteTagged and tagAll, which pass different names and so get separate
// files. The result is saved and has an empty undo record.
TaggedBooks taggedBooks(const QString& folder, const QString& name, const SchemaMapping& mapping)
{
    TaggedBooks t;
    t.store = Store::open(Store::fileInPackage(folder, name), mapping.schema(),
                          Store::OpenMode::CreateIfMissing);
    t.undo = std::make_unique<cv::model::test::RecordingUndoSink>();
    t.main = std::make_unique<Context>(*t.store, mapping, Context::Role::Main, t.undo.get());
    // Runs to TagsPerItem inclusive: four tags are made, "Tag 0" to "Tag 3", and the books below
    // take the first three. The last stays unlinked.
    for (int i = 0; i <= TagsPerItem; ++i) {
        Object* tag = t.main->insertNewObject(u"Tag");
        tag->setValueForKey(u"DisplayName", QStringLiteral("Tag %1").arg(i));
        t.tags.push_back(tag);
    }
    for (int i = 0; i < TaggedItems; ++i) {
        Object* book = t.main->insertNewObject(u"Book");
        book->setValueForKey(u"Title", QStringLiteral("Item %1").arg(i));
        for (int k = 0; k < TagsPerItem; ++k)
            book->addToMany(*book->propertyNamed(u"Tags"), t.tags[size_t(k)]);
        t.books.push_back(book);
    }
    QString error;
    if (!t.main->save(&error))
        qFatal("save failed: %s", qPrintable(error));
    t.undo->clear();
    return t;
}

// Deleting 50,000 tagged items in one step and undoing it: every revived item brings back its
// three tag links.
double undoBulkDeleteTagged(const QString& folder, const SchemaMapping& mapping)
{
    // Building the books and deleting them both happen before the timer starts.
    TaggedBooks t = taggedBooks(folder, QStringLiteral("UndoTagged"), mapping);
    t.undo->beginGroup();
    for (Object* book : t.books)
        t.main->deleteObject(*book);
    t.undo->endGroup();
    t.main->processPendingChanges();
    QElapsedTimer timer;
    timer.start();
    t.undo->undoLast();
    // Inside the timing here, so the figure includes processing the changes that the undo made as
    // well as the undo itself.
    t.main->processPendingChanges();
    const double elapsed = seconds(timer);
    FetchRequest all;
    all.entityName = QStringLiteral("Book");
    if (t.main->fetch(all).objects.size() != t.books.size())
        qFatal("undo did not bring every item back");
    return elapsed;
}

// One more tag on each of 50,000 items, as a bulk edit does it.
double tagAll(const QString& folder, const SchemaMapping& mapping)
{
    // The books come with three tags already, so this measures adding to a filled relationship.
    TaggedBooks t = taggedBooks(folder, QStringLiteral("TagAll"), mapping);
    // The tag no book has yet, so every addToMany below makes a new link. Nothing is saved: the
    // time is for the edit in memory and the processing of its changes.
    Object* extra = t.tags.back();
    QElapsedTimer timer;
    timer.start();
    for (Object* book : t.books)
        book->addToMany(*book->propertyNamed(u"Tags"), extra);
    t.main->processPendingChanges();
    return seconds(timer);
}

// The figures that need the generated collection of 100,000 items; they build on each other.
constexpr const char* CollectionFigures[] = {"generate_100k_items",
                                             "open_and_load_items_and_pick_lists",
                                             "raw_sqlite_select_same_rows",
                                             "load_to_raw_ratio",
                                             "first_touch_300k_child_records",
                                             "resident_memory_after_load",
                                             "save_10k_new_items",
                                             "merge_10k_row_background_save",
                                             "count_matching_items_background",
                                             "find_or_create_10k_unsaved_inserts_background",
                                             "find_or_create_10k_unsaved_inserts_main"};

// The figures that stand on their own, each with a store of its own.
struct OwnFigure {
    const char* name;
    // A plain function pointer, so an entry can be a function or a lambda without captures. The
    // result must be in seconds, because main prints it with that unit.
    double (*measure)(const QString& folder, const SchemaMapping& mapping);
};
// An entry here is enough for main to run the figure and for unknown to accept its name.
const OwnFigure OwnFigures[] = {
    {"undo_delete_of_10k_items",
     [](const QString& folder, const SchemaMapping& mapping) {
         // The lambda supplies the item count, which the common signature has no place for.
         return undoBulkDelete(folder, mapping, UndoItems);
     }},
    {"undo_bulk_delete_50k", undoBulkDeleteTagged},
    {"tag_all_50k", tagAll},
};

// The figures named on the command line, or every figure when none is named.
class FigureChoice
{
public:
    explicit FigureChoice(const QStringList& names)
        : m_names(names)
    {
    }

    // Names must match exactly, including case.
    bool wants(const char* name) const
    {
        return m_names.isEmpty() || m_names.contains(QLatin1String(name));
    }

    bool wantsAny(const char* const* first, const char* const* last) const
    {
        return std::any_of(first, last, [this](const char* name) { return wants(name); });
    }

    // The names that are no figure at all.
    QStringList unknown() const
    {
        // Built from the two tables, so a figure that measureCollection prints but
        // CollectionFigures lacks could not be asked for by name: it would be refused here.
        QStringList known;
        for (const char* name : CollectionFigures)
            known << QLatin1String(name);
        for (const OwnFigure& figure : OwnFigures)
            known << QLatin1String(figure.name);
        QStringList strays;
        for (const QString& name : m_names)
            if (!known.contains(name))
                strays << name;
        return strays;
    }

    // Filters the output, not the measuring; the value has been worked out by the time this is
    // called. The call inside needs its :: because the plain name would find this member again and
    // recurse.
    void print(const char* name, double value, const char* unit) const
    {
        if (wants(name))
            ::print(name, value, unit);
    }

private:
    QStringList m_names;
};

// Runs every step whatever was chosen, because later steps use the store, context and books left
// by earlier ones. Asking for the merge figure alone still generates and loads the collection.
void measureCollection(const QString& folder, const SchemaMapping& mapping,
                       const FigureChoice& choice)
{
    const QString path = Store::fileInPackage(folder, QStringLiteral("Book"));
    {
        // The inner block closes this store before the raw read and the timed load, so the load
        // starts from a newly opened store.
        auto store = Store::open(path, mapping.schema(), Store::OpenMode::CreateIfMissing);
        QElapsedTimer timer;
        timer.start();
        generate(*store, mapping);
        choice.print("generate_100k_items", seconds(timer), "s");
    }
    const double raw = rawSelect(path);
    // The load figure covers opening the store and making the context as well as loading the
    // entities.
    QElapsedTimer timer;
    timer.start();
    auto store = Store::open(path, mapping.schema());
    Context main(*store, mapping, Context::Role::Main);
    main.loadEntities({QStringLiteral("PickValue"), QStringLiteral("Book")});
    const double load = seconds(timer);
    choice.print("open_and_load_items_and_pick_lists", load, "s");
    choice.print("raw_sqlite_select_same_rows", raw, "s");
    // A load of 1.2 s against a raw read of 0.4 s prints 3.000; a raw time of 0 prints 0 instead
    // of dividing by it.
    choice.print("load_to_raw_ratio", raw > 0 ? load / raw : 0, "x");

    FetchRequest all;
    all.entityName = QStringLiteral("Book");
    // Fetched before the timer restarts, so the next figure does not include it.
    const std::vector<Object*> books = main.fetch(all).objects;
    timer.restart();
    // Reads the stories of one book; the 300k in the figure's name is how many the store holds,
    // three for each of 100,000 books.
    const qint64 firstCount = books.front()->valueForKey(u"Stories").count();
    choice.print("first_touch_300k_child_records", seconds(timer), "s");
    if (firstCount != ChildrenPerItem)
        qFatal("the first item has %lld stories", firstCount);
    // Taken after the touch above and before the new books below, so it includes whatever that
    // touch loaded.
    choice.print("resident_memory_after_load", residentMegabytes(), "MB");

    auto* publisher = dynamic_cast<Object*>(books.front()->valueForKey(u"Publisher").toObject());
    for (int i = 0; i < SaveItems; ++i) {
        Object* book = main.insertNewObject(u"Book");
        book->setValueForKey(u"UniqueID", main.nextUniqueID(*book));
        book->setValueForKey(u"Title", QStringLiteral("New item %1").arg(i));
        book->setValueForKey(u"Publisher", ref(publisher));
    }
    // Restarted after the inserts, so the figure is for the save alone.
    timer.restart();
    QString error;
    if (!main.save(&error))
        qFatal("save failed: %s", qPrintable(error));
    choice.print("save_10k_new_items", seconds(timer), "s");

    {
        // Changes stored rows behind the main context's back. The context is gone before the timer
        // restarts, so its fetch, edits and save stay out of the merge figure.
        Context background(*store, mapping, Context::Role::Background);
        FetchRequest request;
        request.entityName = QStringLiteral("Book");
        request.predicate = Predicate::parse(u"UniqueID <= %@", {Value(MergeRows)});
        for (Object* book : background.fetch(request).objects)
            book->setValueForKey(u"Price", 99.0);
        if (!background.save(&error))
            qFatal("background save failed: %s", qPrintable(error));
    }
    timer.restart();
    main.mergePendingSaves();
    choice.print("merge_10k_row_background_save", seconds(timer), "s");

    {
        Context background(*store, mapping, Context::Role::Background);
        FetchRequest request;
        request.entityName = QStringLiteral("Book");
        // Five of the seven generated prices, 3.5 to 7.5, match: 71,428 of the 100,000 books. Rows
        // repriced to 99.0 match too, so the check below, which asks for at least 50,000, has room
        // to spare.
        request.predicate = Predicate::parse(u"Price > 3");
        timer.restart();
        const std::optional<qint64> counted = background.count(request);
        choice.print("count_matching_items_background", seconds(timer), "s");
        if (!counted || *counted < Items / 2)
            qFatal("the count is wrong");
        // These inserts are never saved and go away with the context, which is why the same names
        // are still free for the run on main below.
        choice.print("find_or_create_10k_unsaved_inserts_background",
                     findOrCreate(background, FindOrCreateItems), "s");
    }
    choice.print("find_or_create_10k_unsaved_inserts_main", findOrCreate(main, FindOrCreateItems),
                 "s");
}

} // namespace

// Every figure, or only those named as arguments: bench_store undo_bulk_delete_50k tag_all_50k
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const FigureChoice choice(app.arguments().mid(1));
    // Checked before anything is measured, so a mistyped name stops the program at once and not
    // after the long generation.
    if (const QStringList strays = choice.unknown(); !strays.isEmpty())
        qFatal("no such figure: %s", qPrintable(strays.join(QLatin1Char(' '))));
    QTemporaryDir dir;
    // Shared by all the measurements, and declared here so that it outlives the stores and
    // contexts they make.
    const SchemaMapping mapping(standInRegistry());
    // The collection is generated when at least one of its figures is wanted; asking just for
    // figures with their own store skips it.
    if (choice.wantsAny(std::begin(CollectionFigures), std::end(CollectionFigures)))
        measureCollection(dir.path(), mapping, choice);
    for (const OwnFigure& figure : OwnFigures)
        if (choice.wants(figure.name))
            print(figure.name, figure.measure(dir.path(), mapping), "s");
    return 0;
}
