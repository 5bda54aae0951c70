// User-defined field definitions as plain data (type names, list types, rows, definition XML and
// reading it back) and the registry of the open database's fields, including its use from
// several threads.

#include "registry/UserDefinedFieldRegistry.h"
#include "foundation/XmlDocument.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// Lists is text with list type numbers separated by semicolons, such as 1;9. The index is optional
// in the definition, but this helper always sets it, so a field made without one still exports
// index 0.
UserDefinedFieldDefinition field(const QString& metaKey, const QString& name, int type,
                                 const QString& lists, qint64 index = 0)
{
    UserDefinedFieldDefinition d;
    d.metaKey = metaKey;
    d.fieldName = name;
    d.fieldType = type;
    d.tableViewTypes = lists;
    d.fieldIndex = index;
    return d;
}

// The text has to be well-formed XML with the field element as its root, because the root is what
// gets read.
UserDefinedFieldElement readElement(const QString& xml)
{
    XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
    EXPECT_TRUE(parsed.ok());
    return readUserDefinedFieldElement(parsed.document->root());
}

} // namespace

TEST(UserDefinedFieldTypes, NamesAndNumbers)
{
    using namespace UserDefinedFieldTypes;
    // The two arrays differ in length: type 7 has a slot among the internal names but none among
    // the full ones, so code that walks one array must not use the size of the other.
    EXPECT_EQ(internalTypeStringArray().size(), 8);
    EXPECT_EQ(fullTypeStringArray().size(), 7);
    EXPECT_EQ(fieldTypeFromInternalString(u""_s), 7);
    // 99 is the answer for a name that matches no entry. A null string, tried below, counts as
    // such a name too.
    EXPECT_EQ(fieldTypeFromInternalString(u"text"_s), 99);
    EXPECT_EQ(fieldTypeFromInternalString(u"multilookup"_s), 6);
    EXPECT_EQ(fieldTypeFromInternalString(QString()), 99);
    EXPECT_EQ(fieldTypeFromFullString(u"Checkbox List"_s), 6);
    EXPECT_EQ(internalTypeString(7), u""_s);
    // With eight entries, 8 is one past the end and -1 lies before the start. Both must be
    // answered without reading outside the array.
    EXPECT_EQ(internalTypeString(8), u""_s);
    EXPECT_EQ(internalTypeString(-1), u""_s);
    EXPECT_EQ(fullTypeString(7), u""_s);
    EXPECT_EQ(fullTypeString(3), u"Number (decimals)"_s);
}

TEST(UserDefinedFieldTypes, ChangeWarningsFollowTheMatrix)
{
    // Per old type, the new types that warn; every other pair is silent.
    const std::vector<std::pair<int, QList<int>>> warn{
        {0, {2, 3, 4, 5}},    {1, {2, 3, 4, 5}},    {2, {4, 5}}, {3, {2, 4, 5}}, {4, {5}},
        {5, {1, 2, 3, 4, 6}}, {6, {1, 2, 3, 4, 5}}, {7, {}},     {99, {}}};
    // Nine old types against eight new ones give 72 checks. The matrix is not symmetric: going
    // from 3 to 2 warns while 2 to 3 is silent, and 6 to 1 warns while 1 to 6 is silent. Type 99
    // is tried only as an old type, since the targets stop at 7.
    for (const auto& [from, to] : warn) {
        for (int target = 0; target <= 7; ++target)
            EXPECT_EQ(UserDefinedFieldTypes::shouldWarnForChangeFieldType(from, target),
                      to.contains(target))
                << from << " -> " << target;
    }
}

TEST(UserDefinedFieldTypes, ListTypeMapping)
{
    using namespace UserDefinedFieldTypes;
    // A null pointer marks a type without an XML list type. Types 4, 8 and 9 share the text 4,
    // types 0 and 5 have none, and the other numbers tried give 2, even the odd values 10 and -3.
    const std::vector<std::pair<int, const char*>> toXml{
        {1, "2"},  {2, "2"}, {3, "2"}, {6, "2"}, {7, "2"},     {10, "2"},
        {-3, "2"}, {4, "4"}, {8, "4"}, {9, "4"}, {0, nullptr}, {5, nullptr}};
    for (const auto& [type, xml] : toXml) {
        const auto listType = tableViewTypeToListType(type);
        EXPECT_EQ(listType.has_value(), xml != nullptr) << type;
        if (xml) {
            EXPECT_EQ(*listType, QString::fromLatin1(xml)) << type;
        }
    }
    // The way back is no exact inverse, because several types share one text: type 8 is written as
    // 4 and comes back as 9, and type 3 is written as 2 and comes back as 1. Unknown text such as
    // 7 falls back to 1.
    EXPECT_EQ(listTypeToTableViewType(u"2"_s), 1);
    EXPECT_EQ(listTypeToTableViewType(u"4"_s), 9);
    EXPECT_EQ(listTypeToTableViewType(u"7"_s), 1);
    EXPECT_EQ(listTypeToTableViewType(u""_s), 1);
}

