#pragma once

// Texts and codes that the queries report and that the tabs and windows compare with.
namespace cv::OnlineTexts
{

inline constexpr char kNotSearched[] = "Not Searched";
inline constexpr char kSearching[] = "Searching...";
inline constexpr char kProcessing[] = "Processing...";
inline constexpr char kNoResults[] = "No Results";

// Marks a reply that is the exact match of its query.
inline constexpr char kExactMatchMarker[] = "<script>details</script>";

} // namespace cv::OnlineTexts

namespace cv
{

// How a query ended, as its end notice reports it.
enum SearchReturnCode : int {
    SearchDone = 0,        // a reply arrived; it may still be empty or not parse
    SearchFailed = 1,      // no connection, or a reply of fewer than 3 bytes
    SearchTimedOut = 2,    // no complete reply within the time-out
    SearchCancelled = 3,   // stopped by cancelSearching()
    SearchServerError = 5, // a reply that does not unscramble, or one over the size cap
};

} // namespace cv
