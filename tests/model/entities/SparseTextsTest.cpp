// Rarely set texts held outside the object: nil, empty and set values through keys, undo, saving,
// another context and a duplicate, on a real store.

#include "EntityStoreFixture.h"

#include "model/core/SparseText.h"
#include "model/core/ValueTraits.h"
#include "model/entities/CBComic.h"

#include <gtest/gtest.h>

using namespace cv::model;

namespace
{

// Checks that a text held as a SparseText, and the comic keys listed in keys, tell nil, empty and
// set apart. The first test works on a bare SparseText without a store. The others use
// SparseTextsTest and go mostly through valueForKey and setValueForKey, where a Value without
// content stands for nil. The last test saves first and takes the object IDs, then reopens the
// store and repeats one set of checks in the main context and in a background one.
TEST(SparseText, NilEmptyAndSetStayApart)
{
    struct Case {
        const char* name;
        QString value;
        bool null;
        bool empty;
    };
    // isEmpty() is true for both of the first two rows, so only isNull() and isAllocated()
    // separate nil from empty.
    const Case cases[] = {{"nil", QString(), true, true},
                          {"empty", QStringLiteral(""), false, true},
                          {"text", QStringLiteral("A"), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SparseText text;
        text = c.value;
        EXPECT_EQ(text.isNull(), c.null);
        EXPECT_EQ(text.isEmpty(), c.empty);
        EXPECT_EQ(text.isAllocated(), !c.null) << "nothing is allocated for nil";
        // QString's own == takes a null and an empty string as equal, so a plain comparison could
        // not tell the first two rows apart.
        EXPECT_TRUE(ValueTraits<SparseText>::same(text, c.value));
        // Taken before the text changes, so a copy that shared its storage would read "changed"
        // below.
        const SparseText copy = text;
        text = QStringLiteral("changed");
        EXPECT_TRUE(ValueTraits<QString>::same(copy.text(), c.value)) << "a copy is its own";
        text = QString();
        EXPECT_FALSE(text.isAllocated()) << "back to nil frees the text";
    }
}

class SparseTextsTest : public ::testing::Test
{
protected:
    // Asks the fixture on each call, so a test that has called reopen() gets the context that is
    // current then.
    Context& context() { return fixture.main(); }
    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context()));
    }
    // Sparse keys of the comic and its parents, each with the value set in the cases below.
    static constexpr const char16_t* keys[] = {u"IssueExtension", u"TitleSort", u"UserText2"};

    cv::test::EntityStoreFixture fixture;
};

TEST_F(SparseTextsTest, KeysReadNilUntilSetAndKeepEmptyApart)
{
    CBComic* comic = newComic();
    for (const char16_t* key : keys) {
        SCOPED_TRACE(QString::fromUtf16(key).toStdString());
        EXPECT_TRUE(comic->valueForKey(key).isNil());
        comic->setValueForKey(key, Value(QStringLiteral("")));
        EXPECT_TRUE(comic->valueForKey(key).isString()) << "empty is a value, not nil";
        comic->setValueForKey(key, Value(QStringLiteral("x")));
        EXPECT_EQ(comic->valueForKey(key).toString(), QStringLiteral("x"));
        // Setting a nil Value takes the key back to unset, here from a text and not from a fresh
        // comic.
        comic->setValueForKey(key, Value());
        EXPECT_TRUE(comic->valueForKey(key).isNil());
    }
    comic->setIssueExtension(QStringLiteral("B"));
    EXPECT_EQ(comic->IssueExtension(), QStringLiteral("B"));
    // Only the last character is compared, so the check does not depend on what the derived key
    // puts before the extension.
    EXPECT_EQ(comic->valueForKey(u"issueFull").toString().right(1), QStringLiteral("B"))
        << "a derived key reads the sparse text as it reads a plain one";
}

TEST_F(SparseTextsTest, UndoRestoresNilAndTheValueBefore)
{
    CBComic* comic = newComic();
    comic->setValueForKey(u"TitleSort", Value(QStringLiteral("first")));
    // Drops the steps made so far, so the two changes below are the ones undone, the newest first:
    // UserText2 goes from "set" to nil, then TitleSort from "second" to "first".
    fixture.environment.undo.clear();
    comic->setValueForKey(u"TitleSort", Value(QStringLiteral("second")));
    comic->setValueForKey(u"UserText2", Value(QStringLiteral("set")));
    ASSERT_TRUE(fixture.environment.undo.undoLast());
    EXPECT_TRUE(comic->valueForKey(u"UserText2").isNil());
    ASSERT_TRUE(fixture.environment.undo.undoLast());
    EXPECT_EQ(comic->valueForKey(u"TitleSort").toString(), QStringLiteral("first"));
}

TEST_F(SparseTextsTest, SavedValuesReloadInEveryContextAndDuplicate)
{
    CBComic* set = newComic();
    CBComic* unset = newComic();
    for (const char16_t* key : keys)
        set->setValueForKey(key, Value(QString::fromUtf16(key) + QStringLiteral(" value")));
    // Replaces the text the loop set, so the saved comic holds an empty text beside two filled
    // ones.
    set->setValueForKey(u"UserText2", Value(QStringLiteral("")));
    ASSERT_TRUE(context().save());
    // Only the IDs are used after reopen(); both comics are fetched again through them.
    const ObjectId setId = set->objectID();
    const ObjectId unsetId = unset->objectID();

    // A failed ASSERT returns from this lambda only, so the second context is still checked when
    // the first one fails.
    auto check = [&](Context& where) {
        auto* reloaded = dynamic_cast<CBComic*>(where.objectWithID(setId));
        auto* empty = dynamic_cast<CBComic*>(where.objectWithID(unsetId));
        ASSERT_NE(reloaded, nullptr);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(reloaded->valueForKey(u"IssueExtension").toString(),
                  QStringLiteral("IssueExtension value"));
        EXPECT_EQ(reloaded->valueForKey(u"TitleSort").toString(),
                  QStringLiteral("TitleSort value"));
        for (const char16_t* key : keys)
            EXPECT_TRUE(empty->valueForKey(key).isNil()) << QString::fromUtf16(key).toStdString();
        auto* copy = dynamic_cast<CBComic*>(CBItem::duplicate(*reloaded, where));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->valueForKey(u"TitleSort").toString(), QStringLiteral("TitleSort value"));
        // Writing to the duplicate must leave the text of the comic it came from unchanged.
        copy->setValueForKey(u"TitleSort", Value(QStringLiteral("only the copy")));
        EXPECT_EQ(reloaded->valueForKey(u"TitleSort").toString(),
                  QStringLiteral("TitleSort value"));
    };
    fixture.reopen();
    check(context());
    Context background(fixture.store(), fixture.mapping(), Context::Role::Background);
    background.setEnvironment(&fixture.environment);
    check(background);
}

} // namespace
