// The field names list, the field defaults and the quick-fill values, headless: what reaches the
// registry, the field-names file, the user defaults and new comics.

#include "FieldWindowsFixture.h"

#include "document/UserDefaults.h"
#include "editing/FieldDefaultsEditor.h"
#include "editing/FieldNameList.h"
#include "editing/FieldNamesTableModel.h"
#include "editing/NewItemDefaults.h"
#include "editing/QuickFillEditor.h"
#include "registry/FieldNamesFile.h"
#include "support/ui/ScriptedAlerts.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using test::FieldWindowsFixture;
using Column = FieldNameList::Column;

// Searches from the top and gives -1 when the field is not listed. A sort moves rows, so a row
// found earlier has to be looked up again afterwards.
int rowOf(const FieldNameList& list, const QString& fieldID)
{
    for (int row = 0; row < list.count(); ++row) {
        if (list.fieldNames().at(row).fieldID == fieldID)
            return row;
    }
    return -1;
}

// Checks each neighbouring pair. Equal texts pass in both directions, and a list of fewer than two
// rows counts as sorted.
bool isSorted(const FieldNameList& list, Column column, bool descending)
{
    for (int row = 1; row < list.count(); ++row) {
        const int order = QString::compare(list.text(row - 1, column), list.text(row, column),
                                           Qt::CaseInsensitive);
        if (descending ? order < 0 : order > 0)
            return false;
    }
    return true;
}

// --- Field names -----------------------------------------------------------------------------

TEST(FieldNameListTest, ListsNamedFieldsWithAColumnSortedByLabelIgnoringCase)
{
    FieldWindowsFixture fixture;
    // The lower-case "aaa" tells the two kinds of sorting apart: by character code it would come
    // after every label starting with a capital, while ignoring case it comes first.
    fixture.registry->setFieldNameMetadataForKey(QStringLiteral("107"), QStringLiteral("aaa"));
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    list.fillFieldNames();

    // An assertion and not an expectation, because the loop below would prove nothing on an empty
    // list and first() needs an entry.
    ASSERT_GT(list.count(), 50);
    // Follows each listed field from its ID to its column key and on to the column's header, which
    // must not be empty.
    for (const CBFieldName& name : list.fieldNames()) {
        EXPECT_FALSE(fixture.registry
                         ->tableColumnMetadataForKey(
                             fixture.registry->fieldNameMetadataForKey(name.fieldID).columnKey)
                         .columnHeader.isEmpty())
            << name.fieldID.toStdString();
    }
    EXPECT_TRUE(isSorted(list, Column::FieldName, false));
    EXPECT_EQ(list.fieldNames().first().fieldID, QStringLiteral("107"))
        << "a lower-case label sorts among the others, not after them";
    const int title = rowOf(list, QStringLiteral("107"));
    EXPECT_EQ(list.text(title, Column::OriginalFieldName), QStringLiteral("Title"));
    EXPECT_TRUE(list.isRenamed(title));
    // Field 113 was not renamed, so it serves as the counterpart to 107.
    const int coverDate = rowOf(list, QStringLiteral("113"));
    EXPECT_EQ(list.text(coverDate, Column::OriginalFieldName), QStringLiteral("Cover Date"))
        << "the built-in name, not the list column's header";
    EXPECT_FALSE(list.isRenamed(coverDate));
}

TEST(FieldNameListTest, HeaderClicksSortLikeTheTableHeader)
{
    FieldWindowsFixture fixture;
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    list.fillFieldNames();
    // Created after the fill, so that only resets caused by the header clicks are counted.
    QSignalSpy resets(&list, &FieldNameList::listReset);

    struct Step {
        Column clicked;
        Column sortedBy;
        bool descending;
    };
    // The filled list is already sorted by label, ascending, so the first click on that column
    // turns it to descending. A click on the other column starts ascending again. The last step
    // returns to the label column and also starts ascending, so a column's earlier direction is
    // not remembered.
    const Step steps[] = {{Column::FieldName, Column::FieldName, true},
                          {Column::FieldName, Column::FieldName, false},
                          {Column::FieldName, Column::FieldName, true},
                          {Column::OriginalFieldName, Column::OriginalFieldName, false},
                          {Column::OriginalFieldName, Column::OriginalFieldName, true},
                          {Column::FieldName, Column::FieldName, false}};
    for (const Step& step : steps) {
        list.sortByColumn(step.clicked);
        EXPECT_EQ(list.sortColumn(), step.sortedBy);
        EXPECT_EQ(list.sortDescending(), step.descending);
        EXPECT_TRUE(isSorted(list, step.sortedBy, step.descending));
    }
    // Each of the six clicks must announce exactly one reset, whether it changes the column or
    // only the direction.
    EXPECT_EQ(resets.count(), qsizetype(std::size(steps)));
}

