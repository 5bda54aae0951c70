// The link window without widgets: match queries against the loopback database, the radio rule,
// linking into a real package, and link-and-update with its detail queries.

#include "ResultFixture.h"

#include "document/CommandFixture.h"
#include "document/UserDefaults.h"
#include "model/entities/CBSeries.h"
#include "model/xml/ComicReplyReader.h"
#include "online/CBSearchComic.h"
#include "online/DocumentLinkTarget.h"
#include "online/LinkController.h"
#include "online/LinkUpdateCovers.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Two matches, neither exact; their details are the fixtures 5001 and 5003.
const QString kTwoMatches = uR"(<?xml version="1.0" encoding="UTF-8"?>
<comicinfo>
  <match><id>100|5001</id><seriestitle>Night Owl</seriestitle><issuenr>1</issuenr>
    <publishername>Arcadia Press</publishername><description>Night Owl #1</description></match>
  <match><id>100|5003</id><seriestitle>Night Owl</seriestitle><issuenr>3</issuenr>
    <publishername>Arcadia Press</publishername><description>Night Owl #3</description></match>
</comicinfo>)"_s;
// A single match for issue 5001 with its series title and number. Whether it counts as exact
// depends on the comic queued: a comic in "Series 2" gets it as a plain, unselected match.
const QString kOneMatch =
    uR"(<comicinfo><match><id>100|5001</id><seriestitle>Night Owl</seriestitle>
  <issuenr>1</issuenr><description>Night Owl #1</description></match></comicinfo>)"_s;
// A well-formed reply with zero matches, which has to read differently from a failed search.
const QString kNoMatch = u"<comicinfo></comicinfo>"_s;

// The document's target, with the details it is given recorded.
class RecordingLinkTarget : public DocumentLinkTarget
{
public:
    using DocumentLinkTarget::DocumentLinkTarget;
    // The id is noted before the base class runs, so the entry is there whatever the real target
    // then does with the details. The callback is moved on and must not be used here afterwards.
    void applyDetails(const document::QueuedSearch& target, const QString& detailXML, int queryType,
                      Done done) override
    {
        applied.append(model::ComicReplyReader::onlineIdOf(detailXML.toUtf8()));
        DocumentLinkTarget::applyDetails(target, detailXML, queryType, std::move(done));
    }
    // Issue ids in the order their details were applied. Duplicates are kept, so two queries
    // linked to the same issue give 5001 twice and the list also counts the calls.
    QStringList applied;
};

// Tests queue comics, start a search on the controller, call settle() and then compare three
// things: the texts the controller offers, the requests the server logged and the details the
// target recorded. The close signal is watched from construction on, so even a close during the
// first call is seen.
class LinkControllerTest : public test::ResultFixture
{
protected:
    LinkControllerTest()
        : target(db.context(), metadata, defaults, environment)
        , controller(services, target)
        , closed(&controller, &LinkController::closeRequested)
    {
    }