TEST(UserDefinedFieldDefinition, ListTypes)
{
    const auto onItems = field(u"UDFxUDFxaaaaaaaaaa"_s, u"A"_s, 0, u"1"_s);
    const auto reversed = field(u"UDFxUDFxaaaaaaaaab"_s, u"B"_s, 0, u"9;1"_s);
    const auto onNone = field(u"UDFxUDFxaaaaaaaaac"_s, u"C"_s, 0, u""_s);
    // A field must be on every list asked for, so being on 1 alone does not satisfy 1;9. The order
    // in the text does not matter, which is why the field stored as 9;1 passes the same question.
    EXPECT_FALSE(onItems.hasTableViewTypes(u"1;9"_s));
    EXPECT_TRUE(reversed.hasTableViewTypes(u"1;9"_s));
    // A null string means no restriction on the lists, so any field passes.
    EXPECT_TRUE(onItems.hasTableViewTypes(QString()));
    // The empty text asks for list type 0, which only a field without lists has.
    EXPECT_FALSE(onItems.hasTableViewTypes(u""_s));
    EXPECT_TRUE(onNone.hasTableViewTypes(u""_s));
    EXPECT_TRUE(reversed.hasTableViewType(9));
    EXPECT_FALSE(onItems.hasTableViewType(9));
}

TEST(UserDefinedFieldDefinition, RowsByType)
{
    const auto pickList = field(u"UDFxUDFxkqbmtwhdaa"_s, u"Signed by"_s, 1, u"1;9"_s, 3);
    const CBTableColumnMetadata column = pickList.columnMetaData();
    EXPECT_EQ(column.columnKey, u"UDFxUDFxkqbmtwhdaa"_s);
    EXPECT_EQ(column.columnHeader, u"Signed by"_s);
    // Both paths are built from the meta key: the key plus xUDFxstring for the shown value, and
    // the key plus xUDFxsortString for sorting. Lookups by sort key depend on this suffix.
    EXPECT_EQ(column.columnBindingKeyPath, u"UDFxUDFxkqbmtwhdaaxUDFxstring"_s);
    EXPECT_EQ(column.columnSortKeyPath, u"UDFxUDFxkqbmtwhdaaxUDFxsortString"_s);
    EXPECT_EQ(column.columnSortSelector, u"alphaNumericCompare:"_s);
    EXPECT_EQ(column.editableInList, u"combo"_s);
    EXPECT_EQ(column.editableAdditionalInfo, u"UserDefinedLookupItem"_s);
    EXPECT_FLOAT_EQ(column.minWidth, 10.0f);

    const CBFolderMetadata folder = pickList.folderMetaData();
    EXPECT_EQ(folder.displayName, u"Signed by"_s);
    // The path is UDFItemsxUDFx followed by the whole meta key, which is why UDFx occurs three
    // times in a row after the first part.
    EXPECT_EQ(folder.lookupItemsKeyPath, u"UDFItemsxUDFxUDFxUDFxkqbmtwhdaa"_s);
    EXPECT_EQ(folder.unfolderedPredicate, folder.lookupItemsKeyPath);
    // The metadata key is the meta key with df in front. The registry accepts this form when it
    // turns a key back into a field name.
    EXPECT_EQ(folder.metadataKey, u"dfUDFxUDFxkqbmtwhdaa"_s);
    EXPECT_EQ(folder.categoryName, u"User Defined"_s);

    const CBEditLookupMetadata edit = pickList.editLookupMetaData();
    // Here the display name is the meta key, not the label Signed by that the column and folder
    // rows show. The key stays the same when a user renames the field.
    EXPECT_EQ(edit.displayName, u"UDFxUDFxkqbmtwhdaa"_s);
    EXPECT_EQ(edit.editorType, 5);
    // The getters and the selectors run in parallel: Collectibles goes with addCollectibles: and
    // Stories with addStories:. Reordering one list means reordering the other.
    EXPECT_EQ(edit.getCollectibleKeyPath, (QStringList{u"Collectibles"_s, u"Stories"_s}));
    EXPECT_EQ(edit.setMergeSelectors, (QStringList{u"addCollectibles:"_s, u"addStories:"_s}));
    EXPECT_EQ(edit.getMergeKeyPaths, QStringList{u"Collectibles"_s});

    struct Row {
        int type;
        const char* selector;
        const char* transformer;
        const char* editor;
        // True when the type also gets a folder row and a pick list row; for the other types both
        // of those must be null.
        bool listKind;
    };
    // Type 1 is missing because the pick list above covers it, which leaves 6 as the only list
    // kind here. Types 0 and 5 sort as text and the rest with compare:. The unknown type 99 gets
    // the same selector and editor as 7.
    const Row rows[] = {{0, "alphaNumericCompare:", "", "Simple", false},
                        {2, "compare:", "", "Increment", false},
                        {3, "compare:", "CBNumberDecimalTransformer", "Decimal", false},
                        {4, "compare:", "CBNumberBoolTransformer", "Switch", false},
                        {5, "alphaNumericCompare:", "", "Date", false},
                        {6, "compare:", "", "MultipleCombo", true},
                        {7, "compare:", "", "Simple", false},
                        {99, "compare:", "", "Simple", false}};
    for (const Row& row : rows) {
        const auto d = field(u"UDFxUDFxbbbbbbbbbb"_s, u"F"_s, row.type, u"1"_s);
        const CBTableColumnMetadata c = d.columnMetaData();
        EXPECT_EQ(c.columnSortSelector, QString::fromLatin1(row.selector)) << row.type;
        EXPECT_EQ(c.valueTransformer, QString::fromLatin1(row.transformer)) << row.type;
        EXPECT_EQ(c.editableInList, QString::fromLatin1(row.editor)) << row.type;
        // The folder row and the pick list row go together: a type that yields one without the
        // other fails one of these two checks.
        EXPECT_EQ(!CBFolderMetadataIsNull(d.folderMetaData()), row.listKind) << row.type;
        EXPECT_EQ(!CBEditLookupMetadataIsNull(d.editLookupMetaData()), row.listKind) << row.type;
    }
}

