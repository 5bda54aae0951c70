#pragma once

#include <QString>

namespace cv::scanners
{

// One input event as a keyboard-wedge reader sees it, whatever delivered it (the application's
// event dispatch or the reader's own input device).
struct ScannerKey {
    enum class Kind {
        KeyDown,
        KeyUp,
        ModifiersChanged,
        Other, // a mouse click or scroll: it ends a capture
    };
    // The reader's start and end keys.
    static constexpr int kF10 = 109;
    static constexpr int kReturn = 36;

    Kind kind = Kind::Other;
    int keyCode = 0;    // kF10, kReturn or 0 for any other key
    QString characters; // what the key types, without modifiers other than Shift
};

} // namespace cv::scanners