TEST(FieldNameListTest, LabelEditsTable)
{
    FieldWindowsFixture fixture;
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    list.fillFieldNames();
    const int row = rowOf(list, QStringLiteral("102"));
    ASSERT_GE(row, 0);
    // Taken before the first edit, as the text that blank input has to bring back.
    const QString builtIn = list.text(row, Column::OriginalFieldName);

    struct Case {
        const char* typed;
        const char* shown; // nullptr: the built-in name
    };
    // Input made up only of white space counts as empty and brings back the built-in name. Other
    // input is kept as typed, so the spaces around "No." stay.
    const Case cases[] = {{"Number", "Number"},
                          {"  No. ", "  No. "},
                          {"", nullptr},
                          {"   ", nullptr},
                          {"\t", nullptr}};
    for (const Case& c : cases) {
        // The same row number serves for all cases, which works because an edit does not sort the
        // list again.
        ASSERT_TRUE(list.setFieldName(row, QString::fromUtf8(c.typed)));
        EXPECT_EQ(list.text(row, Column::FieldName), c.shown ? QString::fromUtf8(c.shown) : builtIn)
            << c.typed;
    }
    // The last case left the built-in name in place, so the row is renamed once more to give the
    // restore something to undo.
    list.setFieldName(row, QStringLiteral("Number"));
    EXPECT_TRUE(list.restoreFieldName(row));
    EXPECT_EQ(list.text(row, Column::FieldName), builtIn);
    EXPECT_FALSE(list.isRenamed(row));

    // The nearest row numbers outside the list on either side. Editing there is refused and
    // reading gives an empty text. The value -1 is also what rowOf returns for a field it cannot
    // find.
    for (const int outside : {-1, list.count()}) {
        EXPECT_FALSE(list.setFieldName(outside, QStringLiteral("x")));
        EXPECT_TRUE(list.text(outside, Column::FieldName).isEmpty());
    }
}

