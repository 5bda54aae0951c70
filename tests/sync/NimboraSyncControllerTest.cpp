// The older sync window's flows against the loopback service: fetching and reviewing in both
// directions, the download's question and its apply, covers both ways, the online refresh of
// added comics, and every failure the user is told about.

#include "OlderSyncControllerFixture.h"

#include "model/store/SqliteDatabase.h"
#include "sync/CBNimboraSyncItemBase.h"

using namespace cv;
using namespace cv::sync;
using namespace cv::test;
using State = NimboraSyncController::State;

namespace
{

// The tests drive the controller as the window would: start a run, settle until it waits for the
// user or comes to rest, then confirm. Answers for the alerts are button positions set before the
// step that asks, and the alerts shown are checked afterwards.
class NimboraSyncControllerTest : public OlderSyncControllerFixture
{
protected:
    std::vector<model::CBComic*> comics()
    {
        // Fetches anew at each call, so comics added or deleted by a run are seen and no pointer
        // is kept from before it.
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        std::vector<model::CBComic*> out;
        for (model::Object* o : main().fetch(request).objects)
            out.push_back(dynamic_cast<model::CBComic*>(o));
        return out;
    }
    // Gives null when no comic has the hash, which the tests use to prove that something was
    // removed or not added. Where the comic is needed, check for null first.
    model::CBComic* comicWithHash(const QString& hash)
    {
        for (model::CBComic* c : comics())
            if (c->NimboraHash() == hash)
                return c;
        return nullptr;
    }
    // Local: "shared" (its title differs from the cloud's) and "local"; cloud: "shared",
    // "linked" (online id 123) and "plain".
    void twoSides()
    {
        model::CBComic* shared = newComic(u"shared"_s, u"Shared"_s);
        QString record = recordOf(*shared);
        // The record is taken while both titles agree and is changed afterwards, which leaves the
        // title as the one difference of "shared".
        server.addRecord(record.replace(u"<title>Shared</title>"_s, u"<title>Cloud</title>"_s));
        newComic(u"local"_s, u"Local only"_s);
        // A failed assertion in a helper leaves the helper and not the calling test, which would
        // then go on with the cloud's two own comics missing.
        ASSERT_TRUE(main().save());
        server.addRecord(cloudOnlyRecord(u"linked"_s, u"Linked"_s, u"123"_s));
        server.addRecord(cloudOnlyRecord(u"plain"_s, u"Plain"_s));
    }
    // Sets the revision number directly, so a test can begin with a download without first running
    // an upload to allow it.
    void allowDownload() { document.application.insert(u"kNimboraRevisionNumber"_s, 1); }
};

TEST_F(NimboraSyncControllerTest, UploadWithoutDifferencesAllowsDownloading)
{
    model::CBComic* a = savedComic(u"a"_s, u"A"_s);
    server.addRecord(recordOf(*a));
    auto c = makeController();
    EXPECT_TRUE(c->syncButtonsEnabled());
    // Before a first successful upload the download is off and the message about it is shown. The
    // same three properties are checked again after the run, where they must have turned around.
    EXPECT_FALSE(c->downSyncButtonEnabled());
    EXPECT_FALSE(c->revisionMessageHidden());

    c->syncUp();
    ASSERT_TRUE(settle(*c));
    EXPECT_EQ(alertTexts(), QStringList{u"No changes detected."_s});
    // No data is sent when nothing differs, but the run does not end there: the controller goes on
    // by itself to ask which covers the cloud wants.
    EXPECT_EQ(actionsSent(), (QStringList{u"fetchup"_s, u"fetchcoverup"_s}));
    EXPECT_TRUE(c->syncedSuccessfully());
    EXPECT_TRUE(c->downSyncButtonEnabled());
    EXPECT_TRUE(c->revisionMessageHidden());
    // The account went as its name and the password's digest.
    EXPECT_EQ(server.requests().first().userName, u"kim"_s);
    EXPECT_EQ(server.requests().first().passwordDigest, u"5eb65d433a752f20d1da4eb86c784c8a"_s);
}

TEST_F(NimboraSyncControllerTest, UploadMakesTheCloudLikeTheDatabase)
{
    twoSides();
    auto c = makeController();
    c->syncUp();
    ASSERT_TRUE(settle(*c, State::Reviewing));
    // The two removals are "linked" and "plain", which exist only in the cloud; "local" is added
    // there and "shared" updated. In an upload all rows start ticked.
    EXPECT_EQ(c->countLabel(kNimboraRemove), u"2 out of 2"_s);
    EXPECT_EQ(c->countLabel(kNimboraAdd), u"1 out of 1"_s);
    EXPECT_EQ(c->countLabel(kNimboraUpdate), u"1 out of 1"_s);
    EXPECT_EQ(c->changesHeader(), u"Intended Upload Actions"_s);
    c->startUploadOrDownload();
    ASSERT_TRUE(settle(*c));
    EXPECT_EQ(alertTexts(), QStringList{u"Changes processed successfully."_s});
    QStringList hashes = server.hashes();
    hashes.sort();
    EXPECT_EQ(hashes, (QStringList{u"local"_s, u"shared"_s}));
    EXPECT_TRUE(server.record(u"shared"_s).contains(u"<title>Shared</title>"_s));
    // Two removals, one addition and one update make the four changes. The count shows that the
    // service was not sent anything besides the intended actions.
    EXPECT_EQ(server.changeCount(), 4);
    EXPECT_TRUE(c->syncedSuccessfully());
}

TEST_F(NimboraSyncControllerTest, DownloadReviewStartsWithDestructiveRowsOff)
{
    twoSides();
    allowDownload();
    auto c = makeController();
    c->syncDown();
    ASSERT_TRUE(settle(*c, State::Reviewing));
    // Seen from the download, "local" is the removal, "linked" and "plain" are additions and
    // "shared" is an update. Rows that would delete or overwrite local data start unticked and
    // need a decision of the user.
    EXPECT_EQ(c->countLabel(kNimboraRemove), u"0 out of 1"_s);
    EXPECT_EQ(c->countLabel(kNimboraAdd), u"2 out of 2"_s);
    EXPECT_EQ(c->countLabel(kNimboraUpdate), u"0 out of 1"_s);
    EXPECT_FALSE(c->boxChecked(kNimboraRemove));
    EXPECT_FALSE(c->boxChecked(kNimboraUpdate));
    for (const NimboraAction& a : c->intendedActions())
        EXPECT_EQ(a->isChecked(), a->syncType() == kNimboraAdd) << a->nimboraHash().toStdString();

    // Setting all rows of one type must leave the others alone, which the total in the question
    // below confirms.
    c->setAllSyncItemsChecked(false, kNimboraAdd);
    EXPECT_EQ(c->countLabel(kNimboraAdd), u"0 out of 2"_s);
    c->setAllSyncItemsChecked(true, kNimboraAdd);
    // With the two additions this makes the 3 comics named in the question.
    c->setAllSyncItemsChecked(true, kNimboraUpdate);
    // A clicked row flips its tick at once.
    c->toggleRows({0});
    EXPECT_EQ(c->countLabel(kNimboraRemove), u"1 out of 1"_s);
    // Row 0 is the removal, since removals sort first. It is switched off again so that the apply
    // keeps "local", which is checked further down.
    c->toggleRows({0});

    alerts.answers = {1, 0, 0}; // Yes, then OK
    c->startUploadOrDownload();
    ASSERT_TRUE(settle(*c));
    ASSERT_GE(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0].informativeText,
              u"You're about to update & add 3 Comic(s). This will result in changes to your "
              u"local collection. Are you sure?"_s);
    EXPECT_EQ(alerts.shown[1].informativeText, u"Changes processed successfully."_s);
    EXPECT_TRUE(c->syncedSuccessfully());

