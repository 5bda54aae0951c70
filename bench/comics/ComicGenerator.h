#pragma once

#include <QString>

namespace cv::model
{
class Context;
}

namespace cv::bench
{

// Writes `count` synthetic comics into the context's store the way a real collection looks: a
// few hundred series and publishers, three credits and two characters each, genres, a section on
// every tenth, and the item attributes a collector fills. Saves in batches.
void generateComics(model::Context& context, int count);

// The display name of the credited person number `i` of the generated collection.
QString personName(int i);

} // namespace cv::bench
