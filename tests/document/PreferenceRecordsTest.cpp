/*
 * Checks the preference pages and records, the bindings that carry a control's value to its
 * storage, the editable word lists and the older preferences helpers. Bindings and word lists
 * write through a UserDefaults object, so the tests change a value on one side and read it on the
 * other. Keys that are not defaults keys go to a properties object, which chooses between the open
 * database and the user defaults. Most tests keep their defaults in memory; one writes a file and
 * opens it again.
 */
#include "DocumentTestSupport.h"

#include "document/DocumentPreferences.h"
#include "document/IndexNumberProperties.h"
#include "document/OlderPreferences.h"
#include "document/PrefBinding.h"
#include "document/PrefPages.h"
#include "document/PrefRecords.h"
#include "document/PrefWordListModel.h"
#include "document/UserDefaults.h"
#include "foundation/InMemorySecretStore.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Keeps the given order and does not go down into children, so a comparison covers one level of
// the tree.
QList<int> numbers(const std::vector<PrefPage>& pages)
{
    QList<int> ids;
    for (const PrefPage& page : pages)
        ids.append(page.idNumber);
    return ids;
}

QList<PrefKind> kinds(const std::vector<CBPrefMetadata>& records)
{
    QList<PrefKind> list;
    for (const CBPrefMetadata& record : records)
        list.append(record.type);
    return list;
}

} // namespace

TEST(PrefPages, ComicTreeHasNineTopPagesWithTheirSubPages)
{
    // Sub pages hang below the nearest lower top page, so 11 to 13 belong to 10 and 41 to 43 to
    // 40. There is no page 80, and asking for it gives a null pointer.
    const PrefPages pages(PrefPages::comicPages(PrefRecords::comicItemNoun()));
    EXPECT_EQ(numbers(pages.topLevel()), (QList<int>{10, 20, 30, 40, 50, 60, 70, 90, 100}));
    EXPECT_EQ(numbers(pages.page(10)->children), (QList<int>{11, 12, 13}));
    EXPECT_EQ(numbers(pages.page(40)->children), (QList<int>{41, 42, 43}));
    EXPECT_EQ(pages.page(30)->label, u"Add / Update Comics Automatically"_s);
    EXPECT_EQ(pages.page(13)->label, u"Automation"_s);
    EXPECT_EQ(pages.page(80), nullptr);
}

TEST(PrefPages, SubPageBelowEveryTopPageIsLeftOut)
{
    // Page 12 finds 10 below it and becomes its child. Page 5 has no lower top page to belong to,
    // so it is dropped altogether and cannot be looked up either.
    const PrefPages pages({{u"Five"_s, 5, {}}, {u"Ten"_s, 10, {}}, {u"Twelve"_s, 12, {}}});
    EXPECT_EQ(numbers(pages.topLevel()), QList<int>{10});
    EXPECT_EQ(pages.page(5), nullptr);
    ASSERT_NE(pages.page(12), nullptr);
}

TEST(PrefRecords, TablesHoldThirtyAndTwentyRecords)
{
    EXPECT_EQ(PrefRecords::baseRecords(u"Comic"_s).size(), 30u);
    EXPECT_EQ(PrefRecords::comicRecords().size(), 20u);
    // The noun is formatted into the box title (lower case) and the first choice (capital).
    const auto behaviour = PrefRecords::recordsForPage(u"10"_s, u"Comic"_s);
    // The positions depend on the order of the records within page 10, so inserting a record
    // before them moves these checks.
    EXPECT_EQ(behaviour.at(3).firstLabel(), u"After editing a comic"_s);
    EXPECT_EQ(behaviour.at(4).firstLabel(), u"Let selection \"Follow\" the Edited Comic"_s);
}

TEST(PrefRecords, PagesListBaseRecordsBeforeComicRecords)
{
    const auto page30 = PrefRecords::recordsForPage(u"30"_s, u"Comic"_s);
    // Has to stop the test on a mismatch, because later lines read positions 3 and 4.
    ASSERT_EQ(page30.size(), 5u);
    EXPECT_EQ(kinds(page30),
              (QList<PrefKind>{PrefKind::CheckBox, PrefKind::CheckBox, PrefKind::CheckBox,
                               PrefKind::PushButton, PrefKind::CheckBox}));
    EXPECT_EQ(page30.at(3).action, u"openAddUpdateSettings:"_s);
    // With negate set, the check box shows the opposite of the stored flag: a key that hides the
    // popup appears as a box that is ticked while the popup is shown.
    EXPECT_TRUE(page30.at(4).negate);
    EXPECT_EQ(page30.at(4).key(), u"kPreferencesQuickFillHidePopup"_s);

    const auto page10 = PrefRecords::recordsForPage(u"10"_s, u"Comic"_s);
    ASSERT_EQ(page10.size(), 9u);
    EXPECT_EQ(page10.back().key(), u"kPreferencesShowPreviewArt"_s);

    EXPECT_EQ(PrefRecords::recordsForPage(u"40"_s, u"Comic"_s).size(), 12u);
    EXPECT_EQ(kinds(PrefRecords::recordsForPage(u"20"_s, u"Comic"_s)),
              (QList<PrefKind>{PrefKind::CheckBox, PrefKind::CheckBox}));
}

