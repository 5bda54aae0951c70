#pragma once

#include <QString>

// The icons the application gives to values of the "Publisher" and "Country" pick lists, as file
// names among the application's resources; the caller prefixes the resources folder.
namespace cv::PickListIcons
{

// The logo of a publisher by its display name: the large image for the details template
// (`forTemplate`) or the small one for the pick list; the generic icons when no logo matches.
// Every call writes the debug line "publisher <name>".
QString publisherIconFile(const QString& displayName, bool forTemplate);

// The flag of a country or language by its display name (case-sensitive); empty when none fits.
QString languageIconFile(const QString& displayName);

} // namespace cv::PickListIcons
