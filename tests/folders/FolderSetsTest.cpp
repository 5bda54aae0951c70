/*
 * Checks how folder group sets are archived to a preference store and read back, which of their
 * levels survive, and how the current set decides the folder structure. Some tests write sets
 * through FolderGroupSetStore and read them again; others put a hand-built property list straight
 * under the preference key to present old or malformed input. The registry and the preference map
 * belong to the fixture and are shared by a test's steps. Levels are resolved against the registry
 * again on each read, so a test that renames or removes a field must do it between the write and
 * the read.
 */
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/PropertyList.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/folders/SetsRegistry.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

const QString kSetsKey = QString(SetPreferenceKeys::kFolderGroupSets);
// The suffix is the tree number. Calls that name no tree use this key, while tree 2 uses the same
// name ending in _2.
const QString kCurrentKey = u"kPreferencesCurrentFolderSet_0"_s;

// A root that cannot be written as a property list becomes an empty byte array, so a mistake in
// the test data shows up at the later expectations and not here.
QByteArray archivedSets(const QVariant& root)
{
    return PropertyList::toXml(root).value_or(QByteArray());
}

// The fields are merged over the class entry, and inserting a map replaces equal keys, so a caller
// that passes its own $class overrides the default.
QVariantMap group(const QVariantMap& fields)
{
    QVariantMap archive{{u"$class"_s, u"CBFolderGroup"_s}};
    archive.insert(fields);
    return archive;
}

// Takes the levels as a QVariant and not as a list, so that tests can also store text or plain
// strings where a list of dictionaries belongs. The name derives from the UUID: "good" gives "good
// set".
QVariantMap setArchive(const QString& uuid, const QVariant& groups)
{
    return {{u"$class"_s, u"CBFolderGroupSet"_s},
            {u"folderSetName"_s, uuid + u" set"_s},
            {u"UUID"_s, uuid},
            {u"selectedFolders"_s, groups}};
}

class FolderSets : public testing::Test
{
protected:
    // Every test starts with one user field whose meta key, UDFxUDFx1, differs from its label,
    // Mood. That difference lets the tests tell which of the two a level keeps.
    FolderSets() { registry.userFields->add(u"UDFxUDFx1"_s, u"Mood"_s); }

    // Each key is resolved against the registry as the set is built, so a user field must be added
    // before this call. No UUID is assigned here; tests that select a set by UUID read it after
    // the set has been stored.
    CBFolderGroupSet setOf(const QString& name, const QStringList& keys) const
    {
        CBFolderGroupSet set;
        set.setFolderSetName(name);
        for (const QString& key : keys)
            set.selectedFolders().append(CBFolderGroup::folderGroupWithKey(key, &registry));
        return set;
    }

    // The list is taken by value, so anything that storing changes in the sets stays in this copy.
    // A test that needs the stored UUIDs calls the store with its own list instead. A failed write
    // is reported but does not stop the read.
    QList<CBFolderGroupSet> storeAndRead(QList<CBFolderGroupSet> sets)
    {
        EXPECT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets));
        return FolderGroupSetStore::folderGroupSets(prefs, &registry);
    }

    SetsRegistry registry;
    MapPreferenceStore prefs;
};

} // namespace

// Looking up a user field by meta key yields its label as both folder key and display name, and
// keeps the meta key as group name.
TEST_F(FolderSets, LevelsTakeTheRegistrysNames)
{
    const CBFolderGroup byMetaKey = CBFolderGroup::folderGroupWithKey(u"UDFxUDFx1"_s, &registry);
    EXPECT_EQ(byMetaKey.folderKey(), u"Mood"_s);
    EXPECT_EQ(byMetaKey.getDisplayName(), u"Mood"_s);
    EXPECT_EQ(byMetaKey.groupName(), u"UDFxUDFx1"_s);
    // Two ways to miss: a key the registry does not know, and a known key with no registry to ask.
    // Both give a level with an empty key and name, not an error.
    for (const CBFolderGroup& unknown : {CBFolderGroup::folderGroupWithKey(u"Nope"_s, &registry),
                                         CBFolderGroup::folderGroupWithKey(u"Series"_s, nullptr)}) {
        EXPECT_TRUE(unknown.folderKey().isEmpty());
        EXPECT_TRUE(unknown.displayName().isEmpty());
    }
}

