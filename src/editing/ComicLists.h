#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The rules of the comic window's lists that need no list: what a drop on the link tables
// becomes, how a stored file link names its file, and which pick list each pick-list button opens.
namespace cv::ComicLists
{

enum class LinkTable { Online, Local, Other };

// A drop on a link table: a new web link (type 4, "URL") for a web address, a new file link
// (type 1, "Image") for exactly one file. Nothing for anything else: several files, a file or
// "localhost" address on the web links, a foreign drag.
struct LinkDrop {
    LinkTable table = LinkTable::Other;
    int typeId = 0;
    QString url;
};
std::optional<LinkDrop> linkDrop(LinkTable table, const QMimeData& data);

// The file a stored file link names: a file URL or a percent-escaped path decoded, a "+" kept
// as it is (it is part of the name).
QString localLinkPath(const QString& storedUrl);

// The pick-list button of `tag` (1 to 23): the pick list's name and the model key of the field
// whose text is preselected (empty when the list fills no field). Nothing for other tags.
struct PickListButton {
    QString listName;
    QString fieldKey;
};
std::optional<PickListButton> pickListButton(int tag);

} // namespace cv::ComicLists