TEST(PrefRecords, EveryBoundDefaultsKeyHasARegisteredValue)
{
    // A control whose key has no registered default shows "off" for a setting whose users may
    // read another value; folder paths alone may be absent (the users then pick a location).
    const auto defaults = UserDefaults::openStandard();
    // Both tables are joined, 30 base records and 20 comic records, so 50 are examined.
    std::vector<CBPrefMetadata> all = PrefRecords::baseRecords(u"Comic"_s);
    for (CBPrefMetadata& record : PrefRecords::comicRecords())
        all.push_back(record);
    for (const CBPrefMetadata& record : all) {
        // Skipped are records without a key, records whose key is not a defaults key, and folder
        // choosers, whose path may be absent.
        if (record.key().isEmpty() || !PrefBinding::isDefaultsKey(record.key()) ||
            record.type == PrefKind::FolderChooser)
            continue;
        EXPECT_TRUE(defaults->registeredValue(record.key()).isValid())
            << record.key().toStdString();
    }
}

TEST(PrefBinding, StoresAtOnceAndNegatesFlags)
{
    // The stored flag is the opposite of what the control shows. The registered false reads as
    // true, and setBool(false) writes true, which then reads back as false.
    UserDefaults defaults({}, {{u"kPreferencesQuickFillHidePopup"_s, false}});
    PrefBinding quickFill(u"kPreferencesQuickFillHidePopup"_s, true, defaults, nullptr);
    EXPECT_TRUE(quickFill.boolValue());
    quickFill.setBool(false);
    EXPECT_EQ(defaults.userValue(u"kPreferencesQuickFillHidePopup"_s), QVariant(true));
    EXPECT_FALSE(quickFill.boolValue());

    // Without negation the value is stored as given. This key has no registered value here, so the
    // true can only come from setBool.
    PrefBinding plain(u"kSearchPreferencesPlaySoundAfterScanningBarcode"_s, false, defaults,
                      nullptr);
    plain.setBool(true);
    EXPECT_TRUE(defaults.boolValue(u"kSearchPreferencesPlaySoundAfterScanningBarcode"_s));
}

TEST(PrefBinding, WrittenValuesReadBackAfterReopening)
{
    const QString file = test::freshFolder(u"prefs"_s) + u"/UserDefaults.plist"_s;
    {
        // The first object is gone before the file is opened again, and neither object has
        // registered values. What is read below must therefore come from the file.
        UserDefaults defaults(file, {});
        // Negated, so the file receives true, which is what the plain boolValue call finds after
        // reopening.
        PrefBinding(u"kPreferencesQuickFillHidePopup"_s, true, defaults, nullptr).setBool(false);
        PrefBinding(u"kPreferencesIssueNumberFormat"_s, false, defaults, nullptr).setInteger(4);
        PrefBinding(u"kPreferencesBackupFolder"_s, false, defaults, nullptr)
            .setString(u"/srv/backups"_s);
        PrefBinding(u"kPreferencesTitleSort"_s, false, defaults, nullptr)
            .setStringList({u"the"_s, u"de"_s});
    }
    UserDefaults reopened(file, {});
    EXPECT_TRUE(reopened.boolValue(u"kPreferencesQuickFillHidePopup"_s));
    EXPECT_EQ(reopened.intValue(u"kPreferencesIssueNumberFormat"_s), 4);
    EXPECT_EQ(reopened.stringValue(u"kPreferencesBackupFolder"_s), u"/srv/backups"_s);
    EXPECT_EQ(PrefBinding(u"kPreferencesTitleSort"_s, false, reopened, nullptr).stringListValue(),
              (QStringList{u"the"_s, u"de"_s}));
}