    ASSERT_NE(comicWithHash(u"shared"_s), nullptr);
    EXPECT_EQ(comicWithHash(u"shared"_s)->Title(), u"Cloud"_s);
    ASSERT_NE(comicWithHash(u"linked"_s), nullptr);
    ASSERT_NE(comicWithHash(u"plain"_s), nullptr);
    EXPECT_NE(comicWithHash(u"local"_s), nullptr) << "a unticked removal deleted the item";
    // A comic just taken from the cloud does not differ from it, so adding it must not leave it
    // marked as changed.
    EXPECT_FALSE(comicWithHash(u"plain"_s)->getDirty());
    // Only the added comic linked to the online database is refreshed from it.
    EXPECT_EQ(refresher.refreshed, QStringList{u"Linked"_s});
    // Saved: a second context on the store sees the result.
    store.reopen();
    EXPECT_NE(comicWithHash(u"plain"_s), nullptr);
}

// Another product's short name, for the update options that only the comic application shows.
class OtherProductDelegate final : public CBComicApplicationDelegate
{
public:
    QString applicationName() const override { return u"Book"_s; }
};

// The update options window comes after the apply and before the first refresh, only when the
// comic application's user asked for it; OK or Cancel, the refresh follows.
TEST_F(NimboraSyncControllerTest, UpdateOptionsPrecedeTheRefreshWhenAsked)
{
    OtherProductDelegate otherProduct;
    otherProduct.init();
    otherProduct.initFieldNameMetadata();
    // An invalid QVariant stands for a setting that was never stored, which must behave like 0.
    // The fourth case has the setting on, so only the product can keep the window away.
    const struct {
        const char* name;
        QVariant setting;
        const CBApplicationDelegate* product;
        bool shown;
    } cases[] = {
        {"asked, comics", 1, &metadata, true},
        {"not asked, comics", 0, &metadata, false},
        {"never set, comics", QVariant(), &metadata, false},
        {"asked, another product", 1, &otherProduct, false},
    };
    // Set up once for all cases. The update of "shared" stays unticked in each run, so that
    // difference remains from case to case.
    twoSides();
    allowDownload();
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.name);
        // The previous run added the cloud's comics: drop them so that they are added again.
        for (const QString& hash : {u"linked"_s, u"plain"_s})
            if (model::CBComic* added = comicWithHash(hash))
                main().deleteObject(*added);
        // The deletions are saved before the next run starts, so both sides begin from the same
        // stored state each time.
        ASSERT_TRUE(main().save());
        refresher.refreshed.clear();
        alerts.shown.clear();
        alerts.answers = {1, 0, 0};
        if (kase.setting.isValid())
            document.application.insert(u"kPreferencesShowAddUpdateWindow"_s, kase.setting);
        else
            document.application.remove(u"kPreferencesShowAddUpdateWindow"_s);
        // Notes how many comics had been refreshed at the moment the window was shown. A single 0
        // proves that it appeared once and before the first refresh; an empty list means it did
        // not appear.
        QList<qsizetype> refreshedWhenShown;
        // Put together here and not with makeController(), because the product changes from case
        // to case and the window's callback is needed.
        sync::NimboraSyncServices services{document, account, alerts, urls, *kase.product};
        services.refresher = &refresher;
        services.serviceAddress = [this] { return address; };
        services.logPath = scratch.filePath(u"nimborasynch.log"_s);
        services.showUpdateOptions = [&] { refreshedWhenShown.append(refresher.refreshed.size()); };
        NimboraSyncController c(services);
        c.syncDown();
        ASSERT_TRUE(settle(c, State::Reviewing));
        c.startUploadOrDownload();
        ASSERT_TRUE(settle(c));
        EXPECT_EQ(refreshedWhenShown, kase.shown ? QList<qsizetype>{0} : QList<qsizetype>{});
        // The refresh must take place in all four cases, whether or not the window was shown
        // before it.
        EXPECT_EQ(refresher.refreshed, QStringList{u"Linked"_s});
        EXPECT_TRUE(c.syncedSuccessfully());
    }
}

