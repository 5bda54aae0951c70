// Which comics' search texts show a pick-list value: a value given to every comic of a large
// collection at once (Edit Multiple of the publisher, say) names each of them once. How long
// finding them takes at 100,000 comics is for the scale benchmark, not a timed test.

#include "EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/SearchTextReaders.h"

#include <gtest/gtest.h>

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

    cv::test::EntityStoreFixture fixture;
    CBItem* publisher = nullptr;
};

TEST(SearchTextReaders, AValueOfManyComicsNamesEachOfThemOnce)
{
    PublisherOfMany given(40000);

    const auto readers = SearchTextReaders::of(*given.publisher);
    EXPECT_EQ(readers.size(), 40000u);
    EXPECT_EQ(std::unordered_set<CBCollectible*>(readers.begin(), readers.end()).size(),
              readers.size());
}

} // namespace
