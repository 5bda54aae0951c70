// The queue of a search tab: the saved form of its queries, the cached queue file, and the
// status texts a queued query shows while it runs against the fake server.

#include "online/OnlineFixture.h"

#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"
#include "online/CBSearchComic.h"
#include "online/QueueModel.h"
#include "online/QueuePanePreference.h"
#include "online/SearchArchive.h"

#include <QFile>

namespace cv::test
{
namespace
{

// Fills queue models with barcode and comic queries, saves them as property lists, restores them
// into new models and compares the two. Other tests run queued queries against the fake server and
// follow the status column, or check how the visibility of the queue pane is remembered. A query
// moves into the model on append and comes back out through take, so pointers from searchAt are
// borrowed from the model. Saving and restoring meet in one file in the fixture's temporary
// folder, which is why the order of writes within a test matters.
class SearchQueueTest : public OnlineFixture
{
protected:
    // Gives a new query that has not been started. The caller owns it until it is moved into a
    // model.
    std::unique_ptr<CBSearchComic> barcodeSearch(const QString& code)
    {
        return CBSearchComic::newSearchWithType(environment, ComicQuerySeriesSearch,
                                                {{QStringLiteral("barcode"), code}});
    }

    QString queuePath() const
    {
        return QueueModel::queueFilePath(temporaryDir.path(),
                                         QStringLiteral("CBComicSearchBarcodeController"));
    }

    // Goes around PropertyList so that broken content can be put on disk. The function returns
    // void because ASSERT_TRUE needs that; on failure it leaves only this helper, not the test.
    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Reads the texts through the model's index and data, the way a view does, rather than from
    // the queries themselves.
    static QStringList statuses(const QueueModel& model)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, QueueModel::StatusColumn).data().toString();
        return texts;
    }
};

// The file name is the class name without its leading "CB", followed by "_searches.tav". Without a
// folder the path is empty rather than relative to the working folder, and save() refuses an empty
// path.
TEST_F(SearchQueueTest, QueueFileIsNamedAfterTheTabClass)
{
    EXPECT_EQ(queuePath(),
              temporaryDir.filePath(QStringLiteral("ComicSearchBarcodeController_searches.tav")));
    EXPECT_TRUE(
        QueueModel::queueFilePath({}, QStringLiteral("CBComicSearchTitleController")).isEmpty());
}