TEST(PrefBinding, OtherKeysGoToTheWindowProperties)
{
    UserDefaults defaults({}, {{u"kPreferencesIndexNumber"_s, 0}});
    DocumentPreferences database;
    IndexNumberProperties properties(defaults, &database);
    // This is not a defaults key, so the binding passes reads and writes to the properties object
    // instead of storing under its own name.
    PrefBinding index(u"currentIndexNumber"_s, false, defaults, &properties);

    // No database open: the user defaults keep the number.
    index.setInteger(41);
    EXPECT_EQ(defaults.intValue(u"kPreferencesIndexNumber"_s), 41);

    // A database open: it keeps the number, the user defaults are left alone.
    database.addMissing({{u"kPreferencesIndexNumber"_s, 7}});
    // The database now has the number, so its 7 hides the 41 kept in the user defaults.
    EXPECT_EQ(index.integerValue(), 7);
    index.setInteger(8);
    EXPECT_EQ(database.value(u"kPreferencesIndexNumber"_s).toInt(), 8);
    EXPECT_EQ(defaults.intValue(u"kPreferencesIndexNumber"_s), 41);

    // A name the properties object does not know is dropped quietly: the write stores nothing,
    // neither there nor in the user defaults.
    PrefBinding unknown(u"noSuchProperty"_s, false, defaults, &properties);
    unknown.setInteger(3);
    EXPECT_FALSE(unknown.storedValue().isValid());
    EXPECT_FALSE(defaults.contains(u"noSuchProperty"_s));
}

TEST(PrefWordListModel, AddsTrimmedLowerCaseWordsOnce)
{
    UserDefaults defaults({}, {{u"kPreferencesTitleSort"_s, QVariantList{u"a"_s}}});
    PrefWordListModel articles(defaults, u"kPreferencesTitleSort"_s, 1);

    // The word is trimmed and put in lower case before it is stored, so " The \n" becomes "the".
    // After a successful add the returned field text is empty, ready for the next word.
    const auto first = articles.addWord(u" The \n"_s);
    EXPECT_TRUE(first.added);
    EXPECT_EQ(first.fieldText, QString());
    EXPECT_EQ(defaults.arrayValue(u"kPreferencesTitleSort"_s), (QVariantList{u"a"_s, u"the"_s}));

    // The duplicate is found after trimming and lowering, so " The " equals the stored "the". The
    // field gets the trimmed word back with its capital.
    const auto again = articles.addWord(u" The "_s);
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.fieldText, u"The"_s);
    EXPECT_EQ(articles.stringList(), (QStringList{u"a"_s, u"the"_s}));

    // Only blanks are left with nothing after trimming, so no word is added and the count stays at
    // 2.
    EXPECT_FALSE(articles.addWord(u"  "_s).added);
    EXPECT_EQ(articles.rowCount(), 2);
}

