// The class tree of the collection: every entity reaches its class, the parent entities reach
// their sub-entities, and a store holding the whole tree saves and reopens what it holds.

#include "EntityStoreFixture.h"

#include "model/core/ClassRegistry.h"
#include "model/core/KindCast.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBSeries.h"

#include <gtest/gtest.h>

using namespace cv::model;

namespace
{

TEST(EntityTree, EveryEntityNamesItsClass)
{
    const ClassRegistry& classes = entityRegistry();
    const std::pair<const char*, const char*> rows[] = {
        {"Comic", "CBComic"},
        {"Age", "CBLookupItemComic"},
        {"Genre", "CBLookupItemComic"},
        {"StoryArc", "CBLookupItemComic"},
        {"Tag", "CBLookupItemComic"},
        {"Publisher", "CBPublisher"},
        {"Frequency", "CBFrequency"},
        {"Series", "CBSeries"},
        {"LookupItemDelegate", "CBLookupItemDelegate"},
        {"CreditPerson", "CBCreditPerson"},
        {"CharacterPerson", "CBCharacterPerson"},
        {"Owner", "CBOwner"},
        {"Loaner", "CBLoaner"},
        {"UserDefinedLookupItem", "CBBookUserDefinedLookupItem"},
        {"PersonDelegate", "CBPersonDelegate"},
        {"ComicStory", "CBComicStory"},
        {"Creator", "CBCreator"},
        {"Character", "CBCharacter"},
        {"OnlineLink", "CBLinkBaseBookCollectible"},
        {"LocalLink", "CBLinkBaseBookCollectible"},
        {"Loan", "CBLoan"},
        {"ItemDelegate", "CBItemDelegate"},
        {"SearchString", "CBSearchString"},
        {"UserDefinedField", "CBUserDefinedField"},
        {"Item", "CBItem"},
        {"Collectible", "CBCollectible"},
    };
    for (const auto& [entity, className] : rows) {
        const ClassInfo* info = classes.byEntityName(QString::fromLatin1(entity));
        ASSERT_NE(info, nullptr) << entity;
        EXPECT_EQ(info->className(), QString::fromLatin1(className)) << entity;
    }
    EXPECT_EQ(classes.byEntityName(u"Age")->entityNames().size(), 16);
    for (const char* name :
         {"CBBaseBookCollectible", "CBLookupItemBaseBookCollectible", "CBBookUserDefinedLookupItem",
          "CBStory", "CBLink", "CBTag", "CBPerson", "CBLookupItem"})
        EXPECT_NE(classes.byClassName(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(classes.concreteEntities(u"Collectible"), QStringList{QStringLiteral("Comic")});
    const QStringList items = classes.concreteEntities(u"Item");
    for (const char* entity : {"Comic", "Series", "Genre", "CreditPerson", "ComicStory", "Loan",
                               "OnlineLink", "LocalLink", "UserDefinedLookupItem"})
        EXPECT_TRUE(items.contains(QString::fromLatin1(entity))) << entity;
    EXPECT_FALSE(items.contains(QStringLiteral("ItemDelegate")));
    EXPECT_FALSE(items.contains(QStringLiteral("UserDefinedField")));
}

// The walks over a large selection tell kinds apart by the class descriptions: each class's
// description must sit below the descriptions of its C++ bases, and nowhere else.
TEST(EntityTree, EveryClassIsOfTheKindsItsDescriptionNames)
{
    const ClassRegistry& classes = entityRegistry();
    int sections = 0;
    for (const ClassInfo* info : classes.classes()) {
        const std::unique_ptr<Reflectable> made = info->create();
        if (!made)
            continue; // an abstract class
        SCOPED_TRACE(info->className().toStdString());
        Reflectable* object = made.get();
        sections += dynamic_cast<CBComicStory*>(object) ? 1 : 0;
        EXPECT_EQ(kindCast<CBItem>(object), dynamic_cast<CBItem*>(object));
        EXPECT_EQ(kindCast<CBCollectible>(object), dynamic_cast<CBCollectible*>(object));
        EXPECT_EQ(kindCast<CBComic>(object), dynamic_cast<CBComic*>(object));
        EXPECT_EQ(kindCast<CBComicStory>(object), dynamic_cast<CBComicStory*>(object));
    }
    EXPECT_GT(sections, 0) << "no section was made to compare";
}

TEST(EntityTree, FoldedRecordsAnswerTheirKeyPaths)
{
    cv::test::EntityStoreFixture fixture;
    auto* series = static_cast<CBItem*>(fixture.main().insertNewObject(u"Series"));
    series->setValueForKeyPath(u"Delegate.DisplayName", Value(QStringLiteral("Saga")));
    series->setUniqueID(7);
    EXPECT_EQ(series->valueForKey(u"DisplayName").toString(), QStringLiteral("Saga"));
    EXPECT_EQ(series->valueForKeyPath(u"ItemDelegate.UniqueID").toInt(), 7);
    EXPECT_EQ(fixture.main().insertNewObject(u"ItemDelegate"), nullptr);
}

class EntityStoreTest : public ::testing::Test
{
protected:
    CBItem* insert(const char* entity, const char* name = nullptr)
    {
        auto* object =
            static_cast<CBItem*>(fixture.main().insertNewObject(QString::fromLatin1(entity)));
        if (name)
            object->setValueForKey(u"DisplayName", Value(QString::fromLatin1(name)));
        object->autoSetUniqueID();
        return object;
    }
    static Value ref(Object* object) { return Value(static_cast<Reflectable*>(object)); }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(EntityStoreTest, TheWholeTreeSavesAndReopens)
{
    CBItem* comic = insert("Comic");
    comic->setValueForKey(u"Title", Value(QStringLiteral("Saga #1")));
    comic->setValueForKey(u"Series", ref(insert("Series", "Saga")));
    comic->setValueForKey(u"Publisher", ref(insert("Publisher", "Image")));
    comic->setValueForKey(u"Age", ref(insert("Age", "Adult")));
    comic->setValueForKey(u"Format", ref(insert("Format", "Comic")));
    comic->setValueForKey(u"Owner", ref(insert("Owner", "Me")));
    comic->perform(u"addGenresObject:", {ref(insert("Genre", "Fantasy"))});
    comic->perform(u"addTagsObject:", {ref(insert("Tag", "Signed"))});
    CBItem* story = insert("ComicStory");
    story->setValueForKey(u"Comic", ref(comic));
    CBItem* credit = insert("Creator");
    credit->setValueForKey(u"Comic", ref(comic));
    CBItem* web = insert("OnlineLink");
    web->setValueForKey(u"URL", Value(QStringLiteral("https://example.org")));
    web->setValueForKey(u"Comic", ref(comic));
    CBItem* local = insert("LocalLink");
    local->setValueForKey(u"Comic", ref(comic));
    CBItem* loan = insert("Loan");
    loan->setValueForKey(u"Loaner", ref(insert("Loaner", "Friend")));
    loan->setValueForKey(u"CollectibleHistory", ref(comic));
    comic->setValueForKey(u"LastLoan", ref(loan));
    QString error;
    ASSERT_TRUE(fixture.main().save(&error)) << error.toStdString();

    fixture.reopen();
    FetchRequest request;
    request.entityName = QStringLiteral("Collectible");
    const FetchResult result = fixture.main().fetch(request);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.objects.size(), 1u);
    Object* stored = result.objects.front();
    EXPECT_EQ(stored->classInfo().className(), QStringLiteral("CBComic"));
    EXPECT_EQ(stored->valueForKeyPath(u"ItemDelegate.UniqueID").toInt(), 1);
    const std::pair<const char*, const char*> names[] = {
        {"Series.DisplayName", "Saga"}, {"Publisher.Delegate.DisplayName", "Image"},
        {"Age.DisplayName", "Adult"},   {"Format.DisplayName", "Comic"},
        {"Owner.DisplayName", "Me"},    {"LastLoan.Loaner.DisplayName", "Friend"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(stored->valueForKeyPath(QString::fromLatin1(path)).toString(),
                  QString::fromLatin1(name))
            << path;
    for (const char* key :
         {"Genres", "Tags", "Stories", "Creators", "OnlineLinks", "LocalLinks", "LoanHistory"})
        EXPECT_EQ(stored->valueForKey(QString::fromLatin1(key)).count(), 1) << key;
    EXPECT_EQ(stored->valueForKeyPath(u"OnlineLinks.URL").toValueList().value(0).toString(),
              QStringLiteral("https://example.org"));
    // Each pick list keeps its own rows and numbers, though they share one table.
    FetchRequest ages;
    ages.entityName = QStringLiteral("Age");
    EXPECT_EQ(fixture.main().count(ages), 1);
    auto* age = dynamic_cast<CBLookupItemComic*>(stored->valueForKey(u"Age").toObject());
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->entityName(), QStringLiteral("Age"));
    EXPECT_EQ(age->uniqueID(), 1);
    EXPECT_EQ(age->valueForKey(u"Comics").count(), 1);
}

} // namespace
