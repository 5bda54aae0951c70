// The comics Previous and Next step through: the list's comics in its order, from the one edited.

#include "editing/EditStoreFixture.h"

#include "editing/EditNeighbours.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;

// Runs a table of starting points through canMove, move and current, which must agree in every
// row.
TEST(EditNeighboursTest, StepsStopAtTheEndsOfTheList)
{
    test::EditStoreFixture store;
    const QList<model::CBCollectible*> listed{store.comic(u"A"_s), store.comic(u"B"_s),
                                              store.comic(u"C"_s)};
    // A real comic of the same store, so its refusal comes from not being in the list, not from
    // being null.
    model::CBCollectible* elsewhere = store.comic(u"Elsewhere"_s);
    struct Case {
        const char* name;
        QList<model::CBCollectible*> items;
        model::CBCollectible* current;
        int step;
        model::CBCollectible* reached; // nullptr: no move
    };
    // In the duplicate row the list is A, A, B: one step from A must reach B, because landing on
    // the second A would look like no move.
    const Case cases[] = {
        {"next from the first", listed, listed[0], +1, listed[1]},
        {"previous from the last", listed, listed[2], -1, listed[1]},
        {"next from the last", listed, listed[2], +1, nullptr},
        {"previous from the first", listed, listed[0], -1, nullptr},
        {"a comic not listed", listed, elsewhere, +1, nullptr},
        {"no comic", listed, nullptr, +1, nullptr},
        {"an empty list", {}, listed[0], +1, nullptr},
        {"a duplicate counts once", {listed[0], listed[0], listed[1]}, listed[0], +1, listed[1]},
        {"no step", listed, listed[1], 0, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EditNeighbours neighbours(test.items, test.current);
        // Asked before move, since a move that succeeds changes the comic the next question starts
        // from.
        EXPECT_EQ(neighbours.canMove(test.step), test.reached != nullptr);
        EXPECT_EQ(neighbours.move(test.step), test.reached);
        // A refused move leaves the start in place if it is listed (next from C stays on C),
        // otherwise there is no current comic.
        EXPECT_EQ(neighbours.current(), test.reached                        ? test.reached
                                        : test.items.contains(test.current) ? test.current
                                                                            : nullptr);
    }
}

} // namespace
} // namespace cv
