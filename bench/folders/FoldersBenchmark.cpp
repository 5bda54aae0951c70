// Prints the folder tree's figures over a generated store of 100,000 comics, one figure a line as
// "name: value unit". Times are the median of five warm runs.

#include "document/DocumentMigrations.h"
#include "document/QuickSearch.h"
#include "folders/CBFolder.h"
#include "folders/FolderEnvironment.h"
#include "model/core/Object.h"
#include "model/entities/CBBaseBookCollectible.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "registry/CBComicApplicationDelegate.h"

#include "MedianTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace cv;
using namespace cv::model;

namespace
{

constexpr int Comics = 100000;
constexpr int SeriesCount = 5000;
constexpr int Publishers = 200;
constexpr int Creators = 2000;
constexpr int Runs = 5;

// Surnames of the creators; each is shared by ten creators, so a surname finds about one comic in
// a hundred.
const char* const kSurnames[] = {
    "Abernathy",  "Baptiste",   "Castellano", "Dimitrov",   "Eriksen",   "Fairbanks", "Gallagher",
    "Hollister",  "Ivanova",    "Jablonski",  "Kowalczyk",  "Lindqvist", "Montague",  "Nakamura",
    "Okonkwo",    "Pellegrini", "Quintero",   "Rasmussen",  "Sorensen",  "Takahashi", "Underhill",
    "Vasquez",    "Whitfield",  "Xenakis",    "Yamamoto",   "Zielinski", "Ashworth",  "Beaumont",
    "Carrington", "Delacroix",  "Ellsworth",  "Fitzgerald", "Greenway",  "Hargreaves"};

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
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The product's folder rows and nothing of a main window: no alphabet selection, no search
// unless set. The series entity does not answer its title and sort keys yet, so the series rows
// read the pick-list names it has.
class BenchEnvironment : public FolderEnvironment
{
public:
    BenchEnvironment() { m_registry.init(); }

    CBFolderMetadata folderMetadataForKey(const QString& key) const override
    {
        CBFolderMetadata row = m_registry.folderMetadataForKey(key);
        if (row.entityName == QLatin1String("Series")) {
            row.folderTitleKeyPath = QStringLiteral("DisplayName");
            row.sortKeyPath = QStringLiteral("SortName");
        } else if (row.sortKeyPath == QLatin1String("theSortName")) {
            row.sortKeyPath = QStringLiteral("SortName");
        }
        return row;
    }
    QString collectibleEntityName() const override { return m_registry.collectibleEntityName(); }
    QVariant applicationPreference(const QString& key) const override
    {
        return preferences.value(key);
    }
    QVariant userDefault(const QString& key) const override
    {
        if (key == QLatin1String(kPreferencesFoldersAsc))
            return 1;
        if (key == QLatin1String(kPreferencesCounterInTreeFolders))
            return counters ? 1 : 0;
        return {};
    }
    // The title stands in for the search text unless the document's quick search is asked for,
    // which matches the stored search texts through the store.
    Predicate searchPredicateForString(const QString& text) const override
    {
        if (searchContext)
            return document::quickSearchPredicate(searchContext, text);
        return Predicate::parse(u"Title CONTAINS[cd] %@", {Value(text)});
    }
    Predicate alphabetBarPredicate() const override { return {}; }
    void setAlphabetBarCollectibles(const ObjectList&) override {}
    Predicate folderFirstLetterPredicate(const QString&) const override { return {}; }
    QString fieldMetaKeyForFirstLetter() const override { return QStringLiteral("Series"); }
    QString firstLetterFieldMetaKey() const override
    {
        return QStringLiteral("Series First Letter");
    }
    int currentAlphabetSelection() const override { return 0; }
    QString documentFileName() const override { return QStringLiteral("Comic_data"); }
    std::optional<QString> transformValue(const QString&, const Value&) const override
    {
        return std::nullopt;
    }
    void addDebug(const QString& line) const override
    {
        if (qEnvironmentVariableIsSet("CV_PROBE"))
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }

