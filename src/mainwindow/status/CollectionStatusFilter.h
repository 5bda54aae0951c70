#pragma once

#include "mainwindow/status/CollectionStatusGroup.h"
#include "model/core/Predicate.h"

namespace cv::mainwindow
{

// The fetch predicate of a filter value; the empty predicate (every item) for 0 and for any
// value that names no filter, so that a stray stored value never hides the whole collection.
model::Predicate collectionStatusPredicate(int group);

} // namespace cv::mainwindow
