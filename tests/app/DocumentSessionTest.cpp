/*
 * Runs a DocumentSession on real packages in a temporary folder and checks which database is open
 * after each command and what the user was shown on the way. A recording presenter stands in for
 * the windows and keeps its calls as short strings, so a test clears the list before the step it
 * is about and compares it afterwards. createDocument leaves the new database open, so making a
 * second one puts the first away. Refusals are read from the false result and the PackageError,
 * and openDocumentPath() shows that the earlier database stayed.
 */
#include "app/session/DocumentSession.h"
#include "AppTestSupport.h"
#include "app/lifecycle/AppKeys.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/PackageError.h"
#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "model/store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

class DocumentSessionTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // The order of these members matters. The session is built from references to the
    // notifications, defaults and presenter, so it comes last and is destroyed first, and the
    // folder outlives them all.
    QTemporaryDir dir;
    document::UserDefaults defaults{QString()};
    test::RecordingPresenter presenter;
    model::NotificationCenter notifications;
    DocumentSession session{notifications, defaults, presenter};
};

TEST_F(DocumentSessionTest, AnOlderDatabaseShowsTheMigrationTextOnlyUntilItIsOpened)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("Old")), &error));
    // A name given without an extension gets ".vdxp"; other tests pass the full name.
    const QString package = path(QStringLiteral("Old.vdxp"));
    EXPECT_EQ(session.openDocumentPath(), package);
    // Makes the new package look old by writing a lower version into its own preferences, where
    // the next opening reads it.
    session.preferences()->setValue(QLatin1String(document::DocumentKeys::kDatabaseVersion),
                                    QStringLiteral("7"));
    session.closeDocument();

    presenter.calls.clear();
    ASSERT_TRUE(session.openDocument(package, &error));
    EXPECT_EQ(presenter.calls.first(), QStringLiteral("loading:migrating"));
    // Opening brings the stored version up to date, which is why the second opening below shows
    // the plain loading text.
    EXPECT_EQ(session.preferences()->value(QLatin1String(document::DocumentKeys::kDatabaseVersion)),
              document::BundleInfo::databaseVersionText());
    session.closeDocument();

    presenter.calls.clear();
    ASSERT_TRUE(session.openDocument(package, &error));
    EXPECT_EQ(presenter.calls.first(), QStringLiteral("loading"));
}

TEST_F(DocumentSessionTest, ARefusedPackageIsLeftAloneAndTheOpenOneStays)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("Kept.vdxp")), &error));
    const QString kept = session.openDocumentPath();

    const QString bogus = path(QStringLiteral("Bogus.vdxp"));
    QDir().mkpath(bogus);
    // The package has a store file under the expected name, so the refusal must come from reading
    // its contents and not from a missing file.
    QFile store(bogus + QStringLiteral("/Comic_data"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("not a database at all");
    store.close();

    presenter.calls.clear();
    EXPECT_FALSE(session.openDocument(bogus, &error));
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(session.openDocumentPath(), kept);
    // The open database was not closed and opened again; it was never closed at all.
    EXPECT_FALSE(presenter.calls.contains(QStringLiteral("close")));
    // The refused folder still holds just the one file, so the attempt left no preferences or
    // other files behind.
    EXPECT_EQ(QDir(bogus).entryList(QDir::Files), QStringList{QStringLiteral("Comic_data")});

    EXPECT_FALSE(session.openDocument(path(QStringLiteral("Missing.vdxp")), &error));
    EXPECT_EQ(session.openDocumentPath(), kept);
}

TEST_F(DocumentSessionTest, OpeningAnotherDatabaseClosesTheFirstAfterReadingTheSecond)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("One")), &error));
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("Two")), &error));
    // Both packages now exist and neither is open, so the first opening below has nothing to
    // close.
    session.closeDocument();

    presenter.calls.clear();
    ASSERT_TRUE(session.openDocument(path(QStringLiteral("One.vdxp")), &error));
    ASSERT_TRUE(session.openDocument(path(QStringLiteral("Two.vdxp")), &error));
    // In the second half "close" comes after "loading" and "hide": the first database is let go
    // only once the second has been read. Closing earlier would leave the user with nothing open
    // if the second were refused.
    EXPECT_EQ(presenter.calls,
              (QStringList{QStringLiteral("loading"), QStringLiteral("hide"),
                           QStringLiteral("window:One.vdxp"), QStringLiteral("loading"),
                           QStringLiteral("hide"), QStringLiteral("close"),
                           QStringLiteral("window:Two.vdxp")}));
    EXPECT_EQ(defaults.stringValue(QLatin1String(AppKeys::kLastOpenFileURL)),
              QUrl::fromLocalFile(path(QStringLiteral("Two.vdxp"))).toString());

    // Making a database where one exists is refused and changes nothing.
    EXPECT_FALSE(session.createDocument(path(QStringLiteral("One.vdxp")), &error));
    EXPECT_EQ(session.openDocumentPath(), path(QStringLiteral("Two.vdxp")));
}

