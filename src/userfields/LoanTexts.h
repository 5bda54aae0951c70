#pragma once

#include <QString>

namespace cv::userfields
{

// The product's words for what it lends: the loan windows build their titles and messages from
// them ("Loan a comic", "No comics with barcode 123 to loan").
struct LoanTexts {
    QString itemNoun = QStringLiteral("Comic");
    QString itemPlural = QStringLiteral("Comics");
    QString article = QStringLiteral("a");
    // The label of the barcode and the item field that stores it.
    QString barcodeLabel = QStringLiteral("Barcode");
    QString barcodeField = QStringLiteral("ISBN");
    // The pick list of the people items are lent to.
    QString loanerList = QStringLiteral("Loaned To");
};

} // namespace cv::userfields