    // Inserts a new Series row on every call, so comics with the same series name still have
    // separate series objects. Series name and number are what the match query sends; the title
    // stays a placeholder.
    model::CBComic* addComic(const QString& series, double number)
    {
        model::CBComic* comic = db.addComic(u"Untitled"_s);
        auto* row = dynamic_cast<model::CBSeries*>(db.context().insertNewObject(u"Series"));
        row->setDisplayName(series);
        comic->setSeries(row);
        comic->setIssueNumber(number);
        return comic;
    }
    // With a section the match is meant for that section of the comic; with null it is meant for
    // the comic itself.
    void queue(model::CBComic* comic, model::Object* section = nullptr)
    {
        controller.addToSearchQueue({comic, section});
    }
    // Waits until no match query and no detail query is in flight.
    bool settle(int waitMs = 10000)
    {
        // Returns false on timeout, so callers assert on it. An idle controller passes at once,
        // which is why it is called after the search or link has been started.
        return QTest::qWaitFor(
            [&] {
                // qWaitFor tests the condition before it handles events. Delivering the queued
                // events here lets work that is already posted make the controller busy before the
                // first look.
                QCoreApplication::processEvents();
                return !controller.isBusy();
            },
            waitMs);
    }
    QStringList requestedPaths() const
    {
        // Keeps repeats and the server's order, so a comparison checks how many requests were made
        // as well as which.
        QStringList paths;
        for (const test::FakeOnlineRequest& request : server.requests())
            paths << request.path;
        return paths;
    }
    // Every request was the only one open at the server when it arrived.
    bool oneAtATime() const
    {
        // The count includes the request itself, so 1 means nothing else was open. An empty log
        // also passes, so tests compare the paths as well.
        for (const test::FakeOnlineRequest& request : server.requests())
            if (request.inFlight != 1)
                return false;
        return true;
    }
    QStringList statusColumn() const
    {
        // One text per queued query, with the list index equal to the queue row.
        QStringList texts;
        for (int row = 0; row < controller.queueCount(); ++row)
            texts << controller.statusColumnText(row);
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The target needs the database
    // context, the controller needs the target and the spy needs the controller, so moving one of
    // them breaks construction or teardown.
    test::CommandFixture db;
    RecordingLinkTarget target;
    LinkController controller;
    QSignalSpy closed;
};

TEST_F(LinkControllerTest, NothingToLinkCommitsAtOnce)
{
    // An empty queue counts as finished work: the close signal comes during the call itself and
    // carries true, the value for commit, without a request being sent.
    controller.autoSelectSearch();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_TRUE(closed.first().first().toBool());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LinkControllerTest, MatchQueriesRunOneAtATimeAndExactMatchesAreChecked)
{
    for (int number = 1; number <= 3; ++number)
        queue(addComic(u"Night Owl"_s, number));
    server.addFault({test::FakeFault::None, 80, u"/searchmatch.php"_s});
    controller.autoSelectSearch();
    // No reply has been handled yet, since events are first processed in settle(). All three rows
    // must therefore still be unsearched.
    EXPECT_EQ(statusColumn(), QStringList(3, u"Not searched yet"_s));
    ASSERT_TRUE(settle());
    // The first list shown fetches its picked match's details for the preview.
    EXPECT_EQ(requestedPaths(), (QStringList{u"/searchmatch.php"_s, u"/details.php"_s}));
    const test::FakeOnlineRequest first = server.requests().first();
    EXPECT_EQ(first.items.value(9), u"Night Owl"_s); // series title, then issue title and number
    // The number is stored as a double but goes out as "1", without a decimal part.
    EXPECT_EQ(first.items.value(11), u"1"_s);
    // Emptied so that the next comparison covers just the searchAll() run.
    server.clearRequests();
    controller.searchAll();
    ASSERT_TRUE(settle());

    // Three queries less the one already searched leaves two. No detail query follows, because
    // these lists are not shown.
    EXPECT_EQ(requestedPaths(), QStringList(2, u"/searchmatch.php"_s));
    EXPECT_TRUE(oneAtATime());
    // Each reply is an exact match: checked on arrival, also for the queries not shown.
    EXPECT_EQ(statusColumn(), QStringList(3, u"1 match found and auto-selected"_s));
    // The status value tells of the reply that came last, while the selection has stayed on row 0.
    EXPECT_EQ(controller.statusValue(), u"1 result found"_s);
    EXPECT_EQ(controller.selectedRow(), 0);
    EXPECT_TRUE(controller.buttons().linkAll);
}

TEST_F(LinkControllerTest, StatusColumnTexts)
{
    struct Case {
        QString reply;
        QString status;
    };
    // Row 0 is shown when its reply arrives, row 3 is shown after the run; the others never.
    const std::vector<Case> cases = {
        {kTwoMatches, u"2 matches found and 1 selected"_s},
        {kTwoMatches, u"2 matches found and none selected"_s},
        {kOneMatch, u"1 matches found and none selected"_s},
        {kOneMatch, u"1 match found and auto-selected"_s},
        {kNoMatch, u"0 matches"_s},
    };
    // Each query's reply by the series title it sends.
    QObject::connect(&server, &test::FakeOnlineServer::requestReceived, &server,
                     [&](const test::FakeOnlineRequest& request) {
                         // The title "Series 3" split at the space gives "3", the index into the
                         // cases. The reply is set while the request is being announced, so the
                         // signal has to come before the server picks its answer.
                         const int row = request.items.value(9).section(u' ', 1).toInt();
                         // Detail queries must be passed over: their item 9 is an id such as 5001,
                         // which has no second word, would parse as row 0 and would replace the
                         // details reply with a match list.
                         if (request.path == u"/searchmatch.php"_s)
                             server.setReply(request.path,
                                             cases.at(static_cast<size_t>(row)).reply);
                     });
    // Queue row, series number and case index are the same number, which the reply lookup and the
    // final comparison both depend on.
    for (size_t i = 0; i < cases.size(); ++i)
        queue(addComic(u"Series %1"_s.arg(i), 1));
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    controller.searchAll();
    ASSERT_TRUE(settle());
    // This belongs to the last reply, the empty one for row 4, although row 0 is the one shown.
    EXPECT_EQ(controller.statusValue(), u"No Results"_s);
    // Rows 2 and 3 got the same reply. Showing row 3 picks its single match and changes its text
    // to auto-selected; row 2 stays at none selected.
    controller.setSelectedRows({3});
    QStringList expected;
    for (const Case& c : cases)
        expected << c.status;
    EXPECT_EQ(statusColumn(), expected);
    // Selected after the column was compared, to look at the message an empty result list gives.
    // With no results there is nothing to choose between, so the row cannot be checked.
    controller.setSelectedRows({4});
    EXPECT_EQ(controller.noneRowText(),
              u"No results found. Change the search criteria and try again."_s);
    EXPECT_FALSE(controller.noneRowCheckable());
}

// A failed match search says it failed, and why, in its status column; its one message row is
// no match. The query asks in the language every query asks in.
TEST_F(LinkControllerTest, AFailedSearchIsNoMatchAndTheMatchQueryNamesItsLanguage)
{
    queue(addComic(u"Night Owl"_s, 1));
    queue(addComic(u"Night Owl"_s, 2));
    // The fault strikes the first match query and not the second, so the two rows show a failure
    // and a success side by side.
    server.addFault({test::FakeFault::Garbage, 0, u"/searchmatch.php"_s, 1});
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    controller.searchAll();
    ASSERT_TRUE(settle());
    const QStringList column = statusColumn();
    ASSERT_EQ(column.size(), 2);
    // Just the start is compared; the rest of the reason after the host address is left open.
    EXPECT_TRUE(column[0].startsWith(u"Search failed: 127.0.0.1:"_s)) << column[0].toStdString();
    EXPECT_FALSE(column[0].contains(u"matches found"_s));
    EXPECT_EQ(column[1], u"1 match found and auto-selected"_s);
    for (const test::FakeOnlineRequest& request : server.requests()) {
        if (request.path == u"/searchmatch.php"_s) {
            EXPECT_EQ(request.items.value(13), u"en"_s);
        }
    }
}

TEST_F(LinkControllerTest, ResultRowsFollowTheRadioRule)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    queue(addComic(u"Night Owl"_s, 1));
    EXPECT_TRUE(controller.noneRowText().startsWith(u"Not searched yet. Select a Comic"_s));
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    // Two matches plus the "None" row, which is row 0. Results therefore start at row 1.
    ASSERT_EQ(controller.resultRowCount(), 3);
    EXPECT_EQ(controller.noneRowText(), u"None"_s);
    // Reads the whole column with the list index equal to the row. Row 0 has its own accessor
    // because it stands for no result, so the loop starts at 1.
    const auto checked = [&] {
        QList<bool> states{controller.noneRowChecked()};
        for (int row = 1; row < controller.resultRowCount(); ++row)
            states << (controller.resultAtRow(row)->isChecked() == CBSearchResult::Checked);
        return states;
    };
    // Showing the list has picked the first match, although neither match is exact.
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));
    controller.checkRow(2);
    EXPECT_EQ(checked(), (QList<bool>{false, false, true}));
    // Selecting a result row checks it too and unchecks the other, just as checkRow() does.
    controller.selectResultRow(1);
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));
    // Checking "None" is a choice like the others: it clears the checked match, so there is no
    // selected result and nothing to link.
    controller.checkRow(0);
    EXPECT_EQ(checked(), (QList<bool>{true, false, false}));
    EXPECT_EQ(controller.selectedResult(), nullptr);

    // The "None" row links nothing: the query stays.
    controller.linkAll();
    EXPECT_EQ(controller.queueCount(), 1);
    EXPECT_TRUE(closed.isEmpty());
}