TEST_F(NimboraSyncControllerTest, RemovesOnlyWhenAsked)
{
    twoSides();
    allowDownload();
    auto c = makeController();
    c->syncDown();
    ASSERT_TRUE(settle(*c, State::Reviewing));
    // Additions start ticked in a download, so they are switched off to leave the removal as the
    // one thing to do. The question then speaks of removing 1 and not of updating and adding.
    c->setAllSyncItemsChecked(false, kNimboraAdd);
    c->setAllSyncItemsChecked(true, kNimboraRemove);
    alerts.answers = {1, 0};
    c->startUploadOrDownload();
    ASSERT_TRUE(settle(*c));
    EXPECT_TRUE(alerts.shown.value(0).informativeText.startsWith(u"You're about to remove 1 "_s))
        << alerts.shown.value(0).informativeText.toStdString();
    EXPECT_EQ(comicWithHash(u"local"_s), nullptr);
}

TEST_F(NimboraSyncControllerTest, NothingTickedAsksNothingAndFetchesCovers)
{
    // The title differs, so the run stops for a review, but the update is unticked by default and
    // nothing is left to apply.
    model::CBComic* a = savedComic(u"a"_s, u"A"_s);
    QString record = recordOf(*a);
    server.addRecord(record.replace(u"<title>A</title>"_s, u"<title>B</title>"_s));
    const QByteArray jpeg = "\xff\xd8\xff\xe0 not much of a picture";
    server.setCover(u"a"_s, jpeg);
    allowDownload();
    auto c = makeController();
    c->syncDown();
    ASSERT_TRUE(settle(*c, State::Reviewing));
    EXPECT_EQ(c->countLabel(kNimboraUpdate), u"0 out of 1"_s);
    c->startUploadOrDownload();
    ASSERT_TRUE(settle(*c));
    // A single alert, about the covers, proves that no question was asked and no changes were
    // reported. The title checked at the end is still the local one.
    EXPECT_EQ(alertTexts(), QStringList{u"Covers downloaded successfully."_s});
    EXPECT_TRUE(c->syncedSuccessfully());
    EXPECT_TRUE(actionsSent().contains(u"GET /covers/a"_s))
        << actionsSent().join(u' ').toStdString();
    const QString cover = comicWithHash(u"a"_s)->frontCoverImageLocation();
    ASSERT_FALSE(cover.isEmpty());
    EXPECT_EQ(QFileInfo(cover).size(), jpeg.size());
    EXPECT_EQ(comicWithHash(u"a"_s)->Title(), u"A"_s);
}