TEST(UserDefinedFieldDefinition, DefinitionXml)
{
    struct Row {
        UserDefinedFieldDefinition definition;
        const char* xml;
    };
    // The whole text is compared, so the order of the elements counts: label, type, metakey,
    // index, list types. In the first row lists 1;9 become list types 2 and 4. In the last row
    // list 5 has no XML counterpart and is dropped, so only 9 is written, as 4. The ampersand in
    // R&D must come out escaped.
    const Row rows[] = {
        {field(u"UDFxUDFxkqbmtwhdaa"_s, u"Signed by"_s, 1, u"1;9"_s, 3),
         "<userdefinedfield><label>Signed by</label><type>lookup</type><metakey>UDFxUDFxkqbmtwhdaa"
         "</metakey><index>3</index><listtypes><listtype>2</listtype><listtype>4</listtype>"
         "</listtypes></userdefinedfield>"},
        {field(u""_s, u""_s, 0, u"1"_s),
         "<userdefinedfield><type>string</type><index>0</index><listtypes><listtype>2</listtype>"
         "</listtypes></userdefinedfield>"},
        // No usable list type: written without one instead of failing every later export.
        {field(u""_s, u"R&D"_s, 7, u""_s),
         "<userdefinedfield><label>R&amp;D</label><index>0</index><listtypes></listtypes>"
         "</userdefinedfield>"},
        {field(u""_s, u""_s, 0, u"5;9"_s),
         "<userdefinedfield><type>string</type><index>0</index><listtypes><listtype>4</listtype>"
         "</listtypes></userdefinedfield>"},
    };
    for (const Row& row : rows) {
        // Declared inside the loop so that each export starts with an empty string and no text is
        // carried over from the row before.
        QString xml;
        row.definition.exportXMLToString(xml);
        EXPECT_EQ(xml, QString::fromLatin1(row.xml));
        // The key written is read back: it names the field whatever else changed since.
        EXPECT_EQ(readElement(xml).metaKey, row.definition.metaKey) << row.xml;
    }
}

