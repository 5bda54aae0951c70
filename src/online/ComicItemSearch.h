#pragma once

#include <memory>

namespace cv
{

class CBSearchComic;
class OnlineEnvironment;

namespace model
{
class CBComic;
class CBComicStory;
} // namespace model

// The queries an owned comic makes to find itself online: a linked comic asks for its details
// (to update them), an unlinked one for candidates that match it. The query carries the comic
// (and the paperback section it is about) so that its reply can be applied to it.
namespace ComicItemSearch
{

// Details (type 6) for a linked comic, else a match (type 7): its online id, the series' online
// id when the series has one, the issue number and extension, the series title and the barcode,
// each only when the comic has it.
std::unique_ptr<CBSearchComic> generateSearch(OnlineEnvironment& environment,
                                              model::CBComic& comic);

// The same for one section of a paperback, without a barcode: details when the section carries
// an online id, a match when its id is empty, 0 or below, or the never-link mark.
std::unique_ptr<CBSearchComic> generateSearchWithStory(OnlineEnvironment& environment,
                                                       model::CBComic& comic,
                                                       model::CBComicStory& story);

} // namespace ComicItemSearch

} // namespace cv
