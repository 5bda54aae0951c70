/*
 * Exercises the cover cache with image files written to temporary folders. A request returns a
 * ticket at once, and the answer comes later through the event loop as coverReady or coverFailed
 * with that ticket; after success, cached() hands out the pixmap. The counters in stats() show
 * whether a cover was decoded, taken from a thumbnail on disk, skipped or failed. Caches made
 * within one test share its thumbnail folder, which lets a test see what outlives a single cache.
 */
#include "CoverFiles.h"

#include "mainwindow/covers/CoverCache.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

// The default test cover of 600 x 900 fits into this cell as 100 x 150, which the size and memory
// figures below rely on.
const QSize kCell(150, 150);

class CoverCacheTest : public testing::Test
{
protected:
    QString file(const QString& name) const { return covers.filePath(name); }

    // Writes a cover into the test's own folder and returns its path. The check is an EXPECT
    // because ASSERT macros cannot be used in a function that returns a value.
    QString cover(const QString& name, const QColor& colour = Qt::red, QSize size = {600, 900})
    {
        const QString path = file(name);
        EXPECT_TRUE(test::writeCover(path, size, colour, name));
        return path;
    }

    // The budget limits the memory for pixmaps in bytes. Tests that depend on requests queueing up
    // ask for a single worker.
    std::unique_ptr<CoverCache> makeCache(qint64 budget = CoverCache::kDefaultMemoryBudget,
                                          int workers = 2)
    {
        return std::make_unique<CoverCache>(thumbnails.path(), budget, workers);
    }

    // Requests the cover and waits for its reply; answers whether it arrived as a cover.
    static bool load(CoverCache& cache, const QString& path, QSize size = kCell)
    {
        // Both spies are connected before the request, so no reply can slip past them.
        QSignalSpy ready(&cache, &CoverCache::coverReady);
        QSignalSpy failed(&cache, &CoverCache::coverFailed);
        const CoverCache::Ticket ticket = cache.request(path, size);
        const auto answered = [&] {
            // Looks for this ticket in both lists, because replies to other requests on the same
            // cache may arrive during the wait.
            for (const auto& spy : {&ready, &failed}) {
                for (const QList<QVariant>& arguments : *spy) {
                    if (arguments.at(0).value<CoverCache::Ticket>() == ticket)
                        return true;
                }
            }
            return false;
        };
        // The wait runs the event loop, which delivers the replies. After ten seconds without one
        // the test is marked as failed, and the function returns false.
        if (!QTest::qWaitFor(answered, 10000))
            ADD_FAILURE() << "no reply for " << path.toStdString();
        return !ready.isEmpty() && ready.last().at(0).value<CoverCache::Ticket>() == ticket;
    }

    // Counts the thumbnails the caches of this test have left on disk.
    int thumbnailFiles() const
    {
        return int(QDir(thumbnails.path()).entryList({QStringLiteral("*.thumb")}).size());
    }

    QTemporaryDir covers;
    QTemporaryDir thumbnails;
};

TEST_F(CoverCacheTest, CoverIsDecodedAtTheCellSize)
{
    auto cache = makeCache();
    const QString path = cover(QStringLiteral("a.jpg"));
    // cached() only looks things up: before the first request it finds nothing.
    EXPECT_FALSE(cache->cached(path, kCell).has_value());
    ASSERT_TRUE(load(*cache, path));
    const auto pixmap = cache->cached(path, kCell);
    ASSERT_TRUE(pixmap.has_value());
    // The height decides the scale: 900 to 150 is a sixth, so 600 becomes 100 and the proportions
    // are kept.
    EXPECT_EQ(pixmap->size(), QSize(100, 150));
    // The colour limits are loose because JPEG does not keep exact values.
    const QColor centre = pixmap->toImage().pixelColor(50, 40);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_EQ(cache->stats().decodes, 1);
    EXPECT_EQ(thumbnailFiles(), 1);
}