TEST(FieldNameListTest, TheTableModelEditsOnlyLabelsAndFollowsSortsAndEdits)
{
    FieldWindowsFixture fixture;
    test::ScriptedAlerts alerts;
    FieldNameList list(*fixture.registry, alerts);
    // The model is built over a list that is still empty, so it must follow the later fill to
    // reach the same row count.
    FieldNamesTableModel model(list);
    // The tester checks the model's consistency whenever the model signals a change. In this mode
    // it logs a warning for what it finds and does not fail the test itself.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    list.fillFieldNames();
    ASSERT_EQ(model.rowCount(), list.count());
    const int row = rowOf(list, QStringLiteral("102"));
    // Column 0 holds the user's label and column 1 the built-in name. The second is refused twice,
    // by its flags and by setData, since a caller can use setData without asking for the flags.
    EXPECT_TRUE(model.flags(model.index(row, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(row, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(row, 1), QStringLiteral("x"), Qt::EditRole));
    // Set up after the refused edit, so the count of 1 belongs to the accepted edit alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(row, 0), QStringLiteral("Number"), Qt::EditRole));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.index(row, 0).data().toString(), QStringLiteral("Number"));
    // A renamed field is shown in bold, which the view learns through the font role.
    EXPECT_TRUE(model.index(row, 0).data(Qt::FontRole).value<QFont>().bold());
    list.sortByColumn(Column::OriginalFieldName);
    // The sort may have moved field 102, so its row is searched again. The new label must have
    // moved along with it.
    EXPECT_EQ(model.index(rowOf(list, QStringLiteral("102")), 0).data().toString(),
              QStringLiteral("Number"));
}

TEST(FieldNameListTest, StoreReachesTheRegistryAndTheFileAndDroppingChangesNothing)
{
    FieldWindowsFixture fixture;
    test::ScriptedAlerts alerts;
    {
        // The inner block destroys the list without a call to storeFieldNames, which is how a
        // cancelled window ends. Until that call the edits live in the list alone.
        FieldNameList cancelled(*fixture.registry, alerts);
        cancelled.fillFieldNames();
        cancelled.setFieldName(rowOf(cancelled, QStringLiteral("102")), QStringLiteral("Nope"));
    }
    EXPECT_EQ(fixture.registry->fieldNameMetadataForKey(QStringLiteral("102")).fieldName,
              QStringLiteral("Issue No."));
    EXPECT_FALSE(QFile::exists(fixture.fieldNamesPath())) << "nothing written without OK";

    FieldNameList list(*fixture.registry, alerts);
    list.fillFieldNames();
    list.setFieldName(rowOf(list, QStringLiteral("102")), QStringLiteral("Number"));
    ASSERT_TRUE(list.storeFieldNames());

    EXPECT_EQ(fixture.registry->fieldNameMetadataForKey(QStringLiteral("102")).fieldName,
              QStringLiteral("Number"));
    // The registry can be asked by ID and by label. The rename has to reach both lookups, or a
    // search by the new label would miss the field.
    EXPECT_EQ(fixture.registry->fieldNameMetadataForFieldName(QStringLiteral("Number")).fieldID,
              QStringLiteral("102"));
    // The file maps field IDs to labels, so the entry is read back under "102".
    const auto file = readFieldNamesFile(fixture.fieldNamesPath());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->value(QStringLiteral("102")).toString(), QStringLiteral("Number"));
    // The file must have as many entries as the registry has fields, including those the list
    // leaves out.
    EXPECT_EQ(file->size(), qsizetype(fixture.registry->fieldNameMetadata()->size()))
        << "every field, renamed or not";
    // A second registry is built over the same folder while the first is still alive, so the new
    // label can only have come from the file.
    EXPECT_EQ(fixture.restartedRegistry()->fieldNameMetadataForKey(QStringLiteral("102")).fieldName,
              QStringLiteral("Number"))
        << "the rename survives a restart without a clean quit";
    EXPECT_TRUE(alerts.asked().isEmpty());
}

TEST(FieldNameListTest, AnUnwritableFileIsReportedAndTheRenameStillApplies)
{
    FieldWindowsFixture fixture;
    // A folder where the file should be: the atomic write cannot replace it.
    ASSERT_TRUE(QDir().mkpath(fixture.fieldNamesPath()));
    test::ScriptedAlerts alerts{0};
    FieldNameList list(*fixture.registry, alerts);
    list.fillFieldNames();
    list.setFieldName(rowOf(list, QStringLiteral("101")), QStringLiteral("Run"));
    // The result speaks for the file alone: it is false here although the registry has taken the
    // new label, as the last check shows.
    EXPECT_FALSE(list.storeFieldNames());
    ASSERT_EQ(alerts.asked().size(), 1);
    // The message has to contain the full path, so the user can tell which file could not be
    // written.
    EXPECT_TRUE(alerts.asked().first().message.contains(fixture.fieldNamesPath()));
    EXPECT_EQ(fixture.registry->fieldNameMetadataForKey(QStringLiteral("101")).fieldName,
              QStringLiteral("Run"));
}

// --- Field defaults ----------------------------------------------------------------------------

FieldDefaultsEditor::PickListNames noPickLists()
{
    // For the tests that do not look at pick lists: whatever name is asked for, the list is empty.
    return [](const QString&) { return QStringList(); };
}

TEST(FieldDefaultsEditorTest, OffersEveryDefaultRowUnderTheUsersFieldNames)
{
    FieldWindowsFixture fixture;
    // Both renames come before the editor is built, so it finds the new labels when it puts its
    // fields together.
    fixture.registry->setFieldNameMetadataForKey(QStringLiteral("119"), QStringLiteral("Style"));
    fixture.registry->setFieldNameMetadataForKey(QStringLiteral("133"), QStringLiteral("Bought"));
    FieldDefaultsEditor editor(*fixture.registry, *fixture.defaults, noPickLists());

    const QList<FieldDefaultField>& fields = editor.fields();
    ASSERT_EQ(fields.size(), 18) << "16 rows and the two today switches";
    QStringList keys;
    for (const FieldDefaultField& field : fields)
        keys.append(field.defaultsKey);
    // Compares by key, so a default the registry knows but the editor does not offer is named in
    // the failure.
    for (const QString& key : fixture.registry->fieldDefaultMetadata())
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    // The keys were collected in the order of the fields, so a position in one list is valid in
    // the other.
    const auto find = [&](const char* key) {
        return fields.at(keys.indexOf(QString::fromLatin1(key)));
    };
    EXPECT_EQ(find("kFieldDefaultGenre").label, QStringLiteral("Style"));
    EXPECT_EQ(find("kFieldDefaultGenre").lookupEntity, QStringLiteral("Genre"));
    EXPECT_EQ(find("kFieldDefaultRating").kind, FieldDefaultField::Kind::Rating);
    // The label of a today switch is built around the user's own field name: with field 133 called
    // "Bought" it reads "Set Bought to today".
    EXPECT_EQ(find("kFieldDefaultSetPurchaseDate").label, QStringLiteral("Set Bought to today"));
    EXPECT_EQ(find("kFieldDefaultSetViewingDate").kind, FieldDefaultField::Kind::TodaySwitch);
}

TEST(FieldDefaultsEditorTest, ValuesTable)
{
    FieldWindowsFixture fixture;
    FieldDefaultsEditor editor(*fixture.registry, *fixture.defaults, noPickLists());
    const QString genre = QStringLiteral("kFieldDefaultGenre");
    const QString times = QStringLiteral("kFieldDefaultReadTimes");
    const QString readIt = QStringLiteral("kFieldDefaultReadIt");
    const QString status = QStringLiteral("kFieldDefaultCollectionStatus");

    struct Case {
        std::function<void()> edit;
        QString key;
        QVariant stored; // invalid: no default
    };
    // The cases share one editor and run in order, so a clearing case meets the value stored just
    // before it: read times go to 3, and 0 then has to remove them. Text is trimmed first, and
    // what is left empty is removed. For the number 0 means no default, but for the collection
    // status 0 is a real choice. Its range is 0 to 4, and 5 or -1 clears it.
    const Case cases[] = {
        {[&] { editor.setText(genre, QStringLiteral("  Fantasy ")); }, genre, u"Fantasy"_s},
        {[&] { editor.setText(genre, QStringLiteral("   ")); }, genre, {}},
        {[&] { editor.setNumber(times, 3); }, times, qint64(3)},
        {[&] { editor.setNumber(times, 0); }, times, {}},
        {[&] { editor.setNumber(times, -2); }, times, {}},
        {[&] { editor.setFlag(readIt, true); }, readIt, true},
        {[&] { editor.setFlag(readIt, false); }, readIt, {}},
        {[&] { editor.setCollectionStatus(0); }, status, qint64(0)},
        {[&] { editor.setCollectionStatus(4); }, status, qint64(4)},
        {[&] { editor.setCollectionStatus(5); }, status, {}},
        {[&] { editor.setCollectionStatus(-1); }, status, {}},
    };
    int row = 0;
    for (const Case& c : cases) {
        c.edit();
        EXPECT_EQ(fixture.defaults->value(c.key), c.stored) << "case " << row++;
    }
    // The last case cleared the status, and the editor reports a missing default as -1, since 0 is
    // a valid status.
    EXPECT_EQ(editor.collectionStatus(), -1);
}

TEST(FieldDefaultsEditorTest, ADefaultStoredReachesTheDiskAndANewComic)
{
    FieldWindowsFixture fixture;
    {
        // The editor is gone at the end of this block, so the checks below rest on what it stored
        // and not on anything it still holds.
        FieldDefaultsEditor editor(*fixture.registry, *fixture.defaults, noPickLists());
        editor.setText(QStringLiteral("kFieldDefaultGenre"), QStringLiteral("Fantasy"));
        editor.setText(QStringLiteral("kFieldDefaultStore"), QStringLiteral("Corner Shop"));
        editor.setNumber(QStringLiteral("kFieldDefaultRating"), 4);
        editor.setCollectionStatus(3);
        editor.setFlag(QString::fromLatin1(NewItemKeys::kSetPurchaseDate), true);
        ASSERT_TRUE(editor.synchronize());
    }
    // Opens the file through a second UserDefaults object, so the value has to be on disk and not
    // merely in the memory of the fixture's own object.
    EXPECT_EQ(document::UserDefaults(fixture.defaultsPath())
                  .value(QStringLiteral("kFieldDefaultGenre"))
                  .toString(),
              QStringLiteral("Fantasy"));
    // The quick-fill sheet is off here, so only the defaults apply.
    fixture.defaults->setValue(QString::fromLatin1(NewItemKeys::kQuickFillHidePopup), true);

    // Created after the defaults were stored, because a new comic's settings are read from them.
    model::CBComic* comic = fixture.newComic();
    // The defaults are passed as a lookup function, so the rules read each setting at the moment
    // they need it.
    applyNewItemDefaults(*comic, *fixture.registry,
                         [&](const QString& key) { return fixture.defaults->value(key); });
    EXPECT_EQ(comic->valueForKeyPath(u"Genres.DisplayName").toValueList(),
              model::ValueList{model::Value(QStringLiteral("Fantasy"))});
    EXPECT_EQ(comic->valueForKeyPath(u"Store.DisplayName").toString(),
              QStringLiteral("Corner Shop"));
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 4);
    EXPECT_EQ(comic->CollectionStatus(), 3);
    // The fixture's clock stands at 12:00 on 5 March 2024. Only the day is taken over, with the
    // time at midnight.
    EXPECT_EQ(comic->purchaseDate(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)))
        << "today, by the document's clock";
}

