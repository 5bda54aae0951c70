/*
 * Builds the records that the proxy tests edit, all in the main context of one store per test. The
 * helpers stack up: comic() and credit() cast what insert() makes, and credit() takes its person
 * from named() before it appends itself to the owner's ranked list. Making records can leave steps
 * on the undo stack, so a test calls startEdit() after the setup and before the edit whose undo it
 * counts or reverts.
 */
#pragma once

// A store with comics, pick-list values and credits to build edit proxies over.

#include "../entities/EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/RankedLists.h"
#include "model/proxies/CBProxyItem.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

namespace cv::test
{

class ProxyFixture : public ::testing::Test
{
protected:
    ProxyFixture()
    {
        metadata.init();
        metadata.initFieldNameMetadata();
    }

    model::Context& main() { return fixture.main(); }
    model::CBItem* insert(const QString& entity)
    {
        return model::CBItem::newObjectWithEntityName(entity, main());
    }
    model::CBComic* comic()
    {
        return dynamic_cast<model::CBComic*>(insert(QStringLiteral("Comic")));
    }
    // Asking twice for one name gives the same object, which is how several credits come to share
    // a person.
    model::CBItem* named(const QString& entity, const QString& name)
    {
        return model::CBItem::objectWithEntityNameAndProperty(entity, QStringLiteral("DisplayName"),
                                                              model::Value(name), main());
    }
    model::CBCreator* credit(model::CBItem* owner, const QString& person, int roleID)
    {
        auto* c = dynamic_cast<model::CBCreator*>(insert(QStringLiteral("Creator")));
        c->setValueForKey(u"CreditPerson", model::Value(static_cast<model::Reflectable*>(
                                               named(QStringLiteral("CreditPerson"), person))));
        c->setValueForKey(u"RoleID", model::Value(qint64(roleID)));
        // Joins the ranked list and not just the relation: the first credit of a comic reads Rank
        // 1 afterwards.
        model::RankedLists::append(*owner, u"Creators", *c);
        return c;
    }
    static void hold(model::Object* item, QStringView key, model::Object* value)
    {
        // The property is dereferenced unchecked, so key must name a to-many relation of the
        // item's entity; the same holds for holds().
        item->addToMany(*item->propertyNamed(key), value);
    }
    static bool holds(const model::Object* item, QStringView key, const model::Object* value)
    {
        return item->toMany(*item->propertyNamed(key)).contains(value);
    }
    static model::ObjectList list(std::initializer_list<model::Object*> objects)
    {
        model::ObjectList result;
        for (model::Object* o : objects)
            result << o;
        return result;
    }
    // Steps recorded since the last clear, then forgets them: an edit starts with a clean stack.
    void startEdit() { fixture.environment.undo.clear(); }
    // False means that nothing was left to undo, which is what ends a loop over it.
    bool undo() { return fixture.environment.undo.undoLast(); }
    size_t undoGroups() const { return fixture.environment.undo.groups.size(); }

    EntityStoreFixture fixture;
    CBComicApplicationDelegate metadata;
};

} // namespace cv::test
