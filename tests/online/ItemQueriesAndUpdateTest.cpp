// An owned comic online: the queries it makes to find itself, and the update that brings a
// details reply with its covers into it without blocking, under the update settings. Also the
// capitalisation of a title an add brings into an untitled comic.

#include "ResultFixture.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/OnlineItemAdder.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBSeries.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "model/xml/ComicReplyReader.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/ComicItemSearch.h"
#include "online/ComicUpdateApplier.h"
#include "online/ComicUpdateCovers.h"
#include "online/DocumentAddTarget.h"
#include "support/model/FakeModelEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Builds a real comics package in a temporary folder and plays the online steps of an owned comic
// against it and the loopback server. ComicItemSearch makes a query from a comic, run sends it,
// and ComicUpdateApplier fetches the chosen covers and writes the reply into the comic. The tests
// of an add skip the network and hand a stored reply to the adder or the reader. Online settings
// are in defaults and the model's own in modelEnvironment.defaults, so a test must set the one
// that its code reads.
class ItemOnlineTest : public test::ResultFixture
{
protected:
    ItemOnlineTest()
        : package(packageDir.filePath(u"Comics.vdxp"_s))
    {
        // Covers taken into a comic go to the package's own image folder, which imageFiles lists.
        modelEnvironment.images = package.imagesPath();
    }

    void SetUp() override
    {
        test::ResultFixture::SetUp();
        document::DocumentPreferences preferences;
        document::PackageError error;
        store = package.create(document::documentSchemaMapping(), preferences,
                               document::BundleInfo::userSeed(), &error);
        // A failed creation ends SetUp here, before the null store is dereferenced for the
        // context.
        ASSERT_TRUE(store) << error.message.toStdString();
        context =
            std::make_unique<model::Context>(*store, document::documentSchemaMapping(),
                                             model::Context::Role::Main, &modelEnvironment.undo);
        // The context is given addresses of the environment and its undo member, so the
        // environment has to outlive it.
        context->setEnvironment(&modelEnvironment);
    }

    // Items are made by entity name and come back as the base type, hence the cast. An id that is
    // empty or -999 gives a comic without a link to the database.
    model::CBComic& newComic(const QString& onlineId, const QString& title)
    {
        auto* comic = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, *context));
        comic->setTAVID(onlineId);
        comic->setTitle(title);
        return *comic;
    }

    // An online id of 0 stands for a series that the database does not know.
    model::CBSeries& newSeries(const QString& name, qint64 onlineId)
    {
        auto* series = dynamic_cast<model::CBSeries*>(
            model::CBItem::newObjectWithEntityName(u"Series"_s, *context));
        series->setDisplayName(name);
        series->setTavID(onlineId);
        return *series;
    }

    // Runs the query against the loopback database and applies its reply; whether the comic
    // changed, or nullopt when the apply never ended.
    std::optional<bool> runAndApply(CBSearchComic& search, ComicUpdateApplier& applier)
    {
        if (run(search) != SearchDone)
            return std::nullopt;
        // The callback writes to this local variable, and the wait below keeps the function from
        // returning before it has done so or ten seconds have passed. The inner value tells
        // whether the comic changed.
        std::optional<bool> outcome;
        applier.applyDetails(search, [&](bool changed) { outcome = changed; });
        // The images come without blocking: nothing is applied before the event loop runs.
        EXPECT_FALSE(outcome.has_value());
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        return outcome;
    }

    // Details requests go to the same server, so only paths under /images/ are counted, in the
    // order of their arrival.
    QStringList imageRequests() const
    {
        QStringList paths;
        for (const test::FakeOnlineRequest& request : server.requests()) {
            if (request.path.startsWith(u"/images/"_s))
                paths << request.path;
        }
        return paths;
    }
    QStringList imageFiles() const { return QDir(package.imagesPath()).entryList(QDir::Files); }

    // The order of these members matters. The package takes its path from packageDir, and members
    // are destroyed from the last to the first, so the context goes before the store and the
    // environment it refers to, and the folder goes last.
    QTemporaryDir packageDir;
    document::DatabasePackage package;
    model::test::FakeModelEnvironment modelEnvironment;
    std::unique_ptr<model::Store> store;
    std::unique_ptr<model::Context> context;
};

