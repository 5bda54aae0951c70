// Building proxies from the edited items, and the three-state check that adds, removes or
// restores a related value on them, alone and in a multiple edit.

#include "ProxyFixture.h"

#include "model/proxies/CBComicPickListProxies.h"
#include "model/proxies/CBComicProxyCreator.h"
#include "model/proxies/ProxyClasses.h"

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ProxyCheckTest : public cv::test::ProxyFixture
{
};

// Person and role together decide which credits share a proxy. The two credits in role 1 merge
// across both comics, and the one in role 2 stays apart.
TEST_F(ProxyCheckTest, CreditsOfOnePersonInOneRoleAcrossComicsAreOneProxy)
{
    CBComic* first = comic();
    CBComic* second = comic();
    CBCreator* a = credit(first, u"Jane Doe"_s, 1);
    CBCreator* b = credit(second, u"Jane Doe"_s, 1);
    credit(second, u"Jane Doe"_s, 2); // another role: a proxy of its own
    ProxyList proxies =
        CBProxyItem::proxiesOfClass(u"CBComicProxyCreator", u"Creators"_s, list({first, second}));
    // Stops here on a wrong count, because both entries are indexed below.
    ASSERT_EQ(proxies.size(), 2u);
    EXPECT_EQ(proxies[0]->managedItems(), list({a, b}));
    EXPECT_EQ(proxies[0]->managedCollectibles(), list({first, second}));
    EXPECT_EQ(proxies[0]->DisplayName(), u"Jane Doe"_s);
    EXPECT_EQ(a->currentCollectible(), u"Comic"_s);
    EXPECT_EQ(proxies[1]->managedItems().size(), 1);
}

// Equal credits merge across comics but not within one comic. The two credits for Jane Doe on the
// same comic therefore give two proxies, and the two credits without a person give one each, which
// makes four.
TEST_F(ProxyCheckTest, OneComicNeverGivesOneProxyTwoRecords)
{
    CBComic* only = comic();
    credit(only, u"Jane Doe"_s, 1);
    credit(only, u"Jane Doe"_s, 1);
    // A credit without a person equals nothing, not even another credit without one.
    auto* nobody = dynamic_cast<CBCreator*>(insert(u"Creator"_s));
    nobody->setValueForKey(u"RoleID", Value(qint64(1)));
    RankedLists::append(*only, u"Creators", *nobody);
    auto* nobodyElse = dynamic_cast<CBCreator*>(insert(u"Creator"_s));
    CBComic* other = comic();
    RankedLists::append(*other, u"Creators", *nobodyElse);
    EXPECT_EQ(
        CBProxyItem::proxiesOfClass(u"CBComicProxyCreator", u"Creators"_s, list({only, other}))
            .size(),
        4u);
}

// Empty input, an unknown proxy class, a null object and a model class name all end in an empty
// list or a null pointer.
TEST_F(ProxyCheckTest, NothingToBuildFromGivesNoProxies)
{
    EXPECT_TRUE(CBProxyItem::proxiesOfClass(u"CBComicProxyCreator", u"Creators"_s, {}).empty());
    CBComic* one = comic();
    credit(one, u"Jane Doe"_s, 1);
    EXPECT_TRUE(CBProxyItem::proxiesOfClass(u"CBNoSuchProxy", u"Creators"_s, list({one})).empty());
    ProxyList none;
    EXPECT_EQ(CBProxyItem::proxyForObject(none, u"CBComicProxyCreator", nullptr), nullptr);
    EXPECT_EQ(newProxy(u"CBComic"), nullptr); // a model class is no proxy class
}

