/*
 * Describes the controls of the preferences pages as plain data: each record names its page, its
 * kind, its labels and, where it has a value, its key. Small helpers build the records, one table
 * holds the generic ones and another those for comics, and recordsForPage joins both for a single
 * page. The order within a table is the order in which a page receives its records, so a box has
 * to stand directly before the records marked as inside it.
 */
#include "document/PrefRecords.h"

namespace cv::document::PrefRecords
{

using namespace Qt::StringLiterals;

namespace
{

// Without a key the record's `keys` stay empty, as for boxes, notes, layout views and the push
// button. Page ids and keys are read as Latin-1, so they should be plain ASCII.
CBPrefMetadata record(const char* pageId, PrefKind type, QStringList labels,
                      const char* key = nullptr)
{
    CBPrefMetadata metadata;
    metadata.pageId = QString::fromLatin1(pageId);
    metadata.type = type;
    metadata.labels = std::move(labels);
    if (key)
        metadata.keys = QStringList{QString::fromLatin1(key)};
    return metadata;
}

// Takes and returns the record by value, so it can wrap any other helper's result right inside a
// table.
CBPrefMetadata inBox(CBPrefMetadata metadata)
{
    metadata.inBox = true;
    return metadata;
}

CBPrefMetadata box(const char* pageId, const QString& title)
{
    return record(pageId, PrefKind::Box, {title});
}

CBPrefMetadata checkBox(const char* pageId, const QString& title, const char* key)
{
    return record(pageId, PrefKind::CheckBox, {title}, key);
}

} // namespace

// The singular form: titles add their own ending, as in "Add / Update %1s Automatically", which
// becomes "Add / Update Comics Automatically".
QString comicItemNoun()
{
    return u"Comic"_s;
}

// The page ids have to equal the numbers in PrefPages as text. Pages 13, 20 and 40 get nothing
// from this table; their records come from comicRecords().
std::vector<CBPrefMetadata> baseRecords(const QString& itemNoun)
{
    using K = PrefKind;
    // The key decides where a value is kept: those beginning with "kPref" or "kSearchPref" belong
    // to the user defaults, while the two index keys of page 43 lack the prefix and so are
    // properties of the host. Renaming a key cuts the setting off from the value already stored. A
    // radio group has one label for each choice but a single key for the whole group.
    return {
        box("10", u"Ask for confirmation"_s),
        inBox(checkBox("10", u"When removing items"_s, "kPreferencesConfirmOnRemove")),
        inBox(checkBox("10", u"When canceling in data entry screens"_s,
                       "kPreferencesConfirmOnCancel")),
        box("10", u"After editing a %1"_s.arg(itemNoun.toLower())),
        inBox(record("10", K::RadioGroup,
                     {u"Let selection \"Follow\" the Edited %1"_s.arg(itemNoun),
                      u"Keep current folder selected"_s},
                     "kPreferencesAfterEditing")),
        box("10", u"When dropping a cover image:"_s),
        inBox(record("10", K::RadioGroup,
                     {u"Copy image to image folder, then link"_s, u"Just link to dropped image"_s,
                      u"Prompt me each time"_s},
                     "kPreferencesDroppingCoverImage")),
        checkBox("10", u"Ask me to view my collection online after sync with TAV Cloud"_s,
                 "kPreferencesShowViewCollection"),
        checkBox("11", u"Show warning when changing the type of a field"_s,
                 "kPreferencesShowUDFChangeFieldTypeWarning"),
        checkBox("11", u"Show warning when removing a field"_s, "kPreferencesShowUDFDeleteWarning"),
        checkBox("12", u"Auto-start search when opening screen"_s,
                 "kPreferencesAutoStartSearchImages"),
        checkBox("30", u"Automatically close screen when search queue is empty"_s,
                 "kSearchPreferencesAutomaticallyCloseScreen"),
        checkBox("30",
                 u"Automatically open Edit screen after adding (only in Direct Search mode)"_s,
                 "kSearchPreferencesAutomaticallyOpenEditScreen"),
        checkBox("30", u"Play sound after scanning barcode"_s,
                 "kSearchPreferencesPlaySoundAfterScanningBarcode"),
        record("41", K::LayoutView, {u"sortTitleView"_s}),
        record("42", K::LayoutView, {u"capitalizationView"_s}),
        checkBox("43", u"Auto increment Index values"_s, "autoIncrementIndexNumber"),
        record("43", K::NumberField, {u"Next Index value:"_s}, "currentIndexNumber"),
        record("50", K::LayoutView, {u"updateView"_s}),
        record("60", K::LayoutView, {u"skarpView"_s}),
        box("70", u"Save image files in:"_s),
        inBox(record("70", K::RadioGroup, {u"Internal Image Folder"_s, u"External Image Folder"_s},
                     "kPreferencesSaveImageIn")),
        inBox(record("70", K::FolderChooser, {u"External Image Folder:"_s},
                     "kPreferencesSaveImageFolder")),
        record("70", K::FolderChooser, {u"User Templates Folder:"_s},
               "kPreferencesUserTemplateFolder"),
        record("70", K::FolderChooser, {u"Backup Folder:"_s}, "kPreferencesBackupFolder"),
        record("90", K::NumberField, {u"Default Loan Period"_s}, "kPreferencesLoansNrDays"),
        checkBox("90", u"Notify me about overdue loans at startup"_s,
                 "kPreferencesNotifyOverdueLoans"),
        checkBox("100", u"Automatically backup database"_s, "kPreferencesAutomaticallyBackup"),
        record("100", K::NumberField, {u"Number of days to keep backups:"_s},
               "kPreferencesBackupDays"),
        record("100", K::Note,
               {u"Note: external files like cover images are not included in the backup!"_s}),
    };
}

std::vector<CBPrefMetadata> comicRecords()
{
    using K = PrefKind;
    CBPrefMetadata addUpdateSettings =
        record("30", K::PushButton, {u"Download settings for data and images"_s});
    // The button has an action instead of a key, so it names no stored value.
    addUpdateSettings.action = u"openAddUpdateSettings:"_s;
    CBPrefMetadata quickFill = checkBox("30", u"Show Quick Fill screen when adding comics"_s,
                                        "kPreferencesQuickFillHidePopup");
    // The label says "Show" while the key says "Hide", so the flag is inverted. Ticking the box
    // gives true != true in PrefBinding::setBool, which stores false; a stored false is shown as
    // ticked.
    quickFill.negate = true;

    // The two records prepared above are copied into their place among the others, which puts them
    // on page 30 after the generic ones.
    return {
        checkBox("10", u"Show preview art as backdrop when no backdrop image is available"_s,
                 "kPreferencesShowPreviewArt"),
        checkBox("11", u"Show warning when changing the level (comic, story, both) for a field"_s,
                 "kPreferencesShowUDFChangeTableViewTypeWarning"),
        checkBox("13", u"Set Read It to \"yes\" when setting comic Rating"_s,
                 "kPreferencesRatingChangesReadSeenIt"),
        checkBox("13", u"Set Reading Date to today when setting Read It to \"yes\""_s,
                 "kPreferencesReadItSeenItChangesDate"),
        checkBox("20", u"Show counters in folders (indicating nr. of contained items)"_s,
                 "kPreferencesCounterInTreeFolders"),
        checkBox("20", u"Show \"Have/Want Series Panel\""_s, "kPreferencesShowHaveWantSeries"),
        addUpdateSettings,
        quickFill,
        box("40", u"When sorting..."_s),
        inBox(checkBox("40", u"Ignore the Sort Names of Person items (e.g. Characters)"_s,
                       "kPreferencesSortOnPersonDisplayName")),
        inBox(checkBox("40", u"Ignore the Sort Name for Series"_s,
                       "kPreferencesDoNotSortOnSortTitle")),
        box("40", u"When displaying..."_s),
        inBox(checkBox("40",
                       u"Show Sort Names for Persons (e.g. Characters): Lastname, Firstname"_s,
                       "kPreferencesShowLastFirstName")),
        inBox(checkBox("40", u"Show Sort Names instead of Display Names for Series"_s,
                       "kPreferencesShowSortTitlesForCollectibles")),
        inBox(
            checkBox("40", u"Show sort names for Series"_s, "kPreferencesShowSortNamesForSeries")),
        inBox(checkBox("40", u"Show Characters in Alphabetical order"_s,
                       "kPreferencesShowCharactersAlphabetical")),
        box("40", u"Auto generate character names:"_s),
        inBox(record("40", K::RadioGroup,
                     {u"Alias (Real Name) e.g. \"Masked Hero (John Doe)\""_s,
                      u"Real Name (Alias) e.g. \"John Doe (Masked Hero)\""_s,
                      u"Alias only e.g. \"Masked Hero\""_s, u"Real Name only e.g. \"John Doe\""_s},
                     "kPreferencesAutoGenerateCharacterName")),
        box("40", u"Issue Number display format"_s),
        inBox(record("40", K::RadioGroup,
                     {u"[Number][Ext] e.g. 14A"_s, u"[Number][Ext] e.g. 14 A"_s,
                      u"[Number][Ext] e.g. 14-A"_s, u"[Number][Ext] e.g. 14/A"_s},
                     "kPreferencesIssueNumberFormat")),
    };
}

// Builds both tables anew on each call and keeps the matching records. A page id that no record
// carries gives an empty list.
std::vector<CBPrefMetadata> recordsForPage(const QString& pageId, const QString& itemNoun)
{
    std::vector<CBPrefMetadata> page;
    // `table` is a copy on purpose: the elements of a braced list are const, and the records could
    // not be moved out of them. Generic records come first, so page "30" yields its three generic
    // ones and then the two for comics.
    for (auto table : {baseRecords(itemNoun), comicRecords()}) {
        for (CBPrefMetadata& metadata : table) {
            // The whole text has to match, so "10" does not pick up the records of "100".
            if (metadata.pageId == pageId)
                page.push_back(std::move(metadata));
        }
    }
    return page;
}

} // namespace cv::document::PrefRecords
