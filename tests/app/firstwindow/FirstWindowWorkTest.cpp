// Opening a collection until its document window has painted, as the program opens one: the
// work that grows with the number of comics before the user sees anything. The load links each
// comic to its series, publisher and pick-list values, the list counts and sorts its rows and
// the folder tree hands every comic to the alphabet bar, each telling the rows' kinds by their
// class descriptions, not by dynamic_casts that compare type names down the class tree; and
// without a cloud account the comics are walked by the load and the folder tree alone, not
// for a count of unsynced changes the status line does not show.

#include "DocumentWindowFixture.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "model/store/Context.h"
#include "support/collection/RichCollection.h"

#include <QEvent>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <thread>

#include <cxxabi.h>
#include <dlfcn.h>

namespace
{

const std::thread::id kMainThread = std::this_thread::get_id();

std::atomic<long>& mainThreadCasts()
{
    static std::atomic<long> casts{0};
    return casts;
}

} // namespace

// Every dynamic_cast the program makes that the compiler cannot answer comes here.
extern "C" void* __dynamic_cast(const void* object, const abi::__class_type_info* from,
                                const abi::__class_type_info* to, std::ptrdiff_t hint)
{
    using Cast = void* (*)(const void*, const abi::__class_type_info*,
                           const abi::__class_type_info*, std::ptrdiff_t);
    static const auto real = reinterpret_cast<Cast>(dlsym(RTLD_NEXT, "__dynamic_cast"));
    if (std::this_thread::get_id() == kMainThread)
        ++mainThreadCasts();
    return real(object, from, to, hint);
}

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Notes the document window's first paint.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(const QWidget& window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto* widget = qobject_cast<const QWidget*>(watched);
            if (widget && widget->window() == &m_window)
                m_painted = true;
        }
        return false;
    }

private:
    const QWidget& m_window;
    bool m_painted = false;
};

// What the main thread did from the open until the window painted with the comics listed.
struct OpenWork {
    long casts = 0;
    std::uint64_t comicsVisited = 0;
};

class FirstWindowWorkTest : public DocumentWindowFixture
{
protected:
    // Makes a rich collection of `comics` comics in a package of its own, then opens it as the
    // user does, until its window has painted the list of every comic.
    OpenWork openCollectionOf(int comics)
    {
        packagePath = dir.filePath(u"Comics %1.vdxp"_s.arg(comics));
        document::PackageError error;
        EXPECT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        test::generateRichCollection(*session.document(), test::RichCollectionSize{comics});
        session.closeDocument();

        const long castsBefore = mainThreadCasts();
        EXPECT_TRUE(session.openDocument(packagePath, &error)) << error.message.toStdString();
        const PaintWatch watch(*window());
        showWindow();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return watch.painted() && listModel().rowCount() >= comics; }));
        OpenWork work{mainThreadCasts() - castsBefore, session.context()->candidatesVisited()};
        // The status line tells the user without an account how to get one.
        EXPECT_EQ(lists().statusLine().syncStatus(),
                  mainwindow::StatusLineController::SyncStatus::NoAccount);
        settle();
        session.closeDocument();
        return work;
    }
};

TEST_F(FirstWindowWorkTest, OpeningMoreComicsAddsNoTypeNameComparisonsAndTwoWalksAComic)
{
    constexpr int kFew = 10;
    constexpr int kMore = 40;
    const OpenWork few = openCollectionOf(kFew);
    const OpenWork more = openCollectionOf(kMore);
    const long addedCasts = more.casts - few.casts;
    const auto addedVisits = qint64(more.comicsVisited) - qint64(few.comicsVisited);
    RecordProperty("added_type_name_casts", int(addedCasts));
    RecordProperty("added_comic_visits", int(addedVisits));
    // The window's own parts and the few rows painted cost the same for both collections.
    EXPECT_LT(addedCasts, kMore - kFew) << few.casts << " then " << more.casts;
    // The load's fetch and the folder tree's, each seeing every comic once.
    EXPECT_LE(addedVisits, 2 * (kMore - kFew))
        << few.comicsVisited << " then " << more.comicsVisited;
}

} // namespace
} // namespace cv::app