TEST(UserDefinedFieldDefinition, ReadingAnElement)
{
    // The ampersand in the label is escaped twice. Parsing the XML undoes one level and leaves an
    // escaped ampersand in the text, so reading the element has to undo the second to arrive at
    // Signed & dated.
    const auto both = readElement(
        u"<userdefinedfield><label>Signed &amp;amp; dated</label><type>lookup</type><index>3"
        "</index><listtypes><listtype>2</listtype><listtype>4</listtype></listtypes>"
        "</userdefinedfield>"_s);
    EXPECT_EQ(both.fieldName, u"Signed & dated"_s);
    EXPECT_EQ(both.fieldType, 1);
    EXPECT_EQ(both.fieldIndex, 3);
    // List types 2 and 4 come back as table types 1 and 9, joined by a semicolon in the order of
    // the elements.
    EXPECT_EQ(both.tableViewTypes, u"1;9"_s);

    // Without list types, or with none that exist, the field is on the items.
    for (const QString& lists :
         {u""_s, u"<listtypes/>"_s, u"<listtypes><listtype>7</listtype></listtypes>"_s}) {
        // The type name is unknown and there is no index element, so each pass also covers those
        // two cases.
        const auto read = readElement(u"<userdefinedfield><type>bogus</type>"_s + lists +
                                      u"</userdefinedfield>"_s);
        EXPECT_EQ(read.tableViewTypes, u"1"_s) << lists.toStdString();
        EXPECT_EQ(read.fieldType, 99);
        // A missing index stays unset instead of becoming 0, so a caller can tell it from a field
        // that really is at index 0.
        EXPECT_FALSE(read.fieldIndex.has_value());
    }
}

TEST(UserDefinedFieldRegistry, Lookups)
{
    UserDefinedFieldRegistry registry;
    // The fields are chosen to differ in one respect each: Mood is on both lists, Grade only on 1,
    // and Note and Tie share list 9 and index 1 so that the ordering of equal indexes is covered.
    registry.loadUserDefinedFields({field(u"UDFxUDFxaaaaaaaaaa"_s, u"Mood"_s, 1, u"1;9"_s, 2),
                                    field(u"UDFxUDFxbbbbbbbbbb"_s, u"Note"_s, 0, u"9"_s, 1),
                                    field(u"UDFxUDFxcccccccccc"_s, u"Grade"_s, 3, u"1"_s, 1),
                                    field(u"UDFxUDFxdddddddddd"_s, u"Tie"_s, 0, u"9"_s, 1)});
    EXPECT_EQ(registry.findUserDefinedFieldByMetaKey(u"UDFxUDFxbbbbbbbbbb"_s)->fieldName,
              u"Note"_s);
    EXPECT_FALSE(registry.findUserDefinedFieldByMetaKey(u"UDFxUDFxzzzzzzzzzz"_s));
    EXPECT_EQ(registry.findUserDefinedFieldByFieldName(u"Grade"_s)->metaKey,
              u"UDFxUDFxcccccccccc"_s);
    // Asking for items finds a field on both lists; asking for both misses one on items only.
    EXPECT_TRUE(
        registry.findUserDefinedFieldByFieldNameAndFieldTypeAndTableTypes(u"Mood"_s, 1, u"1"_s));
    EXPECT_FALSE(
        registry.findUserDefinedFieldByFieldNameAndFieldTypeAndTableTypes(u"Grade"_s, 3, u"1;9"_s));
    // The name and the list match here; the type alone differs, 6 against the stored 1, and that
    // is enough for a miss.
    EXPECT_FALSE(
        registry.findUserDefinedFieldByFieldNameAndFieldTypeAndTableTypes(u"Mood"_s, 6, u"1"_s));

    QStringList sectionFields;
    for (const auto& d : registry.getUDFFieldsForTableViewType(9))
        sectionFields.append(d.fieldName);
    // The fields of list 9 come by index, not in loading order: Note and Tie have index 1 and
    // precede Mood with 2, although Mood was loaded first. Grade is left out because it is only on
    // list 1.
    EXPECT_EQ(sectionFields, (QStringList{u"Note"_s, u"Tie"_s, u"Mood"_s}));
    // Title plus all four fields makes 5. Unlike the query above, this call does not filter by
    // list, so Grade is included.
    EXPECT_EQ(registry.addUserDefinedFieldsToColumnsCollectibles({u"Title"_s}, 9).size(), 5);

    // Adding the same meta key replaces; removing takes it out.
    auto renamed = field(u"UDFxUDFxbbbbbbbbbb"_s, u"Remark"_s, 0, u"9"_s, 1);
    registry.addUserDefinedField(renamed);
    // The count stays at 4 because the meta key, not the name, identifies a field: Note is
    // replaced by Remark.
    EXPECT_EQ(registry.count(), 4);
    EXPECT_EQ(registry.findUserDefinedFieldByMetaKey(renamed.metaKey)->fieldName, u"Remark"_s);
    EXPECT_TRUE(registry.removeUserDefinedField(renamed.metaKey));
    // The result says whether something was removed, so a second removal of the same key answers
    // false and changes nothing.
    EXPECT_FALSE(registry.removeUserDefinedField(renamed.metaKey));
    EXPECT_EQ(registry.count(), 3);
}