TEST_F(LinkControllerTest, LinkWritesTheIdStampsTheEditDateAndSaves)
{
    model::CBComic* single = addComic(u"Night Owl"_s, 2);
    model::CBComic* paperback = addComic(u"Night Owl Collected"_s, 1);
    model::Object* section = db.addSection(paperback, u"0"_s, 1);
    // A date far in the past, so that a stamp set while linking is bound to differ from it.
    const QDateTime before(QDate(2001, 1, 1), QTime(9, 0));
    paperback->setValueForKey(u"LastEditDate", model::Value(before));
    // Saved first, so the old edit date is in the store and the later save has something to
    // replace.
    ASSERT_TRUE(db.context().save());
    queue(single);
    queue(paperback, section);
    controller.autoSelectSearch();
    controller.searchAll();
    ASSERT_TRUE(settle());
    controller.linkAll();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_TRUE(closed.first().first().toBool());
    EXPECT_TRUE(target.lastSaveError().isEmpty());
    EXPECT_TRUE(target.applied.isEmpty()); // linking alone takes no details

    // Reading through a reopened database shows what linking really saved, not what is still in
    // memory. The pointers taken above are not used after this point.
    db.reopen();
    QStringList ids;
    QString sectionId;
    for (model::CBCollectible* item : db.allItems()) {
        ids << item->TAVID();
        auto* comic = dynamic_cast<model::CBComic*>(item);
        for (model::Object* story : comic->Stories())
            sectionId = story->valueForKey(u"TAVID").toString();
        if (comic->IsTPB()) {
            EXPECT_NE(item->valueForKey(u"LastEditDate").toDateTime(), before);
        }
    }
    // The paperback keeps its own id empty; its section carries the match.
    EXPECT_EQ(ids, (QStringList{u"5002"_s, QString()}));
    EXPECT_EQ(sectionId, u"5002"_s);
}

