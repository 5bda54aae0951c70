/*
 * Builds folder trees over a small in-memory set of comics and checks their shape, order, counts,
 * identifiers and statistics. A test inserts series, publishers and comics, adjusts the
 * preferences and defaults of the fake environment, and then builds a root from a list of folder
 * keys, one key per level. Lower levels may be filled only on demand, so tests call
 * buildSubFoldersIfNeeded on a folder before they look below it. Many settings are read during the
 * build, which is why changing one is usually followed by building a new tree.
 */
#include "FolderTreeFixture.h"

#include "folders/CBFolder.h"
#include "support/model/InMemoryContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace cv::foldertest
{
namespace
{

using model::Predicate;
using model::Value;

class FolderTreeTest : public ::testing::Test
{
protected:
    // Numbers come from one counter shared by series, publishers and comics, so no two objects in
    // a test have the same UniqueID, and the first one is 1.
    TreeSeries* series(const QString& name)
    {
        auto* s = context.insert<TreeSeries>(u"Series");
        s->setValueForKey(u"UniqueID", Value(++lastId));
        s->setValueForKey(u"DisplayName", Value(name));
        return s;
    }
    TreePublisher* publisher(const QString& name)
    {
        auto* p = context.insert<TreePublisher>(u"Publisher");
        p->setValueForKey(u"UniqueID", Value(++lastId));
        p->setValueForKey(u"DisplayName", Value(name));
        return p;
    }
    TreeComic* comic(TreeSeries* s, TreePublisher* p = nullptr, int status = 0,
                     const QString& search = {})
    {
        auto* c = context.insert<TreeComic>(u"Comic");
        c->setValueForKey(u"UniqueID", Value(++lastId));
        c->setValueForKey(u"CollectionStatus", Value(status));
        c->setValueForKey(u"SearchText", Value(search));
        // The cast hands Value the reflection base type. A null pointer is passed the same way,
        // which is how tests make comics without a series or publisher.
        c->setValueForKey(u"Series", Value(static_cast<model::Reflectable*>(s)));
        c->setValueForKey(u"Publisher", Value(static_cast<model::Reflectable*>(p)));
        return c;
    }
    // With showEmpty false the "[None]" folder for comics without a value is left out. With
    // alwaysBuild true the last level gets its items at once instead of on expansion.
    std::unique_ptr<CBFolder> tree(const QStringList& keys, bool showEmpty = true,
                                   bool alwaysBuild = false)
    {
        return CBFolder::newOrderedFolder(context, environment, keys, showEmpty, alwaysBuild);
    }
    // Lists the children that exist now, in display order, and builds nothing; an unexpanded
    // folder may give an empty list.
    static QStringList titles(const CBFolder& folder)
    {
        QStringList names;
        for (const auto& child : folder.childFolders())
            names.append(child->folderDisplayName());
        return names;
    }
    // Returns the first child with the title, or null if there is none, so callers check it before
    // use. The pointer does not own the folder: the tree must stay alive while it is used.
    static CBFolder* child(const CBFolder& folder, const QString& title)
    {
        for (const auto& c : folder.childFolders()) {
            if (c->folderDisplayName() == title)
                return c.get();
        }
        return nullptr;
    }

    model::test::InMemoryContext context{treeRegistry()};
    FakeFolderEnvironment environment;
    qint64 lastId = 0;
};

TEST_F(FolderTreeTest, CollectionStatusGroupsGiveTheirPredicates)
{
    // Groups 12 and 10 each select one status and groups 1 and 2 each select a pair. The others
    // listed, including -1, give no condition.
    const struct {
        int group;
        QString format;
    } cases[] = {
        {12, QStringLiteral("(CollectionStatus == 2)")},
        {10, QStringLiteral("(CollectionStatus == 0)")},
        {1, QStringLiteral("(CollectionStatus == 2 OR CollectionStatus == 3)")},
        {2, QStringLiteral("(CollectionStatus == 1 OR CollectionStatus == 4)")},
        {0, QString()},
        {3, QString()},
        {4, QString()},
        {5, QString()},
        {6, QString()},
        {7, QString()},
        {8, QString()},
        {9, QString()},
        {-1, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBFolder::collectionStatusPredicateFormat(c.group), c.format) << c.group;
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // them apart; this checks that "no condition" is null.
        EXPECT_EQ(CBFolder::collectionStatusPredicateFormat(c.group).isNull(), c.format.isNull());
    }
}

TEST_F(FolderTreeTest, FilterListHoldsStatusThenSearchEachOnlyWhenPresent)
{
    const QString status = QString::fromLatin1(kPreferencesCollectionStatusGroup);
    const QString search = QString::fromLatin1(kPreferencesSearchString);
    // The expected texts are produced by parsing and printing too, so differences in how a
    // predicate is written out cannot fail the test.
    const QString statusText = Predicate::parse(u"(CollectionStatus == 2)").toString();
    const QString searchText = environment.searchPredicateForString(u"bat"_s).toString();

    environment.preferences = {{status, 12}, {search, QStringLiteral("bat")}};
    QList<Predicate> filters = CBFolder::filterPredicates(environment);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters.at(0).toString(), statusText);
    EXPECT_EQ(filters.at(1).toString(), searchText);

    // Status alone: a null search string adds no filter, so the list shrinks to one entry instead
    // of holding an empty predicate.
    environment.preferences = {{status, 12}, {search, QString()}};
    filters = CBFolder::filterPredicates(environment);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters.at(0).toString(), statusText);

    // Group 5 has no format, so the search filter moves up to the first position.
    environment.preferences = {{status, 5}, {search, QStringLiteral("bat")}};
    filters = CBFolder::filterPredicates(environment);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters.at(0).toString(), searchText);

    environment.preferences.clear();
    EXPECT_TRUE(CBFolder::filterPredicates(environment).isEmpty());
}

