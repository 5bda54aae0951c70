#pragma once

#include <QtGlobal>

namespace cv
{

// From this many items on, storing a long command's changes takes about half a second or more.
// The store step reports nothing while it runs, so the command's progress bar is put up before it
// starts rather than after half a second of a frozen window.
inline constexpr qsizetype kProgressShownBeforeStoringFrom = 1000;

} // namespace cv