TEST_F(ItemOnlineTest, ALinkedComicAsksForItsDetailsAndAnUnlinkedOneForMatches)
{
    // A comic with a usable online id asks for its own details; its series, number and barcode are
    // passed along in the query.
    model::CBComic& linked = newComic(u"5001"_s, u"First Flight"_s);
    linked.setSeries(&newSeries(u"Night Owl"_s, 100));
    linked.setIssueNumber(1);
    linked.setIssueExtension(u"A"_s);
    linked.setValueForKey(u"ISBN", model::Value(u"76194130012300111"_s));
    const auto details = ComicItemSearch::generateSearch(environment, linked);
    EXPECT_EQ(details->queryType(), ComicQueryDetailsForUpdate);
    // The query points at the comic itself, which is how the applier later knows where the reply
    // belongs.
    EXPECT_EQ(details->collectible(), &linked);
    EXPECT_EQ(details->comicID(), u"5001"_s);
    EXPECT_EQ(details->seriesID(), u"100"_s);
    EXPECT_EQ(details->seriesTitle(), u"Night Owl"_s);
    // Issue numbers are stored as numbers and sent as short text: 1 becomes 1 without decimals,
    // while 12.5 further down keeps its fraction.
    EXPECT_EQ(details->issueNumber(), u"1"_s);
    EXPECT_EQ(details->issueExtension(), u"A"_s);
    EXPECT_EQ(details->barcode(), u"76194130012300111"_s);
    EXPECT_EQ(details->searchStatus(), u"Not Searched"_s);

    // Unlinked, in a series the database does not know: a match by title and number, sent as
    // the match request with the series id left empty.
    model::CBComic& unlinked = newComic(u"-999"_s, u"Lost Issue"_s);
    unlinked.setSeries(&newSeries(u"Night Owl"_s, 0));
    unlinked.setIssueNumber(12.5);
    const auto match = ComicItemSearch::generateSearch(environment, unlinked);
    EXPECT_EQ(match->queryType(), ComicQueryMatch);
    EXPECT_TRUE(match->seriesID().isEmpty());
    EXPECT_EQ(match->issueNumber(), u"12.5"_s);
    EXPECT_TRUE(match->barcode().isEmpty());
    ASSERT_EQ(run(*match), SearchDone);
    const test::FakeOnlineRequest request = server.requests().last();
    EXPECT_EQ(request.path, u"/searchmatch.php"_s);
    // The comparison starts at the item with index 8 and takes all that follow. Values that are
    // missing are sent as empty strings in their places, so that those after them keep their
    // positions.
    EXPECT_EQ(request.items.mid(8),
              (QStringList{u""_s, u"Night Owl"_s, u""_s, u"12.5"_s, u""_s, u"en"_s}));
}

TEST_F(ItemOnlineTest, ASectionAsksByItsOwnOnlineId)
{
    // The paperback has a usable id of its own, 7000, so a query that took the id from it instead
    // of the section would ask for details in every case and fail the last three.
    model::CBComic& paperback = newComic(u"7000"_s, u"Collected"_s);
    struct Case {
        QString sectionId;
        int expectedType;
    };
    // An empty id, 0 and -999 all count as not linked and lead to a match.
    const Case cases[] = {
        {u"5002"_s, ComicQueryDetailsForUpdate},
        {u""_s, ComicQueryMatch},
        {u"0"_s, ComicQueryMatch},
        {u"-999"_s, ComicQueryMatch},
    };
    for (const Case& c : cases) {
        auto* section = dynamic_cast<model::CBComicStory*>(
            model::CBItem::newObjectWithEntityName(u"ComicStory"_s, *context));
        ASSERT_NE(section, nullptr);
        section->setValueForKey(u"TAVID", model::Value(c.sectionId));
        section->setValueForKey(u"IssueNumber", model::Value(2.0));
        const auto search =
            ComicItemSearch::generateSearchWithStory(environment, paperback, *section);
        EXPECT_EQ(search->queryType(), c.expectedType) << c.sectionId.toStdString();
        // The query carries both: the section it is about and the comic that holds it.
        EXPECT_EQ(search->story(), section);
        EXPECT_EQ(search->collectible(), &paperback);
        EXPECT_EQ(search->comicID(), c.sectionId);
        EXPECT_EQ(search->issueNumber(), u"2"_s);
    }
}

