/*
 * Turns numeric help ids into paths below the manual's folder. Pages and topics share one table in
 * which the id is the index, so the order of the entries is part of the contract: inserting or
 * removing one shifts the ids after it. The id lookups return the raw entry, and the path
 * functions fill in the collectibles' name.
 */
#include "document/HelpPages.h"

#include <array>

namespace cv::document::HelpPages
{

namespace
{

// Shared by both tables: the topics repeat the pages and then go on.
constexpr std::array<const char*, 59> kTopics = {
    "index.html",
    "intro.html",
    "gs_install.html",
    "gs_navigating.html",
    "gs_adding.html",
    "gs_search.html",
    "addauto.html",
    "addmanual.html",
    "scanning.html",
    "field-defaults.html",
    "editing.html",
    "multiple.html",
    "adding_lists.html",
    "update-image-links.html",
    "links.html",
    "loan-manager.html",
    "find-cover.html",
    "exporting.html",
    "fields.html",
    "customizing.html",
    "sorting.html",
    "gs_searching.html",
    "custom-views.html",
    "toolbar.html",
    "mer.html",
    "tav-iphone.html",
    "tav-android.html",
    "tav-ipad.html",
    "nimborasync.html",
    "printing.html",
    "statistics.html",
    "insurancelist.html",
    "folders.html",
    "es_exporting.html",
    "software-update.html",
    "shortcuts.html",
    "backup.html",
    "validate.html",
    "data-submissions.html",
    "export-tav<collectibles>.html",
    "Export_to_PDA.html",
    "template.html",
    "find-cover-images.html",
    "linking.html",
    "import-xml.html",
    "Sort_field_selection_screen.html",
    "Column_field_selection_screen.html",
    "Folder_field_selection_screen.html",
    "loan-manager.html#loan",
    "Field_Names.html",
    "database_totals.html",
    "Text_export_screen.html",
    "user-defined-fields.html",
    "Text_import_screen.html",
    // Topics only.
    "sync-2-0",
    "errors-in-sync-report",
    "sorting-your-collection",
    "choosing-columns",
    "folders",
};

// Ids 0 to 53 are pages, ending with "Text_import_screen.html"; 54 to 58 exist as topics alone. A
// page added before the topics has to raise this count and the array size together.
constexpr int kPageCount = 54;

QString filled(const QString& name, const ManualNames& names)
{
    QString page = name;
    // With the collectibles name "Comics", entry 39 becomes "export-tavcomics.html"; names without
    // the placeholder pass unchanged.
    return page.replace(QStringLiteral("<collectibles>"), names.collectiblesName.toLower());
}

} // namespace

std::optional<QString> onlineHelpPageWithID(int id)
{
    if (id < 0 || id >= kPageCount)
        return std::nullopt;
    return QString::fromLatin1(kTopics[std::size_t(id)]);
}

std::optional<QString> onlineHelpPageWithManulaID(int id)
{
    // Bounded by the whole table, so id 54 gives "sync-2-0" here but nothing from
    // onlineHelpPageWithID().
    if (id < 0 || id >= int(kTopics.size()))
        return std::nullopt;
    return QString::fromLatin1(kTopics[std::size_t(id)]);
}

QString manualPagePath(int id, const ManualNames& names)
{
    const auto page = onlineHelpPageWithID(id);
    // An unknown id gives an empty string, not a path to the folder.
    return page ? QStringLiteral("%1/manual/%2").arg(names.manualPath, filled(*page, names))
                : QString();
}

QString manualTopicPath(int id, const ManualNames& names)
{
    const auto topic = onlineHelpPageWithManulaID(id);
    return topic ? QStringLiteral("%1/manual/mac/topic/%2")
                       .arg(names.manualPath, filled(*topic, names))
                 : QString();
}

} // namespace cv::document::HelpPages
