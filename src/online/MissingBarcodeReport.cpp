/*
 * Builds a missing-barcode query from the trimmed entry and starts one request to the address it
 * makes. The query is needed only for that address; the connection lives on after send() returns,
 * until its finish notice or its parent deletes it.
 */
#include "online/MissingBarcodeReport.h"

#include "online/CBSearchComic.h"
#include "online/CBURLConnection.h"
#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv::MissingBarcodeReport
{

bool isComplete(const Entry& entry)
{
    // A field of spaces counts as empty, so send() never reports a blank one. The issue extension
    // is not asked for and may be empty.
    return !entry.seriesTitle.trimmed().isEmpty() && !entry.issueNumber.trimmed().isEmpty() &&
           !entry.barcode.trimmed().isEmpty();
}

bool send(OnlineEnvironment& environment, const Entry& entry, QObject* parent)
{
    if (!isComplete(entry))
        return false;
    const auto query =
        CBSearchComic::newSearchWithType(environment, ComicQueryMissingBarcode,
                                         {{u"seriesTitle"_s, entry.seriesTitle.trimmed()},
                                          {u"issueNumber"_s, entry.issueNumber.trimmed()},
                                          {u"issueExtension"_s, entry.issueExtension.trimmed()},
                                          {u"barcode"_s, entry.barcode.trimmed()}});
    const QUrl url(query->makeQueryForType(ComicQueryMissingBarcode));
    if (!OnlineAddress::isWebAddress(url))
        return false;
    // The reply is not read, but its size is still held to the environment's limit.
    const TransportLimits& limits = environment.limits();
    auto* connection =
        new CBURLConnection(environment.network(), url, {10000, limits.maxReplyBytes}, parent);
    QObject::connect(connection, &CBURLConnection::didFinishLoadingData, connection,
                     &QObject::deleteLater);
    return true;
}

} // namespace cv::MissingBarcodeReport