// --- Quick fill --------------------------------------------------------------------------------

TEST(NewItemPresetsTest, Table)
{
    using namespace NewItemKeys;
    // A complete set of values. Each case below lays its changes over a copy of it, so a case
    // names just what differs.
    const QVariantMap filled{{kQuickFillStore, u"Corner Shop"_s},
                             {kQuickFillCollectionStatus, 2},
                             {kQuickFillQuantity, 3},
                             {kQuickFillPurchasePrice, 2.99},
                             {kQuickFillPurchaseYear, u"2024"_s},
                             {kQuickFillPurchaseMonth, u"03"_s},
                             {kQuickFillPurchaseDay, u"05"_s}};
    struct Case {
        const char* what;
        QVariantMap changes;
        QString store;
        QString year;
        std::optional<int> quantity;
    };
    // A hidden sheet switches off all the values checked here. Status 1 means wanted and drops the
    // purchase year but keeps the store and quantity. A store name made of spaces counts as none,
    // and an empty year leaves the other values alone.
    const Case cases[] = {
        {"all values", {}, u"Corner Shop"_s, u"2024"_s, 3},
        {"sheet hidden", {{kQuickFillHidePopup, true}}, {}, {}, std::nullopt},
        {"wanted", {{kQuickFillCollectionStatus, 1}}, u"Corner Shop"_s, {}, 3},
        {"blank store", {{kQuickFillStore, u"  "_s}}, {}, u"2024"_s, 3},
        {"empty year", {{kQuickFillPurchaseYear, u""_s}}, u"Corner Shop"_s, {}, 3},
    };
    for (const Case& c : cases) {
        QVariantMap settings = filled;
        // Inserting into a QVariantMap replaces the value under an existing key, which is how a
        // change overrides the complete set.
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            settings.insert(it.key(), it.value());
        const NewItemPresets presets =
            newItemPresets([&](const QString& key) { return settings.value(key); });
        EXPECT_EQ(presets.store, c.store) << c.what;
        EXPECT_EQ(presets.purchaseYear, c.year) << c.what;
        EXPECT_EQ(presets.quantity, c.quantity) << c.what;
    }
    // Looks at values the table leaves out: the month keeps its leading zero as text, and the
    // price stays a decimal number.
    const NewItemPresets presets =
        newItemPresets([&](const QString& key) { return filled.value(key); });
    EXPECT_EQ(presets.purchaseMonth, QStringLiteral("03"));
    EXPECT_EQ(presets.purchasePrice, 2.99) << "kept as typed";
}

