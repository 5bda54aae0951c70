// Find-or-create answering from the answers an import remembers: every answer must be the one a
// fetch gives at that moment, whatever happened to the remembered object or its name since.

#include "EntityStoreFixture.h"

#include "model/core/MatchIndex.h"
#include "model/entities/CBItem.h"
#include "model/store/MatchStoreAccess.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cv::model;

namespace
{

const QString kGenre = QStringLiteral("Genre");
const QString kHorror = QStringLiteral("Horror");

// An import's context: background, with remembered answers, beside the document's main one.
class RememberedMatchTest : public ::testing::Test
{
public:
    RememberedMatchTest()
    {
        context.setMatchIndex(&index);
        index.nothingUnsaved();
    }
    ~RememberedMatchTest() override { context.setMatchIndex(nullptr); }

    CBItem* named(const QString& name, bool* didAdd = nullptr)
    {
        return CBItem::objectWithEntityNameAndProperty(kGenre, QStringLiteral("DisplayName"),
                                                       Value(name), context, didAdd);
    }
    // What a fetch answers: the last object holding the name.
    Object* lastFetched(const QString& name)
    {
        FetchRequest request;
        request.entityName = kGenre;
        request.predicate = Predicate::equals(u"DisplayName", Value(name));
        const std::vector<Object*> found = context.fetch(request).objects;
        return found.empty() ? nullptr : found.back();
    }
    CBItem* insertedOutside(const QString& name)
    {
        CBItem* genre = CBItem::newObjectWithEntityName(kGenre, context);
        genre->setValueForKey(u"DisplayName", Value(name));
        return genre;
    }

    cv::test::EntityStoreFixture fixture;
    Context context{fixture.store(), fixture.mapping(), Context::Role::Background};
    MatchIndex index{matchStoreAccess(context)};
};

// Each case changes the world after "Horror" was found once (and so remembered), then the next
// lookup must give what a fetch gives, or make a new one when a fetch finds none.
TEST_F(RememberedMatchTest, AnswersStayTheFetchsAnswers)
{
    struct Case {
        const char* what;
        std::function<void(RememberedMatchTest&, CBItem& remembered)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](auto&, CBItem&) {}},
        {"saved in an earlier batch", [](auto& t, CBItem&) { ASSERT_TRUE(t.context.save()); }},
        {"renamed",
         [](auto&, CBItem& r) {
             r.setValueForKey(u"DisplayName", Value(QStringLiteral("Drama")));
         }},
        {"renamed quietly",
         [](auto&, CBItem& r) {
             r.setPrimitiveValue(*r.classInfo().property(u"DisplayName"),
                                 Value(QStringLiteral("Drama")));
         }},
        {"renamed after a save",
         [](auto& t, CBItem& r) {
             ASSERT_TRUE(t.context.save());
             r.setValueForKey(u"DisplayName", Value(QStringLiteral("Drama")));
         }},
        {"a newer one made elsewhere", [](auto& t, CBItem&) { t.insertedOutside(kHorror); }},
        {"a newer one made elsewhere after a save",
         [](auto& t, CBItem&) {
             ASSERT_TRUE(t.context.save());
             t.insertedOutside(kHorror);
         }},
        {"another renamed to it",
         [](auto& t, CBItem&) {
             CBItem* drama = t.insertedOutside(QStringLiteral("Drama"));
             ASSERT_TRUE(t.context.save());
             drama->setPrimitiveValue(*drama->classInfo().property(u"DisplayName"), Value(kHorror));
         }},
        {"deleted", [](auto& t, CBItem& r) { t.context.deleteObject(r); }},
        {"deleted and the deletion saved",
         [](auto& t, CBItem& r) {
             t.context.deleteObject(r);
             ASSERT_TRUE(t.context.save());
         }},
        {"rolled back", [](auto& t, CBItem&) { t.context.rollback(); }},
        {"deleted by the document",
         [](auto& t, CBItem&) {
             ASSERT_TRUE(t.context.save());
             Context& main = t.fixture.main();
             FetchRequest request;
             request.entityName = kGenre;
             for (Object* genre : main.fetch(request).objects)
                 main.deleteObject(*genre);
             ASSERT_TRUE(main.save());
         }},
        {"a newer one saved by the document",
         [](auto& t, CBItem&) {
             ASSERT_TRUE(t.context.save());
             Context& main = t.fixture.main();
             CBItem* genre = CBItem::newObjectWithEntityName(kGenre, main);
             genre->setValueForKey(u"DisplayName", Value(kHorror));
             ASSERT_TRUE(main.save());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.rollback();
        CBItem* remembered = named(kHorror);
        ASSERT_NE(remembered, nullptr);
        ASSERT_EQ(named(kHorror), remembered);
        c.change(*this, *remembered);
        // The fetch merges the document's saves first, as the lookup's own fetch would.
        Object* expected = lastFetched(kHorror);
        bool didAdd = false;
        CBItem* answer = named(kHorror, &didAdd);
        ASSERT_NE(answer, nullptr);
        if (expected) {
            EXPECT_EQ(answer, expected);
            EXPECT_FALSE(didAdd);
        } else {
            EXPECT_TRUE(didAdd);
        }
        EXPECT_EQ(answer->valueForKey(u"DisplayName").toString(), kHorror);
        EXPECT_EQ(lastFetched(kHorror), answer);
        ASSERT_TRUE(context.save());
    }
}

TEST_F(RememberedMatchTest, ANameMetAgainIsFoundWithoutAskingTheStore)
{
    CBItem* horror = named(kHorror);
    ASSERT_TRUE(context.save());
    EXPECT_GT(index.size(), 0);
    EXPECT_EQ(index.find(kGenre, {{QStringLiteral("DisplayName"), Value(kHorror)}}), horror)
        << "kept across the save of its batch";
    bool didAdd = true;
    EXPECT_EQ(named(kHorror, &didAdd), horror);
    EXPECT_FALSE(didAdd);
    // Texts are compared exactly, as the lookup compares them.
    EXPECT_NE(named(QStringLiteral("horror"), &didAdd), horror);
    EXPECT_TRUE(didAdd);
}

// Several terms: a change of either one drops the answer.
TEST_F(RememberedMatchTest, AnswersBySeveralValues)
{
    const CBItem::PropertyValues lee{
        {QStringLiteral("Delegate.DisplayName"), Value(QStringLiteral("Stan Lee"))},
        {QStringLiteral("FirstName"), Value(QStringLiteral("Stan"))}};
    const QString person = QStringLiteral("CreditPerson");
    CBItem* made = CBItem::objectWithEntityNameWithPropertiesValuesDictionary(person, lee, context);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CBItem::objectWithEntityNameWithPropertiesValuesDictionary(person, lee, context),
              made);
    made->setValueForKey(u"FirstName", Value(QStringLiteral("Stanley")));
    CBItem* other =
        CBItem::objectWithEntityNameWithPropertiesValuesDictionary(person, lee, context);
    EXPECT_NE(other, made);
    EXPECT_EQ(other->valueForKey(u"FirstName").toString(), QStringLiteral("Stan"));
}