// The number of results decides first: with 3 results the message is ignored, with 0 it replaces
// "No Results". Only a count of 1 gets the singular form.
TEST_F(SearchQueueTest, ResultStatusTexts)
{
    const struct {
        int count;
        const char* errorMessage;
        const char* expected;
    } cases[] = {
        {1, "", "1 Result"},
        {12, "", "12 Results"},
        {0, "", "No Results"},
        {0, "Series not found", "Series not found"},
        {3, "Series not found", "3 Results"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueueModel::resultStatusText(c.count, QString::fromUtf8(c.errorMessage)),
                  QString::fromUtf8(c.expected))
            << c.count << c.errorMessage;
}

// The first query stands for one that has run and has result rows, the second for one still
// waiting with many fields filled in. Between them they cover both states a saved queue can hold.
TEST_F(SearchQueueTest, SavedQueueReadsBackWithEveryFieldInOrder)
{
    QueueModel model;
    auto first = barcodeSearch(QStringLiteral("76194130012300111"));
    first->setLanguage(QStringLiteral("en"));
    first->setResultXML(QStringLiteral("<data><script>details</script></data>"));
    first->setSearchStatus(QStringLiteral("1 Result"));
    first->setIsExactMatch(true);
    // Sets the flag directly, without running the query, so the test needs no server reply.
    first->restoreIsSearched(true);
    model.append(std::move(first),
                 {QVariantMap{{QStringLiteral("$class"), QStringLiteral("CBSearchResultComic")},
                              {QStringLiteral("isChecked"), 1}}});
    // The issue title holds "&", "<" and ">", which have to be escaped in the file and come back
    // unchanged.
    auto second = CBSearchComic::newSearchWithType(
        environment, ComicQueryMatch,
        {{QStringLiteral("seriesTitle"), QStringLiteral("Night Owl")},
         {QStringLiteral("seriesID"), QStringLiteral("100")},
         {QStringLiteral("comicID"), QStringLiteral("5001")},
         {QStringLiteral("issueTitle"), QStringLiteral("Dawn & Dusk <1>")},
         {QStringLiteral("issueNumber"), QStringLiteral("7")},
         {QStringLiteral("issueExtension"), QStringLiteral("b")},
         {QStringLiteral("updateType"), QStringLiteral("2")}});
    second->setIsAdded(true);
    model.append(std::move(second));
    ASSERT_TRUE(model.save(queuePath()));

    // Our own shape: a list of dictionaries that name their class.
    const auto root = PropertyList::read(queuePath());
    // The file is read without the model here. If save and restore changed their format together,
    // the comparison further down would not notice it.
    ASSERT_TRUE(root && root->typeId() == QMetaType::QVariantList);
    EXPECT_EQ(root->toList().at(0).toMap().value(QStringLiteral("$class")).toString(),
              QStringLiteral("CBSearchComic"));

    QueueModel restored;
    // restore() returns the number of queries it took in. It needs the environment because it
    // creates the queries anew.
    ASSERT_EQ(restored.restore(queuePath(), environment), 2);
    const CBSearchComic* a = restored.searchAt(0);
    EXPECT_EQ(a->barcode(), QStringLiteral("76194130012300111"));
    EXPECT_EQ(a->language(), QStringLiteral("en"));
    EXPECT_EQ(a->resultXML(), QStringLiteral("<data><script>details</script></data>"));
    EXPECT_EQ(a->searchStatus(), QStringLiteral("1 Result"));
    // Restoring the barcode did not reset what the query had found.
    EXPECT_TRUE(a->isSearched());
    EXPECT_TRUE(a->isExactMatch());
    // Nothing above sets this flag, yet the restored barcode query must report it.
    EXPECT_TRUE(a->isDecoded());
    ASSERT_EQ(restored.savedResults(0).size(), 1);
    EXPECT_EQ(restored.savedResults(0).at(0).toMap().value(QStringLiteral("isChecked")).toInt(), 1);

    const CBSearchComic* b = restored.searchAt(1);
    EXPECT_EQ(b->queryType(), ComicQueryMatch);
    EXPECT_EQ(b->seriesTitle(), QStringLiteral("Night Owl"));
    EXPECT_EQ(b->seriesID(), QStringLiteral("100"));
    EXPECT_EQ(b->comicID(), QStringLiteral("5001"));
    EXPECT_EQ(b->issueTitle(), QStringLiteral("Dawn & Dusk <1>"));
    EXPECT_EQ(b->issueNumber(), QStringLiteral("7"));
    EXPECT_EQ(b->issueExtension(), QStringLiteral("b"));
    EXPECT_EQ(b->updateType(), QStringLiteral("2"));
    EXPECT_TRUE(b->isAdded());
    EXPECT_FALSE(b->isSearched());
    // No status was given to the second query, so this is the text a query starts with.
    EXPECT_EQ(b->searchStatus(), QStringLiteral("Not Searched"));
    // The description joins the series title and the issue number; the extension "b" is set but
    // does not appear in it.
    EXPECT_EQ(restored.index(1, QueueModel::DescriptionColumn).data().toString(),
              QStringLiteral("Night Owl #7"));

    // Written again, the file is the same bytes: nothing was lost on the way.
    QFile saved(queuePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The old bytes have to be in memory and the file closed before the next save, which goes to
    // the same path.
    const QByteArray before = saved.readAll();
    saved.close();
    ASSERT_TRUE(restored.save(queuePath()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
}

// Restoring works entry by entry: a file that cannot be read gives 0 queries, a foreign entry is
// skipped, and an entry with bad fields is kept without them.
TEST_F(SearchQueueTest, DamagedQueueFilesRestoreWhatTheyCan)
{
    // The smallest entry that restores: a class name and a barcode. The number 42 identifies it in
    // the loop below.
    const QVariantMap good{{QStringLiteral("$class"), QStringLiteral("CBSearchComic")},
                           {QStringLiteral("barcode"), QStringLiteral("42")}};
    QVariantMap wrongKinds = good;
    wrongKinds.insert(QStringLiteral("queryType"), QStringLiteral("seven"));
    wrongKinds.insert(QStringLiteral("isSearched"), QStringLiteral("YES"));
    // A number where a text belongs. It must not turn into the title "12".
    wrongKinds.insert(QStringLiteral("seriesTitle"), 12);
    wrongKinds.insert(QStringLiteral("searchResults"),
                      QVariantList{QStringLiteral("not a row"), QVariantMap{}});
    QVariantMap hugeType = good;
    // 2^40 is a proper integer but does not fit into 32 bits. Its low 32 bits are 0, so a plain
    // narrowing would read it as 0 instead of rejecting it.
    hugeType.insert(QStringLiteral("queryType"), qint64(1) << 40);

    const struct {
        const char* name;
        std::optional<QVariant> plist; // written as a property list
        QByteArray raw;                // else written as these bytes
        int restored;
    } cases[] = {
        {"missing file", std::nullopt, {}, 0},
        {"not a property list", std::nullopt, "\x00\x01garbage", 0},
        {"truncated", std::nullopt, "<?xml version=\"1.0\"?><plist><array><dict>", 0},
        {"root is a dictionary", QVariant(good), {}, 0},
        {"entries of other kinds and classes",
         QVariant(QVariantList{
             QStringLiteral("text"), 5,
             QVariantMap{{QStringLiteral("$class"), QStringLiteral("CBSearchResultComic")}},
             QVariantMap{{QStringLiteral("barcode"), QStringLiteral("no class")}}, good}),
         {},
         1},
        {"fields of the wrong kind", QVariant(QVariantList{wrongKinds, hugeType}), {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the row before. A row with neither a property list nor bytes then
        // runs without a file.
        QFile::remove(queuePath());
        if (c.plist)
            ASSERT_TRUE(PropertyList::write(queuePath(), *c.plist));
        else if (!c.raw.isEmpty())
            writeRaw(queuePath(), c.raw);
        QueueModel model;
        EXPECT_EQ(model.restore(queuePath(), environment), c.restored);
        ASSERT_EQ(model.rowCount(), c.restored);
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.searchAt(row)->barcode(), QStringLiteral("42"));
    }

    // Fields of the wrong kind read as absent; rows that are not dictionaries are dropped.
    QueueModel model;
    // Reads the file that the last row of the table left on disk, so the row with the wrong kinds
    // has to stay last.
    ASSERT_EQ(model.restore(queuePath(), environment), 2);
    EXPECT_EQ(model.searchAt(0)->queryType(), ComicQuerySeriesSearch);
    // The text "YES" is not taken as true; the flag has to be stored as a value of its own kind.
    EXPECT_FALSE(model.searchAt(0)->isSearched());
    EXPECT_TRUE(model.searchAt(0)->seriesTitle().isEmpty());
    // Of the two stored rows the text is dropped and the empty dictionary is kept.
    EXPECT_EQ(model.savedResults(0).size(), 1);
    EXPECT_EQ(model.searchAt(1)->queryType(), ComicQuerySeriesSearch);

    // What is dropped is named in the support log.
    CBDebugger::closeSharedDebugger();
    QFile::remove(CBDebugger::defaultFilePath());
    CBDebugger::enableDebugger(true);
    // The log counts entries by their place in the file, from 1, and dropped ones count too: the
    // number 5 is search 1 and the damaged dictionary is search 2.
    ASSERT_TRUE(PropertyList::write(queuePath(), QVariantList{5, wrongKinds}));
    QueueModel logged;
    EXPECT_EQ(logged.restore(queuePath(), environment), 1);
    // Closing comes before reading, so that the lines are in the file. Logging is shared by the
    // whole process and is switched off again for the tests that follow.
    CBDebugger::closeSharedDebugger();
    CBDebugger::enableDebugger(false);
    QFile log(CBDebugger::defaultFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Queued search 1 dropped: not a dictionary")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Queued search 2: \"queryType\" dropped")));
    EXPECT_TRUE(text.contains(QStringLiteral("Queued search 2: a result row dropped")));
    log.remove();
}

// XML 1.0 does not allow the control character in this reply. The query is kept without it, and
// the searched flag, status and result rows go too, since they describe a reply that is no longer
// there.
TEST_F(SearchQueueTest, ReplyAPropertyListCannotCarryDoesNotCostTheQueue)
{
    QueueModel model;
    auto odd = barcodeSearch(QStringLiteral("1"));
    // The escape ends at "<" because that is not a hexadecimal digit; a digit or a letter from a
    // to f right after it would become part of the character.
    odd->setResultXML(QStringLiteral("<data>\x01</data>"));
    odd->restoreIsSearched(true);
    odd->setSearchStatus(QStringLiteral("1 Result"));
    model.append(std::move(odd), {QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}}});
    model.append(barcodeSearch(QStringLiteral("2")));
    ASSERT_TRUE(model.save(queuePath()));

    QueueModel restored;
    ASSERT_EQ(restored.restore(queuePath(), environment), 2);
    EXPECT_EQ(restored.searchAt(0)->barcode(), QStringLiteral("1"));
    // Saved as a query to search again.
    EXPECT_FALSE(restored.searchAt(0)->isSearched());
    EXPECT_TRUE(restored.searchAt(0)->resultXML().isEmpty());
    EXPECT_EQ(restored.searchAt(0)->searchStatus(), QStringLiteral("Not Searched"));
    EXPECT_TRUE(restored.savedResults(0).isEmpty());
    EXPECT_EQ(restored.searchAt(1)->barcode(), QStringLiteral("2"));
}

// The second query exists in memory only, since both later saves fail: one names a folder that
// does not exist, the other has no path. Reading back 1 query shows that the file is still that of
// the first save.
TEST_F(SearchQueueTest, FailedWriteKeepsTheOldFile)
{
    QueueModel model;
    model.append(barcodeSearch(QStringLiteral("1")));
    ASSERT_TRUE(model.save(queuePath()));
    model.append(barcodeSearch(QStringLiteral("2")));
    EXPECT_FALSE(model.save(temporaryDir.filePath(QStringLiteral("missing/folder/q.tav"))));
    EXPECT_FALSE(model.save({}));

    QueueModel restored;
    EXPECT_EQ(restored.restore(queuePath(), environment), 1);
}

TEST_F(SearchQueueTest, QueuedQueriesShowTheirStatusWhileTheyRun)
{
    QueueModel model;
    model.append(barcodeSearch(QStringLiteral("76194130012300111")));
    model.append(barcodeSearch(QStringLiteral("9780785195399")));
    EXPECT_EQ(statuses(model), (QStringList{"Not Searched", "Not Searched"}));

    // The spy is set up before the query starts, so that the change of the status text is counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    CBSearchComic& first = *model.searchAt(0);
    QSignalSpy started(&first, &CBSearch::searchDidStartSearching);
    QSignalSpy finished(&first, &CBSearch::searchDidFinish);
    first.startSearching();
    // wait() reacts to signals sent after it begins, so this relies on the start being announced
    // from the event loop and not from within startSearching().
    ASSERT_TRUE(started.wait(10000));
    EXPECT_EQ(statuses(model), (QStringList{"Searching...", "Not Searched"}));
    ASSERT_TRUE(changed.count() >= 1);
    // The first argument of dataChanged is the top left index. It must name the row of the query
    // that changed, or a view would redraw the wrong one.
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 0);

    // The query may have finished already while the start was awaited, and wait() would then miss
    // it, so the count is looked at first.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    EXPECT_EQ(statuses(model), (QStringList{"Processing...", "Not Searched"}));
    // The query itself stops at "Processing..."; the final text is set from outside, once the
    // number of results is known.
    model.setSearchStatus(&first, QueueModel::resultStatusText(12));
    EXPECT_EQ(statuses(model), (QStringList{"12 Results", "Not Searched"}));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SearchQueueTest, RemovingARunningQueryCancelsIt)
{
    // The delayed reply keeps the query running until it is removed. Otherwise there might be
    // nothing left to cancel.
    server.addFault({FakeFault::None, 3000});
    QueueModel model;
    model.append(barcodeSearch(QStringLiteral("1")));
    model.append(barcodeSearch(QStringLiteral("2")));
    CBSearchComic* running = model.searchAt(0);
    QSignalSpy finished(running, &CBSearch::searchDidFinish);
    running->startSearching();
    ASSERT_TRUE(running->isSearching());

    // take() cancels the query and hands over its ownership. The object has to stay alive in this
    // variable, because its finish signal arrives later through the event loop, as the wait below
    // shows.
    std::unique_ptr<CBSearchComic> taken = model.take(0);
    EXPECT_FALSE(taken->isSearching());
    ASSERT_TRUE(finished.wait(10000));
    // The second argument of the signal carries the outcome, which tells a cancelled query from
    // one that ended by itself.
    EXPECT_EQ(finished.first().at(1).toInt(), SearchCancelled);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowOf(taken.get()), -1);
    // A row past the end gives a null pointer and leaves the model as it is.
    EXPECT_EQ(model.take(5), nullptr);
}