    QHash<QString, QVariant> preferences;
    bool counters = false;
    ObjectContext* searchContext = nullptr;

private:
    CBComicApplicationDelegate m_registry;
};

Value ref(Object* object)
{
    return Value(static_cast<Reflectable*>(object));
}

void generate(Store& store, const SchemaMapping& mapping)
{
    Context context(store, mapping, Context::Role::Background);
    std::vector<Object*> publishers;
    for (int i = 0; i < Publishers; ++i) {
        Object* p = context.insertNewObject(u"Publisher");
        p->setValueForKey(u"UniqueID", context.nextUniqueID(*p));
        p->setValueForKey(u"DisplayName", QStringLiteral("Publisher %1").arg(i));
        p->setValueForKey(u"SortName", QStringLiteral("publisher %1").arg(i));
        publishers.push_back(p);
    }
    std::vector<Object*> series;
    for (int i = 0; i < SeriesCount; ++i) {
        Object* s = context.insertNewObject(u"Series");
        s->setValueForKey(u"UniqueID", context.nextUniqueID(*s));
        const QString name = QStringLiteral("%1 Series %2").arg(QChar(u'A' + i % 26)).arg(i);
        s->setValueForKey(u"DisplayName", name);
        s->setValueForKey(u"SortName", name.toLower());
        series.push_back(s);
    }
    std::vector<Object*> creators;
    const int surnames = int(std::size(kSurnames));
    for (int i = 0; i < Creators; ++i) {
        Object* p = context.insertNewObject(u"CreditPerson");
        p->setValueForKey(u"UniqueID", context.nextUniqueID(*p));
        p->setValueForKey(u"DisplayName", QStringLiteral("Creator%1 %2")
                                              .arg(i / surnames)
                                              .arg(QLatin1String(kSurnames[i % surnames])));
        creators.push_back(p);
    }
    for (int i = 0; i < Comics; ++i) {
        Object* comic = context.insertNewObject(u"Comic");
        comic->setValueForKey(u"UniqueID", context.nextUniqueID(*comic));
        const int s = int((qint64(i) * 7919) % SeriesCount);
        comic->setValueForKey(u"Title", QStringLiteral("Issue %1 of series %2").arg(i).arg(s));
        comic->setValueForKey(u"CollectionStatus", i % 5);
        comic->setValueForKey(u"Series", ref(series[size_t(s)]));
        comic->setValueForKey(u"Publisher", ref(publishers[size_t(s % Publishers)]));
        comic->setValueForKey(
            u"Plot",
            QStringLiteral("The plot of issue %1 of series %2, told at length.").arg(i).arg(s));
        // A writer and an artist: their names are part of the search text the save builds.
        auto* book = dynamic_cast<CBBaseBookCollectible*>(comic);
        book->addCredit(creators[size_t((i * 7) % Creators)], 1);
        book->addCredit(creators[size_t((i * 13 + 5) % Creators)], 2);
        if ((i + 1) % 10000 == 0 && !context.save())
            qFatal("generating the collection failed");
    }
    QString error;
    if (!context.save(&error))
        qFatal("generating the collection failed: %s", qPrintable(error));
}

// Milliseconds, the median of the runs; `prepare` runs untimed before each.
double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    return cv::bench::medianMs(Runs, prepare, work);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SchemaMapping mapping(entityRegistry());
    // The document's own store steps, which make the index of the quick search.
    auto store = Store::open(dir.filePath(QStringLiteral("Comic_data")), mapping.schema(),
                             Store::OpenMode::CreateIfMissing,
                             document::documentMigrations(mapping.schema()));
    generate(*store, mapping);

    Context context(*store, mapping, Context::Role::Main);
    context.loadEntities(
        {QStringLiteral("Comic"), QStringLiteral("Series"), QStringLiteral("Publisher")});
    BenchEnvironment environment;
    const QStringList bySeries{QStringLiteral("Series")};
    const QStringList byPublisher{QStringLiteral("Publisher"), QStringLiteral("Series")};

    // Resident memory of a tree with every folder built, measured before other trees ran.
    const double before = residentMegabytes();
    {
        auto tree = CBFolder::newOrderedFolder(context, environment, byPublisher, true, true);
        for (const auto& publisher : tree->childFolders())
            publisher->buildSubFoldersIfNeeded();
        print("tree_resident_memory", residentMegabytes() - before, "MB");
    }

