#pragma once

#include <QString>

// How cover files are named. An item's cover file is "<UniqueID>_<name tag>_<title part>.jpg";
// the number makes it unique, the rest helps a person browsing the image folder.
namespace cv::model::CoverNames
{

// The image kinds, as the integer tags every cover operation takes.
enum CoverTag : int {
    FrontCover = 1,
    BackCover = 2,
    PreviewArt = 3,
    MoviePoster = 4,
    Backdrop = 5, // 6 and 7 are backdrops too
    SeriesBackdrop = 8,
};

// "f", "b", "p" (preview art and movie poster), "d" (backdrops 5 to 7); empty for any other tag.
QString nameTag(int tag);

// The key that stores the file at the item: "FrontCover", "BackCover", "PreviewArt",
// "MoviePoster", "Backdrop"; empty for the series backdrop (stored on the series) and unknown tags.
QString coverKey(int tag);

// The title lower-cased, cut to its first 25 characters, and then every run of characters other
// than ASCII letters, digits, "_" and "-" replaced by one "_".
QString titlePart(const QString& title);

// "<uniqueID>_<suffix>_<title part>.jpg". The suffix is cleaned like the title, so that a caller's
// text can never add a folder to the name.
QString imageFileName(qint64 uniqueID, const QString& suffix, const QString& title);

// The name of a cover of `tag`: imageFileName with the tag's name tag. The extension is ".jpg"
// whatever the format of the data.
QString generateImageFileName(qint64 uniqueID, int tag, const QString& title);

// The name a duplicated item's copy gets: "-copy" put before the last four characters (".jpg").
QString duplicateFileName(const QString& fileName);

} // namespace cv::model::CoverNames
