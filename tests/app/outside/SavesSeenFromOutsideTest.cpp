// Every kind of save, seen from another process: the program runs in a process of its own over a
// rich collection and does one command through its menus and windows; then a second process
// (another copy of the program, a backup tool, sqlite3 in a terminal) must find the store held
// (its exclusive lock refused), may open it read-write and read it, the program saves once more,
// and is killed. Opened again, the database holds every change the program had reported saved.

#include "ChildDriver.h"
#include "DriverTemplates.h"
#include "support/storeprobe/StoreProbe.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// The title of the comic the program adds after another process has read the store.
const QString kMark = u"Saved after another process read the store"_s;

// What the program says of a row's commands, and the database opened again after the kill.
struct SavedState {
    // Refers to the test's own driver, which must still be running while the checks read through
    // it.
    test::ChildDriver& reopened;
    // Gathered from all commands of the row; a later command's note replaces an earlier one with
    // the same key.
    QMap<QString, QString> notes;
    // Counted before the row's first command, so the checks can tell how many comics it added or
    // removed.
    QString comicsBefore;

    // The one value `sql` reads in the database opened again.
    std::string value(const QString& sql) const
    {
        // A failed query is reported here and still gives an empty string, so the caller's
        // comparison with a number fails as well.
        QString failure;
        const QString read = reopened.scalar(sql, &failure);
        EXPECT_TRUE(failure.isEmpty()) << sql.toStdString() << ": " << failure.toStdString();
        return read.toStdString();
    }
    std::string titled(const QString& title) const
    {
        // The title goes into the SQL as it stands, so it must hold no apostrophe.
        return value(u"SELECT count(*) FROM comic WHERE Title = '%1'"_s.arg(title));
    }
    // The comics but the one added last.
    std::string comics() const
    {
        // IS NOT also counts comics whose Title is NULL, which <> would leave out. With 60 comics
        // before and the marked one added, this gives 60.
        return value(u"SELECT count(*) FROM comic WHERE Title IS NOT '%1'"_s.arg(kMark));
    }
    std::string noted(const QString& key) const { return notes.value(key).toStdString(); }
    int before() const { return comicsBefore.toInt(); }
};

// One test case. The commands run in order in one run of the program, and `check` runs after the
// kill and the reopening. It returns nothing, so it may use ASSERT, which leaves only the check
// and not the whole test.
struct SaveRow {
    const char* name;
    // The commands, each as its fields; "{dir}" stands for the row's own folder.
    std::vector<QStringList> commands;
    // What must be in the database opened again.
    std::function<void(const SavedState&)> check;
};

// The rows below count on this collection: they look up Issue Title 4 to 7 by name, edit five
// comics at once and remove three.
constexpr int kTemplateComics = 60;

