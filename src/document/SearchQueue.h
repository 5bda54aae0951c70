#pragma once

#include <QString>

#include <vector>

namespace cv::model
{
class CBCollectible;
class Object;
} // namespace cv::model

namespace cv::document
{

// One online search the update or link window runs: for an item, or for one section of a trade
// paperback (the item is then the paperback).
struct QueuedSearch {
    model::CBCollectible* item = nullptr;
    model::Object* section = nullptr;
    friend bool operator==(const QueuedSearch&, const QueuedSearch&) = default;
};
using SearchQueue = std::vector<QueuedSearch>;

// Which searches the update and link windows run for a list of items.
namespace SearchQueues
{

// An online id counts only when its whole-number value is above 0: none, "", "0" and "-999"
// (never link) do not.
bool hasOnlineId(const QString& tavId);

// Updating: a comic's own search when it has an online id, then one per section that has one.
// Another kind of item is searched when it is linked.
SearchQueue toUpdate(const std::vector<model::CBCollectible*>& items);

// Linking: a comic's own search when it has no online id, except for comics marked never to be
// linked unless the cloud-collection sync asks (`linkingFromCloud`); then one per section
// without an id, marked ones included. Another kind of item is searched when it is not linked,
// except that the cloud sync leaves marked ones out.
SearchQueue toLink(const std::vector<model::CBCollectible*>& items, bool linkingFromCloud);

} // namespace SearchQueues

} // namespace cv::document
