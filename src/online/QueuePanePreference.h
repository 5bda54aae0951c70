#pragma once

namespace cv::document
{
class UserDefaults;
}

// Whether the queue pane of the add window's queue tab was open when the window last closed.
// The window stores it when it closes; the barcode tab reads it once, the next time its pane is
// laid out, and forgets it, so the pane opens as it was left without fighting the user later.
namespace cv::QueuePanePreference
{

inline constexpr char kShowQueueKey[] = "kSearchPreferencesShowQueue";

// Stores 1 for an open pane, 0 for a collapsed one.
void storeQueueVisible(document::UserDefaults& defaults, bool visible);

// True when a stored value asks for a collapsed pane (any integer other than 1). A stored value is
// removed, whatever it said; without one the answer is false.
bool takeCollapseRequest(document::UserDefaults& defaults);

} // namespace cv::QueuePanePreference
