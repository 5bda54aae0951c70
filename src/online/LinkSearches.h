#pragma once

#include "document/SearchQueue.h"

#include <memory>

namespace cv
{

class CBSearchComic;
class OnlineEnvironment;

// The match query that finds an unlinked comic, or one unlinked section of a paperback, online:
// the series' online id and display name, the issue number and extension, and for a comic its
// barcode.
std::unique_ptr<CBSearchComic> makeLinkSearch(OnlineEnvironment& environment,
                                              const document::QueuedSearch& target);

} // namespace cv
