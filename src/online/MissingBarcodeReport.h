#pragma once

#include <QString>

class QObject;

namespace cv
{

class OnlineEnvironment;

// Tells the online database that a scanned barcode found nothing, with the series and issue the
// user says it belongs to. The report is sent once and its reply is not read: the user gets no
// answer either way.
namespace MissingBarcodeReport
{

struct Entry {
    QString seriesTitle;
    QString issueNumber;
    QString issueExtension;
    QString barcode;
};

// Whether the entry names enough to be worth sending: a series, an issue number and a code.
bool isComplete(const Entry& entry);

// Sends the report; false, with nothing sent, for an incomplete entry or a query without an
// address. The request belongs to `parent` and deletes itself once it has ended.
bool send(OnlineEnvironment& environment, const Entry& entry, QObject* parent);

} // namespace MissingBarcodeReport

} // namespace cv
