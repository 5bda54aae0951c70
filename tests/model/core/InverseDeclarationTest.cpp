// Every relationship names an inverse that exists on its destination and names it back: a
// one-way reference would dangle once its target's deletion is saved or merged.

#include "FixtureModel.h"

#include "model/core/ClassBuilder.h"
#include "model/core/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cv::model;

namespace
{

class Shelf : public Object
{
    CV_REFLECTABLE
public:
    QString m_name;
    ObjectSet m_volumes;
};

class Volume : public Object
{
    CV_REFLECTABLE
public:
    QString m_title;
    Shelf* m_shelf = nullptr;
    Shelf* m_previousShelf = nullptr;
};

using Info = std::unique_ptr<const ClassInfo>;

// The defaults describe a pair that agrees, so a test case breaks one link by changing one
// argument. `inverse` is the property on the destination that should point back.
Info shelf(const char* inverse = "Shelf", const char* destination = "Volume")
{
    return ClassBuilder<Shelf>("Shelf", "Shelf")
        .attr("Name", &Shelf::m_name)
        .toMany("Volumes", &Shelf::m_volumes, destination, inverse)
        .build();
}

Info volume(const char* inverse = "Volumes", bool withPreviousShelf = false)
{
    ClassBuilder<Volume> builder("Volume", "Volume");
    // The alias gives the to-one a second name, so `shelf("Case")` still leads back to the
    // property Shelf.
    builder.attr("Title", &Volume::m_title)
        .toOne("Shelf", &Volume::m_shelf, "Shelf", inverse)
        .alias("Case", "Shelf");
    if (withPreviousShelf) // a second reference claiming the same inverse
        builder.toOne("PreviousShelf", &Volume::m_previousShelf, "Shelf", "Volumes");
    return builder.build();
}

} // namespace

const ClassInfo& Shelf::staticClassInfo()
{
    static const Info info = shelf();
    return *info;
}

const ClassInfo& Volume::staticClassInfo()
{
    static const Info info = volume();
    return *info;
}

TEST(InverseDeclaration, RelationshipsWithoutAMatchingInverseAreRefused)
{
    // Each declaration sits in a lambda so that it runs, and may throw, only inside the
    // expectation in the loop. The infos are temporaries that last to the end of the full
    // expression, so the raw pointers stay valid while the unnamed registry exists.
    const struct {
        const char* name;
        std::function<void()> declare;
        bool refused;
    } cases[] = {
        {"both sides name each other",
         [] {
             ClassRegistry{shelf().get(), volume().get()};
         },
         false},
        {"an inverse named through an alias points back",
         [] {
             ClassRegistry{shelf("Case").get(), volume().get()};
         },
         false},
        {"a to-one without an inverse",
         [] {
             // No registry takes part here, so the refusal has to come from the builder itself.
             ClassBuilder<Volume>("Volume", "Volume")
                 .toOne("Shelf", &Volume::m_shelf, "Shelf")
                 .build();
         },
         true},
        {"a to-many without an inverse",
         [] {
             ClassBuilder<Shelf>("Shelf", "Shelf")
                 .toMany("Volumes", &Shelf::m_volumes, "Volume")
                 .build();
         },
         true},
        {"an empty inverse for one entity",
         [] {
             // The default inverse is acceptable; the blank override for a single entity must be
             // enough to refuse the class.
             ClassBuilder<Volume>("Volume", "Volume")
                 .toOne("Shelf", &Volume::m_shelf, "Shelf", "Volumes")
                 .inverseForEntity("Scroll", QString())
                 .build();
         },
         true},
        {"the inverse is missing on the destination",
         [] {
             ClassRegistry{shelf().get(), volume("Books").get()};
         },
         true},
        {"the inverse is an attribute",
         [] {
             ClassRegistry{shelf().get(), volume("Name").get()};
         },
         true},
        {"the inverse names another property back",
         [] {
             // Volumes names Shelf as its inverse, while both Shelf and PreviousShelf name
             // Volumes. The first link agrees in both directions, the second does not.
             ClassRegistry{shelf().get(), volume("Volumes", true).get()};
         },
         true},
        {"the destination is not registered", [] { ClassRegistry{volume().get()}; }, true},
        {"the destination entity is misspelt",
         [] {
             // Volumes is the property and Volume the entity, so neither registered entity matches
             // this destination.
             ClassRegistry{shelf("Shelf", "Volumes").get(), volume().get()};
         },
         true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        if (tc.refused)
            EXPECT_THROW(tc.declare(), ClassDeclarationError);
        else
            EXPECT_NO_THROW(tc.declare());
    }
}

TEST(InverseDeclaration, SiblingEntitiesOfOneClassAreNotSubentitiesOfEachOther)
{
    // One pick-list class stands for "Genre", "Tag" and "Frequency".
    const ClassRegistry& classes = fixture::fixtureClasses();
    // An entity counts as its own subentity, and Item is an ancestor of Tag. Sharing a C++ class
    // must not make Tag a Genre, so comparing classes alone would give the wrong answer.
    EXPECT_TRUE(classes.isSubentity(u"Tag", u"Tag"));
    EXPECT_TRUE(classes.isSubentity(u"Tag", u"Item"));
    EXPECT_FALSE(classes.isSubentity(u"Tag", u"Genre"));
    EXPECT_FALSE(classes.isSubentity(u"Genre", u"Frequency"));
}