TEST_F(FolderTreeTest, WithoutFolderKeysTheRootIsALeafOfTheFilteredFetch)
{
    TreeSeries* s = series(u"Saga"_s);
    comic(s, nullptr, 2, u"saga one"_s);
    comic(s, nullptr, 2, u"other"_s);
    comic(s, nullptr, 1, u"saga two"_s);
    // Status group 12 keeps the two comics with status 2, and the search then keeps only "saga
    // one", matching despite its case. That leaves the count of 1 expected for both the root and
    // the alphabet bar.
    environment.preferences = {{QString::fromLatin1(kPreferencesCollectionStatusGroup), 12},
                               {QString::fromLatin1(kPreferencesSearchString), u"SAGA"_s}};

    const auto root = tree({});
    EXPECT_TRUE(root->isLeaf());
    EXPECT_FALSE(root->hasSubFolders());
    EXPECT_TRUE(root->childFolders().empty());
    EXPECT_EQ(root->folderCount(), 1);
    EXPECT_EQ(root->folderDisplayName(), u"Collection - Comic_data"_s);
    EXPECT_EQ(environment.alphabetBarItems, 1);
}

TEST_F(FolderTreeTest, CollectiblesKeepTheirFirstOrderWithoutRepeatsOrGaps)
{
    TreeSeries* s = series(u"Saga"_s);
    TreeComic* a = comic(s);
    TreeComic* b = comic(s);
    TreeComic* c = comic(s);
    const auto root = tree({});
    // Keeps c and a, skips the null and the second c, keeps b and skips the second a, which gives
    // c, a, b.
    root->setCollectibles({c, a, nullptr, c, b, a});
    EXPECT_EQ(root->rootItems(), (model::ObjectList{c, a, b}));
}

TEST_F(FolderTreeTest, AlphabetBarFiltersTheRootButSeesEveryFetchedItem)
{
    comic(series(u"Alpha"_s));
    comic(series(u"Beta"_s));
    // The bar's condition applies after the fetch: both comics are fetched and reported to the
    // bar, but only the one from "Beta" stays in the root. Reporting the reduced list would leave
    // the bar knowing only the letter already chosen.
    environment.alphabetPredicate = Predicate::parse(u"Series.DisplayName BEGINSWITH \"B\"");
    const auto root = tree({});
    EXPECT_EQ(root->allRootItems().size(), 2);
    EXPECT_EQ(root->folderCount(), 1);
    EXPECT_EQ(environment.alphabetBarItems, 2);
}

