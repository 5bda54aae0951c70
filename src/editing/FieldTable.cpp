/*
 * Defines the fields of the comic edit window as data: each entry joins a model key and its rules
 * with a label, a tab and a field ID. Small builder functions fix the control, load rule and save
 * rule that belong together, so the table names only what differs from field to field. comic()
 * builds the list on its first call and runs it through withFieldIDs(), which looks up each ID by
 * key. find() searches that same list, so both hand out the same entries.
 */
#include "editing/FieldTable.h"

#include <QHash>

namespace cv::FieldTable
{
namespace
{

using C = FieldControl;
using L = LoadRule;
using S = SaveRule;

// Key and label are read as Latin-1, one byte per character, so a UTF-8 literal with an accented
// letter would come out garbled. The field ID is left unset here, as in the other builders;
// withFieldIDs() fills it in later.
Entry text(const char* key, const char* label, Tab tab = Tab::Main)
{
    return {{QString::fromLatin1(key), C::TextField, L::Show, S::Text},
            QString::fromLatin1(label),
            tab};
}
// Differs from text() only in the control, yet that also changes saving: with several items, the
// Text rule sends combo boxes through fromClearableCombo() and other controls through
// fromClearableText().
Entry pick(const char* key, const char* label, Tab tab = Tab::Main)
{
    return {
        {QString::fromLatin1(key), C::ComboBox, L::Show, S::Text}, QString::fromLatin1(label), tab};
}
// One entry is one part of a date, so a full date takes three: year, month and day. The parts load
// as text under the Show rule, and the Date rule makes isReadable() accept digits only.
Entry date(const char* key, const char* label, Tab tab)
{
    return {
        {QString::fromLatin1(key), C::ComboBox, L::Show, S::Date}, QString::fromLatin1(label), tab};
}
// A count (pages, copies, times read, the running number), where 0 means none.
Entry integer(const char* key, const char* label, Tab tab = Tab::Main)
{
    // Amount and Int work as a pair: a stored 0 loads as a blank field, and a blank field saves as
    // an empty value. Saving a single comic with 0 pages, left untouched, therefore replaces the 0
    // with no value.
    return {
        {QString::fromLatin1(key), C::IntField, L::Amount, S::Int}, QString::fromLatin1(label), tab};
}
// The issue number, where 0 is an issue of its own.
Entry issue(const char* key, const char* label)
{
    // Local instead of Amount is what keeps issue 0 visible: it loads as "0" and is saved as 0 in
    // single edit, while a missing number stays blank. With several items the Int rule still does
    // not write a 0.
    return {{QString::fromLatin1(key), C::IntField, L::Local, S::Int}, QString::fromLatin1(label),
            Tab::Main};
}
// Prices share the Amount rule with the counts, so a price of 0 shows blank, but the Price rule
// keeps the fraction that the Int rule would cut off.
Entry price(const char* key, const char* label, Tab tab)
{
    return {{QString::fromLatin1(key), C::DecimalField, L::Amount, S::Price},
            QString::fromLatin1(label),
            tab};
}
// The label names the box itself, which is why the box entries in the table carry no colon.
Entry box(const char* key, const char* label, Tab tab)
{
    return {
        {QString::fromLatin1(key), C::CheckBox, L::Box, S::Box}, QString::fromLatin1(label), tab};
}
// The tab is fixed, so an entry made here lands on the Notes tab. With several items the field
// starts empty even when their texts agree.
Entry view(const char* key, const char* label)
{
    return {{QString::fromLatin1(key), C::TextView, L::View, S::View},
            QString::fromLatin1(label),
            Tab::Notes};
}
// The None rule makes save() return nothing whatever the control holds, and SingleOnly leaves the
// field blank for several items, where one item's value would mislead.
Entry shown(const char* key, const char* label)
{
    return {{QString::fromLatin1(key), C::ReadOnly, L::SingleOnly, S::None},
            QString::fromLatin1(label),
            Tab::Details};
}

// The field-name row whose label (the user's own, from the Field Names window) names a field's
// control; fields without one (the month and day parts of the dates) keep the table's label.
QString fieldIDFor(const QString& key)
{
    // Built once, on the first lookup. The keys must match those in comic() exactly, including
    // case: "seriesString" starts with a small letter, "SubTitle" with a capital.
    static const QHash<QString, QString> ids{
        {QStringLiteral("TitleSort"), QStringLiteral("108")},
        {QStringLiteral("SubTitle"), QStringLiteral("109")},
        {QStringLiteral("IssueExtension"), QStringLiteral("103")},
        {QStringLiteral("IssueNumber"), QStringLiteral("102")},
        {QStringLiteral("NumberOfPages"), QStringLiteral("116")},
        {QStringLiteral("CoverPrice"), QStringLiteral("117")},
        {QStringLiteral("ISBN"), QStringLiteral("114")},
        {QStringLiteral("seriesString"), QStringLiteral("101")},
        {QStringLiteral("editionString"), QStringLiteral("104")},
        {QStringLiteral("crossoverString"), QStringLiteral("105")},
        {QStringLiteral("storyArcString"), QStringLiteral("106")},
        {QStringLiteral("publisherString"), QStringLiteral("110")},
        {QStringLiteral("imprintString"), QStringLiteral("111")},
        {QStringLiteral("formatString"), QStringLiteral("115")},
        {QStringLiteral("colorString"), QStringLiteral("118")},
        {QStringLiteral("ReleaseYear"), QStringLiteral("911")},
        {QStringLiteral("PublicationYear"), QStringLiteral("907")},
        {QStringLiteral("seriesGroupString"), QStringLiteral("126")},
        {QStringLiteral("countryString"), QStringLiteral("129")},
        {QStringLiteral("printedbyString"), QStringLiteral("127")},
        {QStringLiteral("languageString"), QStringLiteral("130")},
        {QStringLiteral("ageString"), QStringLiteral("128")},
        {QStringLiteral("ReadYear"), QStringLiteral("910")},
        {QStringLiteral("PurchaseYear"), QStringLiteral("909")},
        {QStringLiteral("PurchasePrice"), QStringLiteral("134")},
        {QStringLiteral("CurrentValue"), QStringLiteral("137")},
        {QStringLiteral("ReadIt"), QStringLiteral("140")},
        {QStringLiteral("ReadTimes"), QStringLiteral("141")},
        {QStringLiteral("Rare"), QStringLiteral("138")},
        {QStringLiteral("IsTPB"), QStringLiteral("157")},
        {QStringLiteral("ownerString"), QStringLiteral("131")},
        {QStringLiteral("locationString"), QStringLiteral("132")},
        {QStringLiteral("storeString"), QStringLiteral("135")},
        {QStringLiteral("conditionString"), QStringLiteral("136")},
        {QStringLiteral("Notes"), QStringLiteral("152")},
        {QStringLiteral("Plot"), QStringLiteral("151")},
        {QStringLiteral("tavID"), QStringLiteral("124")},
        {QStringLiteral("lastEditDateString"), QStringLiteral("125")},
        {QStringLiteral("Index"), QStringLiteral("121")},
        {QStringLiteral("CollectionStatus"), QStringLiteral("120")},
        {QStringLiteral("MyRating"), QStringLiteral("123")},
        {QStringLiteral("Quantity"), QStringLiteral("122")},
    };
    // A key without an entry, such as "ReleaseMonth", gives an empty string and no error. A
    // misspelled key looks just the same, so a new field that can be renamed needs its line above
    // as well as its entry in comic().
    return ids.value(key);
}

// Takes the list by value, so the entries can be completed before they become part of the constant
// table.
QList<Entry> withFieldIDs(QList<Entry> entries)
{
    for (Entry& entry : entries)
        entry.fieldID = fieldIDFor(entry.row.key);
    return entries;
}

} // namespace

// The list is created on the first call and lives until the program ends, so references to it stay
// valid. The -1 of the two choice rows matters when several items are saved: save() then sees -1
// and writes nothing, whereas a default of 0 is a valid status and rating and would overwrite
// every item.
const QList<Entry>& comic()
{
    // Collection status of several items starts at -1, which is none of the statuses 0 to 4;
    // the rating at -1, "not touched".
    static const QList<Entry> table = withFieldIDs({
        {{QStringLiteral("CollectionStatus"), C::StatusChoice, L::Local, S::Status, -1},
         QStringLiteral("Status:"),
         Tab::Personal},
        integer("Index", "Index:", Tab::Personal),
        integer("Quantity", "Quantity:", Tab::Personal),
        {{QStringLiteral("MyRating"), C::Rating, L::Local, S::Rating, -1},
         QStringLiteral("Rating:"),
         Tab::Personal},
        text("TitleSort", "Sort Title:"),
        text("SubTitle", "Subtitle:"),
        text("IssueExtension", "Issue Ext.:"),
        issue("IssueNumber", "Issue:"),
        integer("NumberOfPages", "Pages:", Tab::Details),
        price("CoverPrice", "Cover Price:", Tab::Details),
        text("ISBN", "ISBN:"),
        pick("seriesString", "Series:"),
        pick("editionString", "Edition:"),
        pick("crossoverString", "Crossover:", Tab::Details),
        pick("storyArcString", "Story Arc:", Tab::Details),
        pick("publisherString", "Publisher:"),
        pick("imprintString", "Imprint:"),
        pick("formatString", "Format:", Tab::Details),
        pick("colorString", "Color:", Tab::Details),
        date("ReleaseYear", "Release Year:", Tab::Main),
        date("ReleaseMonth", "Release Month:", Tab::Main),
        date("ReleaseDay", "Release Day:", Tab::Main),
        date("PublicationYear", "Cover Year:", Tab::Main),
        date("PublicationMonth", "Cover Month:", Tab::Main),
        date("PublicationDay", "Cover Day:", Tab::Main),
        pick("seriesGroupString", "Series Group:", Tab::Details),
        pick("countryString", "Country:", Tab::Details),
        pick("printedbyString", "Printed By:", Tab::Details),
        pick("languageString", "Language:", Tab::Details),
        pick("ageString", "Age:", Tab::Details),
        date("ReadYear", "Read Year:", Tab::Personal),
        date("ReadMonth", "Read Month:", Tab::Personal),
        date("ReadDay", "Read Day:", Tab::Personal),
        date("PurchaseYear", "Purchase Year:", Tab::Personal),
        date("PurchaseMonth", "Purchase Month:", Tab::Personal),
        date("PurchaseDay", "Purchase Day:", Tab::Personal),
        price("PurchasePrice", "Purchase Price:", Tab::Personal),
        price("CurrentValue", "Value:", Tab::Personal),
        box("ReadIt", "Read", Tab::Personal),
        integer("ReadTimes", "Times Read:", Tab::Personal),
        box("Rare", "Rare", Tab::Personal),
        box("IsTPB", "Trade Paperback", Tab::Details),
        pick("ownerString", "Owner:", Tab::Personal),
        pick("locationString", "Location:", Tab::Personal),
        pick("storeString", "Store:", Tab::Personal),
        pick("conditionString", "Condition:", Tab::Personal),
        view("Notes", "Notes:"),
        view("Plot", "Plot:"),
        shown("tavID", "Online ID:"),
        shown("lastEditDateString", "Last Modified:"),
    });
    return table;
}

// Compares keys exactly, case included, from the top of the table. The pointer leads into the
// constant table, so it stays valid and must not be deleted; an unknown key gives null, which
// callers have to check.
const Entry* find(const QString& key)
{
    for (const Entry& entry : comic()) {
        if (entry.row.key == key)
            return &entry;
    }
    return nullptr;
}

} // namespace cv::FieldTable
