// The proxies of user-defined checkbox lists: a checked value goes to the items' and the
// sections' side of the value, which counts their use.

#include "ProxyFixture.h"

#include "model/entities/CBBookUserDefinedLookupItem.h"
#include "model/entities/CBComicStory.h"
#include "model/proxies/CBProxyUserDefinedLookupItem.h"
#include "model/proxies/ProxyClasses.h"

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

class UserDefinedProxiesTest : public cv::test::ProxyFixture
{
protected:
    // Makes a new value on each call, unlike named(), so that two fields can each have a value of
    // the same name. The key set here ties the value to its field and matches the metaKey the
    // tests give the proxy.
    CBBookUserDefinedLookupItem* value(const QString& name)
    {
        auto* made = dynamic_cast<CBBookUserDefinedLookupItem*>(
            CBItem::newObjectWithEntityNameWithDisplayName(u"UserDefinedLookupItem"_s, name,
                                                           main()));
        made->setValueForKey(u"FieldMetaKey", Value(u"UDFxUDFx1"_s));
        return made;
    }
    CBComicStory* section(CBComic* owner)
    {
        auto* story = dynamic_cast<CBComicStory*>(insert(u"ComicStory"_s));
        hold(owner, u"Stories", story);
        return story;
    }
};

TEST_F(UserDefinedProxiesTest, CheckedValuesGoToItemsAndSectionsAndCountTheirUse)
{
    CBBookUserDefinedLookupItem* red = value(u"Red"_s);
    CBComic* first = comic();
    CBComic* second = comic();
    CBComicStory* story = section(first);
    CBProxyUserDefinedLookupItem proxy;
    proxy.setMetaKey(u"UDFxUDFx1"_s);
    proxy.initWithManagedCollectibles({}, list({red}));
    proxy.setSelectedCollectibles(list({first, second, story}));
    EXPECT_EQ(proxy.isChecked(), 0);
    startEdit();
    proxy.setIsChecked(1);
    // Two comics and one section are selected: 2 in BaseBookCollectibles plus 1 in Stories make 3
    // uses.
    EXPECT_EQ(red->used(), 3);
    EXPECT_EQ(red->toMany(*red->propertyNamed(u"BaseBookCollectibles")).size(), 2);
    EXPECT_EQ(red->toMany(*red->propertyNamed(u"Stories")).size(), 1);
    // The relation is also checked from the section's end, since both sides have to agree.
    EXPECT_TRUE(holds(story, u"UserDefinedLookupItem", red));
    proxy.setIsChecked(0);
    EXPECT_EQ(red->used(), 0);
    ASSERT_TRUE(undo());
    // One undo takes back the unchecking alone, so the count returns to 3 and not to the state
    // before the first check.
    EXPECT_EQ(red->used(), 3);
    ASSERT_TRUE(main().save());
}

TEST_F(UserDefinedProxiesTest, AMultipleEditSetsTheValueOnItemsAndSectionsAlike)
{
    CBBookUserDefinedLookupItem* blue = value(u"Blue"_s);
    CBComic* item = comic();
    CBComicStory* story = section(comic());
    std::unique_ptr<CBProxyItem> proxy = newProxy(u"CBProxyUserDefinedLookupItemMultipleEdit");
    ASSERT_NE(proxy, nullptr);
    // The proxy is made by class name and held as its base type, so metaKey is set by key and not
    // through a setter.
    proxy->setValueForKey(u"metaKey", Value(u"UDFxUDFx1"_s));
    EXPECT_EQ(proxy->valueForKey(u"metaKey").toString(), u"UDFxUDFx1"_s);
    proxy->initWithManagedCollectibles({}, list({blue}));
    // Nothing is selected yet: the check state is set first and carried out by
    // applyToSelectedCollectibles() on the objects it is given.
    proxy->setIsChecked(1);
    proxy->applyToSelectedCollectibles(list({item, story}));
    // The item and the section count, 1 + 1; the comic that owns the section was not in the list
    // and adds nothing.
    EXPECT_EQ(blue->used(), 2);
    // Renaming the value through the prepared proxy leaves another field's equal name alone.
    CBBookUserDefinedLookupItem* otherBlue = value(u"Blue"_s);
    otherBlue->setValueForKey(u"FieldMetaKey", Value(u"UDFxUDFx2"_s));
    proxy->prepareItemForBeginEdit();
    // The proxy is prepared, so the new name goes on to blue.
    proxy->setDisplayName(u"Navy"_s);
    EXPECT_EQ(blue->DisplayName(), u"Navy"_s);
    EXPECT_EQ(otherBlue->DisplayName(), u"Blue"_s);
}

} // namespace
