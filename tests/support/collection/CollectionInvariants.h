#pragma once

#include "RichCollection.h"

#include <QStringList>

namespace cv::document
{
class CBDocument;
}

namespace cv::test
{

// Checks an open database against what should always hold after any command:
// - every image file an item, story, pick-list value, person or series names exists (bare names
//   in the package's image folder), and so does every local link's file;
// - every stored user value belongs to a field the database defines, pick-list values name values
//   of their own field, and the expected values read back unchanged into their field;
// - every expected comic and story is still there.
// Answers one readable text per failure; empty when all holds.
QStringList checkCollectionInvariants(document::CBDocument& document,
                                      const RichCollection& expected);

} // namespace cv::test