// A cover the service answers without bytes changes nothing: the comic keeps its dirty flag
// (it still differs from what the cloud has), while a real cover clears it.
TEST_F(NimboraSyncControllerTest, OnlyADownloadedCoverClearsTheDirtyFlag)
{
    model::CBComic* empty = savedComic(u"empty"_s, u"Empty"_s);
    model::CBComic* full = savedComic(u"full"_s, u"Full"_s);
    server.addRecord(recordOf(*empty));
    server.addRecord(recordOf(*full));
    // Set after the records were taken and then saved, so the flag is already in the store when
    // the run begins.
    empty->setDirty(true);
    full->setDirty(true);
    ASSERT_TRUE(main().save());
    // A QByteArray made from "" is empty but not null: the service has a cover entry for this
    // comic whose content is zero bytes long.
    server.setCover(u"empty"_s, QByteArray(""));
    // The space after \xe0 is needed. A hex escape takes in all hex digits that follow, so it
    // would otherwise swallow the letter a. The four escaped bytes and the eight characters of " a
    // cover" make the 12 bytes expected below.
    server.setCover(u"full"_s, QByteArray("\xff\xd8\xff\xe0 a cover"));
    allowDownload();
    alerts.answers = {0, 0};
    auto c = makeController();
    c->syncDown();
    // The fields are equal on both sides, so there is no review to stop at, and the run goes
    // straight on to the covers.
    ASSERT_TRUE(settle(*c));
    EXPECT_EQ(alertTexts(),
              (QStringList{u"No changes detected."_s, u"Covers downloaded successfully."_s}));
    // Shows that the empty cover was really requested. Without this, the kept flag could just mean
    // that the comic was passed over.
    EXPECT_TRUE(actionsSent().contains(u"GET /covers/empty"_s))
        << actionsSent().join(u' ').toStdString();
    EXPECT_TRUE(comicWithHash(u"empty"_s)->getDirty());
    EXPECT_TRUE(comicWithHash(u"empty"_s)->FrontCover().isEmpty());
    EXPECT_FALSE(comicWithHash(u"full"_s)->getDirty());
    EXPECT_EQ(QFileInfo(comicWithHash(u"full"_s)->frontCoverImageLocation()).size(), 12);
}