TEST_F(FolderSets, StoredSetsKeepOrderNamesAndShape)
{
    const QList<CBFolderGroupSet> read = storeAndRead(
        {setOf(u"By publisher"_s, {u"Publisher"_s, u"Series First Letter"_s, u"Series"_s}),
         setOf(u"By mood"_s, {u"UDFxUDFx1"_s})});
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].folderSetName(), u"By publisher"_s);
    EXPECT_EQ(read[0].folderStructure(),
              (QStringList{u"Publisher"_s, u"Series First Letter"_s, u"Series"_s}));
    EXPECT_EQ(read[1].folderStructure(), QStringList{u"Mood"_s});
    EXPECT_EQ(read[1].selectedFolders().first().groupName(), u"UDFxUDFx1"_s);

    // Parses the raw stored bytes instead of going through the reader, so that a format change
    // made equally in the writer and the reader is still noticed.
    const QVariantList root =
        PropertyList::parse(prefs.values.value(kSetsKey).toByteArray())->toList();
    ASSERT_EQ(root.size(), 2);
    const QVariantMap first = root.first().toMap();
    // QVariantMap returns its keys sorted, so the expected list is in character order and says
    // nothing about the order of writing.
    EXPECT_EQ(first.keys(),
              (QStringList{u"$class"_s, u"UUID"_s, u"folderSetName"_s, u"selectedFolders"_s}));
    EXPECT_EQ(first.value(u"$class"_s), u"CBFolderGroupSet"_s);
    EXPECT_EQ(first.value(u"UUID"_s), read[0].UUID());
    const QVariantMap level = first.value(u"selectedFolders"_s).toList().first().toMap();
    // Compares the whole dictionary, so an additional field in an archived level fails the test
    // just as a missing one does.
    EXPECT_EQ(level, (QVariantMap{{u"$class"_s, u"CBFolderGroup"_s},
                                  {u"displayName"_s, u"Publisher"_s},
                                  {u"groupName"_s, u"Publisher"_s},
                                  {u"folderKey"_s, u"Publisher"_s}}));
}

// A level stored with nothing but a display name uses that name for the folder key and the group
// name too: "Genre" fills all three.
TEST_F(FolderSets, OlderLevelWithOnlyADisplayNameKeepsItAsFolderKey)
{
    prefs.values.insert(kSetsKey,
                        archivedSets(QVariantList{setArchive(
                            u"old"_s, QVariantList{group({{u"displayName"_s, u"Genre"_s}})})}));
    const QList<CBFolderGroupSet> read = FolderGroupSetStore::folderGroupSets(prefs, &registry);
    ASSERT_EQ(read.size(), 1);
    ASSERT_EQ(read[0].selectedFolders().size(), 1);
    const CBFolderGroup& level = read[0].selectedFolders().first();
    EXPECT_EQ(level.folderKey(), u"Genre"_s);
    EXPECT_EQ(level.groupName(), u"Genre"_s);
    EXPECT_EQ(level.displayName(), u"Genre"_s);
}

TEST_F(FolderSets, RenamedBuiltInFieldShowsItsNewLabel)
{
    QList<CBFolderGroupSet> sets{setOf(u"By publisher"_s, {u"Publisher"_s})};
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets));
    // Must follow the write: the archive then still holds the old label, and the new one can only
    // come from the registry at read time. The folder key stays "Publisher", so the level still
    // finds its field.
    registry.renameField(u"Publisher"_s, u"Imprint House"_s);

    const CBFolderGroup level =
        FolderGroupSetStore::folderGroupSets(prefs, &registry).first().selectedFolders().first();
    EXPECT_EQ(level.displayName(), u"Imprint House"_s);
    EXPECT_EQ(level.folderKey(), u"Publisher"_s);
}

TEST_F(FolderSets, LevelsOfDeletedUserFieldsAreDropped)
{
    // The field has to exist while the sets are built and stored, and is removed only before the
    // read. Otherwise the level would never reach the archive with a key.
    registry.userFields->add(u"UDFxUDFx2"_s, u"Shelf"_s);
    QList<CBFolderGroupSet> sets{
        setOf(u"Mixed"_s, {u"Publisher"_s, u"UDFxUDFx2"_s, u"UDFxUDFx1"_s, u"Series"_s}),
        setOf(u"Shelf only"_s, {u"UDFxUDFx2"_s})};
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets));
    registry.userFields->remove(u"UDFxUDFx2"_s);

    const QList<CBFolderGroupSet> read = FolderGroupSetStore::folderGroupSets(prefs, &registry);
    ASSERT_EQ(read.size(), 2);
    // Of the four stored levels the second goes, and the other three keep their relative order.
    EXPECT_EQ(read[0].folderStructure(), (QStringList{u"Publisher"_s, u"Mood"_s, u"Series"_s}));
    // A set that loses its only level is still returned, now empty, so the number of sets does not
    // change.
    EXPECT_TRUE(read[1].selectedFolders().isEmpty());
    // With no registry no level can be resolved, so even the set with built-in fields comes back
    // without levels.
    EXPECT_TRUE(
        FolderGroupSetStore::folderGroupSets(prefs, nullptr).first().selectedFolders().isEmpty());
}

