/*
 * Turns a filter tag into a fetch predicate: two tags each cover a pair of statuses, a range
 * covers single ones.
 */
#include "mainwindow/status/CollectionStatusFilter.h"

namespace cv::mainwindow
{

model::Predicate collectionStatusPredicate(int group)
{
    using namespace CollectionStatusGroup;
    switch (group) {
    case kInCollectionOrForSale:
        return model::Predicate::parse(u"(CollectionStatus == 2 OR CollectionStatus == 3)");
    case kWantedOrOnOrder:
        return model::Predicate::parse(u"(CollectionStatus == 1 OR CollectionStatus == 4)");
    default:
        break;
    }
    // Tag 12 gives 12 - 10 = 2, so only status 2 matches; 9 or 15 falls through.
    if (group >= kExactlyFirst && group <= kExactlyLast)
        return model::Predicate::parse(u"(CollectionStatus == %d)", {group - kExactlyFirst});
    return {};
}

} // namespace cv::mainwindow
