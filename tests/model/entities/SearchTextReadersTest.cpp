// Which comics' search texts show a pick-list value: a value given to every comic of a large
// collection at once (Edit Multiple of the publisher, say) names each of them once, and finding
// them takes time in proportion to their number, not to its square.

#include "EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/SearchTextReaders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_set>

using namespace cv;
using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// A new publisher given to `count` new comics, as one save would find them.
class PublisherOfMany
{
public:
    explicit PublisherOfMany(int count)
    {
        publisher = CBItem::objectWithEntityNameAndProperty(u"Publisher"_s, u"DisplayName"_s,
                                                            Value(u"Harbour Press"_s), main());
        for (int i = 0; i < count; ++i) {
            Object* comic = CBItem::newObjectWithEntityName(u"Comic"_s, main());
            comic->setValueForKey(u"Publisher"_s, Value(static_cast<Reflectable*>(publisher)));
        }
    }
    Context& main() { return fixture.main(); }

    // The fastest of a few runs of `work`, in milliseconds: the machine's other work only
    // slows one.
    static double fastestMs(const std::function<void()>& work)
    {
        double fastest = std::numeric_limits<double>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            work();
            fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e6);
        }
        return fastest;
    }

    cv::test::EntityStoreFixture fixture;
    CBItem* publisher = nullptr;
};

TEST(SearchTextReaders, AValueOfManyComicsNamesEachOnceInTimeLinearInTheirNumber)
{
    PublisherOfMany given(40000);

    const auto readers = SearchTextReaders::of(*given.publisher);
    EXPECT_EQ(readers.size(), 40000u);
    EXPECT_EQ(std::unordered_set<CBCollectible*>(readers.begin(), readers.end()).size(),
              readers.size());

    // Against a walk that visits every comic of the value once and keeps it: the readers are
    // found in a few times that, where looking each comic up among those found before took
    // ten times as long and more, growing with their number.
    const PropertyInfo& comics = *given.publisher->propertyNamed(u"Comics");
    const double walkMs = PublisherOfMany::fastestMs([&] {
        std::unordered_set<const Object*> kept;
        for (const Object* comic : given.publisher->toMany(comics))
            kept.insert(comic);
        EXPECT_EQ(kept.size(), 40000u);
    });
    const double readersMs = PublisherOfMany::fastestMs(
        [&] { EXPECT_EQ(SearchTextReaders::of(*given.publisher).size(), 40000u); });
    EXPECT_LT(readersMs, 3 * walkMs + 5) << "the walk took " << walkMs << " ms";
}

} // namespace