    std::unique_ptr<CBFolder> tree;
    print("regroup_series",
          medianMs([&] { tree.reset(); },
                   [&] {
                       tree =
                           CBFolder::newOrderedFolder(context, environment, bySeries, true, false);
                   }),
          "ms");
    print("series_folders", double(tree->childFolders().size()), "folders");

    environment.preferences.insert(QLatin1String(kPreferencesSearchString),
                                   QStringLiteral("series 42"));
    print("quick_search_filter",
          medianMs([&] { tree.reset(); },
                   [&] {
                       tree =
                           CBFolder::newOrderedFolder(context, environment, bySeries, true, false);
                   }),
          "ms");
    print("quick_search_items", double(tree->folderCount()), "comics");

    // The quick search as the document window runs it: the stored search texts, through the
    // store's index, for a creator's surname.
    environment.searchContext = &context;
    environment.preferences.insert(QLatin1String(kPreferencesSearchString),
                                   QStringLiteral("kowalczyk"));
    print("quick_search_search_text_100k",
          medianMs([&] { tree.reset(); },
                   [&] {
                       tree =
                           CBFolder::newOrderedFolder(context, environment, bySeries, true, false);
                   }),
          "ms");
    print("quick_search_search_text_items", double(tree->folderCount()), "comics");
    environment.searchContext = nullptr;
    environment.preferences.clear();

    // With counters shown, expanding a publisher builds the items of each of its series.
    environment.counters = true;
    CBFolder* publisher = nullptr;
    print("expand_one_level",
          medianMs(
              [&] {
                  tree = CBFolder::newOrderedFolder(context, environment, byPublisher, true, false);
                  publisher = tree->childFolders().front().get();
              },
              [&] { publisher->buildSubFoldersIfNeeded(); }),
          "ms");
    print("expanded_series", double(publisher->childFolders().size()), "folders");
    print("expanded_comics", double(publisher->folderCount()), "comics");

    // After an edit the selection follows the edited comics only when they left the folder in
    // view: with every comic edited, whether the root still holds them all; and for one
    // publisher's comics, the deepest folder holding them all, found as the folder panel opens
    // the folders (counters off, so the series' items wait for their first opening).
    environment.counters = false;
    const auto holdsAll = [](CBFolder& folder, const ObjectList& items) {
        return std::all_of(items.begin(), items.end(),
                           [&folder](const Reflectable* item) { return folder.holdsItem(item); });
    };
    const auto deepestHolding = [&](CBFolder& root, const ObjectList& items) {
        CBFolder* current = &root;
        for (bool descended = true; descended;) {
            descended = false;
            current->buildSubFoldersIfNeeded();
            for (const auto& child : current->childFolders()) {
                if (child->holdsItemOfParent(*items.front()) && holdsAll(*child, items)) {
                    current = child.get();
                    descended = true;
                    break;
                }
            }
        }
        return current;
    };
    ObjectList everyComic;
    print("follow_root_holds_all_100k",
          medianMs(
              [&] {
                  tree = CBFolder::newOrderedFolder(context, environment, byPublisher, true, false);
                  everyComic = tree->rootItems();
              },
              [&] {
                  if (!holdsAll(*tree, everyComic))
                      qFatal("the root must hold every comic");
              }),
          "ms");
    ObjectList publishersComics;
    print("follow_deepest_of_one_publisher",
          medianMs(
              [&] {
                  tree = CBFolder::newOrderedFolder(context, environment, byPublisher, true, false);
                  // The panel has opened the root before anything is edited.
                  tree->buildSubFoldersIfNeeded();
                  publishersComics = tree->childFolders().back()->rootItems();
                  if (publishersComics.isEmpty())
                      qFatal("a publisher without comics");
              },
              [&] {
                  if (deepestHolding(*tree, publishersComics)->parentFolder() != tree.get())
                      qFatal("one publisher's comics lie in its folder");
              }),
          "ms");
    print("follow_deepest_comics", double(publishersComics.size()), "comics");
    return 0;
}