TEST(UserDefinedFieldRegistry, AnswersTheTableLookups)
{
    CBComicApplicationDelegate delegate;
    // Fills the built-in tables, which the last lookup of this test needs for its Publisher row.
    delegate.init();
    auto registry = std::make_shared<UserDefinedFieldRegistry>();
    registry->addUserDefinedField(field(u"UDFxUDFxkqbmtwhdaa"_s, u"Signed by"_s, 1, u"1;9"_s, 3));
    registry->addUserDefinedField(field(u"UDFxUDFxnnnnnnnnnn"_s, u"Remark"_s, 0, u"1"_s, 4));
    delegate.setUserDefinedFieldSource(registry);

    EXPECT_EQ(delegate.tableColumnMetadataForKey(u"UDFxUDFxnnnnnnnnnn"_s).columnHeader,
              u"Remark"_s);
    EXPECT_EQ(delegate.folderMetadataForKey(u"UDFxUDFxkqbmtwhdaa"_s).displayName, u"Signed by"_s);
    // Remark is of type 0, which is no list kind: it has a column, as checked above, but no
    // folder.
    EXPECT_TRUE(CBFolderMetadataIsNull(delegate.folderMetadataForKey(u"UDFxUDFxnnnnnnnnnn"_s)));
    EXPECT_EQ(registry->lookupItemFieldNameFromUDF(u"dfUDFxUDFxkqbmtwhdaa"_s, delegate),
              u"Signed by"_s);
    // A built-in pick list's key comes back unchanged.
    const QString builtIn = delegate.editLookupItemMetadataForKey(u"Publisher"_s).metadataKey;
    // Stops the test on an empty key, since the comparison below would then prove nothing about
    // built-in pick lists.
    ASSERT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(registry->lookupItemFieldNameFromUDF(builtIn, delegate), builtIn);
}

TEST(UserDefinedFieldRegistry, WorkerAddsWhileOthersRead)
{
    CBComicApplicationDelegate delegate;
    delegate.init();
    auto registry = std::make_shared<UserDefinedFieldRegistry>();
    delegate.setUserDefinedFieldSource(registry);
    constexpr int kAdds = 300;
    std::atomic<bool> done{false};

    std::thread importer([&] {
        for (int i = 0; i < kAdds; ++i) {
            // The number is padded on the left with the letter a to ten characters: 0 gives
            // aaaaaaaaa0 and 299 gives aaaaaaa299. The keys are therefore distinct and each call
            // adds a field instead of replacing one. The remainder by 7 cycles through types 0 to
            // 6, so list kinds and plain fields are mixed.
            registry->addUserDefinedField(field(u"UDFxUDFx%1"_s.arg(i, 10, 10, QChar(u'a')),
                                                u"Field %1"_s.arg(i), i % 7, u"1;9"_s, i));
        }
        // Set only after the last addition, because it ends both the swapping and the reading
        // loop.
        done = true;
    });
    // Another thread swaps the source the lookups read, as opening a database does.
    std::thread swapper([&] {
        while (!done) {
            // The same registry is installed each time, so the lookups keep the same data behind
            // them while the source itself is being set again.
            delegate.setUserDefinedFieldSource(registry);
            std::this_thread::yield();
        }
    });
    qsizetype seen = 0;
    while (!done) {
        // The snapshot is held for the whole pass, so the size and the loop below refer to the
        // same set of fields while the importer goes on adding.
        const auto snapshot = registry->userDefinedFields();
        // A snapshot never changes under its reader.
        const qsizetype size = qsizetype(snapshot->size());
        // Nothing is removed during this test, so a later snapshot can never be smaller than an
        // earlier one.
        EXPECT_GE(size, seen);
        seen = size;
        for (const auto& d : *snapshot)
            EXPECT_FALSE(d.metaKey.isEmpty());
        // The results of these three calls are ignored, since the field may not have been added
        // yet. They are here to run the lookups while the other threads write.
        delegate.tableColumnMetadataForKey(u"UDFxUDFxaaaaaaaaa0"_s);
        delegate.availableFolders();
        registry->getUDFFieldsForTableViewType(9);
    }
    // Both threads use locals of this test by reference, so they must be joined before it ends;
    // destroying a thread that is still joinable would also terminate the program. After the joins
    // the totals below are final.
    importer.join();
    swapper.join();
    EXPECT_EQ(registry->count(), kAdds);
    EXPECT_EQ(delegate.tableColumnMetadataForKey(u"UDFxUDFxaaaaaaaaa0"_s).columnHeader,
              u"Field 0"_s);
}