TEST_F(CoverCacheTest, BadCoversKeepThePlaceholder)
{
    const QString notAnImage = file(QStringLiteral("text.jpg"));
    {
        // The inner block closes the file, so its text is written out before a worker reads it.
        QFile text(notAnImage);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("these are not the pixels you are looking for\n");
    }
    const QString empty = file(QStringLiteral("empty.jpg"));
    // Opening for writing creates the file, and the temporary object closes it again at the end of
    // the statement, leaving 0 bytes.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString huge = file(QStringLiteral("huge.png"));
    ASSERT_TRUE(test::writeHugePng(huge, 20000));
    const QString claimsHuge = file(QStringLiteral("claims-huge.png"));
    ASSERT_TRUE(test::writePngHeaderOnly(claimsHuge, 20000));
    const QString truncated = file(QStringLiteral("truncated.png"));
    {
        const QString whole = cover(QStringLiteral("whole.png"), Qt::blue, {300, 450});
        QFile source(whole);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile cut(truncated);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(source.read(60)); // signature, header and the start of the pixel data
    }

    struct Case {
        const char* name;
        QString path;
    };
    // Each path fails in a different way: wrong content, no content, too many pixels, data that
    // stops early, nothing to open, or a source without an end. The last one would keep a reader
    // busy forever if it tried to read the whole file.
    const Case cases[] = {
        {"not an image", notAnImage},     {"0 bytes", empty},
        {"20,000 x 20,000 pixels", huge}, {"header claiming 20,000 x 20,000", claimsHuge},
        {"truncated PNG", truncated},     {"missing file", file(QStringLiteral("missing.jpg"))},
        {"a folder", covers.path()},
        {"a device that never ends", QStringLiteral("/dev/zero")},
    };
    auto cache = makeCache();
    // Taken after the test files are written, so the memory used for making them is already part
    // of the starting value.
    const qint64 peakBefore = test::peakResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(*cache, c.path));
        // A failure is remembered for the path and size, so a caller can tell it from a cover that
        // has not been loaded yet.
        EXPECT_TRUE(cache->hasFailed(c.path, kCell));
        EXPECT_FALSE(cache->cached(c.path, kCell).has_value());
    }
    EXPECT_FALSE(cache->placeholder(kCell).isNull());
    // Every case must count as exactly one failure.
    EXPECT_EQ(cache->stats().failures, qint64(std::size(cases)));
    EXPECT_EQ(thumbnailFiles(), 0) << "failures leave nothing on disk";
    if (peakBefore > 0) {
        // Decoding 20,000 x 20,000 pixels at 4 bytes each would take 1.6 GB, so staying below 150
        // MB shows that the huge images were refused before their pixels were unpacked. Where no
        // peak can be measured the check is left out.
        EXPECT_LT(test::peakResidentBytes() - peakBefore, 150LL * 1024 * 1024);
    }
}

TEST_F(CoverCacheTest, LeastRecentlyUsedCoverIsForgottenFirst)
{
    // Room for three 100 x 150 covers of 4 bytes a pixel, not four.
    auto cache = makeCache(3 * 100 * 150 * 4 + 1024);
    const QString a = cover(QStringLiteral("a.jpg"), Qt::red);
    const QString b = cover(QStringLiteral("b.jpg"), Qt::green);
    const QString c = cover(QStringLiteral("c.jpg"), Qt::blue);
    const QString d = cover(QStringLiteral("d.jpg"), Qt::yellow);
    ASSERT_TRUE(load(*cache, a));
    ASSERT_TRUE(load(*cache, b));
    ASSERT_TRUE(load(*cache, c));
    // Looking a cover up counts as using it, so this line does more than check: it makes b the
    // oldest entry.
    EXPECT_TRUE(cache->cached(a, kCell).has_value()); // a is now the most recent
    // A cover takes 100 * 150 * 4 = 60,000 bytes and the budget is 181,024. The fourth would bring
    // the total to 240,000, so one has to go, and that is b.
    ASSERT_TRUE(load(*cache, d));

    EXPECT_FALSE(cache->cached(b, kCell).has_value());
    EXPECT_TRUE(cache->cached(a, kCell).has_value());
    EXPECT_TRUE(cache->cached(c, kCell).has_value());
    EXPECT_TRUE(cache->cached(d, kCell).has_value());
}

TEST_F(CoverCacheTest, ThumbnailsOnDiskAreReusedUntilTheCoverChanges)
{
    const QString path = cover(QStringLiteral("a.jpg"), Qt::red);
    {
        // Each cache lives in its own block and is gone before the next one starts. The new one
        // has empty memory and can only profit from the files on disk.
        auto first = makeCache();
        ASSERT_TRUE(load(*first, path));
        EXPECT_EQ(first->stats().decodes, 1);
    }
    {
        auto second = makeCache();
        ASSERT_TRUE(load(*second, path));
        // The cover is answered from the thumbnail that the first cache wrote, without decoding
        // the original.
        EXPECT_EQ(second->stats().diskHits, 1);
        EXPECT_EQ(second->stats().decodes, 0);
        ASSERT_TRUE(load(*second, path, QSize(300, 300)));
        EXPECT_EQ(second->stats().decodes, 1) << "another cell size is another thumbnail";
    }
    {
        // A replaced cover (new content, new time) is decoded afresh.
        ASSERT_TRUE(test::writeCover(path, {600, 900}, Qt::blue));
        // Sets the time a minute ahead, so it differs from the first one even if both writes fall
        // within the resolution of the file system's clock.
        QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime);
        auto third = makeCache();
        ASSERT_TRUE(load(*third, path));
        EXPECT_EQ(third->stats().decodes, 1);
        EXPECT_GT(third->cached(path, kCell)->toImage().pixelColor(50, 40).blue(), 200);
    }
    {
        // A damaged thumbnail is only a miss.
        for (const QString& name : QDir(thumbnails.path()).entryList({QStringLiteral("*.thumb")}))
            QFile(thumbnails.filePath(name)).resize(10);
        // All thumbnails are now cut to 10 bytes. The cache has to notice this and fall back to
        // the cover itself, which counts as a decode and not as a disk hit.
        auto fourth = makeCache();
        ASSERT_TRUE(load(*fourth, path));
        EXPECT_EQ(fourth->stats().decodes, 1);
        EXPECT_EQ(fourth->stats().diskHits, 0);
    }
}