// The Backups menu's restore: the open database keeps its present state as a copy, closes, takes
// the chosen copy as its store and opens again as it was then.
TEST_F(DocumentSessionTest, RestoringABackupReopensTheDatabaseAsItWas)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("Kept")), &error));
    const QString package = session.openDocumentPath();
    // Asks the session for its document at each call, so the comic goes into whichever database is
    // open then. Nothing is stored until saveDocument.
    const auto addComic = [this](const QString& title) {
        model::CBItem::newObjectWithEntityName(QStringLiteral("Comic"),
                                               *session.document()->context())
            ->setValueForKey(u"Title", title);
    };
    addComic(QStringLiteral("Before"));
    ASSERT_TRUE(session.saveDocument(&error));
    // The copy is made between the two saves, so it holds one comic, "Before", while the store
    // goes on to hold two.
    ASSERT_TRUE(session.document()->runBackupPass().copied);
    addComic(QStringLiteral("After"));
    ASSERT_TRUE(session.saveDocument(&error));

    const auto entries = session.document()->backupMenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    presenter.calls.clear();
    ASSERT_TRUE(session.restoreBackup(entries.front(), &error)) << error.message.toStdString();
    EXPECT_EQ(session.openDocumentPath(), package);
    EXPECT_TRUE(presenter.calls.contains(QStringLiteral("close")));
    model::FetchRequest comics;
    comics.entityName = QStringLiteral("Comic");
    // The context is fetched through the session again, because the restore closed the document it
    // had before.
    const auto objects = session.document()->context()->fetch(comics).objects;
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front()->valueForKey(u"Title").toString(), QStringLiteral("Before"));
}

// While a window of the open database is open besides its document window, nothing through the
// session puts the database away: opening, making and restoring are refused, naming the window,
// and the database stays as it was, window and all.
TEST_F(DocumentSessionTest, NothingReplacesTheDatabaseWhileAWindowOfItsOwnIsOpen)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("Other")), &error));
    // Made last, so this is the open database, while "Other" lies closed and ready for the open
    // command.
    ASSERT_TRUE(session.createDocument(path(QStringLiteral("Kept")), &error));
    const QString kept = session.openDocumentPath();
    ASSERT_TRUE(session.saveDocument(&error));
    ASSERT_TRUE(session.document()->runBackupPass().copied);
    const auto entries = session.document()->backupMenuEntries();
    ASSERT_EQ(entries.size(), 1u);

    // From here the presenter reports a window of this name as open, and the refusal must quote
    // it.
    presenter.openWindow = QStringLiteral("Mobile Export");
    presenter.calls.clear();
    const std::vector<std::pair<const char*, std::function<bool()>>> commands = {
        {"open", [&] { return session.openDocument(path(QStringLiteral("Other.vdxp")), &error); }},
        {"make", [&] { return session.createDocument(path(QStringLiteral("New")), &error); }},
        {"restore", [&] { return session.restoreBackup(entries.front(), &error); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        error = {};
        EXPECT_FALSE(session.mayLetDocumentGo(&error));
        // Cleared a second time, so the message checked below comes from the command itself and
        // not from mayLetDocumentGo or the command before.
        error = {};
        EXPECT_FALSE(run());
        EXPECT_EQ(error.message,
                  QStringLiteral("The window \"Mobile Export\" of this collection is open."));
        EXPECT_FALSE(error.suggestion.isEmpty());
        EXPECT_EQ(session.openDocumentPath(), kept);
    }
    // Not even the loading text was shown, so the refusal comes before any work starts.
    EXPECT_TRUE(presenter.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("New.vdxp"))));
    // The same database asked for again only shows its window.
    EXPECT_TRUE(session.openDocument(kept, &error));

    // With the window gone the same opening succeeds, which shows that the window alone was the
    // reason for the refusal.
    presenter.openWindow.clear();
    EXPECT_TRUE(session.mayLetDocumentGo(&error));
    EXPECT_TRUE(session.openDocument(path(QStringLiteral("Other.vdxp")), &error));
}

} // namespace
} // namespace cv::app
