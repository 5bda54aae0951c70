/*
 * Fills a fresh database with its starting pick-list values. The values live in one table, built
 * on first use and then shared, and initializeDatabase() walks it to insert an item for each
 * entry. To change what a new database contains, only the table needs editing, as long as each
 * entity name is known to the context.
 */
#include "document/NewDatabaseContents.h"

#include "model/core/ObjectContext.h"
#include "model/core/Value.h"
#include "model/entities/CBItem.h"

#include <stdexcept>

namespace cv::document::NewDatabaseContents
{

namespace
{

// Builds a list whose sort names equal the display names. The texts are read as Latin-1, so a name
// with characters outside it needs QStringLiteral entries, written out as for "Condition".
DefaultPickList named(const char* entity, std::initializer_list<const char*> names)
{
    DefaultPickList list{QString::fromLatin1(entity), {}};
    for (const char* name : names)
        list.values.push_back({QString::fromLatin1(name), QString::fromLatin1(name)});
    return list;
}

std::vector<DefaultPickList> makeDefaults()
{
    // Sort names compare as text, so the condition grades are padded to three digits: "020 Good"
    // comes before "100 Mint", whereas "20" would come after "100". A new grade needs the same
    // width.
    return {
        named("Genre", {"Adventure", "Comedy", "Crime", "Fantasy", "Horror", "Science Fiction",
                        "Thriller", "War"}),
        named("Format", {"Album", "Comic", "Digest", "Graphic Novel", "Hardcover", "Magazine",
                         "Prestige/Squarebound", "Tabloid/Treasury", "Trade Paperback"}),
        named("Publisher", {"Dark Horse Comics", "DC Comics", "Image Comics", "Marvel Comics"}),
        DefaultPickList{QStringLiteral("Condition"),
                        {
                            {QStringLiteral("Poor"), QStringLiteral("005 Poor")},
                            {QStringLiteral("Fair"), QStringLiteral("010 Fair")},
                            {QStringLiteral("Good"), QStringLiteral("020 Good")},
                            {QStringLiteral("Very Good"), QStringLiteral("040 Very Good")},
                            {QStringLiteral("Fine"), QStringLiteral("060 Fine")},
                            {QStringLiteral("Very Fine"), QStringLiteral("080 Very Fine")},
                            {QStringLiteral("Near Mint"), QStringLiteral("094 Near Mint")},
                            {QStringLiteral("Mint"), QStringLiteral("100 Mint")},
                        }},
        named("Frequency",
              {"Bi-Weekly", "Daily", "Irregular", "Monthly", "Quarterly", "Weekly", "Yearly"}),
        named("Country",
              {"Australia", "Belgium", "Canada", "Denmark", "France", "Germany", "Great Britain",
               "India", "Italy", "Netherlands", "Russia", "Spain", "Sweden", "Switzerland", "USA"}),
        named("Language", {"Danish", "Dutch", "English", "French", "German", "Italian", "Russian",
                           "Spanish", "Swedish"}),
    };
}

} // namespace

const std::vector<DefaultPickList>& defaultPickLists()
{
    // The static is built once, on the first call, and lives until the program ends, so callers
    // may keep the reference.
    static const std::vector<DefaultPickList> lists = makeDefaults();
    return lists;
}

void initializeDatabase(model::ObjectContext& context)
{
    // The loop makes no check of its own for values already present, so it belongs on a context
    // that has not been filled yet. If it throws halfway, the items inserted before stay in the
    // context, and the caller should not save it.
    for (const DefaultPickList& list : defaultPickLists()) {
        for (const DefaultValue& value : list.values) {
            model::CBItem* item = model::CBItem::newObjectWithEntityNameWithDisplayName(
                list.entity, value.displayName, context);
            // Every entity here belongs to the collection's classes; a context without them
            // cannot hold a database of ours.
            if (!item)
                throw std::logic_error("unknown pick-list entity " + list.entity.toStdString());
            // Creation takes only the display name, so the sort name is set afterwards; "Mint"
            // gets "100 Mint" here.
            item->setValueForKey(u"SortName", model::Value(value.sortName));
        }
    }
}

} // namespace cv::document::NewDatabaseContents