TEST(PrefWordListModel, DragMovesTheLastDraggedRowAboveTheDropRow)
{
    struct Case {
        const char* name;
        QList<int> dragged;
        int dropRow; // -1: dropped on the row `onRow`
        int onRow;
        QStringList expected;
    };
    const QStringList start{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    // The drop row counts positions before the dragged row is taken out. Moving "a" from row 0 to
    // 3 puts it above "d", where it ends up at index 2. With rows 0, 1 and 2 dragged to 5, just
    // "c" moves, to the end of the list.
    const Case cases[] = {
        {"down above a row", {0}, 3, -1, {u"b"_s, u"c"_s, u"a"_s, u"d"_s, u"e"_s}},
        {"up above a row", {4}, 1, -1, {u"a"_s, u"e"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"on a row lands above it", {0}, -1, 3, {u"b"_s, u"c"_s, u"a"_s, u"d"_s, u"e"_s}},
        {"three rows move only the last",
         {0, 1, 2},
         5,
         -1,
         {u"a"_s, u"b"_s, u"d"_s, u"e"_s, u"c"_s}},
        {"onto its own place", {2}, 2, -1, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults({}, {});
        // Set before the model is constructed, so the model starts with the five words.
        defaults.setValue(u"kPreferencesTitleSort"_s, QVariantList(start.cbegin(), start.cend()));
        PrefWordListModel model(defaults, u"kPreferencesTitleSort"_s, 1);
        QModelIndexList dragged;
        for (int row : c.dragged)
            dragged.append(model.index(row));
        // The caller owns the object that mimeData returns, so it is held in a unique_ptr.
        std::unique_ptr<QMimeData> data(model.mimeData(dragged));
        ASSERT_TRUE(data);
        // Qt reports a drop on an item as row -1 with that item as parent, and a drop between
        // items as a row with an invalid parent.
        const QModelIndex parent = c.dropRow < 0 ? model.index(c.onRow) : QModelIndex();
        EXPECT_TRUE(model.dropMimeData(data.get(), Qt::MoveAction, c.dropRow, 0, parent));
        EXPECT_EQ(model.stringList(), c.expected);
        // The move has to reach the user defaults as well as the model.
        EXPECT_EQ(defaults.arrayValue(u"kPreferencesTitleSort"_s),
                  QVariantList(c.expected.cbegin(), c.expected.cend()));
    }
}

TEST(PrefWordListModel, RefusesDropsFromOtherLists)
{
    UserDefaults defaults({}, {{u"kPreferencesTitleSort"_s, QVariantList{u"a"_s, u"the"_s}}});
    // The last argument tells the lists apart: it is part of the drag type, so data from list 2
    // does not match list 1.
    PrefWordListModel articles(defaults, u"kPreferencesTitleSort"_s, 1);
    PrefWordListModel exceptions(defaults, u"kPreferencesCapitalizationExceptions"_s, 2);
    exceptions.addWord(u"of"_s);
    std::unique_ptr<QMimeData> data(exceptions.mimeData({exceptions.index(0)}));
    EXPECT_FALSE(articles.canDropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(articles.dropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(articles.stringList(), (QStringList{u"a"_s, u"the"_s}));

    // A forged drag with rows the list does not have moves nothing.
    QMimeData forged;
    // The type fits list 1, so the drop is accepted and returns true. The payload names row 7 of a
    // two-row list, a negative row and a text that is no number, and the words stay in place.
    forged.setData(PrefWordListModel::dragType(1), "7,-3,x");
    EXPECT_TRUE(articles.dropMimeData(&forged, Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(articles.stringList(), (QStringList{u"a"_s, u"the"_s}));
}

TEST(OlderPreferences, ToolbarPositionsPickPages)
{
    using OlderPreferences::Page;
    struct Case {
        int index;
        Page page;
        int selected;
    };
    // Positions 1 to 6, 8 and 9 keep their number and have a page of their own. Position 7 and
    // values outside the range, such as 0 and 42, give the General page with position 1 selected.
    const Case cases[] = {
        {1, Page::General, 1}, {2, Page::SortTitle, 2}, {3, Page::Capitalization, 3},
        {4, Page::Backup, 4},  {5, Page::Images, 5},    {6, Page::Update, 6},
        {7, Page::General, 1}, {8, Page::Search, 8},    {9, Page::Loans, 9},
        {0, Page::General, 1}, {42, Page::General, 1}};
    for (const Case& c : cases) {
        const auto choice = OlderPreferences::pageForToolbarIndex(c.index);
        EXPECT_EQ(choice.page, c.page) << c.index;
        EXPECT_EQ(choice.toolbarIndex, c.selected) << c.index;
    }
}

TEST(OlderPreferences, AccountComesFromTheDefaultsAndTheSecretStore)
{
    UserDefaults defaults({}, {});
    InMemorySecretStore secrets;
    // With no user name stored, the account comes back with an empty one.
    EXPECT_EQ(OlderPreferences::loadAccount(defaults, secrets).userName, QString());

    defaults.setValue(u"NimboraUserName"_s, u"reader"_s);
    // The secret is filed under a service name and the user name, so the name in the defaults must
    // equal the one used here for the password to be found.
    secrets.writeSecret(u"Comic Vardex Nimbora Sync"_s, u"reader"_s, u"s3cret"_s);
    const auto account = OlderPreferences::loadAccount(defaults, secrets);
    EXPECT_EQ(account.userName, u"reader"_s);
    EXPECT_EQ(account.password, u"s3cret"_s);

    // The user name is percent-encoded, since a bare "&" would start a second query parameter.
    // Without a user name the address stays as it is, with no query at all.
    EXPECT_EQ(OlderPreferences::accountPageAddress(u"https://cloud.test/"_s, u"a&b"_s),
              u"https://cloud.test/?identity=a%26b"_s);
    EXPECT_EQ(OlderPreferences::accountPageAddress(u"https://cloud.test/"_s, {}),
              u"https://cloud.test/"_s);
}

TEST(OlderPreferences, ConnectionReports)
{
    const auto ok = OlderPreferences::connectionReport(u"Connection OK"_s);
    EXPECT_TRUE(ok.connected);
    EXPECT_EQ(ok.message, u"Test Connection"_s);
    EXPECT_EQ(ok.buttons, QStringList{u"OK"_s});

    const auto failed = OlderPreferences::connectionReport(u"Testing connection failed"_s);
    EXPECT_FALSE(failed.connected);
    EXPECT_EQ(failed.message, u"Internet Connection Error"_s);
    // Only the first button is checked, so others may follow the guide without breaking the test.
    EXPECT_EQ(failed.buttons.constFirst(), u"Check our trouble shooting guide here"_s);
    EXPECT_EQ(OlderPreferences::troubleShootingAddress(u"https://maker.test/"_s),
              u"https://maker.test/comic/manual/mac/topic/connection-problems"_s);
}
