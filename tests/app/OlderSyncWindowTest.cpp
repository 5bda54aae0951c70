// The older whole-collection sync from the real document window: the first reconciliation the
// document window makes, run modally over the open database against the loopback service, with
// the address read from the user's settings. Upload makes the cloud like the database and
// download makes a fresh database like the cloud, on every compared field. The comics a download
// deletes are noted for the newer cloud before the store commits their deletion.

#include "DocumentWindowFixture.h"
#include "PreferencesAtCommit.h"

#include "app/commands/WindowCommands.h"
#include "app/window/DocumentWindowParts.h"
#include "app/wiring/OlderSyncWindow.h"
#include "document/CBComicDocument.h"
#include "document/KeptCovers.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlElements.h"
#include "support/collection/RichCollection.h"
#include "support/oldersync/FakeOlderSyncServer.h"
#include "support/online/RecordingAlerts.h"
#include "sync/CBNimboraSyncItemBase.h"

#include "document/UserDefaults.h"
#include "sync/NimboraSyncController.h"
#include "sync/widgets/NimboraSyncWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace cv::app
{
namespace
{

// Stands in for a stored account, so that windows made by reconciliationWith() have a user name
// and password to work with. The first test does not use it: it goes through the document window's
// own reconciliation, where no account is stored.
class FixedAccount final : public sync::NimboraAccount
{
public:
    QString tavuserName() const override { return u"kim"_s; }
    QString tavpassword() const override { return u"secret"_s; }
};

// googletest builds a new fixture for each test, so every test begins with its own server and an
// empty cloud. Local records come from whichever package the test opens. The helpers that read
// comics need that package open first, because they go through the session's context.
class OlderSyncWindowTest : public DocumentWindowFixture
{
protected:
    OlderSyncWindowTest()
    {
        // The server has to be listening before its address is stored, and the address has to be
        // in the defaults before a reconciliation is made. EXPECT is used because a fatal ASSERT
        // cannot stand in a constructor.
        EXPECT_TRUE(server.listen());
        defaults.setValue(QString::fromLatin1(kNimboraSyncHostKey), server.baseUrl());
    }

    model::Context& context() const { return *session.context(); }
    std::vector<model::CBComic*> comics() const
    {
        // Comics come in whatever order the fetch gives them, so a test that picks particular ones
        // must sort them itself, as the last test does.
        std::vector<model::CBComic*> out;
        for (model::Object* object : context().fetch({u"Comic"_s}).objects)
            out.push_back(dynamic_cast<model::CBComic*>(object));
        return out;
    }
    // The example database cut down to three comics, never synced.
    void openThreeComics()
    {
        writeExample();
        openPackage();
        std::vector<model::CBComic*> all = comics();
        // More than three are required so that the loop has something to delete: of five comics,
        // those at indexes 3 and 4 go. The deletions are saved and processed before the lists
        // reload, so the window shows the same three comics the tests count.
        ASSERT_GT(all.size(), 3u);
        for (size_t i = 3; i < all.size(); ++i)
            context().deleteObject(*all[i]);
        ASSERT_TRUE(context().save());
        context().processPendingChanges();
        lists().reloadOutlineView();
        ASSERT_EQ(comics().size(), 3u);
    }
    QString recordOf(const model::CBComic& comic) const
    {
        // The record is written from the comic as it stands now, so a comic left alone afterwards
        // compares equal to its record. The upload test relies on this: two comics are on both
        // sides, yet only the altered one counts as an update.
        const model::ItemXmlElements elements(registry, QLocale(), QDateTime::currentDateTime());
        return model::CloudItemXml(elements).toXMLString(comic);
    }
    // The cloud: the first two comics (the second one changed there) and two of its own.
    void fourRecords()
    {
        // With local comics A, B and C, the cloud ends up holding A, a changed B, and X and Y of
        // its own. An upload must therefore remove 2, add 1 and update 1, while a download must
        // remove 1, add 2 and update 1. The tests check exactly these counts, so changing the
        // records here means changing them there too.
        const std::vector<model::CBComic*> local = comics();
        server.addRecord(recordOf(*local[0]));
        QString changed = recordOf(*local[1]);
        // The identity stays as it was and only the title differs, which makes this an update and
        // not a removal plus an addition. The second comic needs a title: without a title element
        // nothing would be replaced and the record would count as unchanged.
        changed.replace(QRegularExpression(u"<title>[^<]*</title>"_s),
                        u"<title>Changed in the cloud</title>"_s);
        server.addRecord(changed);
        // Two comics of the cloud's own, written as every record is, then dropped here.
        QStringList own;
        for (const char* hash : {"cloud-1", "cloud-2"}) {
            auto* comic = dynamic_cast<model::CBComic*>(
                model::CBItem::newObjectWithEntityName(u"Comic"_s, context()));
            comic->setNimboraHash(QString::fromLatin1(hash));
            comic->setTitle(u"From the cloud "_s + QString::fromLatin1(hash));
            // Index 6 is the digit at the end of the name, so "cloud-1" gets issue number 1 and
            // "cloud-2" gets 2.
            comic->setIssueNumber(hash[6] == '1' ? 1 : 2);
            own.append(recordOf(*comic));
        }
        // The rollback discards the two unsaved comics, so the database is back to three. Their
        // records were already taken as strings, which is why they can still be handed to the
        // server below, while the comic pointers must not be used any more.
        context().rollback();
        context().processPendingChanges();
        for (const QString& record : own)
            server.addRecord(record);
    }
    QStringList localHashes() const
    {
        QStringList hashes;
        for (const model::CBComic* comic : comics())
            hashes.append(comic->NimboraHash());
        // Sorted here and in cloudHashes() so that the two lists can be compared whatever order
        // each side keeps. A hash held twice on one side still makes them differ.
        hashes.sort();
        return hashes;
    }
    QStringList cloudHashes() const
    {
        QStringList hashes = server.hashes();
        hashes.sort();
        return hashes;
    }

    // Runs the reconciliation with `steps` tried in turn while its window is up; each step
    // answers true when it did its part. Answers run()'s result.
    bool runWith(OlderSyncReconciliation& reconciliation,
                 std::vector<std::function<bool(sync::NimboraSyncWindow&)>> steps)
    {
        // run() blocks until the window closes, so the steps are driven by a timer that fires
        // inside its event loop. Each tick tries one step. A step answering false is tried again
        // 20 ms later, so it must check its condition before it clicks, or the click would be
        // repeated.
        size_t next = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Ticks that come before the window is up, or when it is hidden, are passed over
            // without using up a step.
            auto* window = qobject_cast<sync::NimboraSyncWindow*>(reconciliation.window());
            if (!window || !window->isVisible())
                return;
            // One limit covers all the steps together, counted from before the window opened.
            // Closing the window here lets run() return, so a step that never succeeds fails the
            // test instead of hanging it.
            if (elapsed.elapsed() > 30'000) {
                ADD_FAILURE() << "step " << next << " never came";
                window->done(0);
                return;
            }
            // The window is closed on the tick after the last step succeeded, not on the same one.
            // The last step must therefore wait for running work to finish if that work matters to
            // the test.
            if (next < steps.size() && steps[next](*window))
                ++next;
            else if (next >= steps.size())
                window->done(0);
        });
        driver.start();
        // The window is closed with 0 in every case, yet the tests expect true after a sync and
        // false without one, so the answer does not rest on the dialog's result code.
        const bool result = reconciliation.run();
        EXPECT_EQ(next, steps.size()) << "the window closed before every step ran";
        return result;
    }
    static QPushButton* button(QWidget& parent, const char* name)
    {
        // Searches nested widgets too, and answers null when no button has that name.
        return parent.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static bool resting(sync::NimboraSyncWindow& window)
    {
        // Tells only that nothing is running and no changes are waiting to be confirmed. It can
        // hold before a sync as well as after one, so a step that uses it must follow one that
        // started something.
        return !window.progressPanel()->isVisible() && !window.changesPanel()->isVisible() &&
               button(window, "syncUp")->isEnabled();
    }
    std::unique_ptr<OlderSyncReconciliation> reconciliationWith(Alerts& alerts)
    {
        // Needs an open document, which is dereferenced here. Callers declare their alerts before
        // the reconciliation, so the alerts are destroyed after it.
        return std::make_unique<OlderSyncReconciliation>(
            OlderSyncReconciliation::Services{*session.document(),
                                              defaults,
                                              registry,
                                              alerts,
                                              urlOpener,
                                              account,
                                              {},
                                              {},
                                              [this] { lists().reloadOutlineView(); },
                                              window()});
    }

    test::FakeOlderSyncServer server;
    FixedAccount account;
};

TEST_F(OlderSyncWindowTest, TheDocumentWindowMakesTheFirstReconciliation)
{
    // The server's address is already in the defaults at this point, so the empty request list
    // checked at the end comes from the missing account and not from a missing address.
    writeExample();
    openPackage();
    ASSERT_NE(parts.commands, nullptr);
    // No account is stored yet: the window opens, offers nothing to send, and closes unsynced.
    bool sawWindow = false;
    const bool synced =
        runWith(parts.commands->firstReconciliation(), {[&](sync::NimboraSyncWindow& w) {
                    sawWindow = true;
                    EXPECT_EQ(w.objectName(), u"Nimborav1"_s);
                    EXPECT_FALSE(button(w, "syncUp")->isEnabled());
                    EXPECT_FALSE(button(w, "syncDown")->isEnabled());
                    return true;
                }});
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(synced);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OlderSyncWindowTest, UploadMakesTheCloudEqualTheDatabase)
{
    openThreeComics();
    fourRecords();
    test::RecordingAlerts answers;
    // Processed: OK; upload covers: No; no changes: OK; upload covers: No.
    answers.answers = {0, 1, 0, 1};
    // The answers are used up in the order the questions come, and a number's meaning depends on
    // the question: 1 is No to uploading covers here, but Yes to the confirmation in the download
    // tests.
    auto reconciliation = reconciliationWith(answers);
    const bool synced =
        runWith(*reconciliation,
                {[](sync::NimboraSyncWindow& w) {
                     button(w, "syncUp")->click();
                     return true;
                 },
                 [](sync::NimboraSyncWindow& w) {
                     if (!w.changesPanel()->isVisible())
                         return false;
                     // X and Y exist only in the cloud, C only locally, and B differs. All three
                     // categories start ticked for an upload, so no box is clicked before
                     // starting.
                     EXPECT_EQ(w.countLabel(sync::kNimboraRemove)->text(), u"2 out of 2"_s);
                     EXPECT_EQ(w.countLabel(sync::kNimboraAdd)->text(), u"1 out of 1"_s);
                     EXPECT_EQ(w.countLabel(sync::kNimboraUpdate)->text(), u"1 out of 1"_s);
                     button(*w.changesPanel(), "startUploadOrDownload")->click();
                     return true;
                 },
                 [](sync::NimboraSyncWindow& w) {
                     if (!resting(w))
                         return false;
                     // A second look finds nothing left to do.
                     button(w, "syncUp")->click();
                     return true;
                 },
                 [](sync::NimboraSyncWindow& w) { return resting(w); }});
    EXPECT_TRUE(synced);
    EXPECT_EQ(cloudHashes(), localHashes());
    QStringList texts;
    for (const AlertQuestion& a : answers.shown)
        texts.append(a.informativeText);
    EXPECT_TRUE(texts.contains(u"Changes processed successfully."_s))
        << texts.join(u'|').toStdString();
    // The alerts come as processed, covers, no changes, covers, so the third text belongs to the
    // second look. value() gives an empty string if fewer were shown, which fails the comparison
    // without reading past the end.
    EXPECT_EQ(texts.value(2), u"No changes detected."_s) << texts.join(u'|').toStdString();
}

TEST_F(OlderSyncWindowTest, DownloadMakesTheDatabaseEqualTheCloud)
{
    openThreeComics();
    fourRecords();
    defaults.setValue(QString::fromLatin1(sync::NimboraSyncController::kRevisionKey), 1);
    test::RecordingAlerts answers;
    answers.answers = {1, 0, 0}; // Yes; processed: OK; no changes: OK
    auto reconciliation = reconciliationWith(answers);
    const bool synced =
        runWith(*reconciliation,
                {[](sync::NimboraSyncWindow& w) {
                     if (!button(w, "syncDown")->isEnabled())
                         return false;
                     button(w, "syncDown")->click();
                     return true;
                 },
                 [](sync::NimboraSyncWindow& w) {
                     if (!w.changesPanel()->isVisible())
                         return false;
                     // Removals and updates are clicked to tick them, while additions are already
                     // ticked: a click on that box would take them out. The counts are read after
                     // the clicks for that reason.
                     w.categoryBox(sync::kNimboraRemove)->click();
                     w.categoryBox(sync::kNimboraUpdate)->click();
                     EXPECT_EQ(w.countLabel(sync::kNimboraRemove)->text(), u"1 out of 1"_s);
                     EXPECT_EQ(w.countLabel(sync::kNimboraAdd)->text(), u"2 out of 2"_s);
                     EXPECT_EQ(w.countLabel(sync::kNimboraUpdate)->text(), u"1 out of 1"_s);
                     button(*w.changesPanel(), "startUploadOrDownload")->click();
                     return true;
                 },
                 [](sync::NimboraSyncWindow& w) {
                     if (!resting(w))
                         return false;
                     button(w, "syncDown")->click();
                     return true;
                 },
                 [](sync::NimboraSyncWindow& w) { return resting(w); }});
    EXPECT_TRUE(synced);
    EXPECT_EQ(localHashes(), cloudHashes());
    QStringList texts;
    for (const AlertQuestion& a : answers.shown)
        texts.append(a.informativeText);
    ASSERT_FALSE(texts.isEmpty());
    // The 4 is the sum of the ticked changes: 1 update, 2 additions and 1 removal. The
    // confirmation comes before anything else is shown, hence the first text.
    EXPECT_EQ(texts.first(),
              u"You're about to update & add & remove 4 Comic(s). This will result in changes to "
              u"your local collection. Are you sure?"_s);
    EXPECT_EQ(texts.last(), u"No changes detected."_s) << texts.join(u'|').toStdString();
    // Equal hashes cannot show that the update arrived, since the changed comic kept its identity.
    // Its new title can.
    bool changed = false;
    for (const model::CBComic* comic : comics())
        changed = changed || comic->Title() == u"Changed in the cloud"_s;
    EXPECT_TRUE(changed);
    // Saved: the package reopened holds the cloud's comics.
    reopen();
    EXPECT_EQ(localHashes(), cloudHashes());
}

// A download over a collection holding every kind of data, synced with the newer cloud, where the
// older cloud lacks two comics: the download deletes them, and their identities are in the
// package's preferences file by the time the store commits that, so the newer cloud and every
// other database lose them too. Their cover files wait beside the backups as a removal's do.
TEST_F(OlderSyncWindowTest, ComicsADownloadDeletesAreNotedForTheCloudBeforeTheCommit)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
    test::generateRichCollection(*session.document(), test::RichCollectionSize{12});
    // Clearing the mark before the save is what makes the generated comics count as already synced
    // when the package is opened again.
    for (model::CBComic* comic : comics())
        comic->setDirty(false);
    ASSERT_TRUE(session.saveDocument(nullptr));
    session.closeDocument();
    defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
    openPackage(1);
    // The document must be ready and its backup pass over before the download starts, so that
    // neither is still under way while comics and covers are being removed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.document()->state() == document::CBDocument::State::Ready; }, 30000));
    session.document()->waitForBackupPass();

    std::vector<model::CBComic*> local = comics();
    // Ordering by identity makes the choice of comics below independent of the fetch order.
    std::sort(local.begin(), local.end(),
              [](const auto* a, const auto* b) { return a->uniqueID() < b->uniqueID(); });
    QStringList gone;
    QStringList goneCovers;
    for (model::CBComic* comic : local) {
        // The first two comics with exactly two covers are held back from the cloud, and all
        // others are uploaded, including later ones with two covers. Hashes and cover names are
        // copied now because the download deletes these comics. The names go into one flat list,
        // four in all.
        if (gone.size() < 2 && comic->coverValues().size() == 2) {
            gone << comic->NimboraHash();
            goneCovers << comic->coverValues();
            continue;
        }
        server.addRecord(recordOf(*comic));
    }
    ASSERT_EQ(gone.size(), 2);
    defaults.setValue(QString::fromLatin1(sync::NimboraSyncController::kRevisionKey), 1);
    const QString preferences = packagePath + u"/preferences.plist"_s;
    // Made before the run so that it is watching the store when the deletion is committed.
    PreferencesAtCommit atCommit(*session.document()->store(), preferences);

    test::RecordingAlerts answers;
    answers.answers = {1, 0, 0, 0}; // Yes; then OK to whatever follows
    auto reconciliation = reconciliationWith(answers);
    runWith(*reconciliation, {[](sync::NimboraSyncWindow& w) {
                                  if (!button(w, "syncDown")->isEnabled())
                                      return false;
                                  button(w, "syncDown")->click();
                                  return true;
                              },
                              [](sync::NimboraSyncWindow& w) {
                                  if (!w.changesPanel()->isVisible())
                                      return false;
                                  // Removals start unticked when downloading: the box ticks them.
                                  w.categoryBox(sync::kNimboraRemove)->click();
                                  EXPECT_EQ(w.countLabel(sync::kNimboraRemove)->text(),
                                            u"2 out of 2"_s);
                                  button(*w.changesPanel(), "startUploadOrDownload")->click();
                                  return true;
                              },
                              [](sync::NimboraSyncWindow& w) { return resting(w); }});

    for (const QString& hash : gone)
        EXPECT_FALSE(localHashes().contains(hash)) << hash.toStdString();
    // The first entry shows what the preferences file listed at the first commit that deleted
    // something. Looking at the file only after the run could not tell whether the identities were
    // written before that commit or after it.
    const std::vector<QStringList> listed = atCommit.listed();
    ASSERT_FALSE(listed.empty()) << "no commit deleted anything";
    for (const QString& hash : gone)
        EXPECT_TRUE(listed.front().contains(hash)) << hash.toStdString();
    // The open document must list them too once the run is over, not just the file at the moment
    // of the commit.
    const QStringList noted = session.document()->deletedCollectibles();
    for (const QString& hash : gone)
        EXPECT_TRUE(noted.contains(hash)) << hash.toStdString();

    // The folder is worked out from the backup folder setting and the database's own GUID, so both
    // have to be read from this session.
    const QString kept = document::KeptCovers::folderOf(
        defaults.stringValue(u"kPreferencesBackupFolder"_s),
        session.document()
            ->preferences()
            .preferenceForKey(QString::fromLatin1(document::DocumentKeys::kDatabaseGUID))
            .toString());
    QStringList keptNames;
    // Files are matched by name alone at any depth, so the test does not depend on how the folder
    // is divided up.
    for (QDirIterator it(kept, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        keptNames << it.nextFileInfo().fileName();
    // Both halves are needed: a cover merely copied would still be in the package, and one merely
    // deleted would be missing from the kept files.
    for (const QString& cover : goneCovers) {
        EXPECT_TRUE(keptNames.contains(cover)) << cover.toStdString();
        EXPECT_FALSE(QFileInfo::exists(packagePath + u"/Images/"_s + cover)) << cover.toStdString();
    }
}

} // namespace
} // namespace cv::app
