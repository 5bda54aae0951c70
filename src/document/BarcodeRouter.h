#pragma once

#include <QStringList>

namespace cv::document
{

// The windows a batch of scanned barcodes can go to. The document implements it over its edit
// window, loan manager and add window; the intake only decides which one takes a batch.
class BarcodeRouter
{
public:
    virtual ~BarcodeRouter() = default;

    // Some window of the application runs modally (the add window, the edit sheet...). A batch
    // that arrives then is handed to whatever is open and never opens a window of its own.
    virtual bool isModalWindowRunning() const = 0;

    // The edit window exists and is visible; it gives the items being edited the last code.
    virtual bool isEditWindowOpen() const = 0;
    virtual void sendToEditWindow(const QStringList& barcodes) = 0;

    // The loan manager exists; it takes the codes one by one, in order.
    virtual bool isLoanManagerOpen() const = 0;
    virtual void sendToLoanManager(const QStringList& barcodes) = 0;

    // Creates the add window on first use and queues one search per code on its barcode tab,
    // without showing it.
    virtual void sendToAddWindow(const QStringList& barcodes) = 0;
    // Centres the add window on the main window and runs it modally; returns when it closes.
    // Scans keep arriving meanwhile and are batched as usual.
    virtual void runAddWindow() = 0;

    // The system beep that confirms a batch, when the user asked for one.
    virtual void beep() = 0;
};

} // namespace cv::document
