// Find-or-create answering from the answers an import remembers: every answer must be the one a
// fetch gives at that moment, whatever happened to the remembered object or its name since.

#include "EntityStoreFixture.h"

#include "model/core/MatchIndex.h"
#include "model/entities/CBItem.h"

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
    RememberedMatchTest() { context.setMatchIndex(&index); }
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
    MatchIndex index;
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

} // namespace
