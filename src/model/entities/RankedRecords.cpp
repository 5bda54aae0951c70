/*
 * Orders ranked records, joins the names they lead to into one text, creates new credits and
 * characters, and forms issue-number texts. Joining persons goes through byRank first, then from
 * member to person to the chosen text. The append functions share appendRecord, which works out
 * the rank and then calls back into newCredit or newCharacter, so a record has its fields before
 * the owner's list receives it. The issue texts depend on none of this, but share a table of whole
 * numbers built on first use.
 */
#include "model/entities/RankedRecords.h"

#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBItem.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace cv::model
{

namespace RankedRecords
{

std::vector<Object*> byRank(const ObjectSet& members)
{
    std::vector<Object*> sorted(members.begin(), members.end());
    if (sorted.size() < 2)
        return sorted;
    // Each member's rank and number are read once, not at every comparison: search texts sort
    // the records of every changed item, tens of thousands at a time.
    static const KeyId rankKey = Keys::intern(u"Rank");
    static const KeyId numberKey = Keys::intern(u"UniqueID");
    struct Ranked {
        double rank;
        qint64 number;
        Object* object;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(sorted.size());
    for (Object* member : sorted)
        ranked.push_back({member->valueForKey(rankKey).toDouble(),
                          member->valueForKey(numberKey).toInt(), member});
    // Ranks decide first and numbers break ties: (rank 2, number 9), (1, 12), (2, 4) come out as
    // numbers 12, 4, 9. Members equal in both keep the order of the set, since the sort is stable.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.number < b.number;
    });
    for (size_t i = 0; i < ranked.size(); ++i)
        sorted[i] = ranked[i].object;
    return sorted;
}

Value personDisplayText(const Object& person)
{
    // The class is asked whether it has the key before the value is read, so both kinds of person
    // class can be passed in.
    if (person.classInfo().binding(u"DisplayNameOrFirstLastName"))
        return person.valueForKey(u"DisplayNameOrFirstLastName");
    return person.valueForKey(u"DisplayName");
}

Value personSortText(const Object& person)
{
    if (person.classInfo().binding(u"theSortName"))
        return person.valueForKey(u"theSortName");
    return person.valueForKey(u"SortName");
}

QString joinedValueTexts(const ObjectSet& values, bool display)
{
    std::vector<const Object*> sorted(values.begin(), values.end());
    // Texts that differ only in letter case count as equal and stay in the order of the set.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Object* a, const Object* b) {
        return personSortText(*a).toString().compare(personSortText(*b).toString(),
                                                     Qt::CaseInsensitive) < 0;
    });
    QStringList parts;
    for (const Object* value : sorted) {
        const Value text = display ? value->valueForKey(u"DisplayName") : personSortText(*value);
        if (!text.isNil())
            parts << text.toString();
    }
    return parts.join(QStringLiteral("; "));
}

QString joinedPersonTexts(const ObjectSet& members, const QString& personKey, const QString& key,
                          qint64 roleID)
{
    QStringList parts;
    for (const Object* member : byRank(members)) {
        // A role of 0, the default, turns this filter off, so RoleID is not read for members that
        // are no credits.
        if (roleID > 0 && member->valueForKey(u"RoleID").toInt() != roleID)
            continue;
        const Object* person =
            personKey.isEmpty()
                ? member
                : dynamic_cast<const Object*>(member->valueForKey(personKey).toObject());
        // A person without a display name is left out whatever key was asked for, even if it has a
        // sort text. The cast also gives null when the member's value under personKey is no
        // Object.
        if (!person || person->valueForKey(u"DisplayName").isNil())
            continue;
        Value text;
        // These two names select the functions with their fallbacks; any other key is read from
        // the person directly.
        if (key == u"displayText")
            text = personDisplayText(*person);
        else if (key == u"sortText")
            text = personSortText(*person);
        else
            text = person->valueForKey(key);
        if (!text.isNil())
            parts << text.toString();
    }
    return parts.join(QStringLiteral("; "));
}

namespace
{

Object* newRecord(ObjectContext& context, const QString& entity, qint64 rank)
{
    CBItem* record = CBItem::newObjectWithEntityName(entity, context);
    if (record)
        record->setValueForKey(u"Rank", Value(rank));
    return record;
}

} // namespace

