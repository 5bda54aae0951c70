/*
 * Builds a linked set of comics, people and pick-list values in an in-memory context, ready for
 * tests to query. The constructor makes the shared objects first, because the comics, credits and
 * characters refer to them. Links are set from one side through key-value calls, and the tests
 * read them from the other side too, so they depend on the inverses being kept up.
 */
#pragma once

// A small collection for key-path and predicate tests.

#include "FixtureModel.h"
#include "support/model/InMemoryContext.h"

namespace cv::model::fixture
{

struct Library {
    test::InMemoryContext context{fixtureClasses()};

    FxSeries* harbor = nullptr;
    FxPerson* writer = nullptr;
    FxPerson* hero = nullptr;
    FxLookup* crime = nullptr;
    FxLookup* weekly = nullptr;
    FxComic* first = nullptr;  // "Café Noir", writer credit, the hero, genre crime, series
    FxComic* second = nullptr; // "The Silent HARBOR", the hero, no credits, tavid "0"
    FxComic* third = nullptr;  // no title, no series, nothing

    Library()
    {
        harbor = lookup<FxSeries>(u"Series", QStringLiteral("Harbor"));
        weekly = lookup<FxLookup>(u"Frequency", QStringLiteral("Weekly"));
        harbor->setValueForKey(u"Frequency", Value(weekly));
        writer = lookup<FxPerson>(u"CreditPerson", QStringLiteral("Ann Writer"));
        hero = lookup<FxPerson>(u"CharacterPerson", QStringLiteral("Nightowl"));
        crime = lookup<FxLookup>(u"Genre", QStringLiteral("Crime"));

        first = comic(QStringLiteral("Café Noir"), 2);
        // The first comic joins the series before the second, and tests expect the titles of the
        // series in that order.
        first->setValueForKey(u"Series", Value(harbor));
        first->setValueForKey(u"TAVID", QStringLiteral("123"));
        first->setValueForKey(u"searchText", QStringLiteral("café noir harbor ann writer"));
        first->perform(u"addGenresObject:", {Value(crime)});
        // Two credits for one person under different roles let tests tell distinct roles from
        // distinct people.
        credit(first, writer, 1);
        credit(first, writer, 3);
        appearance(first, hero);

        second = comic(QStringLiteral("The Silent HARBOR"), 1);
        second->setValueForKey(u"Series", Value(harbor));
        second->setValueForKey(u"TAVID", QStringLiteral("0"));
        appearance(second, hero);

        third = comic(QString(), 4);
    }

    template <class T>
    T* lookup(QStringView entity, const QString& name)
    {
        // The entity is passed along with the type because one class can serve several entities,
        // as FxLookup does for Genre and Frequency.
        auto* o = context.insert<T>(entity);
        o->setValueForKey(u"DisplayName", name);
        return o;
    }
    FxComic* comic(const QString& title, qint64 status)
    {
        auto* c = context.insert<FxComic>(u"Comic");
        c->setTitle(title);
        c->setValueForKey(u"CollectionStatus", status);
        // The ID comes from the number of changes recorded so far, so it can shift when the setup
        // changes; compare against the stored value, not a fixed number.
        c->setValueForKey(u"UniqueID", static_cast<qint64>(context.changes.size()));
        return c;
    }
    void credit(FxComic* c, FxPerson* person, qint64 role)
    {
        auto* cr = context.insert<FxCreator>(u"Creator");
        cr->setValueForKey(u"RoleID", role);
        cr->setValueForKey(u"CreditPerson", Value(person));
        c->perform(u"addCreatorsObject:", {Value(cr)});
    }
    void appearance(FxComic* c, FxPerson* person)
    {
        auto* ch = context.insert<FxCharacter>(u"Character");
        ch->setValueForKey(u"CharacterPerson", Value(person));
        // Linked from the to-one side, unlike a credit, which is added through the comic's
        // to-many.
        ch->setValueForKey(u"Comic", Value(c));
    }
};

} // namespace cv::model::fixture