TEST_F(CoverCacheTest, DroppedRequestsGetNoReplyAndAreSkipped)
{
    // With one worker the requests wait in line, so most can be dropped before their turn comes.
    auto cache = makeCache(CoverCache::kDefaultMemoryBudget, 1);
    QSignalSpy ready(cache.get(), &CoverCache::coverReady);
    QSignalSpy failed(cache.get(), &CoverCache::coverFailed);
    // The hues are 9 apart, so the last of the forty is 351 and stays below the limit of 360.
    const int count = 40;
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(cover(QStringLiteral("c%1.jpg").arg(i), QColor::fromHsv(i * 9, 200, 200)));
    QList<CoverCache::Ticket> tickets;
    for (const QString& path : paths)
        tickets.append(cache->request(path, kCell));
    // The cells scrolled away before their covers came: all but the last.
    for (int i = 0; i + 1 < count; ++i)
        cache->drop(tickets.at(i));

    // Each of the forty requests names its own file and ends in one of these four counters, so
    // their sum tells when the worker is finished, even though dropped requests send no signal.
    const auto settled = [&] {
        const auto& s = cache->stats();
        return s.decodes + s.diskHits + s.failures + s.skipped == count;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 20000));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.first().at(0).value<CoverCache::Ticket>(), tickets.last());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(cache->stats().dropped, count - 1);
    // The exact number depends on timing: the worker may have begun some covers before they were
    // dropped.
    EXPECT_GT(cache->stats().skipped, 0) << "covers nobody wanted any more were not decoded";
}

TEST_F(CoverCacheTest, RequestsShareOneLoadAndAReRequestAfterADropIsAnswered)
{
    auto cache = makeCache(CoverCache::kDefaultMemoryBudget, 1);
    const QString a = cover(QStringLiteral("a.jpg"));
    QSignalSpy ready(cache.get(), &CoverCache::coverReady);
    const CoverCache::Ticket first = cache->request(a, kCell);
    const CoverCache::Ticket second = cache->request(a, kCell);
    // Each ticket gets its own reply, even though the two requests cost one decode between them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, 10000));
    EXPECT_EQ(cache->stats().decodes, 1);
    EXPECT_NE(first, second);

    const QString b = cover(QStringLiteral("b.jpg"));
    // The same cover is dropped and requested again at once, while its first load may still be
    // queued or running. The drop must not take the new request with it.
    cache->drop(cache->request(b, kCell));
    const CoverCache::Ticket again = cache->request(b, kCell);
    // Two replies came from the first cover, so the third belongs to b. It must carry the new
    // ticket, not the dropped one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 3; }, 10000));
    EXPECT_EQ(ready.last().at(0).value<CoverCache::Ticket>(), again);
}

TEST_F(CoverCacheTest, InvalidatedCoverIsReadAgain)
{
    auto cache = makeCache();
    const QString path = cover(QStringLiteral("a.jpg"), Qt::red);
    ASSERT_TRUE(load(*cache, path));
    ASSERT_TRUE(test::writeCover(path, {600, 900}, Qt::blue));
    QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(60),
                            QFileDevice::FileModificationTime);
    // A memory lookup does not check the file, so a replaced cover appears only after invalidate()
    // has been called for its path.
    EXPECT_TRUE(cache->cached(path, kCell).has_value()) << "until told, the old cover stays";
    cache->invalidate(path);
    EXPECT_FALSE(cache->cached(path, kCell).has_value());
    ASSERT_TRUE(load(*cache, path));
    EXPECT_GT(cache->cached(path, kCell)->toImage().pixelColor(50, 40).blue(), 200);
}

TEST_F(CoverCacheTest, DestroyedWhileLoadingIsSafe)
{
    for (int i = 0; i < 12; ++i)
        cover(QStringLiteral("c%1.jpg").arg(i));
    // Twelve covers for four workers means that some loads can be running and others waiting when
    // the cache is destroyed.
    auto cache = makeCache(CoverCache::kDefaultMemoryBudget, 4);
    for (int i = 0; i < 12; ++i)
        cache->request(file(QStringLiteral("c%1.jpg").arg(i)), kCell);
    cache.reset();
    // The wait runs the event loop, so a reply left in the queue would be delivered now. The test
    // passes by getting through this without a crash.
    QTest::qWait(50); // replies already queued must not reach the destroyed cache
    SUCCEED();
}

} // namespace
} // namespace cv