TEST_F(NimboraSyncControllerTest, CoverAddressesOnlyOverTheWeb)
{
    model::CBComic* a = savedComic(u"a"_s, u"A"_s);
    model::CBComic* b = savedComic(u"b"_s, u"B"_s);
    giveCover(*b, 5);
    ASSERT_TRUE(main().save());
    // This comic has no local cover, so the size of 9 is enough to queue it. Its address points to
    // a local file, which must not be read as if it were a picture from the service.
    server.addRecord(recordOf(*a).replace(
        u"</comic>"_s,
        u"<coverfront>file:///etc/hostname</coverfront><coverfrontfilesize>9</coverfrontfilesize>"
        u"</comic>"_s));
    // The local cover has 5 bytes and the cloud says 0, so this one is queued as well, with an
    // address that is no address.
    server.addRecord(recordOf(*b).replace(
        u"</comic>"_s, u"<coverfront>0</coverfront><coverfrontfilesize>0</coverfrontfilesize>"
                       u"</comic>"_s));
    allowDownload();
    auto c = makeController();
    c->syncDown();
    ASSERT_TRUE(settle(*c));
    // Both must be in the queue; otherwise the two checks below would pass without an address
    // having been turned down. The first comic then still has no cover and the second keeps its 5
    // bytes.
    EXPECT_EQ(c->coverDownloads().size(), 2u);
    EXPECT_TRUE(comicWithHash(u"a"_s)->FrontCover().isEmpty());
    EXPECT_EQ(QFileInfo(comicWithHash(u"b"_s)->frontCoverImageLocation()).size(), 5);
}

TEST_F(NimboraSyncControllerTest, FailuresAreToldOnceAndTheWindowStaysUsable)
{
    const struct {
        const char* name;
        std::function<void(NimboraSyncControllerTest&)> arrange;
        const char* message;
        const char* text;
    } cases[] = {
        {"refused connection",
         [](NimboraSyncControllerTest& t) {
             // Listening and letting go of the port at the end of this function gives an address
             // at which nobody answers.
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost);
             t.address = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
         },
         "Internet Connection Error",
         "Can't connect to the internet. Maybe a firewall is blocking this program's access?"},
        {"unknown host",
         [](NimboraSyncControllerTest& t) { t.address = u"http://no-such-host.invalid"_s; },
         "Internet Connection Error",
         "Can't connect to the internet. Maybe a firewall is blocking this program's access?"},
        {"no address set", [](NimboraSyncControllerTest& t) { t.address.clear(); },
         "Internet Connection Error",
         "Can't connect to the internet. Maybe a firewall is blocking this program's access?"},
        {"iserror",
         [](NimboraSyncControllerTest& t) {
             t.server.addFault({OlderSyncFault::IsError, {}, u"Account blocked"_s, 0, 1});
         },
         "Synchronize with TAV Cloud: Error", "Account blocked"},
        {"not scrambled",
         [](NimboraSyncControllerTest& t) {
             t.server.addFault({OlderSyncFault::Garbage, {}, {}, 0, 1});
         },
         "Synchronize with TAV Cloud: Error", "Invalid XML."},
        {"not XML",
         [](NimboraSyncControllerTest& t) {
             t.server.addFault({OlderSyncFault::NotXml, {}, {}, 0, 1});
         },
         "Synchronize with TAV Cloud: Error", "Invalid XML."},
        {"dropped",
         [](NimboraSyncControllerTest& t) {
             // Twice, because Qt repeats a request whose connection closes before an answer. With
             // 1, the repetition would succeed and no error would be shown.
             t.server.addFault({OlderSyncFault::Drop, {}, {}, 0, 2});
         },
         "Synchronize with TAV Cloud: Error",
         "It could be a server error, empty response. Collection probably too big: try syncing "
         "in chunks."},
    };
    model::CBComic* a = savedComic(u"a"_s, u"A"_s);
    // The record differs from the comic, so a fetch that got through by mistake would produce a
    // row and not an empty list.
    server.addRecord(recordOf(*a).replace(u"<title>A</title>"_s, u"<title>B</title>"_s));
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.name);
        alerts.shown.clear();
        // Earlier cases change the address, so it is set back before the case makes its own
        // change; the other order would undo that change.
        address = server.baseUrl();
        kase.arrange(*this);
        auto c = makeController();
        c->syncUp();
        ASSERT_TRUE(settle(*c));
        // Exactly one alert per failure. The checks after it make sure that no half-built list is
        // left and that the buttons work again.
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, QString::fromUtf8(kase.message));
        EXPECT_EQ(alerts.shown[0].informativeText, QString::fromUtf8(kase.text));
        EXPECT_TRUE(c->intendedActions().empty());
        EXPECT_FALSE(c->syncedSuccessfully());
        EXPECT_TRUE(c->syncButtonsEnabled());
    }
    // The connection error's first button opens the trouble-shooting page.
    alerts.shown.clear();
    address.clear();
    alerts.answers = {0};
    auto c = makeController();
    c->syncUp();
    ASSERT_TRUE(settle(*c));
    ASSERT_FALSE(urls.opened().isEmpty());
    EXPECT_EQ(urls.opened().last().toString(),
              u"http://maker.example/comic/manual/mac/topic/connection-problems"_s);
}

