#pragma once

// The notifications of the barcode readers and of the phone link, as the windows that follow
// them know them.
namespace cv::scanners
{

// A reader was plugged in or unplugged; user info "scannerType" names its kind.
inline constexpr char kCBScannerDidConnectNotification[] = "CBScannerDidConnectNotification";
inline constexpr char kCBScannerDidDisconnectNotification[] = "CBScannerDidDisconnectNotification";
inline constexpr char kScannerTypeKey[] = "scannerType";

// The phone link: a scanned code (user info "object", the text) and a status change (user info
// "object", the status number 0 to 5).
inline constexpr char kSkarpScannerMessage[] = "kSkarpScannerMessage";
inline constexpr char kSkarpScannerChangeStatus[] = "kSkarpScannerChangeStatus";
inline constexpr char kObjectKey[] = "object";

// The setting that connects the phone link at launch when it is 1.
inline constexpr char kSkarpScannerOnStart[] = "kSkarpScannerOnStart";

// The kinds of reader.
enum ScannerType {
    kNoScanner = 0,
    kCueCatScanner = 1,
    kOpticonScanner = 2,
};

} // namespace cv::scanners