// The check on the edited items, as each request leaves the items holding the tag.
TEST_F(ProxyCheckTest, CheckingUncheckingAndRestoringFollowTheItems)
{
    struct Case {
        const char* name;
        // One entry per comic to create, in the same order as the expected lists below.
        std::vector<bool> holders; // which edited items hold the tag at the start
        // 1 when all edited items hold the tag, 0 when none does, -1 when they differ.
        int state;                 // the check the proxy reads then
        // Requests run in order on the same proxy, so each starts from what the previous one left.
        // The second part is who holds the tag afterwards.
        std::vector<std::pair<int, std::vector<bool>>> requests;
    };
    // Request -1 goes back to the starting state if that was mixed: after 1 and 0, {true, true,
    // false} returns. If all or none held the tag at the start, there is no mixed state to restore
    // and -1 flips the check instead.
    const std::vector<Case> cases = {
        {"one comic that holds the genre", {true}, 1, {{0, {false}}, {1, {true}}}},
        {"two of three hold it",
         {true, true, false},
         -1,
         {{1, {true, true, true}}, {0, {false, false, false}}, {-1, {true, true, false}}}},
        {"none held it: restore toggles", {false}, 0, {{-1, {true}}, {-1, {false}}}},
        {"all held it: restore toggles", {true, true}, 1, {{-1, {false, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* tag = named(u"Tag"_s, QString::fromLatin1(c.name));
        ObjectList items;
        for (bool held : c.holders) {
            CBComic* item = comic();
            if (held)
                hold(item, u"Tags", tag);
            items << item;
        }
        CBComicProxyTag proxy;
        proxy.initWithManagedCollectibles({}, list({tag}));
        // The check is worked out over these items, so they are set before any state is read.
        proxy.setSelectedCollectibles(items);
        EXPECT_EQ(proxy.isChecked(), c.state);
        // Equal to the current check as long as no request has been made.
        EXPECT_EQ(proxy.originalState(), c.state);
        // The same state must be readable by key.
        EXPECT_EQ(proxy.valueForKey(u"isChecked").toInt(), c.state);
        for (const auto& [request, expected] : c.requests) {
            proxy.setIsChecked(request);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(holds(dynamic_cast<Object*>(items[qsizetype(i)]), u"Tags", tag),
                          expected[i])
                    << "request " << request << ", item " << i;
        }
    }
}

// Adding the genre to the second comic must form one undo group, and undoing it must leave the
// first comic's own genre alone.
TEST_F(ProxyCheckTest, ACheckChangeIsOneUndoableAction)
{
    Object* genre = named(u"Genre"_s, u"Horror"_s);
    CBComic* first = comic();
    CBComic* second = comic();
    hold(first, u"Genres", genre);
    CBComicProxyGenre proxy;
    proxy.initWithManagedCollectibles({}, list({genre}));
    proxy.setSelectedCollectibles(list({first, second}));
    // Comes after the setup, so the group counted below is the check change.
    startEdit();
    proxy.setIsChecked(1);
    EXPECT_TRUE(holds(second, u"Genres", genre));
    EXPECT_EQ(undoGroups(), 1u);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(holds(first, u"Genres", genre));
    EXPECT_FALSE(holds(second, u"Genres", genre));
    // The proxy was not told about the undo, so the check has to follow what the items hold now.
    EXPECT_EQ(proxy.isChecked(), CBProxyItem::Mixed);
}

// The base class takes the request to uncheck without touching the relation.
TEST_F(ProxyCheckTest, AProxyWithoutOperationsIgnoresTheCheck)
{
    Object* genre = named(u"Genre"_s, u"Horror"_s);
    CBComic* item = comic();
    hold(item, u"Genres", genre);
    CBProxyItem plain;
    plain.initWithManagedCollectibles({}, list({genre}));
    plain.setSelectedCollectibles(list({item}));
    plain.setIsChecked(0);
    EXPECT_TRUE(holds(item, u"Genres", genre));
    EXPECT_EQ(plain.isChecked(), 0); // no key path: it cannot tell
}

// Here the choice is stored on the proxy and reaches the items only through
// applyToSelectedCollectibles, which is handed the items to change. The third comic holds the tag
// but is never passed in, so it shows whether a change spills over.
TEST_F(ProxyCheckTest, AMultipleEditAppliesTheChoiceToEveryEditedItemAndNothingElse)
{
    Object* tag = named(u"Tag"_s, u"Read"_s);
    CBComic* first = comic();
    CBComic* second = comic();
    CBComic* outside = comic();
    hold(first, u"Tags", tag);
    hold(outside, u"Tags", tag);
    const ObjectList edited = list({first, second});

    CBComicProxyTagMultipleEdit proxy;
    proxy.initWithManagedCollectibles({}, list({tag}));
    // Starts undecided, before any choice is made.
    EXPECT_EQ(proxy.isChecked(), -1);
    proxy.setSelectedCollectibles(edited); // not bound to a selection
    // The call above must leave no trace: neither the selection nor the managed collectibles are
    // filled.
    EXPECT_TRUE(proxy.selectedCollectibles().isEmpty());
    EXPECT_TRUE(proxy.managedCollectibles().isEmpty());

    proxy.applyToSelectedCollectibles(edited); // left mixed: each keeps what it had
    EXPECT_TRUE(holds(first, u"Tags", tag));
    EXPECT_FALSE(holds(second, u"Tags", tag));

    proxy.setIsChecked(0); // only stored
    EXPECT_TRUE(holds(first, u"Tags", tag));
    proxy.applyToSelectedCollectibles(edited);
    EXPECT_FALSE(holds(first, u"Tags", tag));
    EXPECT_FALSE(holds(second, u"Tags", tag));
    // Removing the tag from the edited comics must not remove it from others.
    EXPECT_TRUE(holds(outside, u"Tags", tag));

    proxy.setIsChecked(1);
    proxy.applyToSelectedCollectibles(edited);
    EXPECT_TRUE(holds(first, u"Tags", tag));
    EXPECT_TRUE(holds(second, u"Tags", tag));
    // Counted from the tag's side of the relation: first, second and outside. The first two were
    // added again after the removal, and a duplicate would raise the count above three.
    EXPECT_EQ(tag->toMany(*tag->propertyNamed(u"Comics")).size(), 3);

    // Back to undecided, so that the last choice is not carried into a later edit.
    proxy.resetProxyItem();
    EXPECT_EQ(proxy.isChecked(), -1);
}

} // namespace
