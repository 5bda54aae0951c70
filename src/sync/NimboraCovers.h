#pragma once

#include "sync/NimboraRequests.h"

#include <QUrl>

namespace cv::model
{
class CBCollectible;
class ModelEnvironment;
} // namespace cv::model

namespace cv::sync
{

class CBNimboraSyncItemBase;

// The cover transfers of the older sync.
namespace NimboraCovers
{

// Sends the action's local front cover with the upload-cover query, synchronously on the
// calling thread, whose context the action resolves its item in. False when there is no item,
// no hash, no known image type (nothing is sent), no data, or the service did not take it; a
// refusal's message becomes the action's last error.
bool uploadCover(CBNimboraSyncItemBase& action, const QUrl& endpoint,
                 const NimboraRequestMeta& meta, int timeoutMs);

// The address of the record's cover: an http or https address only; "0", an empty text and
// every other scheme mean there is none.
QUrl coverAddress(const CBNimboraSyncItemBase& action);
// The record's "coverfrontfilesize" ("0" when missing).
qint64 cloudCoverSize(const CBNimboraSyncItemBase& action);
// The size of the item's front cover file; 0 without one.
qint64 localCoverSize(const model::CBCollectible& item);

// Stores downloaded bytes as the item's front cover in the folder the settings choose and marks
// the item clean; without bytes, or without a usable folder, nothing changes. Main thread.
bool storeCover(model::CBCollectible& item, const QByteArray& data,
                const model::ModelEnvironment& environment);

} // namespace NimboraCovers

} // namespace cv::sync
