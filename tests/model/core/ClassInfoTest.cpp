/*
 * Checks what class descriptions answer once built, using the fixture classes. Lookups, selectors
 * and storage hints are asked of single ClassInfo objects, then names and entities of the registry
 * that collects them. The expected values mirror the builder chains in FixtureModel.cpp, so a
 * change there usually needs one here. Class infos are compared by address, which works because
 * each exists once.
 */
#include "FixtureModel.h"

#include "model/core/ClassInfo.h"
#include "support/model/InMemoryContext.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace cv::model::fixture;

// FxComic reaches FxItem through FxCollectible, so UniqueID is found two levels up and still
// reports the class that declared it. FxResult counts as not stored because its description gives
// no entity name.
TEST(ClassInfo, LookupsWalkTheParentChain)
{
    const ClassInfo& comic = FxComic::staticClassInfo();
    // Fatal, because the next lines dereference the result.
    ASSERT_NE(comic.property(u"UniqueID"), nullptr);
    EXPECT_EQ(comic.property(u"UniqueID")->declaringClass, &FxItem::staticClassInfo());
    EXPECT_EQ(comic.property(u"UniqueID")->index, 0);
    EXPECT_TRUE(comic.isKindOf(FxItem::staticClassInfo()));
    EXPECT_FALSE(FxItem::staticClassInfo().isKindOf(comic));
    EXPECT_EQ(comic.property(u"NoSuchKey"), nullptr);
    EXPECT_TRUE(FxItem::staticClassInfo().isAbstract());
    EXPECT_FALSE(comic.isAbstract());
    EXPECT_TRUE(comic.isStored());
    EXPECT_FALSE(FxResult::staticClassInfo().isStored());
}

// Attributes bring a getter and a setter selector, to-many relations the add and remove forms for
// one object or several. addTitleObject: is refused because Title is a plain attribute, and
// updateWriter: is there only through op().
TEST(ClassInfo, SynthesisedAndRegisteredOperations)
{
    const ClassInfo& comic = FxComic::staticClassInfo();
    for (const char16_t* selector :
         {u"setTitle:", u"Title", u"addGenresObject:", u"removeGenresObject:", u"addGenres:",
          u"removeTags:", u"updateWriter:", u"setUniqueID:", u"issueFull", u"setSeries:"})
        EXPECT_TRUE(comic.respondsTo(QString::fromUtf16(selector)))
            << QString::fromUtf16(selector).toStdString();
    // Derived without a setter, misspelt selectors, missing colons.
    for (const char16_t* selector :
         {u"setIssueFull:", u"addGenresObject", u"updateWriter", u"addTitleObject:", u"foo:"})
        EXPECT_FALSE(comic.respondsTo(QString::fromUtf16(selector)))
            << QString::fromUtf16(selector).toStdString();
    // Aliases get the operations of their names too.
    EXPECT_TRUE(FxLookup::staticClassInfo().respondsTo(u"addCollectiblesObject:"));
    EXPECT_TRUE(FxLookup::staticClassInfo().respondsTo(u"removeBaseBookCollectiblesObject:"));
    EXPECT_TRUE(FxLoan::staticClassInfo().respondsTo(u"setComicLast:"));
}

TEST(ClassInfo, StorageHints)
{
    const ClassInfo& comic = FxComic::staticClassInfo();
    EXPECT_EQ(comic.tableName(), u"comic");
    EXPECT_EQ(comic.property(u"Title")->column, u"title");
    // The descriptions give no storage type; it follows from the member passed to attr().
    EXPECT_EQ(comic.property(u"CollectionStatus")->storage, StorageType::Integer);
    EXPECT_EQ(comic.property(u"ReadIt")->storage, StorageType::Bool);
    EXPECT_EQ(comic.property(u"Price")->storage, StorageType::Real);
    EXPECT_TRUE(comic.property(u"searchText")->lazy);
    EXPECT_EQ(comic.property(u"Series")->foreignKey, u"series_id");
    EXPECT_TRUE(comic.property(u"Genres")->manyToMany);
    EXPECT_EQ(comic.property(u"Creators")->deleteRule, DeleteRule::Cascade);
    EXPECT_EQ(FxLookup::staticClassInfo().tableName(), u"lookup_value");
    EXPECT_TRUE(FxLookup::staticClassInfo().sharesTable());
}

TEST(ClassRegistry, CreationAndEntities)
{
    const ClassRegistry& classes = fixtureClasses();
    // FxLookup serves several entities, so Tag leads to the same class as its main entity Genre.
    EXPECT_EQ(classes.byEntityName(u"Tag"), &FxLookup::staticClassInfo());
    EXPECT_EQ(classes.byClassName(u"FxComic"), &FxComic::staticClassInfo());
    EXPECT_EQ(classes.create(u"FxItem"), nullptr); // abstract
    EXPECT_EQ(classes.create(u"Nothing"), nullptr);
    EXPECT_NE(classes.create(u"FxResult"), nullptr);
    // create() takes a class name, createObject() an entity name.
    EXPECT_NE(classes.createObject(u"Comic"), nullptr);
    EXPECT_EQ(classes.createObject(u"FxResult"), nullptr); // not a stored class
    EXPECT_EQ(classes.concreteEntities(u"Collectible"), QStringList{QStringLiteral("Comic")});
    // Abstract entities are left out, Item itself included, while additional entities such as Tag
    // are listed on their own.
    const QStringList items = classes.concreteEntities(u"Item");
    for (const char* e : {"Genre", "Tag", "Series", "CreditPerson", "Creator", "Comic"})
        EXPECT_TRUE(items.contains(QLatin1String(e))) << e;
    EXPECT_FALSE(items.contains(QStringLiteral("Item")));
    EXPECT_TRUE(classes.isSubentity(u"Comic", u"Item"));
    EXPECT_FALSE(classes.isSubentity(u"Series", u"Collectible"));
}
