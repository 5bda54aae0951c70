#pragma once

#include "model/core/Object.h"
#include "model/store/Context.h"
#include "model/store/SavesUnderWay.h"
#include "model/store/SqliteTransaction.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace cv::model
{

// The end of a save that runs on a thread of its own (Context::saveBehind): the upkeep of the
// store's layout and the commit of the transaction the save wrote its rows in, then the summary
// handed to the other contexts. The saving thread reads on through the same connection meanwhile.
struct Context::CommitUnderWay {
    std::unique_ptr<SqliteTransaction> transaction;
    // Announced from the save's first hook until the commit.
    std::unique_ptr<SavesUnderWay::Scope> underWay;
    // They hear didCommitDeletion once the commit is confirmed.
    std::vector<std::unique_ptr<Object>> deleted;
    // The failure's message, or nullopt once committed.
    std::future<std::optional<QString>> done;
};

} // namespace cv::model