// A world per case: the document's store, and an import's context whose index is switched on
// after `before` ran, as an import switches it on.
class FirstLookup
{
public:
    explicit FirstLookup(const std::function<void(FirstLookup&)>& before)
    {
        before(*this);
        context.setMatchIndex(&index);
        if (!context.hasChanges())
            index.nothingUnsaved();
    }
    ~FirstLookup() { context.setMatchIndex(nullptr); }

    CBItem* named(const QString& name, bool* didAdd = nullptr, const QString& entity = kGenre)
    {
        return CBItem::objectWithEntityNameAndProperty(entity, QStringLiteral("DisplayName"),
                                                       Value(name), context, didAdd);
    }
    std::vector<Object*> holding(Context& in, const QString& name)
    {
        FetchRequest request;
        request.entityName = kGenre;
        request.predicate = Predicate::equals(u"DisplayName", Value(name));
        return in.fetch(request).objects;
    }
    // A genre made by the document and saved.
    void savedByDocument(const QString& name, const QString& entity = kGenre)
    {
        CBItem* genre = CBItem::newObjectWithEntityName(entity, fixture.main());
        genre->setValueForKey(u"DisplayName", Value(name));
        ASSERT_TRUE(fixture.main().save());
    }
    CBItem* insertedHere(const QString& name)
    {
        CBItem* genre = CBItem::newObjectWithEntityName(kGenre, context);
        genre->setValueForKey(u"DisplayName", Value(name));
        return genre;
    }
    Object* storedHere(const QString& name)
    {
        const std::vector<Object*> found = holding(context, name);
        return found.empty() ? nullptr : found.back();
    }

    cv::test::EntityStoreFixture fixture;
    Context context{fixture.store(), fixture.mapping(), Context::Role::Background};
    MatchIndex index{matchStoreAccess(context)};
};

const MatchIndex::Terms kHorrorTerms{{QStringLiteral("DisplayName"), Value(kHorror)}};

