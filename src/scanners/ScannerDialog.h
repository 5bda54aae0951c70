#pragma once

namespace cv::scanners
{

// The small window that tells the user which reader was found ("Scanners"). The manager loads it
// once and keeps it; it shows the manager's dialog text and its button calls
// CBScannerManager::closeScannerDialog.
class ScannerDialog
{
public:
    virtual ~ScannerDialog() = default;
    // Runs the dialog modally until closeModal() or the user closes it.
    virtual void runModal() = 0;
    virtual void closeModal() = 0;
    virtual void hide() = 0;
};

} // namespace cv::scanners