TEST_F(ItemOnlineTest, TheUpdatePolicyOfAnImage)
{
    struct Case {
        qint64 setting;
        QString current;
        bool expected;
    };
    // Setting 0 fetches no image, 1 only fills an empty place, and 2 also replaces a picture that
    // is there. The value 7 is none of these and is tried with an empty place, which it fills.
    const Case cases[] = {
        {0, u""_s, false},      {0, u"a.jpg"_s, false}, {1, u""_s, true},
        {1, u"a.jpg"_s, false}, {2, u"a.jpg"_s, true},  {7, u""_s, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComicUpdateCovers::shouldUpdate(c.setting, c.current), c.expected)
            << c.setting << " " << c.current.toStdString();
}

TEST_F(ItemOnlineTest, AnUpdateFetchesTheCoversItsSettingsChooseAndKeepsFilledValues)
{
    // The front cover is to be fetched if there is none, the back cover not at all.
    defaults.setValue(u"kSearchPreferencesUpdateFrontCover"_s, 1);
    defaults.setValue(u"kSearchPreferencesUpdateBackCover"_s, 0);
    model::CBComic& comic = newComic(u"5001"_s, u"My Own Title"_s);
    ComicUpdateApplier applier(environment, metadata, defaults);

    const auto search = ComicItemSearch::generateSearch(environment, comic);
    EXPECT_EQ(applier.itemTitle(*search), comic.fullTitleString());
    EXPECT_EQ(runAndApply(*search, applier), std::optional(true));
    // Only the front cover: the back cover's setting says never.
    EXPECT_EQ(imageRequests(), (QStringList{u"/images/5001-front.png"_s}));
    EXPECT_FALSE(comic.FrontCover().isEmpty());
    // The cover has moved into the package: one file there and none left in the temporary folder.
    EXPECT_EQ(imageFiles().size(), 1);
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
    // A value the comic had stays: an update does not overwrite unless its settings say so.
    EXPECT_EQ(comic.Title(), u"My Own Title"_s);

    // Now it has a front cover, which setting 1 does not replace.
    const auto again = ComicItemSearch::generateSearch(environment, comic);
    // Only the end of the second run is checked, not whether the comic changed. The request list
    // was not cleared, so a size of 1 means that no image was fetched again.
    ASSERT_TRUE(runAndApply(*again, applier).has_value());
    EXPECT_EQ(imageRequests().size(), 1);
}

TEST_F(ItemOnlineTest, AnUpdateTakesTheSeriesBackdropAndPreviewArtAsTheirSettingsSay)
{
    // This reply takes the place of the stored fixture, so that one comic carries a series
    // backdrop, a preview and a back cover that is not on the web. The server puts its own address
    // in for {{base}}.
    server.setReply(u"/details.php"_s,
                    u"<comicinfo><comiclist><comic><bpcomicid>5001</bpcomicid>"
                    "<mainsection><series><displayname>Night Owl</displayname>"
                    "<backdrop>{{base}}/images/100-backdrop.png</backdrop></series></mainsection>"
                    "<previewart>{{base}}/images/5001-preview.png</previewart>"
                    "<coverback>file:///etc/passwd</coverback>"
                    "</comic></comiclist></comicinfo>"_s);
    struct Case {
        int backdropSetting;
        int previewSetting;
        QStringList expectedRequests;
    };
    // The lists are compared in order, so the last row also fixes the sequence in which images are
    // fetched: the preview of the comic before the backdrop of its series.
    const Case cases[] = {
        {2, 0, {u"/images/100-backdrop.png"_s}},
        {0, 2, {u"/images/5001-preview.png"_s}},
        {1, 1, {u"/images/5001-preview.png"_s, u"/images/100-backdrop.png"_s}},
    };
    // The back cover's setting asks for it every time, so its address alone is what keeps it from
    // being fetched.
    defaults.setValue(u"kSearchPreferencesUpdateBackCover"_s, 2);
    for (const Case& c : cases) {
        defaults.setValue(u"kSearchPreferencesUpdateBackdrop"_s, c.backdropSetting);
        defaults.setValue(u"kSearchPreferencesUpdatePreviewArt"_s, c.previewSetting);
        // Earlier rows have left their requests with the server, and each row compares the whole
        // list.
        server.clearRequests();
        model::CBComic& comic = newComic(u"5001"_s, u"Title"_s);
        // A new comic and a new series for each row start without pictures. Otherwise the last
        // row, whose settings of 1 only fill empty places, would find a backdrop from the first.
        model::CBSeries& series = newSeries(u"Series %1"_s.arg(c.backdropSetting), 100);
        comic.setSeries(&series);
        ComicUpdateApplier applier(environment, metadata, defaults);
        const auto search = ComicItemSearch::generateSearch(environment, comic);
        ASSERT_TRUE(runAndApply(*search, applier).has_value());
        // The back cover's address is not a web address: never fetched.
        EXPECT_EQ(imageRequests(), c.expectedRequests) << c.backdropSetting;
        // A picture is missing exactly when its setting is 0, whether the other setting is 1 or 2.
        EXPECT_EQ(series.Backdrop().isEmpty(), c.backdropSetting == 0);
        EXPECT_EQ(comic.PreviewArt().isEmpty(), c.previewSetting == 0);
        if (!series.Backdrop().isEmpty()) {
            // The value is only a name; the file behind it is found through the comic, which knows
            // its series and the image folder.
            EXPECT_TRUE(QFile::exists(comic.seriesBackdropImageLocation()));
        }
        EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
    }
}

TEST_F(ItemOnlineTest, AnUpdateWithoutAComicOrReplyIsDoneAtOnceUnchanged)
{
    ComicUpdateApplier applier(environment, metadata, defaults);
    // This query has a reply but no comic to put it into; the second one further down has a comic
    // but was not sent, so it has no reply.
    CBSearchComic noComic(environment);
    noComic.setResultXML(u"<comicinfo/>"_s);
    std::optional<bool> outcome;
    applier.applyDetails(noComic, [&](bool changed) { outcome = changed; });
    // The callback has run before applyDetails returns, unlike in runAndApply, where images have
    // to come first. A caller must be ready for both.
    EXPECT_EQ(outcome, std::optional(false));

    model::CBComic& comic = newComic(u"5001"_s, u"Title"_s);
    const auto unsent = ComicItemSearch::generateSearch(environment, comic);
    // Emptied again, so that the result of the first call cannot pass for that of the second.
    outcome.reset();
    applier.applyDetails(*unsent, [&](bool changed) { outcome = changed; });
    EXPECT_EQ(outcome, std::optional(false));
}

TEST_F(ItemOnlineTest, AnAddCapitalisesTheTitleOfAnUntitledComicAsTheSettingsSay)
{
    // The macro is a string literal set by the build, and the compiler joins it with the path that
    // follows it.
    QFile reply(QStringLiteral(CV_FAKE_ONLINE_FIXTURES "/details/5001.xml"));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    const QString detailXML = QString::fromUtf8(reply.readAll());
    struct Case {
        bool autoCap;
        int method;
        QString expected;
    };
    // Method 1 gives capitals and method 2 small letters. With the switch off the method is
    // ignored, so the same method 1 leaves the title as the reply has it.
    const Case cases[] = {
        {true, 1, u"FIRST FLIGHT"_s},
        {true, 2, u"first flight"_s},
        {false, 1, u"First Flight"_s},
        // A method the preferences do not offer keeps the title instead of emptying it.
        {true, 0, u"First Flight"_s},
    };
    for (const Case& c : cases) {
        modelEnvironment.defaults.insert(u"kPreferencesAutoCapAdding"_s, c.autoCap);
        modelEnvironment.defaults.insert(u"kPreferencesCapitalizationMethod"_s, c.method);
        // The title is only taken from the reply when this is set; the comic is new, so it has no
        // title of its own.
        modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
        document::OnlineItemAdder adder(*context, metadata, alerts);
        document::OnlineResult result;
        result.onlineId = u"5001-"_s + QString::number(c.method);
        result.detailXML = detailXML;
        ASSERT_EQ(adder.addRootItemWithResult(result), document::OnlineItemAdder::Outcome::Added);
        // The adder notes what it added last, and taking it in each round gives the one comic of
        // that round.
        const std::vector<model::CBComic*> added = adder.takeLastCollectiblesToSelect();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added.front()->Title(), c.expected) << c.method;
    }
}

