#pragma once

#include <QString>

namespace cv::document
{

// The items already in the collection, as the barcode intake sees them: scanning a comic one owns
// finds it in the item list instead of searching for it online.
class OwnedBarcodeLookup
{
public:
    virtual ~OwnedBarcodeLookup() = default;

    // Some item's barcode equals `barcode` exactly (no folding, no check-digit tolerance).
    virtual bool ownsItemWithBarcode(const QString& barcode) const = 0;

    // Shows the owned item: the main window's quick search takes the code and filters the list.
    virtual void showOwnedItem(const QString& barcode) = 0;
};

} // namespace cv::document
