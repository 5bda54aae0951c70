#pragma once

#include <QString>

namespace cv::app
{

// How an opening database shows itself: the loading panel while the package is read, then its
// window. The product shows widgets; tests record the calls.
class DocumentPresenter
{
public:
    virtual ~DocumentPresenter() = default;

    virtual void showLoadingPanel(bool migrating) = 0;
    virtual void hideLoadingPanel() = 0;
    // The database at `packagePath` is open: its window appears.
    virtual void showDocumentWindow(const QString& packagePath) = 0;
    // Quitting: the window stores its state.
    virtual void terminateWindow() = 0;
    // The database closes: its window goes.
    virtual void closeDocumentWindow() = 0;
    // The title of a window of the open database that is open besides its document window (a
    // question, an import, the edit window); empty when there is none. A window without a title
    // answers a placeholder, never empty.
    virtual QString openWindowOfDocument() const = 0;
};

} // namespace cv::app