TEST_F(FolderTreeTest, AlphabetSelectionRestrictsTheFirstLetterField)
{
    for (const QString& name : {u"Batman"_s, u"Blue Beetle"_s, u"Aquaman"_s})
        comic(series(name));
    environment.alphabetSelection = 'B';
    // The spaces around the field name are deliberate: the setting must still match the Series
    // level. With 'B' selected, "Aquaman" drops out.
    environment.defaults.insert(QString::fromLatin1(kPreferencesFirstLetterField), u" Series "_s);
    EXPECT_EQ(titles(*tree({u"Series"_s})), (QStringList{u"Batman"_s, u"Blue Beetle"_s}));

    // The selection still stands but names a field that this level does not show, so all three
    // series appear.
    environment.defaults.insert(QString::fromLatin1(kPreferencesFirstLetterField), u"Genre"_s);
    EXPECT_EQ(titles(*tree({u"Series"_s})).size(), 3);
}

TEST_F(FolderTreeTest, UnknownFolderKeyEndsTheTreeAtThatLevel)
{
    comic(series(u"Saga"_s), publisher(u"Image"_s));

    // A key is present, so the root counts as having a level below it, yet without a usable row
    // that level has no folders. hasSubFolders and an empty child list are therefore no
    // contradiction.
    const auto top = tree({u"No Such Key"_s});
    EXPECT_TRUE(top->hasSubFolders());
    EXPECT_TRUE(top->childFolders().empty());
    EXPECT_EQ(top->childrenCount(), 0);

    const auto below = tree({u"Publisher"_s, u"No Such Key"_s});
    ASSERT_EQ(below->childFolders().size(), 1u);
    CBFolder& image = *below->childFolders().front();
    // The unknown key sits on the second level here. Building it must leave the folder without
    // children and keep its single comic.
    image.buildSubFoldersIfNeeded();
    EXPECT_TRUE(image.hasSubFolders());
    EXPECT_TRUE(image.childFolders().empty());
    EXPECT_EQ(image.folderCount(), 1);
}