TEST_F(ItemOnlineTest, AReplyLoadCapitalisesOnlyNewTitlesAndKeepsASeriesBackdropOnAdd)
{
    QFile file(QStringLiteral(CV_FAKE_ONLINE_FIXTURES "/details/5001.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString reply = QString::fromUtf8(file.readAll());
    modelEnvironment.defaults.insert(u"kPreferencesAutoCapAdding"_s, true);
    modelEnvironment.defaults.insert(u"kPreferencesCapitalizationMethod"_s, 1);
    modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
    // Writes a small real picture into the temporary folder, where a finished download would have
    // put it, and returns its path. The format is named outright, so it does not depend on the
    // file name.
    const auto picture = [&](const QString& name) {
        const QString path = temporaryDir.filePath(name);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    };
    // One reader serves all three loads; what differs is the comic, the query type, the covers and
    // the last argument, which is true for the add and false for the updates.
    const model::ComicReplyReader reader(metadata);

    // A titled comic keeps its title as it was, whatever the capitalisation setting.
    model::CBComic& titled = newComic(u"5001"_s, u"batman: year one"_s);
    // The title is in small letters and the method is 1, so a change of any kind would show.
    ASSERT_TRUE(reader.loadWithReply(titled, reply, ComicQueryDetailsForUpdate, {}, false));
    EXPECT_EQ(titled.Title(), u"batman: year one"_s);

    // An add into a series that has a backdrop keeps it; an update replaces it.
    model::CBSeries& series = newSeries(u"Night Owl"_s, 100);
    series.setValueForKey(u"Backdrop", model::Value(u"kept.jpg"_s));
    // Without a title this comic takes the reply's, First Flight, which method 1 turns into
    // capitals.
    model::CBComic& added = newComic(QString(), QString());
    model::DownloadedCovers covers;
    covers.seriesBackdrop = picture(u"backdrop-add.png"_s);
    ASSERT_TRUE(reader.loadWithReply(added, reply, ComicQueryDetailsForAdd, covers, true));
    EXPECT_EQ(added.Title(), u"FIRST FLIGHT"_s);
    // The reply's series is matched to the one already in the store instead of making a second.
    // The checks after this one look at that series, so the test stops here if it is another.
    ASSERT_EQ(added.Series(), &series);
    EXPECT_EQ(series.Backdrop(), u"kept.jpg"_s);
    // The backdrop was not used, yet its file is gone: the reader clears away the downloaded files
    // it is given, used or not.
    EXPECT_FALSE(QFile::exists(covers.seriesBackdrop));

    // The first picture no longer exists, so a new one is made for the update.
    covers.seriesBackdrop = picture(u"backdrop-update.png"_s);
    ASSERT_TRUE(reader.loadWithReply(added, reply, ComicQueryDetailsForUpdate, covers, false));
    // The new name is generated and cannot be foretold, so the test checks that the old one is
    // gone and that a file exists where the series now points.
    EXPECT_NE(series.Backdrop(), u"kept.jpg"_s);
    EXPECT_TRUE(QFile::exists(added.seriesBackdropImageLocation()));
    EXPECT_TRUE(added.didUpdateCover());
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

TEST_F(ItemOnlineTest, AMatchRowsDetailsAreAddedLikeAnIssueRows)
{
    QFile reply(QStringLiteral(CV_FAKE_ONLINE_FIXTURES "/details/5001.xml"));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    // Without this setting the title would not be taken from the reply.
    modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
    document::OnlineItemAdder adder(*context, metadata, alerts);
    // The target is a thin layer over the adder, so what it added can be read from the same adder
    // afterwards.
    DocumentAddTarget target(adder);
    CBSearchResultComic match(services);
    // The row comes from a match and not from a list of issues; the reply it carries is handled
    // the same way, and its online id ends up in the comic.
    match.setQueryType(ComicQueryMatchDetails);
    match.setTavID(u"5001"_s);
    match.setDetailXML(QString::fromUtf8(reply.readAll()));
    ASSERT_TRUE(target.addRootItemWithResultMain(match));
    const std::vector<model::CBComic*> added = adder.takeLastCollectiblesToSelect();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front()->Title(), u"First Flight"_s);
    EXPECT_EQ(added.front()->TAVID(), u"5001"_s);
}

TEST_F(ItemOnlineTest, TheShippedSettingsTakeTheCoversAndFieldsOfAnAdd)
{
    const QVariantMap registered = document::BundleInfo::registeredDefaults();
    // Each name is looked up under both the download and the update prefix. A key that is not
    // registered reads as 0, so a missing setting fails as well as one that is switched off.
    for (const char* name : {"Title", "Plot", "SeriesGroup", "Extension", "CoverPrice", "Creators",
                             "Characters", "FrontCover", "PreviewArt", "Backdrop"}) {
        const QString key = u"kSearchPreferencesDownload"_s + QLatin1String(name);
        EXPECT_EQ(registered.value(key).toInt(), 1) << name;
        EXPECT_EQ(registered.value(u"kSearchPreferencesUpdate"_s + QLatin1String(name)).toInt(), 1)
            << name;
    }
    // Made from the registered values and not from the fixture's defaults, so that the covers
    // chosen below follow the settings that ship.
    document::UserDefaults shipped(QString(), registered);
    QFile reply(QStringLiteral(CV_FAKE_ONLINE_FIXTURES "/details/5001.xml"));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    QString detailXML = QString::fromUtf8(reply.readAll());
    // Read from disk, the fixture still holds the placeholder that the server would fill in. Any
    // web address will do, because the jobs are only listed and nothing is fetched.
    detailXML.replace(u"{{base}}"_s, u"http://127.0.0.1:9"_s);
    const QList<CoverDownloadJob> jobs = CBSearchResultComic::coversToAdd(detailXML, shipped);
    ASSERT_FALSE(jobs.isEmpty());
    // The front cover, type 1, leads the list, so it is the first to be downloaded.
    EXPECT_EQ(jobs.front().coverType, 1);
}

} // namespace
} // namespace cv
