/*
 * Checks the settings store that lays the user's values over registered ones and keeps only the
 * former in a property list file. Tests that care about persistence write through one UserDefaults
 * and read through a second one on the same path, or read the file directly. Others cover the
 * typed reads, the two settings helpers built on them, files that cannot be read, and use from
 * several threads.
 */
#include "DocumentTestSupport.h"

#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <thread>
#include <vector>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Returns a path without creating the file. Keep the result when a second instance has to read the
// same settings, because each call asks for the folder anew.
QString settingsFile()
{
    return test::freshFolder(u"settings"_s) + u"/UserDefaults.plist"_s;
}

} // namespace

// Nothing in this test sets the backup option, so its true value comes with what openStandard
// provides.
TEST(UserDefaults, StandardFileLivesInTheConfigFolder)
{
    EXPECT_EQ(UserDefaults::standardFilePath(),
              test::testHome() + u"/config/Comic Vardex/UserDefaults.plist"_s);
    const auto defaults = UserDefaults::openStandard();
    EXPECT_TRUE(defaults->boolValue(QString::fromLatin1(DefaultsKeys::kAutomaticallyBackup)));
}

// Follows one key through both layers: "Both" is registered as 2, hidden by the user's 20, and
// shows 2 again once the user's value is removed.
TEST(UserDefaults, UserValuesHideRegisteredOnesUntilRemoved)
{
    const QString file = settingsFile();
    UserDefaults defaults(file, {{u"Registered"_s, 1}, {u"Both"_s, 2}});
    ASSERT_TRUE(defaults.setValue(u"Both"_s, 20));
    ASSERT_TRUE(defaults.setValue(u"Own"_s, 30));

    struct Row {
        QString key;
        QVariant expected;
    };
    const Row before[] = {{u"Registered"_s, 1}, {u"Both"_s, 20}, {u"Own"_s, 30}, {u"None"_s, {}}};
    for (const Row& row : before)
        EXPECT_EQ(defaults.value(row.key), row.expected) << row.key.toStdString();

    // The user's values survive a restart; the registered layer is never written.
    const QVariantMap stored = PropertyList::read(file)->toMap();
    // "Registered" must be missing here. If registered values were written too, they would turn
    // into user values and later changes to the registered ones would have no effect.
    EXPECT_EQ(stored, (QVariantMap{{u"Both"_s, 20}, {u"Own"_s, 30}}));

    ASSERT_TRUE(defaults.remove(u"Both"_s));
    // Storing an invalid QVariant amounts to removing the key, as the empty result after reopening
    // shows.
    ASSERT_TRUE(defaults.setValue(u"Own"_s, QVariant()));
    // The registered values are passed again because the file does not hold them.
    UserDefaults reopened(file, {{u"Registered"_s, 1}, {u"Both"_s, 2}});
    const Row after[] = {{u"Registered"_s, 1}, {u"Both"_s, 2}, {u"Own"_s, {}}};
    for (const Row& row : after)
        EXPECT_EQ(reopened.value(row.key), row.expected) << row.key.toStdString();
    // value() would give the registered 2 here; userValue() looks at the user's layer alone and
    // finds nothing.
    EXPECT_FALSE(reopened.userValue(u"Both"_s).isValid());
    EXPECT_TRUE(reopened.persistenceProblem().isEmpty());
}