TEST_F(FolderSets, CurrentSetChoosesTheLevels)
{
    QList<CBFolderGroupSet> sets{setOf(u"A"_s, {u"Publisher"_s, u"Series"_s}),
                                 setOf(u"B"_s, {u"Genre"_s})};
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets));
    // The last three cases cover "0", a UUID that matches no set, and a null value; each gives an
    // empty structure instead of falling back to the first set. The UUIDs are read from the sets
    // here, after the write above.
    const struct {
        QVariant current;
        QStringList levels;
    } cases[] = {
        {sets[1].UUID(), {u"Genre"_s}},
        {sets[0].UUID(), {u"Publisher"_s, u"Series"_s}},
        {u"0"_s, {}},
        {u"unknown"_s, {}},
        {QVariant(), {}},
    };
    for (const auto& c : cases) {
        prefs.values.insert(kCurrentKey, c.current);
        EXPECT_EQ(FolderGroupSetStore::currentFolderStructure(prefs, &registry), c.levels)
            << c.current.toString().toStdString();
    }
    // Another tree keeps its own sets and current set.
    prefs.values.insert(kCurrentKey, sets[0].UUID());
    // Tree 0 has sets and a valid current set at this point, so an empty result shows that tree 2
    // does not borrow them.
    EXPECT_TRUE(FolderGroupSetStore::currentFolderStructure(prefs, &registry, 2).isEmpty());
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets, 2));
    EXPECT_TRUE(prefs.values.contains(u"kPreferencesFolderGroupSets_2"_s));
    // Tree 0 still points to the first set while tree 2 gets the second, so "Genre" can only come
    // from the key with the _2 suffix.
    prefs.values.insert(u"kPreferencesCurrentFolderSet_2"_s, sets[1].UUID());
    EXPECT_EQ(FolderGroupSetStore::currentFolderStructure(prefs, &registry, 2),
              QStringList{u"Genre"_s});
}

TEST_F(FolderSets, CopyOwnsItsLevels)
{
    const CBFolderGroupSet original = setOf(u"By publisher"_s, {u"Publisher"_s, u"Series"_s});
    // A snapshot to compare with after the copy is edited; comparing the original with itself
    // would prove nothing.
    const QList<CBFolderGroup> levelsBefore = original.selectedFolders();

    CBFolderGroupSet copy = CBFolderGroupSet::initWithFolderGroupSet(original);
    EXPECT_EQ(copy.folderSetName(), u"By publisher copy"_s);
    EXPECT_TRUE(copy.UUID().isEmpty());
    EXPECT_EQ(copy.selectedFolders(), levelsBefore);

    // Changes a display name, changes a key and removes a level. Each would show in the original
    // if the two sets shared their levels.
    copy.selectedFolders()[0].setDisplayName(u"Renamed"_s);
    copy.selectedFolders()[1].setFolderKey(u"Genre"_s);
    copy.selectedFolders().removeLast();
    EXPECT_EQ(original.selectedFolders(), levelsBefore);

    // Copies get their identities when archived, each its own.
    CBFolderGroupSet other = CBFolderGroupSet::initWithFolderGroupSet(original);
    // Encoding is not a pure read: it gives a set without a UUID a new one and keeps it in the
    // set, as the comparison with copy.UUID() shows. The set must therefore be modifiable.
    const QString copyUUID = copy.encodeWithCoder().value(u"UUID"_s).toString();
    const QString otherUUID = other.encodeWithCoder().value(u"UUID"_s).toString();
    EXPECT_FALSE(copyUUID.isEmpty());
    EXPECT_EQ(copy.UUID(), copyUUID);
    EXPECT_NE(copyUUID, otherUUID);
    EXPECT_NE(copyUUID, original.UUID());
}