// Plays the quick-fill window over several openings. The defaults and the store last for the whole
// test, while the editor can be thrown away and built again, so anything seen after a reopen was
// stored outside it.
class QuickFillEditorTest : public testing::Test
{
protected:
    QuickFillEditor& editor()
    {
        // Built on first use and then reused until reopen. The editor refers to the fixture's
        // defaults, so it is declared after the fixture and destroyed before it.
        if (!m_editor) {
            m_editor = std::make_unique<QuickFillEditor>(
                *fixture.defaults, [] { return QStringList{u"Corner Shop"_s}; },
                [this](const QString& name) {
                    // Noted before the store is touched, so a test can tell that the editor asked
                    // for a store even if one of that name existed already.
                    madeStores.append(name);
                    fixture.findOrCreateStore(name);
                });
        }
        return *m_editor;
    }
    // Only drops the editor, along with the signal connections made to it. The next call of
    // editor() builds a new one over the same defaults.
    void reopen() { m_editor.reset(); }

    FieldWindowsFixture fixture;
    QStringList madeStores;

private:
    std::unique_ptr<QuickFillEditor> m_editor;
};

TEST_F(QuickFillEditorTest, FirstUseShowsInCollectionOneCopyTheSheetAndToday)
{
    // No quick-fill value has been stored yet, so awake sets the first-use values: status 2, one
    // copy, the sheet not hidden and the date passed in.
    editor().awake(QDate(2024, 3, 5));
    EXPECT_EQ(editor().collectionStatus(), 2);
    EXPECT_EQ(editor().quantity(), 1);
    EXPECT_FALSE(editor().hidePopup());
    EXPECT_EQ(editor().purchaseDate(), QDate(2024, 3, 5));
    EXPECT_TRUE(editor().storeText().isEmpty());

    editor().setCollectionStatus(4);
    editor().setQuantity(5);
    reopen();
    // Awake runs again in a new editor and must not put 2 and 1 back over the stored 4 and 5.
    editor().awake(QDate(2024, 3, 6));
    EXPECT_EQ(editor().collectionStatus(), 4) << "the first-use values are set once";
    EXPECT_EQ(editor().quantity(), 5);
}