// Once the index learnt the genres' names, a name asked for the first time is answered without
// the store. Each case makes "Horror" held, or not, in a way the index must have learnt or
// heard of: the lookup must find the object a fetch finds, and make one only when none is.
TEST(RememberedAbsentTest, AFirstLookupFindsWhatAFetchFinds)
{
    using Step = std::function<void(FirstLookup&)>;
    struct Case {
        const char* what;
        Step before; // before the index is on
        Step after;  // after it learnt the genres' names
        bool held;
        bool learnLate = false; // learns them after `after` instead
    };
    const Step nothing = [](FirstLookup&) {};
    const Case cases[] = {
        {"held by no one", nothing, nothing, false},
        {"stored before the import", [](auto& w) { w.savedByDocument(kHorror); }, nothing, true},
        {"stored as another entity's name", [](auto& w) { w.savedByDocument(kHorror, "Tag"); },
         nothing, false},
        {"unsaved here before the index was on", [](auto& w) { w.insertedHere(kHorror); }, nothing,
         true},
        {"saved by the document meanwhile", nothing, [](auto& w) { w.savedByDocument(kHorror); },
         true},
        {"made here outside find-or-create", nothing, [](auto& w) { w.insertedHere(kHorror); },
         true},
        {"made here and saved in an earlier batch", nothing,
         [](auto& w) {
             w.insertedHere(kHorror);
             ASSERT_TRUE(w.context.save());
         },
         true},
        {"a stored one renamed to it", [](auto& w) { w.savedByDocument("Comedy"); },
         [](auto& w) { w.storedHere("Comedy")->setValueForKey(u"DisplayName", Value(kHorror)); },
         true},
        {"an unsaved one renamed to it quietly", nothing,
         [](auto& w) {
             CBItem* comedy = w.insertedHere("Comedy");
             comedy->setPrimitiveValue(*comedy->classInfo().property(u"DisplayName"),
                                       Value(kHorror));
         },
         true},
        {"held in another case", nothing, [](auto& w) { w.insertedHere("horror"); }, false},
        {"the stored one deleted here", [](auto& w) { w.savedByDocument(kHorror); },
         [](auto& w) { w.context.deleteObject(*w.storedHere(kHorror)); }, false},
        {"the stored one deleted by the document", [](auto& w) { w.savedByDocument(kHorror); },
         [](auto& w) {
             for (Object* genre : w.holding(w.fixture.main(), kHorror))
                 w.fixture.main().deleteObject(*genre);
             ASSERT_TRUE(w.fixture.main().save());
         },
         false},
        {"made here before the names were learnt", nothing,
         [](auto& w) { w.insertedHere(kHorror); }, true, true},
        {"a stored one renamed to it before the names were learnt",
         [](auto& w) { w.savedByDocument("Comedy"); },
         [](auto& w) { w.storedHere("Comedy")->setValueForKey(u"DisplayName", Value(kHorror)); },
         true, true},
        {"made here and rolled back", nothing,
         [](auto& w) {
             w.insertedHere(kHorror);
             w.context.rollback();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirstLookup world(c.before);
        const auto learn = [&] { ASSERT_NE(world.named(QStringLiteral("Drama")), nullptr); };
        if (!c.learnLate)
            learn();
        c.after(world);
        if (c.learnLate)
            learn();
        bool didAdd = false;
        CBItem* answer = world.named(kHorror, &didAdd);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(didAdd, !c.held);
        const std::vector<Object*> holders = world.holding(world.context, kHorror);
        ASSERT_FALSE(holders.empty());
        EXPECT_EQ(holders.back(), answer);
        EXPECT_EQ(holders.size(), 1u) << "no second object holds a name one held already";
    }
}

TEST(RememberedAbsentTest, ANameNoOneHoldsIsKnownNewWithoutAskingTheStore)
{
    FirstLookup world([](FirstLookup& w) { w.savedByDocument(QStringLiteral("Drama")); });
    ASSERT_NE(world.named(QStringLiteral("Comedy")), nullptr);
    EXPECT_EQ(world.index.find(kGenre, kHorrorTerms), std::optional<Object*>(nullptr));
    // A stored name is held: the index cannot answer it before the store did once.
    EXPECT_EQ(world.index.find(kGenre, {{QStringLiteral("DisplayName"), Value("Drama")}}),
              std::nullopt);
    // Nothing is known once values came back past the reports, until nothing is unsaved.
    world.insertedHere(QStringLiteral("Western"));
    world.context.refresh(*world.storedHere(QStringLiteral("Drama")));
    EXPECT_EQ(world.index.find(kGenre, kHorrorTerms), std::nullopt);
    ASSERT_TRUE(world.context.save());
    EXPECT_EQ(world.index.find(kGenre, kHorrorTerms), std::optional<Object*>(nullptr));
}

} // namespace