// Each check sees the store after the marked comic was added too, so counts over the whole table
// go through comics() or leave that title out themselves. "Open" has no commands and tests just
// the steps common to all rows.
const SaveRow kSaveRows[] = {
    {"Open", {}, [](const SavedState&) {}},
    {"Add",
     {{u"add"_s, u"Added through the window"_s}},
     [](const SavedState& saved) {
         EXPECT_EQ(saved.titled(u"Added through the window"_s), "1") << "the added comic";
     }},
    {"Edit",
     {{u"edit"_s, u"Edited through the window"_s, u"Issue Title 4"_s}},
     [](const SavedState& saved) {
         // Both counts are needed: the new title alone would also be found if the edit had added a
         // second comic and left the first as it was.
         EXPECT_EQ(saved.titled(u"Edited through the window"_s), "1") << "the edited title";
         EXPECT_EQ(saved.titled(u"Issue Title 4"_s), "0") << "the title before the edit";
     }},
    {"EditMultiple",
     {{u"editmany"_s, u"Set on five at once"_s, u"5"_s}},
     [](const SavedState& saved) {
         EXPECT_EQ(saved.value(u"SELECT count(*) FROM comic WHERE SubTitle = "
                               u"'Set on five at once'"_s),
                   "5")
             << "the subtitle given to five comics at once";
     }},
    {"Remove",
     {{u"remove"_s, u"3"_s}},
     [](const SavedState& saved) {
         const QStringList removed = saved.notes.value(u"removing"_s).split(u' ');
         // Stops the check when the note does not name three comics, since the query below would
         // then prove little.
         ASSERT_EQ(removed.size(), 3);
         // Joining a, b and c with "','" inside the outer quotes gives IN ('a','b','c').
         EXPECT_EQ(saved.value(u"SELECT count(*) FROM comic WHERE NimboraHash IN ('%1')"_s.arg(
                       removed.join(u"','"_s))),
                   "0")
             << "removed comics are back";
         EXPECT_EQ(saved.comics(), std::to_string(saved.before() - 3));
     }},
    {"Duplicate",
     {{u"duplicate"_s, u"Issue Title 5"_s}},
     [](const SavedState& saved) {
         EXPECT_EQ(saved.titled(u"Issue Title 5"_s), "2") << "the comic and its copy";
     }},
    {"XmlImport",
     {{u"import"_s}},
     [](const SavedState& saved) {
         // 60 comics before must be 120 now; the marked comic is not counted.
         EXPECT_EQ(saved.comics(), std::to_string(2 * saved.before()))
             << "every comic imported a second time";
     }},
    {"RestoreBackup",
     {{u"edit"_s, u"Changed before the restore"_s, u"Issue Title 6"_s}, {u"restore"_s}},
     [](const SavedState& saved) {
         // The edit comes before the restore, so its title must be gone. The next check makes sure
         // the comic itself came back and was not merely lost.
         EXPECT_EQ(saved.titled(u"Changed before the restore"_s), "0")
             << "the change the restored copy does not hold";
         EXPECT_EQ(saved.titled(u"Issue Title 6"_s), "1") << "the restored title";
     }},
    {"Renumber",
     {{u"renumber"_s}},
     [](const SavedState& saved) {
         EXPECT_EQ(saved.value(u"SELECT \"Index\" FROM comic WHERE NimboraHash = '%1'"_s.arg(
                       saved.notes.value(u"first"_s))),
                   "1")
             << "the comic numbered first";
         // The marked comic was added after the numbering, and a number of its own could raise the
         // maximum above the one noted.
         EXPECT_EQ(saved.value(u"SELECT max(\"Index\") FROM comic WHERE Title IS NOT '%1'"_s.arg(
                       kMark)),
                   saved.noted(u"highest"_s));
         // 61 comics with 60 different numbers give 1. A comic without a number also shows,
         // because count(DISTINCT) passes over NULL.
         EXPECT_EQ(saved.value(u"SELECT count(*) - count(DISTINCT \"Index\") FROM comic"_s), "0")
             << "numbers given twice";
     }},
    {"PickListMerge",
     {{u"merge"_s}},
     [](const SavedState& saved) {
         // Counts the links between comics and one genre value, found by its display name.
         const QString uses = u"SELECT count(*) FROM comic_genre j JOIN lookup_value v ON v.id = "
                              u"j.lookup_value_id WHERE v.entity = 'Genre' AND v.DisplayName = "
                              u"'%1'"_s;
         EXPECT_EQ(saved.value(uses.arg(saved.notes.value(u"target"_s))),
                   saved.noted(u"uses"_s))
             << "the comics of both values, on the value kept";
         EXPECT_EQ(saved.value(u"SELECT count(*) FROM lookup_value WHERE entity = 'Genre' AND "
                               u"DisplayName = '%1'"_s.arg(saved.notes.value(u"source"_s))),
                   "0")
             << "the value merged away";
     }},
    {"PickListDelete",
     {{u"deletevalue"_s}},
     [](const SavedState& saved) {
         EXPECT_EQ(saved.value(u"SELECT count(*) FROM lookup_value WHERE entity = 'Genre' AND "
                               u"DisplayName = '%1'"_s.arg(saved.notes.value(u"deleted"_s))),
                   "0")
             << "the deleted value";
     }},
    {"UserFieldRename",
     {{u"renamefield"_s, u"Shelf"_s, u"Shelf Place"_s}},
     [](const SavedState& saved) {
         EXPECT_EQ(saved.value(u"SELECT count(*) FROM user_defined_field WHERE FieldName = "
                               u"'Shelf Place'"_s),
                   "1")
             << "the field's new name";
     }},
    {"CloudPull",
     {{u"sync"_s, u"Pulled from the cloud 1"_s, u"Pulled from the cloud 2"_s}},
     [](const SavedState& saved) {
         // In LIKE the underscore matches any one character, so both pulled titles are counted.
         EXPECT_EQ(saved.value(u"SELECT count(*) FROM comic WHERE Title LIKE 'Pulled from the "
                               u"cloud _'"_s),
                   "2")
             << "the comics the sync brought";
     }},
    {"BackupPass",
     {{u"edit"_s, u"Changed before the backup pass"_s, u"Issue Title 7"_s}, {u"reopen"_s}},
     [](const SavedState& saved) {
         // The note holds two numbers parted by a space, and the second must be the greater. They
         // are compared as numbers, so going from 9 to 10 counts as growth.
         const QStringList copies = saved.notes.value(u"copies"_s).split(u' ');
         ASSERT_EQ(copies.size(), 2);
         EXPECT_GT(copies[1].toInt(), copies[0].toInt()) << "the pass made no copy";
         EXPECT_EQ(saved.titled(u"Changed before the backup pass"_s), "1");
     }},
    {"SaveACopyAs",
     {{u"saveas"_s, u"{dir}/Copy.vdxp"_s}},
     [](const SavedState& saved) { EXPECT_EQ(saved.comics(), std::to_string(saved.before())); }},
};