TEST_F(NimboraSyncControllerTest, RefreshTimeOutStopsBeforeCovers)
{
    twoSides();
    server.setCover(u"linked"_s, "bytes");
    allowDownload();
    // The code 2 given for the first refresh makes the controller report that the search timed
    // out.
    refresher.codes = {2};
    auto c = makeController();
    c->syncDown();
    ASSERT_TRUE(settle(*c, State::Reviewing));
    alerts.answers = {1, 0};
    c->startUploadOrDownload();
    ASSERT_TRUE(settle(*c));
    EXPECT_EQ(alerts.shown.last().informativeText, u"Search timed out"_s);
    // "linked" has a cover waiting on the server, so a run that went on after the failed refresh
    // would have asked for it.
    EXPECT_FALSE(actionsSent().contains(u"GET /covers/linked"_s));
    EXPECT_FALSE(c->syncedSuccessfully());
    // What was applied stays saved.
    EXPECT_NE(comicWithHash(u"linked"_s), nullptr);
}

TEST_F(NimboraSyncControllerTest, FailedCoverUploadIsReported)
{
    model::CBComic* good = savedComic(u"good"_s, u"Good"_s);
    const qint64 goodSize = giveImageCover(*good);
    model::CBComic* odd = savedComic(u"odd"_s, u"Odd"_s);
    giveCover(*odd, 100);
    // The comic and the file on disk get the same name without an extension. The file can still be
    // found, so what fails is the image type, for which such a name gives none.
    odd->setValueForKey(u"FrontCover", model::Value(u"cover-without-type"_s));
    QFile::rename(QDir(store.environment.images).filePath(u"cover-odd.jpg"_s),
                  QDir(store.environment.images).filePath(u"cover-without-type"_s));
    ASSERT_TRUE(main().save());
    server.addRecord(recordOf(*good));
    server.addRecord(recordOf(*odd));
    alerts.answers = {0, 0}; // OK to "no changes", Yes to the covers
    auto c = makeController();
    c->syncUp();
    // The fields agree on both sides, so after the alert about no changes and a Yes the run stops
    // at the list of covers and not at the list of changes.
    ASSERT_TRUE(settle(*c, State::CoverReview));
    EXPECT_EQ(c->countLabel(kNimboraUploadCover), u"2 out of 2"_s);
    c->startUploadCovers();
    ASSERT_TRUE(settle(*c));
    // One failed cover is enough for this message, but it does not hold up the others: the good
    // one arrives with its full size.
    EXPECT_EQ(alerts.shown.last().informativeText,
              u"Some covers could not be uploaded. Probably images size is too large."_s);
    EXPECT_EQ(server.cover(u"good"_s).size(), goodSize);
    EXPECT_TRUE(server.cover(u"odd"_s).isEmpty());
    for (const OlderSyncRequest& r : server.requests()) {
        if (r.action == u"uploadcover") {
            EXPECT_EQ(r.maxFileSize, u"500000"_s);
        }
    }
}