TEST_F(QuickFillEditorTest, DatesAreStoredWithFourAndTwoDigits)
{
    // Month 3 becomes "03" and year 999 becomes "0999", while parts that are long enough stay as
    // they are.
    const struct {
        QDate date;
        const char* year;
        const char* month;
        const char* day;
    } cases[] = {{QDate(2024, 3, 5), "2024", "03", "05"},
                 {QDate(999, 12, 31), "0999", "12", "31"},
                 {QDate(2001, 10, 1), "2001", "10", "01"}};
    for (const auto& c : cases) {
        editor().updateDate(c.date);
        using namespace NewItemKeys;
        EXPECT_EQ(fixture.defaults->value(kQuickFillPurchaseYear).toString(), c.year);
        EXPECT_EQ(fixture.defaults->value(kQuickFillPurchaseMonth).toString(), c.month);
        EXPECT_EQ(fixture.defaults->value(kQuickFillPurchaseDay).toString(), c.day);
        // The padded texts also have to read back as the same date.
        EXPECT_EQ(editor().purchaseDate(), c.date);
    }
}

TEST_F(QuickFillEditorTest, OkMakesANewStoreThatIsPresetNextTimeAndLetsTheAddGoOn)
{
    editor().awake(QDate(2024, 3, 5));
    QStringList order;
    // Connected before commit, since both signals are sent during that call.
    QObject::connect(&editor(), &QuickFillEditor::continueWithAdding,
                     [&] { order.append(u"continue"_s); });
    QObject::connect(&editor(), &QuickFillEditor::releaseQuickFillController,
                     [&] { order.append(u"release"_s); });
    editor().setStoreText(QStringLiteral("New Shop"));
    editor().commit();
    // Comparing the whole list checks the order and also that each signal came exactly once.
    EXPECT_EQ(order, (QStringList{u"continue"_s, u"release"_s}));
    EXPECT_EQ(fixture.storeCount(QStringLiteral("New Shop")), 1);
    reopen();
    // The new editor has no connections, so its commit below adds nothing to the list of signals.
    editor().awake(QDate(2024, 3, 5));
    EXPECT_EQ(editor().storeText(), QStringLiteral("New Shop"));
    editor().commit();
    // The second commit hands over the same name, and the lookup by display name finds the store
    // made by the first.
    EXPECT_EQ(fixture.storeCount(QStringLiteral("New Shop")), 1) << "found, not made again";
}