TEST_F(FolderTreeTest, FirstLetterBuckets)
{
    TreeSeries* batmanRobin = series(u"Batman; Robin"_s);
    comic(batmanRobin);
    comic(series(u"1602"_s));
    comic(series(u"99 Problems"_s));
    comic(series(u".hack"_s));
    comic(series(u"zorro"_s));
    comic(series(QString(u""_s)));
    comic(series(QString())); // no title at all: filed nowhere

    const auto root = tree({u"Series First Letter"_s});
    // "1602" and "99 Problems" share the digits bucket, ".hack" goes to the one for other
    // characters, and "zorro" is filed under a capital Z. "Batman; Robin" is split at the
    // semicolon and appears under both B and R.
    EXPECT_EQ(titles(*root),
              (QStringList{u"-..-"_s, u"0-9"_s, u"B"_s, u"R"_s, u"Unknown"_s, u"Z"_s}));
    EXPECT_EQ(child(*root, u"0-9"_s)->folderCount(), 2);
    // One comic stands in two buckets, so adding up the bucket counts gives more than the number
    // of comics.
    EXPECT_EQ(child(*root, u"B"_s)->rootItems(), child(*root, u"R"_s)->rootItems());
    EXPECT_EQ(child(*root, u"B"_s)->folderCount(), 1);
    EXPECT_EQ(child(*root, u"Unknown"_s)->folderCount(), 1);
    for (const auto& bucket : root->childFolders())
        EXPECT_TRUE(bucket->isFirstLetter());

    // Below the buckets every value of a bucket stays visible.
    const auto nested = tree({u"Series First Letter"_s, u"Series"_s});
    const QHash<QString, QStringList> expected{
        {u"-..-"_s, {u".hack"_s}},
        {u"0-9"_s, {u"99 Problems"_s, u"1602"_s}}, // numbers by value
        {u"B"_s, {u"Batman; Robin"_s}},
        {u"R"_s, {u"Batman; Robin"_s}},
        {u"Unknown"_s, {u""_s}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        CBFolder* bucket = child(*nested, it.key());
        ASSERT_TRUE(bucket) << it.key().toStdString();
        // Buckets must be expanded before their series can be listed. Under R the title is still
        // "Batman; Robin", although it does not begin with that letter.
        bucket->buildSubFoldersIfNeeded();
        EXPECT_EQ(titles(*bucket), it.value()) << it.key().toStdString();
    }
}

TEST_F(FolderTreeTest, NoneFolderSortsFirstAscendingAndLastDescending)
{
    comic(series(u"Alpha"_s));
    comic(series(u"Zeta"_s));
    // Two comics without a series share one "[None]" folder, hence the count of 2 below.
    comic(nullptr);
    comic(nullptr);

    auto root = tree({u"Series"_s});
    EXPECT_EQ(titles(*root), (QStringList{u"[None]"_s, u"Alpha"_s, u"Zeta"_s}));
    EXPECT_EQ(root->childFolders().front()->folderCount(), 2);

    // The order is fixed while the tree is built, so the changed default needs a new tree.
    // Descending reverses the whole list, "[None]" included.
    environment.defaults.insert(QString::fromLatin1(kPreferencesFoldersAsc), 0);
    root = tree({u"Series"_s});
    EXPECT_EQ(titles(*root), (QStringList{u"Zeta"_s, u"Alpha"_s, u"[None]"_s}));

    root = tree({u"Series"_s}, false);
    EXPECT_EQ(titles(*root), (QStringList{u"Zeta"_s, u"Alpha"_s}));
}

TEST_F(FolderTreeTest, PlainValueLevelGroupsTheParentsItemsByEquality)
{
    // Only a title and a lookup path are set. The status is a plain number with no object behind
    // it, so there is no to-many to read comics from, and the level has to group the parent's own
    // items.
    CBFolderMetadata status;
    status.displayName = u"Status"_s;
    status.lookupItemsKeyPath = u"CollectionStatus"_s;
    environment.rows.insert(status.displayName, status);
    TreePublisher* image = publisher(u"Image"_s);
    for (int value : {2, 10, 2, 1})
        comic(nullptr, image, value);
    // Has status 2 as well but another publisher. If the level looked beyond its parent, the "2"
    // folder under Image would count 3 and not 2.
    comic(nullptr, publisher(u"Other"_s), 2);

    const auto root = tree({u"Publisher"_s, u"Status"_s}, false, true);
    CBFolder* imageFolder = child(*root, u"Image"_s);
    ASSERT_TRUE(imageFolder);
    imageFolder->buildSubFoldersIfNeeded();
    // Numbers order by value; each folder holds only the parent's items of its value.
    EXPECT_EQ(titles(*imageFolder), (QStringList{u"1"_s, u"2"_s, u"10"_s}));
    EXPECT_EQ(child(*imageFolder, u"2"_s)->folderCount(), 2);
    // The suffix is the folder's position among the values, counted from 1, not the status itself;
    // for the lowest value here the two happen to agree.
    EXPECT_EQ(child(*imageFolder, u"1"_s)->identifier(), imageFolder->identifier() + u"_1"_s);
}

TEST_F(FolderTreeTest, BuildOrdersBySortNameResortByDisplayName)
{
    TreeSeries* zebra = series(u"A Zebra"_s);
    // The sort name puts "A Zebra" after "Bear" in the build, while by display name it comes
    // first. A series without this difference could not show which name is used.
    zebra->setValueForKey(u"SortName", Value(u"Zebra"_s));
    comic(zebra);
    comic(series(u"Bear"_s));

    const auto root = tree({u"Series"_s});
    EXPECT_EQ(titles(*root), (QStringList{u"Bear"_s, u"A Zebra"_s}));
    // Reorders the existing folders in place. Their identifiers stay as they were, so "Bear" is
    // still 0_1 although it is now second.
    root->resort();
    EXPECT_EQ(titles(*root), (QStringList{u"A Zebra"_s, u"Bear"_s}));
    // Identifiers follow the value order, not the display order.
    EXPECT_EQ(child(*root, u"Bear"_s)->identifier(), u"0_1"_s);
}

TEST_F(FolderTreeTest, LastLevelIsBuiltOnlyOnExpansionUnlessCountersOrAlwaysBuild)
{
    TreePublisher* image = publisher(u"Image"_s);
    for (const QString& name : {u"Saga"_s, u"Spawn"_s, u"Invincible"_s})
        comic(series(name), image);

    // Counts the children that already hold items, which is the sign that they have been built.
    auto builtChildren = [](const CBFolder& folder) {
        return std::count_if(folder.childFolders().begin(), folder.childFolders().end(),
                             [](const auto& c) { return c->hasItems(); });
    };
    // Turning on either the counters or alwaysBuild is enough to fill all three last-level folders
    // early, since a count cannot be shown without the items.
    const struct {
        bool counters;
        bool alwaysBuild;
        long expected;
    } cases[] = {{false, false, 0}, {true, false, 3}, {false, true, 3}};
    for (const auto& c : cases) {
        environment.defaults.insert(QString::fromLatin1(kPreferencesCounterInTreeFolders),
                                    c.counters ? 1 : 0);
        // One level: the root's children are the last level.
        const auto flat = tree({u"Series"_s}, true, c.alwaysBuild);
        EXPECT_EQ(builtChildren(*flat), c.expected) << c.counters << c.alwaysBuild;

        // Two levels: the middle level is built at once, the last on expansion.
        const auto nested = tree({u"Publisher"_s, u"Series"_s}, true, c.alwaysBuild);
        ASSERT_EQ(nested->childFolders().size(), 1u);
        CBFolder& publisherFolder = *nested->childFolders().front();
        EXPECT_TRUE(publisherFolder.hasItems());
        // Expected to be 0 in all three cases: the publisher has its own items, but its series
        // folders do not exist before it is expanded.
        EXPECT_EQ(builtChildren(publisherFolder), 0);
        publisherFolder.buildSubFoldersIfNeeded();
        EXPECT_EQ(publisherFolder.childFolders().size(), 3u);
        EXPECT_EQ(builtChildren(publisherFolder), c.expected) << c.counters << c.alwaysBuild;

        // Explicit expansion fills a last-level folder whichever settings were used, and it stays
        // a leaf.
        publisherFolder.childFolders().front()->buildSubFoldersIfNeeded();
        EXPECT_TRUE(publisherFolder.childFolders().front()->hasItems());
        EXPECT_TRUE(publisherFolder.childFolders().front()->isLeaf());
    }
}

TEST_F(FolderTreeTest, FolderItemsAreHeldToTheParentsItems)
{
    TreePublisher* marvel = publisher(u"Marvel"_s);
    TreePublisher* epic = publisher(u"Epic"_s);
    // One series spread over two publishers. Its own set holds three comics, so using that set
    // without limiting it to the parent's items would show 3 under Epic where only 1 belongs.
    TreeSeries* shared = series(u"Groo"_s);
    comic(shared, marvel);
    comic(shared, marvel);
    comic(shared, epic);

    const auto root = tree({u"Publisher"_s, u"Series First Letter"_s, u"Series"_s});
    CBFolder* epicFolder = child(*root, u"Epic"_s);
    ASSERT_TRUE(epicFolder);
    epicFolder->buildSubFoldersIfNeeded();
    CBFolder* letter = child(*epicFolder, u"G"_s);
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->folderCount(), 1);
    // Checks the limit again one level down, as each level must pass on the reduced items and not
    // start again from the series.
    letter->buildSubFoldersIfNeeded();
    ASSERT_EQ(letter->childFolders().size(), 1u);
    letter->childFolders().front()->buildSubFoldersIfNeeded();
    EXPECT_EQ(letter->childFolders().front()->folderCount(), 1);
}

