// A removed user-defined field leaves the registry and every saved column, sort-field and folder
// set of the folder panel.

#include "folders/UserDefinedFieldRemoval.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/CBTableColumnSet.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetPreferenceKeys.h"
#include "registry/UserDefinedFieldRegistry.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/folders/SetsRegistry.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

using Kind = CBTableColumnSet::Kind;

// Holds the preferences in memory and offers a store and a read helper for columns and for
// folders. The read helpers go through the same loading code as the program, so the tests see what
// a later start would load and not the raw stored value.
class UserDefinedFieldRemovalTest : public testing::Test
{
protected:
    UserDefinedFieldRemovalTest()
    {
        // The field is known in two places: the tables turn its key into a name when sets are
        // read, and the registry is the list it is removed from. The second field is put in the
        // tables alone, to show that removal leaves other user-defined fields in place.
        tables.userFields->add(mood.metaKey, mood.fieldName);
        tables.userFields->add(u"UDFxUDFxotherother"_s, u"Other"_s);
        fields.addUserDefinedField(mood);
    }

    // Each call saves a new set beside those already stored, so two calls of the same kind leave
    // two sets.
    void storeColumns(Kind kind, const QStringList& keys)
    {
        CBTableColumnSet set = CBTableColumnSet::newColumnSet(kind);
        QList<CBTableColumn> columns;
        for (const QString& key : keys)
            columns.append(CBTableColumn::tableColumnWithKey(key, true, false));
        set.setColumns(columns);
        ASSERT_TRUE(set.saveSetInDocument(prefs));
    }
    // Joins the columns of all stored sets of the kind, so the boundaries between sets are lost.
    QStringList storedColumns(Kind kind) const
    {
        QStringList keys;
        for (const CBTableColumnSet& set : CBTableColumnSet::setsInDocument(kind, prefs, &tables))
            for (const CBTableColumn& column : set.columns())
                keys.append(column.columnKey());
        return keys;
    }
    // Unlike storeColumns, this writes the whole list at once and replaces what was stored before.
    void storeFolders(const QList<QStringList>& setsOfKeys)
    {
        QList<CBFolderGroupSet> sets;
        for (const QStringList& keys : setsOfKeys) {
            CBFolderGroupSet set;
            set.setFolderSetName(u"Set"_s);
            for (const QString& key : keys)
                set.selectedFolders().append(CBFolderGroup::folderGroupWithKey(key, &tables));
            sets.append(set);
        }
        ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets));
    }
    // Keeps one inner list per set, so a set that has lost all its levels still shows up as an
    // empty list.
    QList<QStringList> storedFolders() const
    {
        QList<QStringList> result;
        for (const CBFolderGroupSet& set : FolderGroupSetStore::folderGroupSets(prefs, &tables)) {
            QStringList keys;
            for (const CBFolderGroup& level : set.selectedFolders())
                keys.append(level.folderKey());
            result.append(keys);
        }
        return result;
    }

    // Has to be a member with an initialiser, since the constructor body already uses it to fill
    // the tables and the registry.
    UserDefinedFieldDefinition mood{u"UDFxUDFxmoodmoodmo"_s, u"Mood"_s, 1, u"1;9"_s, {}, 0};
    SetsRegistry tables;
    UserDefinedFieldRegistry fields;
    MapPreferenceStore prefs;
};

TEST_F(UserDefinedFieldRemovalTest, RemovesTheFieldEverywhere)
{
    storeColumns(Kind::Columns, {u"Title"_s, mood.metaKey, u"Issue"_s});
    storeColumns(Kind::Columns, {u"Title"_s});
    storeColumns(Kind::SortFields, {mood.metaKey, u"Title"_s});
    // Two adjacent levels naming the field both go, wherever they stand.
    storeFolders(
        {{u"Publisher"_s, mood.metaKey, mood.metaKey, u"UDFxUDFxotherother"_s}, {mood.metaKey}});

    // The order matters to the test: the sets are stored while the field still exists, then one
    // call has to clean up all of them.
    UserDefinedFieldRemoval::removeUserDefinedField(fields, mood, prefs, &tables);

    EXPECT_EQ(fields.count(), 0);
    // The two column sets together leave Title and Issue from the first and Title from the second.
    // They are sorted because the order in which sets are read back is not part of this test.
    QStringList columns = storedColumns(Kind::Columns);
    columns.sort();
    EXPECT_EQ(columns, (QStringList{u"Issue"_s, u"Title"_s, u"Title"_s}));
    EXPECT_EQ(storedColumns(Kind::SortFields), QStringList{u"Title"_s});
    const QList<QStringList> folders = storedFolders();
    ASSERT_EQ(folders.size(), 2);
    // Two equal levels stand side by side, so a loop that removes one and then steps on would skip
    // the second.
    EXPECT_FALSE(folders[0].contains(mood.metaKey));
    // The level was stored by its metadata key but reads back under the field's name, so the check
    // looks for "Other". With Publisher that makes the two levels expected below.
    EXPECT_TRUE(folders[0].contains(u"Other"_s));
    EXPECT_EQ(folders[0].size(), 2);
    // The second set held nothing but the removed field. It stays in the list without levels and
    // is not deleted.
    EXPECT_TRUE(folders[1].isEmpty());
}

TEST_F(UserDefinedFieldRemovalTest, WritesNothingWhereNothingIsStored)
{
    UserDefinedFieldRemoval::removeUserDefinedField(fields, mood, prefs, &tables);
    // With nothing stored, removal must not create empty entries in the preferences.
    EXPECT_TRUE(prefs.writes.isEmpty());
    // An unreadable folder archive is kept, not replaced by an empty list.
    prefs.values.insert(QString(SetPreferenceKeys::kFolderGroupSets), QByteArray("not a plist"));
    // Calls the folder step alone. Bytes that cannot be read give no sets, and saving that result
    // would destroy the user's archive.
    UserDefinedFieldRemoval::removeFieldFromFolderSets(mood, prefs, &tables);
    EXPECT_EQ(prefs.values.value(QString(SetPreferenceKeys::kFolderGroupSets)).toByteArray(),
              QByteArray("not a plist"));
}

} // namespace