TEST_F(QuickFillEditorTest, ABlankStoreMakesNoStoreValue)
{
    editor().awake(QDate(2024, 3, 5));
    // A null string and one made of spaces are both treated as no store.
    for (const QString& blank : {QString(), u"   "_s}) {
        editor().setStoreText(blank);
        editor().commit();
    }
    // Checked at three places: the editor never asked for a store, no store with an empty name
    // exists, and the setting is absent instead of empty.
    EXPECT_TRUE(madeStores.isEmpty());
    EXPECT_EQ(fixture.storeCount(QString("")), 0);
    EXPECT_FALSE(fixture.defaults->contains(QString::fromLatin1(NewItemKeys::kQuickFillStore)));
}

TEST_F(QuickFillEditorTest, NewComicsGetTheQuickFillValuesUnlessWantedOrHidden)
{
    // This day differs from the fixture clock's 5 March 2024, so the purchase date checked below
    // can only come from the quick-fill values.
    editor().awake(QDate(2021, 7, 9));
    editor().setStoreText(QStringLiteral("Corner Shop"));
    editor().setQuantity(2);
    editor().setPurchasePrice(3.5);
    editor().commit();
    // Makes a new comic on every call and reads the settings as they are then, so changes between
    // two calls show up in the next comic.
    const auto apply = [&] {
        model::CBComic* comic = fixture.newComic();
        applyNewItemDefaults(*comic, *fixture.registry,
                             [&](const QString& key) { return fixture.defaults->value(key); });
        return comic;
    };

    model::CBComic* bought = apply();
    EXPECT_EQ(bought->valueForKeyPath(u"Store.DisplayName").toString(), u"Corner Shop"_s);
    // The test set no status itself: 2 is the first-use value stored by awake.
    EXPECT_EQ(bought->CollectionStatus(), 2);
    EXPECT_EQ(bought->valueForKey(u"Quantity").toInt(), 2);
    EXPECT_DOUBLE_EQ(bought->valueForKey(u"PurchasePrice").toDouble(), 3.5);
    EXPECT_EQ(bought->purchaseDate(), QDateTime(QDate(2021, 7, 9), QTime(0, 0)));

    // No commit follows this or the next change, so the setters have to store their values at
    // once.
    editor().setCollectionStatus(kStatusWanted);
    model::CBComic* wanted = apply();
    EXPECT_EQ(wanted->CollectionStatus(), kStatusWanted);
    EXPECT_FALSE(wanted->purchaseDate().isValid()) << "a wanted comic was not bought";

    editor().setHidePopup(true);
    // The store, quantity and status are still in the defaults, yet with the sheet hidden none of
    // them may reach the comic.
    model::CBComic* plain = apply();
    EXPECT_TRUE(plain->valueForKeyPath(u"Store.DisplayName").isNil());
    EXPECT_EQ(plain->CollectionStatus(), 0);
    EXPECT_EQ(plain->valueForKey(u"Quantity").toInt(), 0);
}

} // namespace
} // namespace cv
