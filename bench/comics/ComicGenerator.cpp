/*
 * Fills a store with comics whose field values all follow from the running number i, with no
 * randomness, so the same count gives the same values again. The pick lists, persons and
 * characters are created and saved first, and each comic then chooses from them by taking i modulo
 * the list's length. Comics are saved in batches, and a failed save throws and ends the
 * generation.
 */
#include "ComicGenerator.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "model/store/Context.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

namespace cv::bench
{

using namespace cv::model;

namespace
{

constexpr int kSeries = 800;
constexpr int kPublishers = 60;
constexpr int kPersons = 4000;
constexpr int kCharacters = 3000;
constexpr int kGenres = 30;
constexpr int kBatch = 5000;

// The cast hands Value the object as its Reflectable base, the form in which the relationships
// below are set.
Value ref(Object* o)
{
    return Value(static_cast<Reflectable*>(o));
}

// Names run from prefix0 to prefix(n-1) in list order, so an index into the result is also the
// number in the name.
std::vector<Object*> values(Context& context, const char* entity, const QString& prefix, int n)
{
    std::vector<Object*> list;
    list.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        list.push_back(CBItem::newObjectWithEntityNameWithDisplayName(
            QString::fromLatin1(entity), prefix + QString::number(i), context));
    return list;
}

// Sixteen words, matching the `% 16` in the title below, give 256 pairs before a pair repeats.
const char* const kWords[] = {"Amazing",  "Dark",  "Night",  "Spider", "Knight", "Return",
                              "Secret",   "Wars",  "Legend", "Shadow", "Origin", "Crisis",
                              "Infinite", "Earth", "Hidden", "Tales"};

} // namespace

// Shared with the benchmark, whose lookups by name find the generated persons only while both
// sides build the name here.
QString personName(int i)
{
    return QStringLiteral("Person %1").arg(i);
}

void generateComics(Context& context, int count)
{
    const auto series = values(context, "Series", QStringLiteral("Series "), kSeries);
    const auto publishers = values(context, "Publisher", QStringLiteral("Publisher "), kPublishers);
    const auto genres = values(context, "Genre", QStringLiteral("Genre "), kGenres);
    // The bare counts from here on return as the modulus where a comic picks its entry. A modulus
    // larger than its list would index past the end, so change both together.
    const auto formats = values(context, "Format", QStringLiteral("Format "), 8);
    const auto conditions = values(context, "Condition", QStringLiteral("Condition "), 10);
    const auto languages = values(context, "Language", QStringLiteral("Language "), 5);
    const auto stores = values(context, "Store", QStringLiteral("Store "), 20);
    const auto arcs = values(context, "StoryArc", QStringLiteral("Arc "), 300);
    const auto imprints = values(context, "Imprint", QStringLiteral("Imprint "), 40);
    // Built apart from values() because the names must come from personName().
    std::vector<Object*> persons;
    for (int i = 0; i < kPersons; ++i)
        persons.push_back(CBItem::newObjectWithEntityNameWithDisplayName(
            QStringLiteral("CreditPerson"), personName(i), context));
    const auto characters =
        values(context, "CharacterPerson", QStringLiteral("Character "), kCharacters);
    if (!context.save())
        throw std::runtime_error("saving the pick lists failed");

    for (int i = 0; i < count; ++i) {
        auto* comic = dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context));
        // Publisher and imprint are picked by s, not i, so all comics of a series share them: 850
        // and 1650 both give series 50, publisher 50 and imprint 10.
        const int s = i % kSeries;
        // For i = 35 the words are number 3 and number 35 / 16 = 2, giving "Spider Night 35". The
        // number at the end keeps every title unique.
        const QString title =
            QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(kWords[i % 16]), QLatin1String(kWords[(i / 16) % 16]))
                .arg(i);
        comic->setValueForKey(u"Title", Value(title));
        comic->setValueForKey(u"SubTitle", Value(QStringLiteral("Part %1").arg(i % 7)));
        comic->setValueForKey(u"Plot",
                              Value(QStringLiteral("The plot of %1, told at length.").arg(title)));
        comic->setValueForKey(u"Notes", Value(QStringLiteral("Bought at a fair")));
        // Seven fixed digits and i padded to six make 13: 42 gives 9780000000042. The last digit
        // belongs to i and is no computed check digit.
        comic->setValueForKey(u"ISBN",
                              Value(QStringLiteral("9780000%1").arg(i, 6, 10, QLatin1Char('0'))));
        // Goes up by one each time i has passed through all series: 0 to 799 are issue 1, 800 to
        // 1599 issue 2.
        comic->setValueForKey(u"IssueNumber", Value(i / kSeries + 1));
        if (i % 13 == 0)
            comic->setValueForKey(u"IssueExtension", Value(QStringLiteral("A")));
        comic->setValueForKey(u"PublicationYear", Value(QString::number(1960 + i % 60)));
        comic->setValueForKey(u"PublicationMonth", Value(QString::number(1 + i % 12)));
        // Days stop at 28, so every month and year combination is a real date.
        comic->setValueForKey(u"PublicationDay", Value(QString::number(1 + i % 28)));
        comic->setValueForKey(u"ReleaseYear", Value(QString::number(1960 + i % 60)));
        comic->setValueForKey(u"ReleaseMonth", Value(QString::number(1 + i % 12)));
        comic->setValueForKey(u"ReleaseDay", Value(QString::number(1 + i % 28)));
        comic->setValueForKey(u"PurchaseYear", Value(QString::number(2000 + i % 20)));
        comic->setValueForKey(u"PurchaseMonth", Value(QString::number(1 + i % 12)));
        comic->setValueForKey(u"PurchaseDay", Value(QString::number(1 + i % 28)));
        comic->setValueForKey(u"ReadYear", Value(QString::number(2010 + i % 10)));
        comic->setValueForKey(u"ReadMonth", Value(QString::number(1 + i % 12)));
        comic->setValueForKey(u"ReadDay", Value(QString::number(1 + i % 28)));
        comic->setValueForKey(u"ReadIt", Value(i % 3 == 0));
        comic->setValueForKey(u"ReadTimes", Value(i % 4));
        comic->setValueForKey(u"Rare", Value(i % 50 == 0));
        comic->setValueForKey(u"CoverPrice", Value(1.99 + (i % 5)));
        comic->setValueForKey(u"PurchasePrice", Value(2.5 + (i % 9)));
        comic->setValueForKey(u"CurrentValue", Value(3.0 + (i % 11)));
        comic->setValueForKey(u"NumberOfPages", Value(24 + i % 40));
        comic->setValueForKey(u"CollectionStatus", Value(1 + i % 4));
        comic->setValueForKey(u"Quantity", Value(1));
        comic->setValueForKey(u"MyRating", Value(i % 10));
        comic->setValueForKey(u"TAVID", Value(QString::number(100000 + i)));
        comic->setValueForKey(u"FrontCover", Value(QStringLiteral("%1_f_cover.jpg").arg(i + 1)));
        comic->setValueForKey(u"UserText1", Value(QStringLiteral("Box %1").arg(i % 40)));
        comic->setValueForKey(u"Series", ref(series[size_t(s)]));
        comic->setValueForKey(u"Publisher", ref(publishers[size_t(s % kPublishers)]));
        comic->setValueForKey(u"Format", ref(formats[size_t(i % 8)]));
        comic->setValueForKey(u"Condition", ref(conditions[size_t(i % 10)]));
        comic->setValueForKey(u"Language", ref(languages[size_t(i % 5)]));
        comic->setValueForKey(u"Store", ref(stores[size_t(i % 20)]));
        comic->setValueForKey(u"Imprint", ref(imprints[size_t(s % 40)]));
        // Only multiples of 4 get here, and 300 is itself a multiple of 4, so 75 of the 300 arcs
        // are used.
        if (i % 4 == 0)
            comic->setValueForKey(u"StoryArc", ref(arcs[size_t(i % 300)]));
        // The two picks can coincide: i = 35 gives 35 % 30 = 5 and 35 / 7 = 5.
        comic->addToMany(*comic->propertyNamed(u"Genres"), genres[size_t(i % kGenres)]);
        comic->addToMany(*comic->propertyNamed(u"Genres"), genres[size_t((i / 7) % kGenres)]);
        // The factors and offsets keep the three credits on different persons for every i; i = 1
        // gives 1, 8 and 15. The two characters below never coincide either.
        comic->updateWriter(dynamic_cast<CBCreditPerson*>(persons[size_t(i % kPersons)]));
        comic->updatePenciler(
            dynamic_cast<CBCreditPerson*>(persons[size_t((i * 7 + 1) % kPersons)]));
        comic->updateInker(dynamic_cast<CBCreditPerson*>(persons[size_t((i * 13 + 2) % kPersons)]));
        comic->addCharacter(characters[size_t(i % kCharacters)]);
        comic->addCharacter(characters[size_t((i * 11 + 5) % kCharacters)]);
        // Comes after the fields and credits, since the story is created from the comic as it
        // stands.
        if (i % 10 == 0) {
            auto* story = CBComicStory::createTPBStoryFromComic(*comic, context);
            comic->addToMany(*comic->propertyNamed(u"Stories"), story);
            story->setRank(1);
        }
        comic->autoSetIncrementedIndex();
        // Counts from i + 1, so the first save follows 5,000 comics, not the first one.
        if ((i + 1) % kBatch == 0 && !context.save())
            throw std::runtime_error("saving the comics failed");
    }
    // Saves what the last full batch left over: of 12,000 comics, the final 2,000.
    if (!context.save())
        throw std::runtime_error("saving the comics failed");
}

} // namespace cv::bench