TEST_F(FolderTreeTest, IdentifiersRoundTripOnAFreshBuild)
{
    const QStringList keys{u"Publisher"_s, u"Series First Letter"_s, u"Series"_s};
    auto makeData = [this] {
        TreePublisher* dc = publisher(u"DC"_s);
        TreePublisher* marvel = publisher(u"Marvel"_s);
        for (const QString& name : {u"Batman"_s, u"Blue Beetle"_s, u"Aquaman"_s})
            comic(series(name), dc);
        for (const QString& name : {u"Avengers"_s, u"X-Men"_s, u"2099"_s})
            comic(series(name), marvel);
        // A comic without a publisher adds the "[None]" folder, so that its identifier is covered
        // by the round trip.
        comic(series(u"Orphan"_s), nullptr);
    };
    makeData();

    // Every folder of a fully expanded tree, by identifier, with the titles down its path.
    auto collect = [](CBFolder& root) {
        QList<std::pair<QString, QString>> found;
        // A lambda held in auto cannot call itself by name, so the recursive walk goes through
        // std::function.
        std::function<void(CBFolder&, QString)> walk = [&](CBFolder& f, const QString& path) {
            // Must come before the loop over the children, or the walk would stop at levels not
            // yet built.
            f.buildSubFoldersIfNeeded();
            const QString here = path + u'/' + f.folderDisplayName();
            found.append({f.identifier(), here});
            for (const auto& c : f.childFolders())
                walk(*c, here);
        };
        walk(root, {});
        return found;
    };
    const auto first = tree(keys);
    const auto folders = collect(*first);
    // Counted by hand there are 17: the root, 3 on the publisher level, 6 letter buckets and 7
    // series. The bound only guards against a walk that ended early.
    EXPECT_GT(folders.size(), 12);
    QSet<QString> identifiers;
    for (const auto& [id, titlePath] : folders)
        identifiers.insert(id);
    EXPECT_EQ(identifiers.size(), folders.size()) << "identifiers collide";

    // This tree is not expanded by the test, so each lookup has to build the levels on the way to
    // the folder it is asked for.
    const auto fresh = tree(keys);
    for (const auto& [id, titlePath] : folders) {
        CBFolder* found = fresh->folderWithIdentifier(id);
        ASSERT_TRUE(found) << id.toStdString();
        EXPECT_EQ(found->identifier(), id);
        QString path;
        // Climbs from the found folder to the root, whose parent is null, and puts each title in
        // front. The result must equal the path collected on the way down in the first tree.
        for (const CBFolder* f = found; f; f = f->parentFolder())
            path.prepend(u'/' + f->folderDisplayName());
        EXPECT_EQ(path, titlePath);
    }

    EXPECT_EQ(fresh->folderWithIdentifier(u"0"_s), fresh.get());
    // A position that does not exist, a part that is not a number and a null identifier all give
    // null, not the nearest folder.
    EXPECT_EQ(fresh->folderWithIdentifier(u"0_999"_s), nullptr);
    EXPECT_EQ(fresh->folderWithIdentifier(u"0_x"_s), nullptr);
    EXPECT_EQ(fresh->folderWithIdentifier(QString()), nullptr);
    // "[None]" keeps 0; value folders count from 1 in value order.
    EXPECT_EQ(fresh->childFolders().front()->folderDisplayName(), u"[None]"_s);
    EXPECT_EQ(fresh->childFolders().front()->identifier(), u"0_0"_s);
    EXPECT_EQ(child(*fresh, u"DC"_s)->identifier(), u"0_1"_s);
    EXPECT_EQ(child(*fresh, u"Marvel"_s)->identifier(), u"0_2"_s);
}

