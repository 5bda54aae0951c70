// Genres and tags of the edit window over real proxies and a real store: a tick in single edit
// changes the item at once, a typed value is found or made once, and in multiple edit a ticked
// box adds to every item, an unticked one removes, a mixed one changes nothing.

#include "editing/PickListChecks.h"
#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::CBProxyItem;

// Runs the genre boxes against comics whose links are set up directly in the store, then checks
// the links themselves rather than just the boxes. begin() takes the edited comics and builds one
// proxy per genre, and setChecked() works on a proxy's position. With one comic the link changes
// during that call; with two it waits for applyOnSave().
class PickListChecksTest : public testing::Test
{
protected:
    PickListChecksTest()
        : registry(support.path())
    {
    }

    // Looks up the genre by name and makes it if absent, so a repeated call returns the same
    // object and pointers can be compared.
    model::Object* genre(const QString& name)
    {
        return model::CBItem::objectWithEntityNameAndProperty(u"Genre"_s, u"DisplayName"_s,
                                                              model::Value(name), store.main());
    }
    static void hold(CBComic* comic, model::Object* value)
    {
        comic->addToMany(*comic->propertyNamed(u"Genres"), value);
    }
    static bool holds(const CBComic* comic, const model::Object* value)
    {
        return comic->toMany(*comic->propertyNamed(u"Genres")).contains(value);
    }
    // Positions depend on the sorting done by begin(), so tests look a box up by the value it
    // manages. The const_cast is there just to search a list of non-const pointers; -1 means no
    // box has the value.
    int indexOf(const PickListChecks& checks, const model::Object* value) const
    {
        for (size_t i = 0; i < checks.proxies().size(); ++i)
            if (checks.proxies()[i]->managedItems().contains(const_cast<model::Object*>(value)))
                return int(i);
        return -1;
    }

    // Must stay above the registry, whose constructor is given this folder's path.
    QTemporaryDir support;
    test::FolderRegistry registry;
    test::EditStoreFixture store;
};

TEST_F(PickListChecksTest, SingleEditTicksAtOnceAndATypedValueIsMadeOnce)
{
    CBComic* comic = store.comic(u"One"_s);
    model::Object* horror = genre(u"Horror"_s);
    model::Object* action = genre(u"Action"_s);
    hold(comic, horror);
    store.main().save();

    PickListChecks genres(registry, store.main(), u"Genre"_s);
    genres.begin({comic});
    ASSERT_EQ(genres.proxies().size(), 2u);
    EXPECT_EQ(indexOf(genres, horror), 0) << "checked first";
    EXPECT_EQ(genres.proxies()[0]->isChecked(), CBProxyItem::Checked);
    genres.setChecked(indexOf(genres, action), CBProxyItem::Checked);
    EXPECT_TRUE(holds(comic, action));

    CBProxyItem* western = genres.addValue(u"Western"_s);
    ASSERT_NE(western, nullptr);
    EXPECT_EQ(genres.addValue(u"Western"_s), western) << "the same value twice is one proxy";
    EXPECT_EQ(genres.proxies().size(), 3u);
    // genre() would make a missing "Western", but the new object would not be linked to the comic,
    // so this still proves that addValue() made and linked it.
    EXPECT_TRUE(holds(comic, genre(u"Western"_s)));
    EXPECT_EQ(genres.addValue(u"  "_s), nullptr);
    model::FetchRequest request;
    request.entityName = u"Genre"_s;
    // Horror, Action and Western make 3. A failed count becomes -1 and so cannot pass.
    EXPECT_EQ(store.main().count(request).value_or(-1), 3) << "no value for a blank name";
}

TEST_F(PickListChecksTest, MultipleEditAppliesTicksOnSaveAndLeavesMixedAlone)
{
    CBComic* a = store.comic(u"A"_s);
    CBComic* b = store.comic(u"B"_s);
    model::Object* horror = genre(u"Horror"_s);
    model::Object* action = genre(u"Action"_s);
    model::Object* crime = genre(u"Crime"_s);
    hold(a, horror);
    hold(a, action);
    hold(b, action);
    hold(a, crime);
    store.main().save();

    PickListChecks genres(registry, store.main(), u"Genre"_s);
    // With two comics every box starts mixed, even Action, which both hold. A box leaves that
    // state here only through setChecked().
    genres.begin({a, b});
    for (const auto& proxy : genres.proxies())
        EXPECT_EQ(proxy->isChecked(), CBProxyItem::Mixed);
    genres.setChecked(indexOf(genres, horror), CBProxyItem::Checked);
    genres.setChecked(indexOf(genres, action), CBProxyItem::Unchecked);
    EXPECT_FALSE(holds(b, horror)) << "nothing changes before the save";
    // Horror was missing from b and gets added; Action is taken from both. Crime was not touched,
    // so a keeps it and b stays without it.
    genres.applyOnSave({a, b});
    EXPECT_TRUE(holds(a, horror));
    EXPECT_TRUE(holds(b, horror));
    EXPECT_FALSE(holds(a, action));
    EXPECT_FALSE(holds(b, action));
    EXPECT_TRUE(holds(a, crime)) << "a mixed box changes nothing";
    EXPECT_FALSE(holds(b, crime));
}

} // namespace
} // namespace cv
