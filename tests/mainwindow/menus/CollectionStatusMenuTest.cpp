/*
 * Checks the collection status filter in three forms: the list of menu entries built for a group,
 * a QMenu that is filled and then bound to a controller, and the title the status line shows. One
 * group number links them: it is the tag of an entry, the value the controller holds and the key
 * for the title. The two tickedTags overloads read the ticks from the entry list and from the
 * QMenu, so either can be compared with a plain list of tags.
 */
#include "mainwindow/menus/CollectionStatusMenu.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/CollectionStatusMenuFiller.h"
#include "mainwindow/widgets/menus/MenuFiller.h"

#include "../status/StatusLineFixture.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace cv::mainwindow::test
{

namespace
{

// The tags of the ticked items, in menu order.
QList<int> tickedTags(const MenuSpec& spec)
{
    QList<int> tags;
    for (const MenuEntry& entry : spec)
        if (entry.checked)
            tags.push_back(entry.tag);
    return tags;
}

QList<int> tickedTags(const QMenu& menu)
{
    QList<int> tags;
    for (const QAction* action : menu.actions())
        if (action->isChecked())
            tags.push_back(menuItemTag(action));
    return tags;
}

// Returns the first item with the tag, or null when there is none. The callers dereference the
// result at once, so they must ask for a tag the menu carries, such as 13.
QAction* itemTagged(const QMenu& menu, int tag)
{
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && menuItemTag(action) == tag)
            return action;
    return nullptr;
}

} // namespace

TEST(CollectionStatusMenu, EveryItemSendsItsGroupAndOnlyTheActiveGroupIsTicked)
{
    const MenuSpec spec = collectionStatusMenu(0);
    EXPECT_EQ(menuTitles(spec),
              (QStringList{u"All Comics"_qs, u"In Collection and For Sale"_qs,
                           u"Wanted and On Order"_qs, u"-"_qs, u"Not In Collection"_qs,
                           u"Wanted"_qs, u"In Collection"_qs, u"For Sale"_qs, u"On Order"_qs}));
    QList<int> tags;
    for (const MenuEntry& entry : spec) {
        // The separator counts as an entry but sends no action, so nine titles leave eight tags.
        if (entry.isSeparator())
            continue;
        tags.push_back(entry.tag);
        EXPECT_EQ(entry.action, QString::fromLatin1(kFilterCollectionStatusAction));
    }
    EXPECT_EQ(tags, (QList<int>{0, 1, 2, 10, 11, 12, 13, 14}));

    // A group no item carries (stored by hand, filtering as "all") ticks nothing.
    const struct {
        int group;
        QList<int> ticked;
    } cases[] = {{0, {0}}, {1, {1}}, {2, {2}}, {12, {12}}, {14, {14}}, {5, {}}, {-1, {}}, {15, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(tickedTags(collectionStatusMenu(c.group)), c.ticked) << c.group;
}

TEST(CollectionStatusMenu, ChoosingAnItemSetsTheFilterAndTheTicksFollowIt)
{
    StatusLineFixture f;
    ActionRegistry registry;
    QMenu menu;
    fillCollectionStatusMenu(&menu, registry, 0);
    bindCollectionStatusMenu(&menu, registry, f.controller);
    EXPECT_EQ(tickedTags(menu), QList<int>{0});

    itemTagged(menu, 13)->trigger();
    EXPECT_EQ(f.controller.collectionStatusGroup(), 13);
    // One reload for the first choice; the count staying at 1 below shows that setting the same
    // group again does not reload.
    EXPECT_EQ(f.source.reloads, 1);
    EXPECT_EQ(tickedTags(menu), QList<int>{13});

    // Choosing the ticked item again changes nothing and keeps its tick.
    itemTagged(menu, 13)->trigger();
    EXPECT_EQ(f.source.reloads, 1);
    // Triggering a checkable QAction outside an exclusive group flips its check, so the tick must
    // survive even when the group stays the same.
    EXPECT_EQ(tickedTags(menu), QList<int>{13});

    // A filter set elsewhere (restored at start-up) moves the tick too.
    f.controller.setCollectionStatusGroup(1);
    EXPECT_EQ(tickedTags(menu), QList<int>{1});
}

TEST(CollectionStatusMenu, TheStatusLineNamesOnlyFiltersThatHideComics)
{
    const struct {
        int group;
        const char* title;
    } cases[] = {{0, ""},
                 {1, "In Collection and For Sale"},
                 {2, "Wanted and On Order"},
                 {10, "Not In Collection"},
                 {12, "In Collection"},
                 {14, "On Order"},
                 // Values no item carries filter nothing, so they are not named.
                 {5, ""},
                 {9, ""},
                 {15, ""},
                 {-1, ""}};
    // QString treats null and empty strings as equal, so a null title also matches "".
    for (const auto& c : cases)
        EXPECT_EQ(collectionStatusFilterTitle(c.group), QString::fromLatin1(c.title)) << c.group;
}

} // namespace cv::mainwindow::test
