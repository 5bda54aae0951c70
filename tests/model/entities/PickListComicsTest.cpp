// The comics of a pick-list value after a reopen: most comic pick lists are a to-one of the comic,
// genres and tags are many-to-many, and one value class stands for all of them.

#include "EntityStoreFixture.h"

#include "model/entities/CBComic.h"

#include <gtest/gtest.h>

#include <thread>

using namespace cv::model;

namespace
{

// Two comics are stored with the same genre, tag and format, the store is reopened, and each value
// is asked for the comics that hold it. SetUp does the storing and reopening before each test, so
// the answers come from saved data and not from objects still in memory. expectComics holds one
// set of expectations, run once in the main context and once in a background one. The last test
// goes the other way: it takes a comic out from the genre's side, then saves and reopens again.
QStringList comicTitles(const Object& value)
{
    QStringList titles;
    for (const Reflectable* comic : value.valueForKey(u"Comics").toObjects())
        titles << comic->valueForKey(u"Title").toString();
    // Sorting makes the result comparable with a fixed list, whatever order the relationship hands
    // its comics out in.
    titles.sort();
    return titles;
}

// A lookup that finds nothing makes the value. So Beta gets the same Horror as Alpha, and a value
// lost in the reopen would show up as an empty title list.
Object* valueNamed(Context& context, const QString& entity, const QString& name)
{
    return CBItem::objectWithEntityNameAndProperty(entity, QStringLiteral("DisplayName"), name,
                                                   context);
}

class PickListComicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Context& main = fixture.main();
        for (const char* title : {"Alpha", "Beta"}) {
            CBItem* comic = CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main);
            comic->setValueForKey(u"Title", QString::fromLatin1(title));
            comic->addToMany(*comic->propertyNamed(u"Genres"),
                             valueNamed(main, QStringLiteral("Genre"), QStringLiteral("Horror")));
            comic->addToMany(*comic->propertyNamed(u"Tags"),
                             valueNamed(main, QStringLiteral("Tag"), QStringLiteral("Signed")));
            comic->setValueForKey(
                u"Format", valueNamed(main, QStringLiteral("Format"), QStringLiteral("Hardcover")));
        }
        // A value added from its own side is stored like one added from the comic.
        Object* crime = valueNamed(main, QStringLiteral("Genre"), QStringLiteral("Crime"));
        // The comics are still unsaved here, so the fetch has to answer the context's pending
        // objects too. Without Beta among them Crime would stay empty and its check would fail.
        FetchRequest request;
        request.entityName = QStringLiteral("Comic");
        for (Object* comic : main.fetch(request).objects)
            if (comic->valueForKey(u"Title").toString() == QLatin1String("Beta"))
                crime->addToMany(*crime->propertyNamed(u"Comics"), comic);
        // A fatal failure in SetUp keeps the test body from running on a store that was never
        // written.
        ASSERT_TRUE(main.save());
        fixture.reopen();
    }

    void expectComics(Context& context)
    {
        const QStringList both{QStringLiteral("Alpha"), QStringLiteral("Beta")};
        EXPECT_EQ(
            comicTitles(*valueNamed(context, QStringLiteral("Genre"), QStringLiteral("Horror"))),
            both);
        EXPECT_EQ(
            comicTitles(*valueNamed(context, QStringLiteral("Tag"), QStringLiteral("Signed"))),
            both);
        EXPECT_EQ(comicTitles(
                      *valueNamed(context, QStringLiteral("Format"), QStringLiteral("Hardcover"))),
                  both);
        // Both comics have Horror, but Crime was added to Beta alone, so a value that answered
        // every comic would fail here.
        EXPECT_EQ(
            comicTitles(*valueNamed(context, QStringLiteral("Genre"), QStringLiteral("Crime"))),
            QStringList{QStringLiteral("Beta")});
    }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(PickListComicsTest, GenresAndTagsKnowTheirComicsInTheMainContext)
{
    expectComics(fixture.main());
}

TEST_F(PickListComicsTest, GenresAndTagsKnowTheirComicsInABackgroundContext)
{
    // The context is made, used and destroyed on the worker thread. The join below keeps the
    // fixture and the captured references alive until it is done.
    std::thread worker([&] {
        Context context(fixture.store(), fixture.mapping(), Context::Role::Background);
        expectComics(context);
    });
    worker.join();
}

TEST_F(PickListComicsTest, RemovingAComicFromAGenreIsStored)
{
    Object* horror = valueNamed(fixture.main(), QStringLiteral("Genre"), QStringLiteral("Horror"));
    const ObjectList comics = horror->valueForKey(u"Comics").toObjects();
    ASSERT_EQ(comics.size(), 2);
    // Which comic comes first is not fixed, so either title may go and the test checks only that
    // one is left.
    horror->removeFromMany(*horror->propertyNamed(u"Comics"), dynamic_cast<Object*>(comics[0]));
    ASSERT_TRUE(fixture.main().save());
    fixture.reopen();
    // The pointer from before the reopen belongs to the closed store's objects, so the genre is
    // looked up again.
    horror = valueNamed(fixture.main(), QStringLiteral("Genre"), QStringLiteral("Horror"));
    EXPECT_EQ(comicTitles(*horror).size(), 1);
}

} // namespace
