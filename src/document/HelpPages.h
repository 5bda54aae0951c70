#pragma once

#include <QString>

#include <optional>

// The manual's pages, by the numbers the menu items and help buttons carry as tags.
namespace cv::document::HelpPages
{

// The page name of manual page `id` (0 to 53), still holding "<collectibles>"; nullopt otherwise.
std::optional<QString> onlineHelpPageWithID(int id);
// The topic name of manual topic `id` (0 to 58; 0 to 53 are the pages above); nullopt otherwise.
std::optional<QString> onlineHelpPageWithManulaID(int id);

// The product's words in the manual's addresses.
struct ManualNames {
    QString manualPath = QStringLiteral("comic");        // the manual's folder on the site
    QString collectiblesName = QStringLiteral("Comics"); // fills "<collectibles>", lower-cased
};

// The path of a manual page on the maker's site, below the site's root, with "<collectibles>"
// filled in: "comic/manual/export-tavcomics.html". Empty for an unknown id.
QString manualPagePath(int id, const ManualNames& names = {});
// The same for a manual topic: "comic/manual/mac/topic/sync-2-0".
QString manualTopicPath(int id, const ManualNames& names = {});

} // namespace cv::document::HelpPages