TEST_F(NimboraSyncControllerTest, FailedSaveOfTheDownloadIsShownAndNotSuccess)
{
    twoSides();
    allowDownload();
    auto c = makeController();
    c->syncDown();
    ASSERT_TRUE(settle(*c, State::Reviewing));
    // Another writer holds the store: the apply's save cannot take it.
    store.store().mainConnection().exec("BEGIN IMMEDIATE");
    alerts.answers = {1, 0};
    c->startUploadOrDownload();
    // Kept in a variable and asserted after the rollback. An assertion here would leave the test
    // on failure with the lock still held.
    const bool settled = settle(*c);
    store.store().mainConnection().exec("ROLLBACK");
    ASSERT_TRUE(settled);
    EXPECT_EQ(alerts.shown.last().message, u"Synchronize with TAV Cloud: Error"_s);
    EXPECT_FALSE(c->syncedSuccessfully());
    // After a failed save the added comic must be gone from the context as well, or the window
    // would show data that is not in the store.
    EXPECT_EQ(comicWithHash(u"plain"_s), nullptr);
}

} // namespace

namespace
{

// Qt takes a plain function as message handler, which cannot capture anything, so the list it
// fills has to be reached through a global. It is null outside the test that uses it.
QStringList* g_messages = nullptr;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Drops the message when no list is set, so a call outside the test's own span does no harm to
    // it.
    if (g_messages)
        g_messages->append(message);
}

TEST_F(NimboraSyncControllerTest, NoPasswordDigestOrQueryInAnyLog)
{
    twoSides();
    QStringList messages;
    // Set before the handler is installed, so that no message is lost in between.
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    auto c = makeController();
    c->syncUp();
    // The two results are kept and asserted once the old handler is back. Leaving the test early
    // would let the handler write to a list that no longer exists.
    const bool reviewed = settle(*c, State::Reviewing);
    alerts.answers = {0, 1};
    c->startUploadOrDownload();
    const bool settled = settle(*c);
    // The handler goes first and the pointer after it, the reverse of how they were set.
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    ASSERT_TRUE(reviewed && settled);
    const QString all = messages.join(u'\n');
    // The run covers a fetch and an upload, both of which send the account. Neither the digest nor
    // the password nor the start of the encoded query may appear in what was logged.
    EXPECT_FALSE(all.contains(u"5eb65d433a752f20d1da4eb86c784c8a"_s));
    EXPECT_FALSE(all.contains(u"secret"_s));
    EXPECT_FALSE(all.contains(u"q="_s));
}

TEST_F(NimboraSyncControllerTest, CancelStopsAFetchWithoutAnAlert)
{
    twoSides();
    // Holds the answer back for 2000 ms, which leaves time to cancel while the fetch is still
    // under way.
    server.addFault({OlderSyncFault::None, {}, {}, 2'000, 1});
    auto c = makeController();
    c->syncUp();
    EXPECT_TRUE(c->progressShown());
    c->cancel();
    // Checked directly after the call, with no event loop in between: cancelling takes effect at
    // once and does not wait for the network.
    EXPECT_FALSE(c->progressShown());
    EXPECT_EQ(c->state(), State::Idle);
    // Waits past the 2000 ms of the delayed answer, so that a reply still being handled after the
    // cancel would show up as an alert or a row.
    QTest::qWait(2'500);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_TRUE(c->intendedActions().empty());
    // The window is usable again.
    c->syncUp();
    EXPECT_TRUE(settle(*c, State::Reviewing));
}

} // namespace
