// A context's list of changed objects finds each object by the place the object keeps: that place
// must follow the object when another is taken out of the list, and a place kept from before
// (the list cleared by a save, the object forgotten) must never find another object's changes.

#include "model/store/UpdatedObjects.h"

#include "../core/FixtureModel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <memory>

using namespace cv::model;
using namespace cv::model::fixture;

namespace
{

std::unique_ptr<FxComic> comic(qint64 row)
{
    auto made = std::make_unique<FxComic>();
    made->setObjectID({QStringLiteral("Comic"), row});
    return made;
}

std::unique_ptr<FxSeries> series(qint64 row)
{
    auto made = std::make_unique<FxSeries>();
    made->setObjectID({QStringLiteral("Series"), row});
    return made;
}

bool lists(const std::vector<Object*>& objects, const Object& object)
{
    return std::find(objects.begin(), objects.end(), &object) != objects.end();
}

} // namespace

TEST(UpdatedObjects, EachObjectKeepsItsOwnChangesAsOthersLeaveTheList)
{
    UpdatedObjects updated;
    const auto a = comic(1);
    const auto b = series(2);
    const auto c = comic(3);
    updated.mark(*a, 1, true);
    updated.mark(*b, 2, false);
    updated.mark(*c, 70, true); // past the first word of bits

    // The last object takes the place of the first.
    ASSERT_TRUE(updated.forget(*a));
    EXPECT_FALSE(updated.contains(*a));
    EXPECT_TRUE(updated.changed(*a).empty());
    EXPECT_TRUE(updated.isChanged(*c, 70));
    EXPECT_FALSE(updated.isChanged(*c, 1)) << "the first object's bits stayed with its place";
    EXPECT_TRUE(lists(updated.ofEntity(QStringLiteral("Comic"), true), *c));
    EXPECT_FALSE(lists(updated.ofEntity(QStringLiteral("Comic"), false), *a));

    // Marked again, the forgotten object starts with none of its old bits.
    updated.mark(*a, 5, false);
    EXPECT_TRUE(updated.isChanged(*a, 5));
    EXPECT_FALSE(updated.isChanged(*a, 1));
    EXPECT_FALSE(lists(updated.ofEntity(QStringLiteral("Comic"), true), *a));

    // Its last bit taken off, an object leaves the list; the others are found as before.
    EXPECT_TRUE(updated.unmark(*b, 2));
    EXPECT_FALSE(updated.contains(*b));
    EXPECT_TRUE(updated.isChanged(*c, 70));
    EXPECT_TRUE(updated.isChanged(*a, 5));
    EXPECT_EQ(updated.size(), 2u);
    EXPECT_FALSE(updated.forget(*b)) << "forgotten once";
}

TEST(UpdatedObjects, APlaceKeptFromBeforeTheListWasClearedFindsNothing)
{
    UpdatedObjects updated;
    const auto a = comic(1);
    const auto b = comic(2);
    updated.mark(*a, 1, true);
    updated.mark(*b, 2, true);
    updated.clear();
    EXPECT_TRUE(updated.empty());

    // b now stands where a stood: a's kept place names b's entry.
    updated.mark(*b, 3, false);
    EXPECT_FALSE(updated.contains(*a));
    EXPECT_FALSE(updated.isChanged(*a, 3));
    EXPECT_FALSE(updated.forget(*a));
    EXPECT_FALSE(updated.unmark(*a, 3));
    EXPECT_TRUE(updated.isChanged(*b, 3));
    EXPECT_FALSE(updated.isChanged(*b, 2)) << "cleared with the list";
    EXPECT_EQ(updated.size(), 1u);
}