Object* newCredit(ObjectContext& context, Object* person, qint64 roleID, qint64 rank)
{
    Object* record = newRecord(context, QStringLiteral("Creator"), rank);
    if (!record)
        return nullptr;
    record->setValueForKey(u"RoleID", Value(roleID));
    record->setValueForKey(u"CreditPerson", Value(static_cast<Reflectable*>(person)));
    // Runs last, once rank, role and person are set on the record.
    if (auto* item = dynamic_cast<CBItem*>(record))
        item->loadTransients();
    return record;
}

Object* newCharacter(ObjectContext& context, Object* person, qint64 rank)
{
    Object* record = newRecord(context, QStringLiteral("Character"), rank);
    if (!record)
        return nullptr;
    record->setValueForKey(u"CharacterPerson", Value(static_cast<Reflectable*>(person)));
    if (auto* item = dynamic_cast<CBItem*>(record))
        item->loadTransients();
    return record;
}

namespace
{

Object* appendRecord(Object& owner, QStringView listKey,
                     const std::function<Object*(ObjectContext&, qint64 rank)>& make)
{
    const PropertyInfo* list = owner.propertyNamed(listKey);
    // Checked before anything is made, so a missing context or list leaves no stray record behind.
    if (!owner.context() || !list)
        return nullptr;
    // The rank is taken before the addition: with two records in the list the new one gets 3. If
    // make returns null, the list stays unchanged.
    Object* record = make(*owner.context(), qint64(owner.toMany(*list).size()) + 1);
    if (record)
        owner.addToMany(*list, record);
    return record;
}

} // namespace

Object* appendCredit(Object& owner, Object* person, qint64 roleID)
{
    // Capturing by reference holds because appendRecord calls the function before it returns and
    // does not keep it.
    return appendRecord(owner, u"Creators", [&](ObjectContext& context, qint64 rank) {
        return newCredit(context, person, roleID, rank);
    });
}

Object* appendCharacter(Object& owner, Object* person)
{
    return appendRecord(owner, u"Characters", [&](ObjectContext& context, qint64 rank) {
        return newCharacter(context, person, rank);
    });
}

} // namespace RankedRecords

namespace
{

// Whole issue numbers below this are the usual ones: their texts are made once and then shared.
constexpr int kSharedWholeNumbers = 1000;

QString formattedIssueNumber(double number)
{
    // The C locale keeps the decimal sign a point whatever the user's locale: 12.5 gives "12.5".
    return QLocale::c().toString(number, 'g', QLocale::FloatingPointShortest);
}

// Sorting or showing a large collection by issue reads the text of every comic's number, and a
// few hundred numbers recur across a hundred thousand comics: each is made once, in the form
// the locale gives, and copies share it (QString is implicitly shared) instead of making a text
// per comic. Never changed once made.
const std::vector<QString>& wholeNumberTexts()
{
    // Built once, on the first call. The text of n must stand at index n, because issueNumberText
    // uses the number itself as the index.
    static const std::vector<QString> texts = [] {
        std::vector<QString> made;
        made.reserve(kSharedWholeNumbers);
        for (int n = 0; n < kSharedWholeNumbers; ++n)
            made.push_back(formattedIssueNumber(n));
        return made;
    }();
    return texts;
}

} // namespace

QString issueNumberText(double number)
{
    // Tests the range before the number is turned into an index. 12 takes the shared text; 12.5
    // differs from its floor, 1000 lies past the table, and both are formatted directly, as are
    // negative numbers and NaN. Negative zero passes the first comparison, so the sign bit is
    // tested as well.
    if (number >= 0 && number < kSharedWholeNumbers && !std::signbit(number) &&
        number == std::floor(number))
        return wholeNumberTexts()[std::size_t(number)];
    return formattedIssueNumber(number);
}

Value issueFullText(const std::optional<double>& number, const QString& extension,
                    const std::function<Value()>& format)
{
    // Tests whether a number is present, not its value, so issue 0 counts as a number. For 12 and
    // "AU" the settings 2, 3 and 4 give "12 AU", "12-AU" and "12/AU", any other "12AU".
    if (number && !extension.isEmpty()) {
        const QString n = issueNumberText(*number);
        switch (format().toInt()) {
        case 2:
            return Value(n + u' ' + extension);
        case 3:
            return Value(n + u'-' + extension);
        case 4:
            return Value(n + u'/' + extension);
        default:
            return Value(n + extension);
        }
    }
    if (!extension.isEmpty())
        return Value(extension);
    if (number)
        return Value(issueNumberText(*number));
    return {};
}

} // namespace cv::model