TEST_F(FolderTreeTest, PathAndPathCells)
{
    comic(series(u"Saga"_s), publisher(u"Image Comics"_s));
    const auto root = tree({u"Publisher"_s, u"Series"_s});
    CBFolder& image = *root->childFolders().front();
    image.buildSubFoldersIfNeeded();
    CBFolder& saga = *image.childFolders().front();
    saga.buildSubFoldersIfNeeded();

    // The path joins the identifiers of all folders from the root down. Each identifier already
    // contains its parent's, so 0, 0_1 and 0_1_1 appear in full.
    EXPECT_EQ(saga.path(), u"0/0_1/0_1_1"_s);
    const QList<CBFolder::PathCell> cells = saga.pathCells();
    ASSERT_EQ(cells.size(), 3);
    // The root is shown by an icon and has no title; the cells below it have a title and no icon.
    // Every cell carries the path up to itself.
    EXPECT_EQ(cells.at(0), (CBFolder::PathCell{u"icon_home.png"_s, u"0"_s, QString()}));
    EXPECT_EQ(cells.at(1), (CBFolder::PathCell{QString(), u"0/0_1"_s, u"Image Comics"_s}));
    EXPECT_EQ(cells.at(2).title, u"Saga"_s);
    EXPECT_EQ(saga.folderDisplayNameCount(), u"Saga (1)"_s);
    EXPECT_EQ(saga.mainContentTitle(), u"Saga"_s);
    // Changed after the build on purpose: the title looks at the setting when asked, so the count
    // appears without a new tree. folderDisplayNameCount shows it regardless.
    environment.defaults.insert(QString::fromLatin1(kPreferencesCounterInTreeFolders), 1);
    EXPECT_EQ(saga.mainContentTitle(), u"Saga (1)"_s);
    const Value sagaID = saga.folderItem().toObject()->valueForKey(u"UniqueID");
    EXPECT_GT(sagaID.toInt(), 0);
    // A folder made from an object passes the key on to that object. The root answers with fixed
    // values instead: the number 0 for UniqueID and the text "-1" for CollectionStatus.
    EXPECT_EQ(saga.valueForKey(u"UniqueID"), sagaID);
    EXPECT_EQ(root->valueForKey(u"UniqueID"), Value(0));
    EXPECT_EQ(root->valueForKey(u"CollectionStatus"), Value(u"-1"_s));
    EXPECT_EQ(saga.folderIconName(), u"record"_s);
    EXPECT_EQ(root->folderIconName(), u"folder"_s);
}

