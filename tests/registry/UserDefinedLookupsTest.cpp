/*
 * Checks how the comic delegate combines its built-in tables with the fields of a user-defined
 * field source. The fixture first initialises the delegate and then installs a source with three
 * fixed fields, after which the tests query only the delegate. Fields of types 1 and 6 must show
 * up as folders, columns and pick lists, while the type 0 field must show up only as a column. The
 * expected sizes depend on the built-in tables, so adding a built-in row changes them.
 */
#include "registry/CBComicApplicationDelegate.h"
#include "registry/UserDefinedFieldSource.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// The user-defined fields of an open database, as a fixed list.
class FixedFields : public UserDefinedFieldSource
{
public:
    explicit FixedFields(std::vector<UserDefinedFieldRows> fields)
        : m_fields(std::move(fields))
    {
    }
    std::optional<UserDefinedFieldRows> findByMetaKey(const QString& metaKey) const override
    {
        return find([&](const UserDefinedFieldRows& f) { return f.metaKey == metaKey; });
    }
    std::optional<UserDefinedFieldRows> findByFieldName(const QString& name) const override
    {
        return find([&](const UserDefinedFieldRows& f) { return f.fieldName == name; });
    }
    std::vector<UserDefinedFieldRows> fields() const override { return m_fields; }

private:
    template <class Predicate>
    std::optional<UserDefinedFieldRows> find(Predicate matches) const
    {
        // Goes through the fields in their stored order and returns a copy of the first match.
        for (const auto& field : m_fields) {
            if (matches(field))
                return field;
        }
        return std::nullopt;
    }
    std::vector<UserDefinedFieldRows> m_fields;
};

// The folder row is keyed by the bare meta key, while the pick list row has df in front, as in
// dfUDFxUDFx2. The tests use each key in its own form.
UserDefinedFieldRows listField(const QString& metaKey, const QString& name, int type)
{
    UserDefinedFieldRows field;
    field.metaKey = metaKey;
    field.fieldName = name;
    field.fieldType = type;
    field.folder.displayName = name;
    field.folder.metadataKey = metaKey;
    field.column.columnKey = metaKey;
    field.column.columnHeader = name;
    field.editLookup.displayName = name;
    field.editLookup.metadataKey = u"df"_s + metaKey;
    field.editLookup.entityName = u"UserDefinedLookupItem"_s;
    return field;
}

class UserDefinedLookups : public testing::Test
{
protected:
    // Genre deliberately repeats the name of a built-in folder, and Remark is the one field that
    // is not a list.
    UserDefinedLookups()
    {
        delegate.init();
        delegate.setUserDefinedFieldSource(std::make_shared<FixedFields>(std::vector{
            listField(u"UDFxUDFx1"_s, u"Genre"_s, 1),
            listField(u"UDFxUDFx2"_s, u"Mood"_s, 6),
            listField(u"UDFxUDFx3"_s, u"Remark"_s, 0),
        }));
    }
    CBComicApplicationDelegate delegate;
};

} // namespace

TEST_F(UserDefinedLookups, FoldersTakeUserDefinedListFields)
{
    // A user field named like a built-in grouping takes its place.
    EXPECT_EQ(delegate.folderMetadataForKey(u"Genre"_s).metadataKey, u"UDFxUDFx1"_s);
    EXPECT_EQ(delegate.folderMetadataForKey(u"UDFxUDFx2"_s).displayName, u"Mood"_s);
    EXPECT_EQ(delegate.folderMetadataForMetaKey(u"UDFxUDFx2"_s).displayName, u"Mood"_s);
    EXPECT_EQ(delegate.folderMetadataForMetaKey(u"dfGenre"_s).displayName, u"Genre"_s);
    // A field that is gone falls back to the built-in table, which has no such row.
    EXPECT_TRUE(CBFolderMetadataIsNull(delegate.folderMetadataForMetaKey(u"UDFxUDFx9"_s)));

    const QStringList folders = delegate.availableFolders();
    // 52 built-in folders plus Genre and Mood.
    EXPECT_EQ(folders.size(), 54);
    // The built-in Genre stays in the list next to the user's, although a lookup by that name now
    // finds only the user's field.
    EXPECT_EQ(folders.count(u"Genre"_s), 2);
    EXPECT_TRUE(folders.contains(u"Mood"_s));
    EXPECT_FALSE(folders.contains(u"Remark"_s));
    EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end()));
    EXPECT_EQ(delegate.availableFolderMetaKeys().size(), 54);
}

TEST_F(UserDefinedLookups, ColumnsTakeEveryUserDefinedField)
{
    EXPECT_EQ(delegate.tableColumnMetadataForKey(u"UDFxUDFx3"_s).columnHeader, u"Remark"_s);
    EXPECT_TRUE(CBTableColumnMetadataIsNull(delegate.tableColumnMetadataForKey(u"UDFxUDFx9"_s)));
    // The helper sets no sort path on its columns, so the delegate has to find the field from the
    // meta key in front of the suffix.
    EXPECT_EQ(delegate.tableColumnMetadataForSortKey(u"UDFxUDFx2xUDFxsortString"_s).columnKey,
              u"UDFxUDFx2"_s);
    const QStringList columns = delegate.availableColumnsForTableType(9);
    // 95 built-in columns plus all three fields, which follow at the end in source order.
    EXPECT_EQ(columns.size(), 98);
    EXPECT_EQ(columns.mid(95), (QStringList{u"UDFxUDFx1"_s, u"UDFxUDFx2"_s, u"UDFxUDFx3"_s}));
}

TEST_F(UserDefinedLookups, PickListsTakeUserDefinedListFields)
{
    EXPECT_EQ(delegate.editLookupItemMetadataForKey(u"UDFxUDFx1"_s).displayName, u"Genre"_s);
    EXPECT_EQ(delegate.editLookupItemMetadataForMetadataKey(u"dfUDFxUDFx2"_s).displayName,
              u"Mood"_s);
    EXPECT_EQ(delegate.udfEditLookupItems(), (QStringList{u"UDFxUDFx1"_s, u"UDFxUDFx2"_s}));
    const QStringList editable = delegate.editableLookupItems();
    // 23 built-in names plus the two list fields. This list holds field names, whereas the one
    // above holds meta keys.
    EXPECT_EQ(editable.size(), 25);
    EXPECT_EQ(editable.mid(23), (QStringList{u"Genre"_s, u"Mood"_s}));
}
