#pragma once

#include <Qt>

namespace cv
{

// Data roles that the models behind the search-result outlines answer for the outline's
// delegates (RetryDelegate, BadgeDelegate).
enum SearchOutlineRole : int {
    // A RetryState as int: whether the row has a result to retry and whether its request runs.
    RetryStateRole = Qt::UserRole + 400,
    // The count shown in a row's badge; an invalid QVariant draws no badge.
    BadgeRole,
};

enum class RetryState : int {
    NoResult = 0, // the row stands for nothing that can be sent again
    Idle,         // a result whose request has ended (failed or done)
    Running,      // the result's query is in flight, or the row stands for details still loading
};

} // namespace cv
