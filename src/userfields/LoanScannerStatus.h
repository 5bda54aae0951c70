#pragma once

#include <QString>

namespace cv::userfields
{

// The phone link's status changes are posted under this name; the status number (0 to 5) is the
// notification's object, carried in the user info under kScannerStatusKey.
inline constexpr char kSkarpScannerChangeStatus[] = "kSkarpScannerChangeStatus";
inline constexpr char kScannerStatusKey[] = "object";

// The phone link's statuses.
enum PhoneLinkStatus {
    kPhoneNotConnected = 0,
    kPhoneOnline = 1,
    kPhoneDisconnected = 2,
    kPhoneServerOnly = 3,
    kPhoneConnectionFailed = 4,
    kPhoneWrongId = 5,
};

// What the loan manager shows of the barcode inputs: the phone link's recorded status and the
// attached scanner. The scanners implement it; without them nothing is attached.
class LoanScannerStatus
{
public:
    virtual ~LoanScannerStatus() = default;
    virtual int phoneLinkStatus() const = 0;
    // 0 none, 1 CueCat, 2 Opticon.
    virtual int scannerType() const = 0;
    virtual QString scannerName() const = 0;
};

} // namespace cv::userfields