TEST_F(FolderSets, MissingUUIDsAreMadeUpOnRead)
{
    QVariantMap withoutUUID =
        setArchive(u""_s, QVariantList{group({{u"folderKey"_s, u"Series"_s}})});
    // The entries are removed, not blanked, so the reader meets absent keys. The missing name then
    // reads as "New Group", and the two sets must still get different UUIDs.
    withoutUUID.remove(u"UUID"_s);
    withoutUUID.remove(u"folderSetName"_s);
    prefs.values.insert(kSetsKey,
                        archivedSets(QVariantList{withoutUUID, setArchive(u""_s, QVariantList{})}));
    const QList<CBFolderGroupSet> read = FolderGroupSetStore::folderGroupSets(prefs, &registry);
    ASSERT_EQ(read.size(), 2);
    EXPECT_FALSE(read[0].UUID().isEmpty());
    EXPECT_FALSE(read[1].UUID().isEmpty());
    EXPECT_NE(read[0].UUID(), read[1].UUID());
    EXPECT_EQ(read[0].folderSetName(), u"New Group"_s);
    EXPECT_EQ(read[0].folderStructure(), QStringList{u"Series"_s});
}

TEST_F(FolderSets, BadStoredInputIsDroppedAndTheRestLoads)
{
    // Created before the first read because the expectations below look for the lines that reading
    // writes.
    DebugLog log;
    const QVariantList root{
        setArchive(u"good"_s,
                   QVariantList{group({{u"folderKey"_s, u"Series"_s}}),
                                u"Publisher"_s,                        // a level as text
                                group({{u"groupName"_s, u"Genre"_s}}), // no key
                                group({{u"folderKey"_s, 5}}),
                                group({{u"folderKey"_s, u"Genre"_s}, {u"extra"_s, u"dropped"_s}})}),
        setArchive(u"strings"_s, QStringList{u"Publisher"_s, u"Series"_s}),
        setArchive(u"text"_s, u"Publisher"_s),
        u"not a set"_s,
        QVariantMap{{u"$class"_s, u"CBTableColumnSet"_s}, {u"UUID"_s, u"wrong class"_s}},
    };
    prefs.values.insert(kSetsKey, archivedSets(root));

    const QList<CBFolderGroupSet> read = FolderGroupSetStore::folderGroupSets(prefs, &registry);
    // Five entries go in. The plain text and the dictionary of another class are dropped, and the
    // other three remain as sets even where their levels are unusable.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].UUID(), u"good"_s);
    // Of five levels, the text, the one without a key and the one with a number as key are
    // dropped. The last keeps its place despite the unknown "extra" field, leaving Series and
    // Genre.
    EXPECT_EQ(read[0].folderStructure(), (QStringList{u"Series"_s, u"Genre"_s}));
    EXPECT_EQ(read[1].UUID(), u"strings"_s);
    // A string list is an array, so its entries are rejected one by one as not being dictionaries.
    // In the "text" set the whole value is rejected for not being an array. Both end with no
    // levels.
    EXPECT_TRUE(read[1].selectedFolders().isEmpty());
    EXPECT_EQ(read[2].UUID(), u"text"_s);
    EXPECT_TRUE(read[2].selectedFolders().isEmpty());

    const QString text = log.text();
    for (const QString& line :
         {u"Archived CBFolderGroup dropped: not a dictionary"_s,
          u"Archived CBFolderGroup dropped: it has no folder key"_s,
          u"Archived CBFolderGroup: \"folderKey\" dropped, it is not a text"_s,
          u"Archived CBFolderGroupSet: \"selectedFolders\" dropped, it is not an array"_s,
          u"Archived CBFolderGroupSet dropped: not a dictionary"_s,
          u"Archived CBFolderGroupSet dropped: its class is \"CBTableColumnSet\""_s})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();

    // Whole archives that cannot be read give no sets.
    const struct {
        // The cases fail at successive stages: a value that is not bytes, bytes that do not parse,
        // and a parsed root that is a dictionary instead of an array.
        QVariant stored;
        QString line;
    } unreadable[] = {
        {u"text"_s, u"Stored folder sets dropped: not archived data"_s},
        {QByteArray("<plist><array>"), u"Stored folder sets dropped: not a property list"_s},
        {archivedSets(QVariantMap{{u"UUID"_s, u"x"_s}}),
         u"Stored folder sets dropped: \"kPreferencesFolderGroupSets\" is not an array"_s},
    };
    for (const auto& c : unreadable) {
        prefs.values.insert(kSetsKey, c.stored);
        EXPECT_TRUE(FolderGroupSetStore::folderGroupSets(prefs, &registry).isEmpty());
        // The log is read afresh on each pass, since it grows with each failed read. It also keeps
        // earlier lines, so every case needs a message of its own.
        EXPECT_TRUE(log.text().contains(c.line)) << c.line.toStdString();
    }
}
