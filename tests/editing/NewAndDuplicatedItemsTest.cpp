// What a new item and a duplicated item hold of the user's data, over a real store: a new comic
// gets the default value of every user-defined field it has none for; a duplicate shares the
// original's owner and tags and has its own copy of the user-defined values, which survive the
// copy's first save and a fresh read from the file.

#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

// Joins a registry in a private folder with a store whose environment holds the user-defined
// fields. The helpers add fields to that environment and read values back as text, so the tests
// can compare them simply.
class NewAndDuplicatedItemsTest : public testing::Test
{
protected:
    NewAndDuplicatedItemsTest()
        : registry(support.path())
    {
    }

    // Adds a field under a newly generated meta key and returns its definition, which the tests
    // use to ask an item for its value. Without a default value the field is left as created.
    UserDefinedFieldDefinition addField(const QString& name, int type,
                                        const QString& defaultValue = {})
    {
        model::CBUserDefinedField* field = model::UserDefinedFields::addUserDefinedField(
            store.environment.userFields, model::CBUserDefinedField::generateMetaKey(store.main()),
            name, type, u"1;9"_s, 0, store.main());
        if (!defaultValue.isEmpty()) {
            field->setDefaultValue(defaultValue);
            // The field was registered before its default was set, so the environment needs the
            // changed definition before new items can get that default.
            store.environment.userFields.updateUserDefinedField(field->definition());
        }
        return field->definition();
    }
    // An empty result means either that the item has no value for the field or that its text is
    // empty.
    static QString valueText(model::CBItem& item, const UserDefinedFieldDefinition& field)
    {
        const model::CBUserDefinedValue* value =
            item.userDefinedValues().getUserDefinedValueForField(field);
        return value ? value->stringValue() : QString();
    }
    // Finds the object with this display name or makes it, so asking twice for one name gives one
    // object.
    model::Object* named(const QString& entity, const QString& name)
    {
        return model::CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, Value(name),
                                                              store.main());
    }

    // Declared before the registry, whose constructor already needs the folder's path.
    QTemporaryDir support;
    test::FolderRegistry registry;
    test::EditStoreFixture store;
};

TEST_F(NewAndDuplicatedItemsTest, ANewItemGetsTheUserDefinedDefaultsItHasNoValueFor)
{
    const UserDefinedFieldDefinition shelf =
        addField(u"Shelf"_s, UserDefinedFieldType::Text, u"Top shelf"_s);
    const UserDefinedFieldDefinition signedCopy =
        addField(u"Signed"_s, UserDefinedFieldType::Checkbox, u"1"_s);
    const UserDefinedFieldDefinition box = addField(u"Box"_s, UserDefinedFieldType::Text);

    // A newly made comic does not have the defaults yet; the call to setFieldDefaults brings them
    // in.
    auto* fresh =
        dynamic_cast<CBComic*>(model::CBItem::newObjectWithEntityName(u"Comic"_s, store.main()));
    fresh->setFieldDefaults(registry);
    EXPECT_EQ(valueText(*fresh, shelf), u"Top shelf"_s);
    // Only checked for having some text, since the text form of a ticked box does not matter here.
    EXPECT_FALSE(valueText(*fresh, signedCopy).isEmpty());
    EXPECT_TRUE(valueText(*fresh, box).isEmpty()) << "a field without a default stays empty";

    // A value the item has already is left alone.
    auto* given =
        dynamic_cast<CBComic*>(model::CBItem::newObjectWithEntityName(u"Comic"_s, store.main()));
    // Added before the defaults are applied, so "Top shelf" would replace it if the item's own
    // values were not looked at first.
    given->userDefinedValues().addUserDefinedValueFromString(u"Bottom"_s, shelf);
    given->setFieldDefaults(registry);
    EXPECT_EQ(valueText(*given, shelf), u"Bottom"_s);
    ASSERT_TRUE(store.main().save());
    EXPECT_EQ(valueText(*fresh, shelf), u"Top shelf"_s) << "saved with the item";
}

TEST_F(NewAndDuplicatedItemsTest, ADuplicateKeepsOwnerTagsAndUserDefinedValuesAfterSaving)
{
    // Neither field has a default, so a value found on the copy can only come from the original.
    const UserDefinedFieldDefinition shelf = addField(u"Shelf"_s, UserDefinedFieldType::Text);
    const UserDefinedFieldDefinition bought = addField(u"Bought"_s, UserDefinedFieldType::Date);
    CBComic* original = store.comic(u"Original"_s);
    original->setValueForKey(u"Owner", Value(named(u"Owner"_s, u"Kim"_s)));
    model::ObjectSet tags;
    tags.insert(named(u"Tag"_s, u"Signed"_s));
    tags.insert(named(u"Tag"_s, u"Graded"_s));
    // The two tags are collected in a set and handed over as a list, the form in which a Value
    // takes several objects.
    original->setValueForKey(u"Tags", Value(model::ObjectList(tags.begin(), tags.end())));
    original->setValueForKey(u"PurchaseYear", Value(u"2011"_s));
    original->userDefinedValues().addUserDefinedValueFromString(u"Left"_s, shelf);
    original->userDefinedValues().addUserDefinedValueFromString(u"2011-03-04"_s, bought);
    // The original is saved first, so the copy is made from stored data as well as from what is in
    // memory.
    ASSERT_TRUE(store.main().save());
    // The date's text may differ from what was typed, so the copy is compared with the original's
    // own text.
    const QString boughtText = valueText(*original, bought);
    ASSERT_FALSE(boughtText.isEmpty());

    auto* copy = dynamic_cast<CBComic*>(model::CBItem::duplicate(*original, store.main()));
    ASSERT_NE(copy, nullptr);
    // The copy's first save comes before the checks, because values that existed only until that
    // save would otherwise pass unnoticed.
    ASSERT_TRUE(store.main().save());
    EXPECT_NE(copy->uniqueID(), original->uniqueID());
    EXPECT_EQ(copy->valueForKeyPath(u"Owner.DisplayName").toString(), u"Kim"_s);
    // Compares the objects themselves, since a copied owner named Kim would pass the check by
    // name.
    EXPECT_EQ(copy->valueForKey(u"Owner").toObject(), original->valueForKey(u"Owner").toObject())
        << "the owner is shared, not copied";
    EXPECT_EQ(copy->valueForKey(u"Tags").toObjects().size(), 2);
    EXPECT_EQ(copy->valueForKey(u"PurchaseYear").toString(), u"2011"_s);
    EXPECT_EQ(valueText(*copy, shelf), u"Left"_s);
    EXPECT_EQ(valueText(*copy, bought), boughtText);
    // Still two tags in the whole store, so the copy refers to the original's tags and made none
    // of its own.
    EXPECT_EQ(store.main().fetch({u"Tag"_s}).objects.size(), 2u);

    // Read again from what the copy stored.
    copy->userDefinedValues().invalidate();
    // The values held in memory were just invalidated, so the text checked next has to come from
    // the copy's stored form.
    copy->loadFromUDFXML();
    EXPECT_EQ(valueText(*copy, shelf), u"Left"_s);
    EXPECT_EQ(valueText(*original, shelf), u"Left"_s) << "the original keeps its own";
}

} // namespace
} // namespace cv