TEST_F(FolderTreeTest, StatisticsKeepTheLargestAndGroupTheRest)
{
    // Series i gets i comics, so each count from 1 to 20 occurs once and the order by count has no
    // ties.
    for (int i = 1; i <= 20; ++i) {
        TreeSeries* s = series(QStringLiteral("Series %1").arg(i));
        for (int n = 0; n < i; ++n)
            comic(s);
    }
    // The last level is built at once here, so that the series folders hold the items being
    // counted.
    const auto root = tree({u"Series"_s}, false, true);
    // With a limit of 15 and grouping, the 14 largest series keep their own entries, from 20 down
    // to 7. The remaining six are added up in the last entry: 1 + 2 + 3 + 4 + 5 + 6 = 21.
    const auto grouped =
        root->statisticsForMaxItem(15, StatisticsSortKey::FolderCount, false, true);
    ASSERT_TRUE(grouped);
    ASSERT_EQ(grouped->values.size(), 15);
    EXPECT_EQ(grouped->values.front(), 20);
    EXPECT_EQ(grouped->values.at(13), 7);
    EXPECT_EQ(grouped->values.back(), 1 + 2 + 3 + 4 + 5 + 6);
    EXPECT_EQ(grouped->texts.front(), u"Series 20 (20)"_s);
    EXPECT_EQ(grouped->texts.back(), u"Others (21)"_s);
    EXPECT_EQ(grouped->textsOnly.back(), u"Others"_s);

    // Without grouping all three places go to series. The names compare as text, so "Series 10"
    // and "Series 11" come before "Series 2".
    const auto byName =
        root->statisticsForMaxItem(3, StatisticsSortKey::FolderSortName, true, false);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->textsOnly, (QStringList{u"Series 1"_s, u"Series 10"_s, u"Series 11"_s}));

    const auto leaf = tree({});
    // A root without folder levels has nothing to compare and returns no statistics at all, not an
    // empty result.
    EXPECT_FALSE(leaf->statisticsForMaxItem(15, StatisticsSortKey::FolderCount, false, true));
}

TEST_F(FolderTreeTest, StatisticsWithoutGroupingDropTheRest)
{
    for (int i = 1; i <= 200; ++i)
        comic(series(QStringLiteral("S%1").arg(i)));
    const auto root = tree({u"Series"_s}, false, true);
    // There are 200 series against a limit of 150. With grouping off, the 50 left over are cut and
    // no entry is given up for "Others", so exactly 150 values remain.
    const auto bars = root->statisticsForMaxItem(150, StatisticsSortKey::FolderCount, false, false);
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->values.size(), 150);
    EXPECT_FALSE(bars->textsOnly.contains(u"Others"_s));
}

} // namespace
} // namespace cv::foldertest
