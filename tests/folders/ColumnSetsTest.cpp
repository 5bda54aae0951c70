/*
 * Pins how sets of table columns are stored, read back, copied and reordered. A set is saved as
 * property-list bytes under its UUID, in one dictionary for column sets and another for sort
 * fields, and is read back through a registry that knows the user-defined fields. The tests build
 * sets with setWith, look at the raw bytes with storedArchive, and use archived to make stored
 * input that saving a set would not produce. Each test gets its own empty store and registry, so a
 * set has to be saved before it can be looked up.
 */
#include "folders/CBTableColumnSet.h"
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

using Kind = CBTableColumnSet::Kind;

const QString kColumnsKey = QString(SetPreferenceKeys::kColumnsSet);
const QString kSortKey = QString(SetPreferenceKeys::kSortFieldSet);
// Holds a single UUID, that of the current sort-field set, while the two keys above hold
// dictionaries from UUID to archived bytes.
const QString kCurrentSortKey = QString(SetPreferenceKeys::kCurrentSortFieldSet);

// Keeps the order of the columns, so comparing the result checks the order as well as the
// contents.
QStringList keysOf(const CBTableColumnSet& set)
{
    QStringList keys;
    for (const CBTableColumn& column : set.columns())
        keys.append(column.columnKey());
    return keys;
}

// Builds a set named "Reading" whose columns are ticked, descending and still without a width. It
// exists only in memory until saveSetInDocument is called.
CBTableColumnSet setWith(const QStringList& keys, Kind kind = Kind::Columns)
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(kind);
    set.setColumnSetName(u"Reading"_s);
    QList<CBTableColumn> columns;
    for (const QString& key : keys)
        columns.append(CBTableColumn::tableColumnWithKey(key, true, false));
    set.setColumns(columns);
    return set;
}

// The stored bytes of one set, parsed back into its dictionary.
QVariantMap storedArchive(const MapPreferenceStore& prefs, const QString& dictionaryKey,
                          const QString& uuid)
{
    // A missing entry or bytes that do not parse end as an empty map, so a test fails on the
    // values it compares and does not crash here.
    const QVariant data = prefs.values.value(dictionaryKey).toMap().value(uuid);
    return PropertyList::parse(data.toByteArray()).value_or(QVariant()).toMap();
}

QByteArray archived(const QVariant& root)
{
    return PropertyList::toXml(root).value_or(QByteArray());
}

// Gives each test a fresh registry and store, with one user-defined field, "Mood", already
// present.
class ColumnSets : public testing::Test
{
protected:
    // Members are initialised before the constructor body runs, so the registry declared below is
    // ready to use here.
    ColumnSets() { registry.userFields->add(u"UDFxUDFx1"_s, u"Mood"_s); }

    SetsRegistry registry;
    MapPreferenceStore prefs;
};

} // namespace

TEST_F(ColumnSets, DecodingDropsColumnsOfDeletedUserFields)
{
    // The second field exists while the set is saved and is removed before it is read, so its
    // column is in the stored bytes and has to be dropped on decoding.
    registry.userFields->add(u"UDFxUDFx2"_s, u"Shelf"_s);
    CBTableColumnSet set = setWith({u"Series"_s, u"UDFxUDFx2"_s, u"UDFxUDFx1"_s});
    set.setColumns({CBTableColumn::tableColumnWithKey(u"Series"_s, false, true),
                    CBTableColumn::tableColumnWithKey(u"UDFxUDFx2"_s, true, false),
                    CBTableColumn::tableColumnWithKey(u"UDFxUDFx1"_s, false, false)});
    ASSERT_TRUE(set.saveSetInDocument(prefs));

    registry.userFields->remove(u"UDFxUDFx2"_s);
    const auto read = CBTableColumnSet::columnSetInDocument(prefs, &registry, set.UUID());
    ASSERT_TRUE(read);
    EXPECT_EQ(keysOf(*read), (QStringList{u"Series"_s, u"UDFxUDFx1"_s}));
    // Two of these columns were saved unticked. The tick is not part of the archive, so every
    // column that is read back comes out ticked, while the sort direction survives.
    for (const CBTableColumn& column : read->columns())
        EXPECT_TRUE(column.isChecked()) << column.columnKey().toStdString();
    EXPECT_TRUE(read->columns().first().ascending());
    EXPECT_EQ(read->columnSetName(), u"Reading"_s);
    EXPECT_TRUE(read->columnsBuilt());
}