TEST_F(LinkControllerTest, FailedQueriesShowAMessageRowThatIsNeverPickedNorLinked)
{
    model::CBComic* comic = addComic(u"Night Owl"_s, 2);
    queue(comic);
    server.addFault({test::FakeFault::Garbage, 0, u"/searchmatch.php"_s, 1});
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    EXPECT_EQ(controller.statusValue(), u"Search failed"_s);
    // The "None" row plus one message row. The message is held as a result object, so it needs the
    // checks below to keep it from being treated as a match.
    ASSERT_EQ(controller.resultRowCount(), 2);
    const CBSearchResult* message = controller.resultAtRow(1);
    EXPECT_EQ(message->detail(u"seriesTitle"_s), u"Search failed (Server error)"_s);
    EXPECT_EQ(message->isChecked(), CBSearchResult::Unchecked);
    EXPECT_FALSE(controller.isRowCheckable(1));
    // Checking the message row by force must change nothing: linkAll() then finds no match, the
    // query stays queued and the comic gets no id.
    controller.checkRow(1);
    controller.linkAll();
    EXPECT_EQ(controller.queueCount(), 1);
    EXPECT_TRUE(comic->TAVID().isEmpty());

    // Reset keeps a match query: it goes to the match endpoint again and now finds the issue.
    controller.resetSelected();
    // The query type has to survive the reset, since it decides which endpoint the next search
    // goes to.
    EXPECT_EQ(controller.entryAt(0).search->queryType(), ComicQueryMatch);
    EXPECT_EQ(controller.statusColumnText(0), u"Not searched yet"_s);
    controller.searchSelected();
    ASSERT_TRUE(settle());
    // One failed and one repeated search make two. The fault is used up by then.
    EXPECT_EQ(requestedPaths().count(u"/searchmatch.php"_s), 2);
    EXPECT_EQ(controller.statusColumnText(0), u"1 match found and auto-selected"_s);

    // Criteria edits keep it a match query too, with the typed texts sent.
    QString title, number;
    // Hands out the current texts and remembers them; updateCriteria() compares against these to
    // tell whether something was edited.
    ASSERT_TRUE(controller.beginCriteria(&title, &number));
    EXPECT_EQ(title, u"Night Owl"_s);
    EXPECT_EQ(number, u"2"_s);
    EXPECT_TRUE(controller.updateCriteria(u"Night Owl Annual"_s, number));
    // The comparison is with the texts from beginCriteria(), not with the last edit. Passing
    // "Night Owl" and "2" again returns false and does not undo the edit: the search below still
    // sends "Night Owl Annual".
    EXPECT_FALSE(controller.updateCriteria(title, number)); // remembered texts: no change
    controller.searchSelected();
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestedPaths().count(u"/searchmatch.php"_s), 3);
    const QList<test::FakeOnlineRequest> requests = server.requests();
    // Searched from the back, because a detail query may have been logged after the latest match
    // query.
    const auto sent = std::find_if(requests.crbegin(), requests.crend(),
                                   [](const auto& r) { return r.path == u"/searchmatch.php"_s; });
    EXPECT_EQ(sent->items.value(9), u"Night Owl Annual"_s);
}