// GoogleTest finds this through the parameter's namespace and prints the row's name in messages
// instead of its raw bytes.
void PrintTo(const SaveRow& row, std::ostream* out)
{
    *out << row.name;
}

class SavesSeenFromOutsideTest : public ::testing::TestWithParam<SaveRow>
{
protected:
    // The program must hold its store: another process's exclusive lock is refused.
    void expectHeld(const QString& store, const QString& after)
    {
        // The probe's word and its exit code are both checked. These are EXPECTs, so a store found
        // unheld does not stop the later save, kill and reopening.
        const test::StoreProbe::Answer answer = test::StoreProbe::exclusive(store);
        EXPECT_EQ(answer.output.trimmed().toStdString(), "busy")
            << "after " << after.toStdString()
            << ", another process took the open store for itself (store_probe exclusive: \""
            << answer.output.trimmed().toStdString() << "\", exit " << answer.exitCode << ", "
            << answer.errors.trimmed().toStdString()
            << "): the program holds no lock on its store, so the next process to open it "
               "read-write checkpoints and deletes the journal the program writes to";
        EXPECT_EQ(answer.exitCode, test::StoreProbe::Busy) << answer.errors.toStdString();
    }

    // A member of the fixture, so it outlives both drivers in the test body: their processes are
    // ended before the folder is removed.
    test::DriverHome home;
};

TEST_P(SavesSeenFromOutsideTest, EverySaveHoldsTheStoreAndSurvivesAKill)
{
    const SaveRow& row = GetParam();
    ASSERT_TRUE(home.isValid());
    QString problem;
    const QString original = test::sharedRichTemplate(kTemplateComics, &problem);
    ASSERT_FALSE(original.isEmpty()) << problem.toStdString();
    QString package = home.filePath(u"Collection.vdxp"_s);
    // The template is shared between test processes, so the program works on a copy.
    ASSERT_TRUE(test::copyFolder(original, package));

    test::ChildDriver program(home);
    test::ChildDriver::Reply reply = program.start(package);
    ASSERT_TRUE(reply.done) << reply.failure.toStdString();
    QString failure;
    const QString comicsBefore = program.scalar(u"SELECT count(*) FROM comic"_s, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    expectHeld(test::storeOf(package), u"opening the collection"_s);

    QMap<QString, QString> notes;
    // Taken by value because the replacement below changes the strings in place, while the table
    // must stay as it is.
    for (QStringList command : row.commands) {
        command.replaceInStrings(u"{dir}"_s, home.path());
        reply = program.run(command);
        ASSERT_TRUE(reply.done) << reply.failure.toStdString();
        notes.insert(reply.notes);
        // From here on the checks, the outside read and the reopening all use the copy, which the
        // program is expected to hold open after saving.
        if (command.first() == u"saveas"_s)
            package = command.last();
        expectHeld(test::storeOf(package), command.first());
    }

    // Another process opens the store read-write, reads it and closes it again.
    const test::StoreProbe::Answer read =
        test::StoreProbe::query(test::storeOf(package), u"SELECT count(*) FROM comic"_s);
    EXPECT_EQ(read.exitCode, 0) << "another process could not read the store: "
                                << read.errors.toStdString();
    // Compared with the program's count at this moment and not with comicsBefore, since the row's
    // commands may have changed the number.
    EXPECT_EQ(read.output.trimmed().toStdString(),
              program.scalar(u"SELECT count(*) FROM comic"_s).toStdString())
        << "another process reads another count of comics than the program";

    // The program saves once more, and dies.
    reply = program.run({u"add"_s, kMark});
    // The comic counts as saved only once the program has reported it done, so the kill must come
    // after this reply.
    ASSERT_TRUE(reply.done) << reply.failure.toStdString();
    expectHeld(test::storeOf(package), u"the save that followed"_s);
    // SIGKILL gives the program no chance to close its database, so the reopened store shows what
    // was already written.
    program.kill();

    // Uses the same home, so the program finds the settings its killed run left behind.
    test::ChildDriver reopened(home);
    reply = reopened.start(package);
    ASSERT_TRUE(reply.done) << "the database did not open after the kill: "
                            << reply.failure.toStdString();
    const SavedState saved{reopened, notes, comicsBefore};
    // Exactly one: 0 means the save was lost, 2 that it was applied twice.
    EXPECT_EQ(saved.titled(kMark), "1")
        << "the program's last save, made after another process had opened and closed the "
           "store, is lost after the kill";
    EXPECT_EQ(saved.value(u"PRAGMA integrity_check"_s), "ok");
    // An ASSERT that fails in the row's check returns only from that check, so the program below
    // is still asked to quit.
    row.check(saved);
    reopened.quit();
}

// The row names become parts of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryKindOfSave, SavesSeenFromOutsideTest, ::testing::ValuesIn(kSaveRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cv::app
