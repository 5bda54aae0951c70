/*
 * Chooses icon file names by searching a display name for known words in two fixed tables. Each
 * lookup walks its table from the top and returns at the first match, so the order of rows decides
 * between names that fit several. Publishers are compared in lower case and fall back to a generic
 * icon, while languages and countries are compared as written and fall back to an empty string.
 */
#include "foundation/PickListIcons.h"

#include "foundation/CBDebugger.h"

#include <array>
#include <initializer_list>

namespace cv::PickListIcons
{

namespace
{

// One row of the publisher table: a test and the two image sizes it leads to. The test is a plain
// function pointer, which the lambdas convert to because they capture nothing.
struct PublisherLogo {
    bool (*matches)(const QString& lowerName);
    const char* small;
    const char* large;
};

// The words may stand anywhere, in any order and inside longer words, and must be given in lower
// case, since the name has already been lowered.
bool containsAll(const QString& name, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (!name.contains(QLatin1String(word)))
            return false;
    }
    return true;
}

// Tested in order on the lower-cased name; the first match wins.
const std::array<PublisherLogo, 16> kPublisherLogos = {{
    {[](const QString& n) { return containsAll(n, {"archie"}); }, "archie16.jpg", "archie24.jpg"},
    {[](const QString& n) { return containsAll(n, {"aspen"}); }, "aspen16.jpg", "aspen24.jpg"},
    {[](const QString& n) { return containsAll(n, {"avatar"}); }, "avatar16.jpg", "avatar24.jpg"},
    {[](const QString& n) { return containsAll(n, {"bongo"}); }, "bongo16.jpg", "bongo24.jpg"},
    {[](const QString& n) { return containsAll(n, {"boom"}); }, "boom16.jpg", "boom24.jpg"},
    {[](const QString& n) {
         // Both words are required, so a name with only "dark" or only "horse" does not get this
         // logo.
         return containsAll(n, {"dark", "horse"});
     },
     "darkhorse16.jpg", "darkhorse24.jpg"},
    {[](const QString& n) { return n.startsWith(QLatin1String("dc")); }, "dc16.jpg", "dc24.jpg"},
    {[](const QString& n) { return containsAll(n, {"dynamite"}); }, "dynamite16.jpg",
     "dynamite24.jpg"},
    {[](const QString& n) { return n.startsWith(QLatin1String("gg")); }, "ggstudio16.jpg",
     "ggstudio24.jpg"},
    {[](const QString& n) {
         // "IDW Publishing" matches, but "IDW" alone falls through to the generic icon.
         return containsAll(n, {"idw", "publishing"});
     },
     "idw16.jpg", "idw24.jpg"},
    {[](const QString& n) { return containsAll(n, {"image"}); }, "image16.jpg", "image24.jpg"},
    {[](const QString& n) { return containsAll(n, {"marvel"}); }, "marvel16.jpg", "marvel24.jpg"},
    {[](const QString& n) {
         // "oni" is short enough to occur inside other words, as in "harmonic"; asking for "press"
         // too narrows the match.
         return containsAll(n, {"oni", "press"});
     },
     "oni16.jpg", "oni24.jpg"},
    {[](const QString& n) { return containsAll(n, {"top shelf"}); }, "topshelf16.jpg",
     "topshelf24.jpg"},
    {[](const QString& n) { return containsAll(n, {"valiant"}); }, "valiant16.jpg",
     "valiant24.jpg"},
    {[](const QString& n) { return containsAll(n, {"zenescope"}); }, "zenescope16.jpg",
     "zenescope24.jpg"},
}};

const char* const kGenericSmall = "GenericFolderIcon-16x16.png";
const char* const kGenericLarge = "unknown-15x15.png";

// One row of the flag table; any one of its words is enough, unlike containsAll, which needs them
// all.
struct Flag {
    std::array<const char*, 4> words; // unused places are null
    const char* image;
};

// Tested in order; "English (USA)" must come before "English".
const std::array<Flag, 16> kFlags = {{
    {{"Australian", "Australia"}, "aus.jpg"},
    {{"Belgian", "Belgium"}, "be.jpg"},
    {{"Canadian", "Canada"}, "can.jpg"},
    {{"Danish", "Denmark"}, "dk.jpg"},
    {{"French", "France"}, "fr.jpg"},
    {{"Japanese", "Japan"}, "jap.jpg"},
    {{"German", "Germany"}, "ger.jpg"},
    {{"Indian", "India"}, "ind.jpg"},
    {{"Italian", "Italy"}, "it.jpg"},
    {{"Dutch", "Netherlands"}, "nl.jpg"},
    {{"Russian", "Russia"}, "ru.jpg"},
    {{"Spanish", "Spain"}, "sp.jpg"},
    {{"Swedish", "Sweden"}, "swe.jpg"},
    {{"Swiss", "Switzerland"}, "swi.jpg"},
    {{"English (USA)", "USA"}, "usa.jpg"},
    {{"English", "UK", "Great Britain", "United Kingdom"}, "uk.jpg"},
}};

} // namespace

QString publisherIconFile(const QString& displayName, bool forTemplate)
{
    CV_DEBUG(QStringLiteral("publisher %1").arg(displayName));
    // The words in the table are lower case, so "DC Comics" becomes "dc comics" and passes the
    // test for a leading "dc".
    const QString name = displayName.toLower();
    for (const PublisherLogo& logo : kPublisherLogos) {
        if (logo.matches(name))
            return QString::fromLatin1(forTemplate ? logo.large : logo.small);
    }
    return QString::fromLatin1(forTemplate ? kGenericLarge : kGenericSmall);
}

QString languageIconFile(const QString& displayName)
{
    // Row order also settles mixed names: "French (Canada)" gives can.jpg, because the Canadian
    // row comes before the French one.
    for (const Flag& flag : kFlags) {
        for (const char* word : flag.words) {
            // The null test must come first: a QLatin1String made from null is empty, and every
            // string contains the empty string, so the unused places of the first row would match
            // any name.
            if (word && displayName.contains(QLatin1String(word)))
                return QString::fromLatin1(flag.image);
        }
    }
    return {};
}

} // namespace cv::PickListIcons