TEST_F(LinkControllerTest, FailedDetailFetchShowsItsFailure)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    queue(addComic(u"Night Owl"_s, 1));
    controller.autoSelectSearch();
    // The first list shown fetches the picked result's details.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 10000));
    // The second request having arrived does not mean its reply has been handled, so the
    // controller is waited for as well.
    ASSERT_TRUE(settle());
    EXPECT_EQ(controller.statusValue(), u"Details retrieved"_s);
    EXPECT_FALSE(controller.selectedResult()->detailXML().isEmpty());

    // Added after the first details came in, so the failure falls on the next fetch and not on the
    // preview.
    server.addFault({test::FakeFault::Drop, 0, u"/details.php"_s});
    controller.resultDoubleClicked(2);
    ASSERT_TRUE(settle());
    // The transport may try a dropped request once more; it fails either way.
    EXPECT_GE(server.requests().size(), 3);
    EXPECT_EQ(server.requests().last().items.value(9), u"5003"_s);
    EXPECT_EQ(controller.statusValue(), u"Search failed (No internet connection?)"_s);
    // The selected result is now the second match, 5003. Its details stay empty after the failure,
    // and those of the first match are not shown in their place.
    EXPECT_TRUE(controller.selectedResult()->detailXML().isEmpty());
}

TEST_F(LinkControllerTest, LinkAndUpdateFetchesDetailsInTurnAndStopEmptiesTheWaitingList)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    std::vector<model::CBComic*> comics;
    for (int number = 1; number <= 5; ++number) {
        comics.push_back(addComic(u"Night Owl"_s, number));
        queue(comics.back());
    }
    controller.setShouldLinkAndUpdate(true);
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    controller.searchAll();
    ASSERT_TRUE(settle());
    // Looking at a query picks its first match.
    for (int row = 1; row < controller.queueCount(); ++row)
        controller.setSelectedRows({row});
    // Clears the search and preview traffic, so the paths compared below are those of the update.
    server.clearRequests();
    server.addFault({test::FakeFault::None, 60, u"/details.php"_s});

    // Two linked queries whose matches need their details: fetched one after the other.
    controller.setSelectedRows({0, 1});
    controller.linkSelected();
    // The count includes the item being fetched: two linked queries give 2 straight after the
    // call.
    EXPECT_EQ(controller.pendingUpdateCount(), 2);
    EXPECT_TRUE(controller.buttons().stop);
    // The second item's details (and covers) are taken in before the window is free again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.pendingUpdateCount() == 0 && !controller.isBusy(); }, 10000));
    EXPECT_EQ(requestedPaths(), QStringList(2, u"/details.php"_s));
    EXPECT_TRUE(oneAtATime());
    // Both queries had the first match of the list picked, hence the same id twice.
    EXPECT_EQ(target.applied, (QStringList{u"5001"_s, u"5001"_s}));
    EXPECT_EQ(controller.statusValue(), u"Details retrieved"_s);

    // Stop while the first of three fetches runs: the two waiting are never fetched.
    ASSERT_TRUE(settle());
    server.clearRequests();
    controller.linkAll();
    // Five queries less the two already linked leaves three.
    EXPECT_EQ(controller.pendingUpdateCount(), 3);
    // Stop drops what is waiting but lets the running fetch finish, so one request is logged and
    // the window still closes with true.
    controller.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 10000));
    EXPECT_TRUE(closed.first().first().toBool());
    EXPECT_EQ(controller.pendingUpdateCount(), 0);
    EXPECT_EQ(requestedPaths(), QStringList{u"/details.php"_s});
    // Two from the first round plus the one fetch that was running when stop() was called.
    EXPECT_EQ(target.applied.size(), 3);
    // Ids are written when linking, before the details come. All five comics therefore have
    // theirs, including the two whose fetch was dropped.
    for (model::CBComic* comic : comics)
        EXPECT_EQ(comic->TAVID(), u"5001"_s);
}