// Reads each stored type through every typed getter. A value that does not fit yields 0, false, a
// null string or an empty container, the same as a missing key.
TEST(UserDefaults, TypedReadsFollowThePlatformsConversions)
{
    const QDateTime date(QDate(2020, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    UserDefaults defaults(QString(), {
                                         {u"int"_s, 12},
                                         {u"negative"_s, -3},
                                         {u"text"_s, u"12abc"_s},
                                         {u"yes"_s, u"YES"_s},
                                         {u"no"_s, u"no"_s},
                                         {u"true"_s, true},
                                         {u"real"_s, 2.7},
                                         {u"list"_s, QVariantList{1, u"a"_s}},
                                         {u"map"_s, QVariantMap{{u"k"_s, 1}}},
                                         {u"date"_s, date},
                                         {u"data"_s, QByteArray("xy")},
                                     });
    struct Row {
        QString key;
        qint64 integer;
        bool boolean;
        QString text;
        bool isArray;
        bool isDictionary;
    };
    // Numbers and booleans are judged separately: "12abc" gives its leading 12, "YES" is 0 as an
    // integer yet true, and 2.7 is cut to 2, not rounded to 3. Dates and raw data fit none of
    // these getters.
    const Row rows[] = {
        {u"int"_s, 12, true, u"12"_s, false, false},
        {u"negative"_s, -3, true, u"-3"_s, false, false},
        {u"text"_s, 12, true, u"12abc"_s, false, false},
        {u"yes"_s, 0, true, u"YES"_s, false, false},
        {u"no"_s, 0, false, u"no"_s, false, false},
        {u"true"_s, 1, true, u"1"_s, false, false},
        {u"real"_s, 2, true, u"2.7"_s, false, false},
        {u"list"_s, 0, false, QString(), true, false},
        {u"map"_s, 0, false, QString(), false, true},
        {u"date"_s, 0, false, QString(), false, false},
        {u"data"_s, 0, false, QString(), false, false},
        {u"missing"_s, 0, false, QString(), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_EQ(defaults.integerValue(row.key), row.integer);
        EXPECT_EQ(defaults.boolValue(row.key), row.boolean);
        EXPECT_EQ(defaults.stringValue(row.key), row.text);
        // Qt treats a null and an empty QString as equal, so the comparison above cannot tell them
        // apart; this line does.
        EXPECT_EQ(defaults.stringValue(row.key).isNull(), row.text.isNull());
        EXPECT_EQ(!defaults.arrayValue(row.key).isEmpty(), row.isArray);
        EXPECT_EQ(!defaults.dictionaryValue(row.key).isEmpty(), row.isDictionary);
    }
    // The loop only tests whether the containers are empty, so their contents are compared here.
    EXPECT_EQ(defaults.arrayValue(u"list"_s), (QVariantList{1, u"a"_s}));
    EXPECT_EQ(defaults.dictionaryValue(u"map"_s), (QVariantMap{{u"k"_s, 1}}));
}

// The helpers clean what they read: the articles are trimmed and lowercased and the empty one is
// dropped, so three registered entries become two.
TEST(UserDefaults, TypedSettingsReadTheRegisteredValuesUntilChanged)
{
    UserDefaults defaults(settingsFile(),
                          {{u"kPreferencesBackupDays"_s, 30},
                           {u"kPreferencesTitleSort"_s, QVariantList{u"The"_s, u" a "_s, u""_s}}});
    EXPECT_EQ(backupDays(defaults), 30);
    EXPECT_EQ(titleSortArticles(defaults), (QStringList{u"the"_s, u"a"_s}));

    // What the number field may leave behind: text that is no number keeps the registered age,
    // while 0 or less is the user's choice to keep everything.
    struct Row {
        QVariant stored;
        int days;
    };
    // " 14 " is accepted after trimming, while "3.5" is no whole number and falls back to 30. A
    // list falls back too, but -5 is passed through unchanged.
    const Row rows[] = {{7, 7}, {u" 14 "_s, 14}, {u"abc"_s, 30}, {u""_s, 30}, {QVariantList{}, 30},
                        {0, 0}, {-5, -5},        {u"3.5"_s, 30}};
    for (const Row& row : rows) {
        // Each row replaces the one before under the same key, so no row depends on an earlier
        // one.
        defaults.setValue(u"kPreferencesBackupDays"_s, row.stored);
        EXPECT_EQ(backupDays(defaults), row.days) << row.stored.toString().toStdString();
    }
}

// A file that cannot be used is moved to a neighbouring name before anything is saved, so the
// user's old bytes survive the first write.
TEST(UserDefaults, UnreadableFileIsKeptAsideNotOverwritten)
{
    struct Row {
        const char* name;
        QByteArray content;
    };
    // The second row is a well-formed property list whose root is an array; it is refused because
    // settings need a dictionary at the root.
    const Row rows[] = {
        {"garbage", QByteArray("not a property list\x01\x02")},
        {"array root", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1"
                                  "</integer></array></plist>")},
        {"truncated",
         QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = settingsFile();
        ASSERT_TRUE(test::writeBytes(file, row.content));

        UserDefaults defaults(file, {{u"Registered"_s, 1}});
        EXPECT_FALSE(defaults.persistenceProblem().isEmpty());
        // Registered values keep working although the file could not be loaded.
        EXPECT_EQ(defaults.value(u"Registered"_s), QVariant(1));
        ASSERT_FALSE(defaults.keptAsidePath().isEmpty());
        EXPECT_TRUE(defaults.keptAsidePath().startsWith(file + u".corrupt-"_s));
        EXPECT_EQ(test::fileBytes(defaults.keptAsidePath()), row.content);

        ASSERT_TRUE(defaults.setValue(u"New"_s, 2));
        // The new file starts from nothing and holds just the value set now, with none of the
        // unreadable content.
        EXPECT_EQ(PropertyList::read(file)->toMap(), (QVariantMap{{u"New"_s, 2}}));
        // Compared again after the write, since saving must not touch the copy kept aside.
        EXPECT_EQ(test::fileBytes(defaults.keptAsidePath()), row.content);
    }
}

// Each of four threads writes its own key 50 times, and all of them read one registered key that
// nobody writes. Every key must end at the last value written, 49.
TEST(UserDefaults, ConcurrentReadersAndWritersSeeWholeValues)
{
    UserDefaults defaults(settingsFile(), {{u"Shared"_s, 0}});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the store
        // can be captured by reference because all threads are joined before it goes away.
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 50; ++i) {
                defaults.setValue(u"Key%1"_s.arg(t), i);
                EXPECT_GE(defaults.intValue(u"Shared"_s), 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Opened without registered values, so each 49 can only come from the file.
    UserDefaults reopened(defaults.filePath());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened.intValue(u"Key%1"_s.arg(t)), 49);
}
