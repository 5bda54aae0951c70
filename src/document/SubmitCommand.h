#pragma once

namespace cv::document
{

class MainWindowPort;
class OnlineWindows;

// The Submit command: the selected comics go to the online database's submission window.
class SubmitCommand
{
public:
    SubmitCommand(MainWindowPort& window, OnlineWindows& windows);

    // False, opening nothing, when no comic is selected.
    bool submitToOstrel();

private:
    MainWindowPort& m_window;
    OnlineWindows& m_windows;
};

} // namespace cv::document