TEST_F(LinkControllerTest, FailedUpdateFetchChangesNothingAndSaysSo)
{
    server.setReply(u"/searchmatch.php"_s, kOneMatch);
    model::CBComic* comic = addComic(u"Night Owl"_s, 1);
    queue(comic);
    controller.setShouldLinkAndUpdate(true);
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    // Set after the search has settled, so the failure hits the fetch made for the update.
    server.addFault({test::FakeFault::Garbage, 0, u"/details.php"_s});
    controller.linkAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 10000));
    // The link itself stands when the fetch fails; what is missing is the details. The window
    // closes all the same.
    EXPECT_EQ(comic->TAVID(), u"5001"_s);
    EXPECT_TRUE(target.applied.isEmpty());
    EXPECT_EQ(controller.statusValue(), u"Search failed (Server error)"_s);
}

TEST_F(LinkControllerTest, WithTheAddFilesScreenOpenFetchedDetailsAreNotApplied)
{
    // Has to be set before linking, as it changes what happens to details that arrive later.
    defaults.setValue(QString::fromLatin1(DocumentLinkTarget::kAddFilesScreenIsOpenKey), 1);
    model::CBComic* exact = addComic(u"Night Owl"_s, 2);
    model::CBComic* listed = addComic(u"Night Owl"_s, 1);
    queue(exact);
    controller.setShouldLinkAndUpdate(true);
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    // Switched between the two searches: the first comic got the default reply with an exact
    // match, the second gets a list from which the first entry is picked.
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    queue(listed);
    controller.setSelectedRows({1});
    controller.searchSelected();
    ASSERT_TRUE(settle());

    controller.linkAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 10000));
    // The exact match held its details and is applied; the fetched one is not.
    EXPECT_EQ(target.applied, QStringList{u"5002"_s});
    EXPECT_EQ(server.requests().last().path, u"/details.php"_s);
    // The fetch is still made and reported as successful, and both ids are written. The open
    // screen holds back just the applying of the fetched details.
    EXPECT_EQ(controller.statusValue(), u"Details retrieved"_s);
    EXPECT_EQ(exact->TAVID(), u"5002"_s);
    EXPECT_EQ(listed->TAVID(), u"5001"_s);
}

TEST_F(LinkControllerTest, LinkAndUpdateTakesTheCoversTheUpdateSettingsChoose)
{
    // 1 takes a cover only when the item has none, which holds for the new comic below.
    defaults.setValue(u"kSearchPreferencesUpdateFrontCover"_s, 1);
    // The exact match holds its details (with a front cover) and is applied after linking; the
    // window closes only when the item has its cover.
    model::CBComic* comic = addComic(u"Night Owl"_s, 2);
    queue(comic);
    controller.setShouldLinkAndUpdate(true);
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    server.clearRequests();
    // Attached before linkAll(), because the message may be sent during that call.
    QSignalSpy status(&target, &DocumentLinkTarget::statusChanged);
    controller.linkAll();
    EXPECT_TRUE(closed.isEmpty());
    // The download is still running when linkAll() returns, so the controller must count as busy
    // and keep the window open.
    EXPECT_TRUE(controller.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 10000));
    // One request for the image and none for details, since those were already held.
    EXPECT_EQ(requestedPaths(), QStringList{u"/images/5002-front.png"_s});
    ASSERT_FALSE(comic->FrontCover().isEmpty());
    // A null image would mean that the stored file is missing or cannot be decoded, so this goes
    // further than checking the name.
    EXPECT_FALSE(QImage(comic->frontCoverImageLocation()).isNull());
    EXPECT_EQ(target.applied, QStringList{u"5002"_s});
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().first().toString(), u"Downloading front cover..."_s);
}