// The stored value works once: reading it also removes it. Nothing stored or 1 leaves the queue
// open, while the other integers tried here, 0 and 7, ask for it to be collapsed.
TEST_F(SearchQueueTest, ShowQueueIsStoredOnCloseAndTakenOnce)
{
    const struct {
        const char* name;
        QVariant stored;
        bool collapse;
    } cases[] = {
        {"nothing stored", QVariant(), false},
        {"left open", QVariant(1), false},
        {"left collapsed", QVariant(0), true},
        {"another integer", QVariant(7), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document::UserDefaults defaults({});
        // An invalid QVariant marks the row where nothing is stored, so the key must not be
        // written at all.
        if (c.stored.isValid())
            defaults.setValue(QLatin1String(QueuePanePreference::kShowQueueKey), c.stored);
        EXPECT_EQ(QueuePanePreference::takeCollapseRequest(defaults), c.collapse);
        EXPECT_FALSE(defaults.contains(QLatin1String(QueuePanePreference::kShowQueueKey)));
        EXPECT_FALSE(QueuePanePreference::takeCollapseRequest(defaults));
    }

    document::UserDefaults defaults({});
    QueuePanePreference::storeQueueVisible(defaults, false);
    EXPECT_EQ(defaults.userValue(QLatin1String(QueuePanePreference::kShowQueueKey)), QVariant(0));
    QueuePanePreference::storeQueueVisible(defaults, true);
    EXPECT_EQ(defaults.userValue(QLatin1String(QueuePanePreference::kShowQueueKey)), QVariant(1));
}

} // namespace
} // namespace cv::test
