// Opening a collection until its document window has painted, as the program opens one: the
// work that grows with the number of comics before the user sees anything. The load links each
// comic to its series, publisher and pick-list values, the list counts and sorts its rows, the
// folder tree hands every comic to the alphabet bar and the status line counts the comics
// changed since the last sync, each telling the rows' kinds without dynamic_casts that compare
// type names down the class tree.

#include "DocumentWindowFixture.h"
#include "support/collection/RichCollection.h"

#include <QEvent>
#include <QWidget>

#include <atomic>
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

class FirstWindowWorkTest : public DocumentWindowFixture
{
protected:
    // Makes a rich collection of `comics` comics in a package of its own, then opens it as the
    // user does, until its window has painted the list of every comic; answers the dynamic_casts
    // the main thread made from the open on.
    long castsOpening(int comics)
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
        const long casts = mainThreadCasts() - castsBefore;
        settle();
        session.closeDocument();
        return casts;
    }
};

TEST_F(FirstWindowWorkTest, OpeningMoreComicsAddsNoTypeNameComparisons)
{
    constexpr int kFew = 10;
    constexpr int kMore = 40;
    const long few = castsOpening(kFew);
    const long more = castsOpening(kMore);
    RecordProperty("added_type_name_casts", int(more - few));
    // The window's own parts and the few rows painted cost the same for both collections.
    EXPECT_LT(more - few, kMore - kFew) << few << " then " << more;
}

} // namespace
} // namespace cv::app