TEST_F(LinkControllerTest, UpdateCoverChoice)
{
    const QString reply = uR"(<comicinfo><comiclist><comic>
        <coverfront>https://covers.example/f.jpg</coverfront>
        <coverback>file:///etc/passwd</coverback>
        <previewart>http://covers.example/p.jpg</previewart>
        </comic></comiclist></comicinfo>)"_s;
    struct Case {
        int setting;
        QString current;
        bool taken;
    };
    // 0 never, 1 only when the item has none, 2 always.
    const Case cases[] = {
        {0, {}, false},         {0, u"a.jpg"_s, false}, {1, {}, true},
        {1, u"a.jpg"_s, false}, {2, u"a.jpg"_s, true},
    };
    for (const Case& c : cases) {
        for (const char* key :
             {"kSearchPreferencesUpdateFrontCover", "kSearchPreferencesUpdateBackCover",
              "kSearchPreferencesUpdatePreviewArt"})
            defaults.setValue(QString::fromLatin1(key), c.setting);
        // All three kinds get the same setting and the same current name, so the outcome of a case
        // depends on that pair alone. For example, setting 1 with "a.jpg" present gives no jobs,
        // and setting 1 without a name gives two.
        const QList<CoverDownloadJob> jobs =
            LinkUpdateCovers::coversToUpdate(reply, defaults, {c.current, c.current, c.current});
        QList<int> types;
        for (const CoverDownloadJob& job : jobs)
            types << job.coverType;
        // A reply's file: address is never fetched.
        EXPECT_EQ(types, c.taken ? (QList<int>{1, 3}) : QList<int>{})
            << c.setting << " " << c.current.toStdString();
    }
    // The settings still hold 2 from the last case, which would take covers, so the empty list
    // comes from the reply that cannot be parsed.
    EXPECT_TRUE(LinkUpdateCovers::coversToUpdate(u"<oops"_s, defaults, {}).isEmpty());
}

TEST_F(LinkControllerTest, SkipSearchAllAsStopAndCancel)
{
    for (int number = 1; number <= 3; ++number)
        queue(addComic(u"Night Owl"_s, number));
    controller.autoSelectSearch();
    ASSERT_TRUE(settle());
    server.addFault({test::FakeFault::None, 150, u"/searchmatch.php"_s});
    controller.searchAll();
    EXPECT_TRUE(controller.buttons().searchAllIsStop);
    controller.searchAll(); // Stop: the run ends after the query in flight
    ASSERT_TRUE(settle());
    // Row 0 was searched at the start and row 1 was in flight when the run was stopped, so its
    // reply still counts. Row 2 was not sent.
    EXPECT_EQ(statusColumn(),
              (QStringList{u"1 match found and auto-selected"_s,
                           u"1 match found and auto-selected"_s, u"Not searched yet"_s}));

    controller.skipSelected();
    EXPECT_EQ(controller.queueCount(), 2);
    // The selection stays on row 0, which is now the query that was in row 1.
    EXPECT_EQ(controller.selectedRow(), 0);
    controller.setSelectedRows({1});
    controller.removeSelected();
    EXPECT_EQ(controller.queueCount(), 1);
    // The last row was removed, so the selection falls back to the one that remains.
    EXPECT_EQ(controller.selectedRows(), QList<int>{0});
    EXPECT_TRUE(closed.isEmpty());
    controller.cancel();
    ASSERT_EQ(closed.size(), 1);
    // Cancel closes with false, unlike linking, and empties the queue even though a query was
    // left.
    EXPECT_FALSE(closed.first().first().toBool());
    EXPECT_EQ(controller.queueCount(), 0);
}

} // namespace
} // namespace cv