TEST_F(ColumnSets, ArchiveKeepsKeysKindsNestingAndClassNames)
{
    CBTableColumnSet set = setWith({u"Series"_s, u"Title"_s});
    set.setColumnSetType(1);
    set.setShouldShowStatusIndicator(true);
    set.tableColumnForKey(u"Series"_s)->setWidth(123.5f);
    set.tableColumnForKey(u"Title"_s)->setAscending(true);
    ASSERT_TRUE(set.saveSetInDocument(prefs));

    // Looks at the stored dictionary without the reader. A change made to writer and reader alike
    // would pass a round trip and still make sets already stored unreadable.
    const QVariantMap archive = storedArchive(prefs, kColumnsKey, set.UUID());
    EXPECT_EQ(archive.value(u"$class"_s), u"CBTableColumnSet"_s);
    EXPECT_EQ(archive.value(u"columnSetName"_s), u"Reading"_s);
    EXPECT_EQ(archive.value(u"UUID"_s), set.UUID());
    // The stored types are checked beside the values because toInt() would also accept the text
    // "1".
    EXPECT_EQ(archive.value(u"shouldShowStatusIndicator"_s).typeId(), QMetaType::Bool);
    EXPECT_EQ(archive.value(u"columnSetType"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(archive.value(u"columnSetType"_s).toInt(), 1);
    const QVariantList columns = archive.value(u"columns"_s).toList();
    ASSERT_EQ(columns.size(), 2);
    const QVariantMap first = columns.first().toMap();
    // QMap returns its keys sorted, so this is the complete list: a column stores its direction,
    // key and width, and no tick.
    EXPECT_EQ(first.keys(), (QStringList{u"$class"_s, u"ascending"_s, u"columnKey"_s, u"width"_s}));
    EXPECT_EQ(first.value(u"$class"_s), u"CBTableColumn"_s);
    EXPECT_EQ(first.value(u"width"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(first.value(u"width"_s).toDouble(), 123.5);
    EXPECT_EQ(columns.last().toMap().value(u"ascending"_s), true);

    const auto read = CBTableColumnSet::columnSetInDocument(prefs, &registry, set.UUID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tableColumnForKey(u"Series"_s)->width(), 123.5f);
    EXPECT_EQ(read->tableColumnForKey(u"Title"_s)->width(), 0.0f);
    EXPECT_TRUE(read->tableColumnForKey(u"Title"_s)->ascending());
    EXPECT_EQ(read->columnSetType(), 1);
    EXPECT_TRUE(read->shouldShowStatusIndicator());
    EXPECT_EQ(read->kind(), Kind::Columns);
}

// A copy gets a new UUID and " copy" after its name. It keeps type, kind, order, ticks and
// directions, but each width starts again at 0.
TEST_F(ColumnSets, CopyIsANewSetWithoutWidths)
{
    CBTableColumnSet set = setWith({u"Series"_s, u"Title"_s}, Kind::SortFields);
    set.setColumnSetType(3);
    set.tableColumnForKey(u"Series"_s)->setWidth(80);
    set.tableColumnForKey(u"Title"_s)->setAscending(true);
    set.tableColumnForKey(u"Title"_s)->setIsChecked(false);

    const CBTableColumnSet copy = set.copy();
    EXPECT_EQ(copy.columnSetName(), u"Reading copy"_s);
    EXPECT_NE(copy.UUID(), set.UUID());
    EXPECT_FALSE(copy.UUID().isEmpty());
    EXPECT_EQ(copy.columnSetType(), 3);
    EXPECT_EQ(copy.kind(), Kind::SortFields);
    ASSERT_EQ(keysOf(copy), keysOf(set));
    for (qsizetype i = 0; i < copy.columns().size(); ++i) {
        EXPECT_EQ(copy.columns()[i].width(), 0.0f);
        // Title was unticked above. An archive would lose that, so copying cannot be done by
        // saving and reading back.
        EXPECT_EQ(copy.columns()[i].isChecked(), set.columns()[i].isChecked());
        EXPECT_EQ(copy.columns()[i].ascending(), set.columns()[i].ascending());
    }
    // Clearing the widths of the copy must not reach the set it was made from.
    EXPECT_EQ(set.tableColumnForKey(u"Series"_s)->width(), 80.0f);
}

TEST_F(ColumnSets, UpdateOrderPutsListedColumnsFirst)
{
    // Listed columns come first in the order given, the rest follow in their old order. Unknown
    // keys are skipped and a repeated key counts once: C, X, A turns A, B, C, D into C, A, B, D.
    const QStringList columns{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    const struct {
        QStringList order;
        QStringList expected;
    } cases[] = {
        {{u"C"_s, u"X"_s, u"A"_s}, {u"C"_s, u"A"_s, u"B"_s, u"D"_s}},
        {{}, columns},
        {{u"X"_s, u"Y"_s}, columns},
        {{u"D"_s, u"D"_s, u"B"_s}, {u"D"_s, u"B"_s, u"A"_s, u"C"_s}},
        {{u"D"_s, u"C"_s, u"B"_s, u"A"_s}, {u"D"_s, u"C"_s, u"B"_s, u"A"_s}},
    };
    for (const auto& c : cases) {
        CBTableColumnSet set = setWith(columns);
        // The width shows that the column itself moves; one made anew from its key would have
        // width 0.
        set.tableColumnForKey(u"B"_s)->setWidth(42);
        set.updateOrderWithArray(c.order);
        EXPECT_EQ(keysOf(set), c.expected) << c.order.join(u',').toStdString();
        EXPECT_EQ(set.tableColumnForKey(u"B"_s)->width(), 42.0f);
    }
}

TEST_F(ColumnSets, TableViewWidthsGoToTheirColumns)
{
    CBTableColumnSet set = setWith({u"Series"_s, u"Title"_s});
    // Widths are matched by key: one for a column the set lacks is ignored, and a column without a
    // new width keeps its own. 210.25 is exact as a float, so it can be compared directly.
    set.updateColumnsSizeWithTableView({{u"Title"_s, 210.25}, {u"Unknown"_s, 99}});
    EXPECT_EQ(set.tableColumnForKey(u"Title"_s)->width(), 210.25f);
    EXPECT_EQ(set.tableColumnForKey(u"Series"_s)->width(), 0.0f);

    set.removeColumnForKey(u"Series"_s);
    // Removing a key that is not in the set does nothing. Looking up a removed one gives a null
    // pointer.
    set.removeColumnForKey(u"Unknown"_s);
    EXPECT_EQ(keysOf(set), QStringList{u"Title"_s});
    EXPECT_EQ(set.tableColumnForKey(u"Series"_s), nullptr);
}

// A header comes from the registry at the time of asking, so a field renamed by the user shows its
// new label without any change to the set.
TEST_F(ColumnSets, HeadersFollowTheUsersLabels)
{
    CBTableColumnMetadata prefixed;
    prefixed.columnKey = u"SectionTitle"_s;
    prefixed.columnHeader = u"Title"_s;
    // The prefix carries its own trailing space and goes before the header: "Section " and "Title"
    // give "Section Title".
    prefixed.prefix = u"Section "_s;
    registry.addColumnMetaData(prefixed);
    registry.renameField(u"Publisher"_s, u"Imprint House"_s);

    // Created before the loop so that the message about NoSuchColumn is caught. That key and the
    // deleted user field both give no header.
    DebugLog log;
    const struct {
        QString key;
        QString header;
    } cases[] = {
        {u"Series"_s, u"Series"_s},
        {u"Publisher"_s, u"Imprint House"_s}, // renamed by the user
        {u"UDFxUDFx1"_s, u"Mood"_s},
        {u"UDFxUDFx9"_s, QString()}, // a deleted user-defined field
        {u"SectionTitle"_s, u"Section Title"_s},
        {u"NoSuchColumn"_s, QString()},
    };
    for (const auto& c : cases) {
        const QString header =
            CBTableColumn::tableColumnWithKey(c.key, true, true).displayName(&registry);
        EXPECT_EQ(header, c.header) << c.key.toStdString();
        // A null string equals an empty one, so the comparison above cannot tell them apart; this
        // one makes sure that a missing header is null.
        EXPECT_EQ(header.isNull(), c.header.isNull()) << c.key.toStdString();
    }
    EXPECT_TRUE(log.text().contains(u"Column: \"NoSuchColumn\" has no header"_s));
    EXPECT_EQ(CBTableColumn::tableColumnWithKey(u"Series"_s, true, true).displayName(nullptr),
              QString());
}

TEST_F(ColumnSets, SavingASortFieldSetWritesOnlySortFieldSets)
{
    CBTableColumnSet columns = setWith({u"Series"_s});
    ASSERT_TRUE(columns.saveSetInDocument(prefs));
    const QVariant columnSets = prefs.values.value(kColumnsKey);
    // Forgets the write made by the first set, so the list below holds only what saving the sort
    // fields writes.
    prefs.writes.clear();

    CBTableColumnSet sortFields = setWith({u"Title"_s}, Kind::SortFields);
    ASSERT_TRUE(sortFields.saveSetInDocument(prefs));
    EXPECT_EQ(prefs.writes, QStringList{kSortKey});
    EXPECT_EQ(prefs.values.value(kColumnsKey), columnSets);

    const auto read = CBTableColumnSet::sortFieldSetForType(1, prefs, &registry, sortFields.UUID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind(), Kind::SortFields);
    EXPECT_EQ(keysOf(*read), QStringList{u"Title"_s});
    // The two kinds are looked up in separate dictionaries: the UUID of a sort-field set is not
    // found among the column sets.
    EXPECT_FALSE(CBTableColumnSet::columnSetInDocument(prefs, &registry, sortFields.UUID()));
}

TEST_F(ColumnSets, SavingReplacesItsOwnEntryAndKeepsTheOthers)
{
    CBTableColumnSet first = setWith({u"Series"_s});
    CBTableColumnSet second = setWith({u"Title"_s});
    ASSERT_TRUE(first.saveSetInDocument(prefs));
    ASSERT_TRUE(second.saveSetInDocument(prefs));
    first.setColumnSetName(u"Renamed"_s);
    ASSERT_TRUE(first.saveSetInDocument(prefs));

    // Three saves leave two entries, because a set is stored under its UUID and the second save of
    // the first set replaces its own entry.
    EXPECT_EQ(prefs.values.value(kColumnsKey).toMap().size(), 2);
    EXPECT_EQ(
        CBTableColumnSet::columnSetInDocument(prefs, &registry, first.UUID())->columnSetName(),
        u"Renamed"_s);
    EXPECT_EQ(keysOf(*CBTableColumnSet::columnSetInDocument(prefs, &registry, second.UUID())),
              QStringList{u"Title"_s});
    EXPECT_FALSE(CBTableColumnSet::columnSetInDocument(prefs, &registry, u"missing"_s));
}

TEST_F(ColumnSets, MissingSortFieldSetMakesOneStoredDefault)
{
    // For type 1 an unknown UUID gives nothing and leaves the store untouched. Only type 0, asked
    // for below, makes a default.
    EXPECT_FALSE(CBTableColumnSet::sortFieldSetForType(1, prefs, &registry, u"stale"_s));
    EXPECT_TRUE(prefs.writes.isEmpty());

    const auto first = CBTableColumnSet::sortFieldSetForType(0, prefs, &registry, u"stale"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->columnSetName(), u"Default"_s);
    EXPECT_TRUE(first->columns().isEmpty());
    // The new default is both stored and made the current set, so the stale UUID is no longer what
    // the preferences point to.
    EXPECT_EQ(prefs.values.value(kCurrentSortKey).toString(), first->UUID());
    EXPECT_EQ(prefs.values.value(kSortKey).toMap().keys(), QStringList{first->UUID()});
    EXPECT_FALSE(prefs.values.contains(kColumnsKey));

    prefs.writes.clear();
    // Asking again with the same stale UUID finds the default made before. Without that, each such
    // call would add another set to the document.
    const auto second = CBTableColumnSet::sortFieldSetForType(0, prefs, &registry, u"stale"_s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->UUID(), first->UUID());
    EXPECT_EQ(prefs.values.value(kCurrentSortKey).toString(), first->UUID());
    EXPECT_TRUE(prefs.writes.isEmpty());
    const auto byCurrent =
        CBTableColumnSet::sortFieldSetForType(0, prefs, &registry, first->UUID());
    EXPECT_EQ(byCurrent->columnSetName(), u"Default"_s);
}

// One damaged part costs only itself: a bad value is dropped from its column, a bad column from
// its set, and a bad set from the list, each with a line in the log.
TEST_F(ColumnSets, BadStoredInputIsDroppedAndTheRestLoads)
{
    CBTableColumnSet good = setWith({u"Series"_s});
    ASSERT_TRUE(good.saveSetInDocument(prefs));
    QVariantMap sets = prefs.values.value(kColumnsKey).toMap();

    // Starts from a valid archive and replaces only the UUID and the columns, so whatever is
    // dropped is due to the entries below.
    QVariantMap columns = good.encodeWithCoder();
    columns.insert(u"UUID"_s, u"mixed"_s);
    // Three of the six survive: Title, Index and Format. They have no class name, which is
    // accepted, while a wrong class name is refused. Title and Index lose only their widths.
    columns.insert(
        u"columns"_s,
        QVariantList{
            QVariantMap{{u"width"_s, 40.0}}, // no key
            QVariantMap{{u"columnKey"_s, u"Title"_s}, {u"width"_s, u"wide"_s}},
            u"Series"_s, // not a column
            QVariantMap{{u"$class"_s, u"CBFolderGroup"_s}, {u"columnKey"_s, u"Issue"_s}},
            QVariantMap{{u"columnKey"_s, u"Index"_s}, {u"width"_s, qInf()}},
            QVariantMap{{u"columnKey"_s, u"Format"_s}, {u"width"_s, 55.0}, {u"unknown"_s, 1}},
        });
    sets.insert(u"mixed"_s, archived(columns));
    // These fail at different depths: text where bytes belong, a valid property list that is not a
    // dictionary, broken XML, and a dictionary whose values have the wrong types.
    sets.insert(u"text"_s, u"not archived"_s);
    sets.insert(u"array"_s, archived(QVariantList{u"CBTableColumnSet"_s}));
    sets.insert(u"garbage"_s, QByteArray("<plist"));
    sets.insert(u"typed"_s, archived(QVariantMap{{u"$class"_s, u"CBTableColumnSet"_s},
                                                 {u"columnSetName"_s, 7},
                                                 {u"columnSetType"_s, u"one"_s},
                                                 {u"columns"_s, u"Series"_s}}));
    // Written straight into the store, because saveSetInDocument would not produce such entries.
    prefs.values.insert(kColumnsKey, sets);

    DebugLog log;
    QStringList loaded;
    for (const CBTableColumnSet& set :
         CBTableColumnSet::setsInDocument(Kind::Columns, prefs, &registry))
        loaded.append(set.UUID());
    // The order of reading is not what is tested. The expected list counts on the generated UUID
    // sorting before "mixed", as digits and the letters a to f do.
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList{good.UUID(), u"mixed"_s, u"typed"_s}));

    const auto mixed = CBTableColumnSet::columnSetInDocument(prefs, &registry, u"mixed"_s);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(keysOf(*mixed), (QStringList{u"Title"_s, u"Index"_s, u"Format"_s}));
    EXPECT_EQ(mixed->tableColumnForKey(u"Title"_s)->width(), 0.0f);
    EXPECT_EQ(mixed->tableColumnForKey(u"Index"_s)->width(), 0.0f);
    EXPECT_EQ(mixed->tableColumnForKey(u"Format"_s)->width(), 55.0f);
    const auto typed = CBTableColumnSet::columnSetInDocument(prefs, &registry, u"typed"_s);
    // Although its name, type and columns are all unusable, the set itself loads with defaults.
    // Its archive has no UUID, so the key it was stored under serves as one.
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->columnSetName().isNull());
    EXPECT_EQ(typed->columnSetType(), 0);
    EXPECT_TRUE(typed->columns().isEmpty());
    EXPECT_FALSE(CBTableColumnSet::columnSetInDocument(prefs, &registry, u"array"_s));

    const QString text = log.text();
    for (const QString& line :
         {u"Archived CBTableColumn dropped: it has no column key"_s,
          u"Archived CBTableColumn: \"width\" dropped, it is not a number"_s,
          u"Archived CBTableColumn dropped: not a dictionary"_s,
          u"Archived CBTableColumn dropped: its class is \"CBFolderGroup\""_s,
          u"Archived CBTableColumn \"Index\": width inf dropped"_s,
          u"Stored column set text dropped: not archived data"_s,
          u"Stored column set garbage dropped: not a property list"_s,
          u"Archived CBTableColumnSet dropped: not a dictionary"_s,
          u"Archived CBTableColumnSet: \"columnSetType\" dropped, it is not an integer"_s,
          u"Archived CBTableColumnSet: \"columns\" dropped, it is not an array"_s})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();

    // A dictionary of sets that is not a dictionary gives no sets; saving starts a new one.
    prefs.values.insert(kColumnsKey, u"broken"_s);
    EXPECT_FALSE(CBTableColumnSet::columnSetInDocument(prefs, &registry, good.UUID()));
    EXPECT_TRUE(log.text().contains(
        u"Stored column sets ignored: \"kPreferencesColumnsSet_1\" is not a dictionary"_s));
    // The set in memory is still whole, so saving it replaces the unusable value with a new
    // dictionary that holds this one set.
    ASSERT_TRUE(good.saveSetInDocument(prefs));
    EXPECT_TRUE(CBTableColumnSet::columnSetInDocument(prefs, &registry, good.UUID()));
}

TEST_F(ColumnSets, ASetIsStoredOnlyInAFormThatReadsBack)
{
    // Control characters have no place in an XML property list; such a set is either written so
    // that it reads back or not written at all, never stored unreadable.
    for (const QString& name : {u"Plain"_s, u"Bell \u0007 and escape \u001b"_s, u"Ünïcödé 𝄞"_s}) {
        CBTableColumnSet set = setWith({u"Series"_s});
        set.setColumnSetName(name);
        const bool saved = set.saveSetInDocument(prefs);
        const auto read = CBTableColumnSet::columnSetInDocument(prefs, &registry, set.UUID());
        // Either outcome is allowed for the control characters, but the result of saving has to
        // tell the truth: true only if the set can be read, false only if nothing was stored.
        EXPECT_EQ(bool(read), saved) << name.toStdString();
        if (read) {
            EXPECT_EQ(read->columnSetName(), name);
        }
    }
    // Refusing every name would also pass the loop, so at least the two names without control
    // characters have to be stored.
    EXPECT_GE(CBTableColumnSet::setsInDocument(Kind::Columns, prefs, &registry).size(), 2);
}
