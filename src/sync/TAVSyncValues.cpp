/*
 * Fills and prints the plain value types that carry a sync run's inputs and outcomes. A factory
 * copies its arguments into a parameter set, and three description() methods turn a set, the
 * server's counters or a response into readable text. They change nothing, and dates in them go
 * through one helper, so a missing date reads the same everywhere.
 */
#include "sync/TAVSyncValues.h"

#include <QStringList>

namespace cv::sync
{

namespace
{

// An invalid date, such as a default-constructed one, prints as "(null)" instead of an empty
// string.
QString dateText(const QDateTime& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("(null)");
}

} // namespace

// Each field is overwritten, defaults included: an empty xmlTagName replaces "comic" and does not
// fall back to it. A caller with no earlier sync has to pass -1 as lastUpdateCount itself.
TAVSyncParameters TAVSyncParameters::syncParametersWithURL(
    const QUrl& url, const QString& username, const QString& password,
    const QDateTime& lastSyncDate, int lastUpdateCount, const QString& xmlTagName,
    const QString& xmlListTagName, const QString& xmlInfoTagName, const QString& appVersion,
    int clearCount, int dataSetVersion)
{
    TAVSyncParameters p;
    p.syncURL = url;
    p.username = username;
    p.password = password;
    p.lastSyncDate = lastSyncDate;
    p.lastUpdateCount = lastUpdateCount;
    p.xmlTagName = xmlTagName;
    p.xmlListTagName = xmlListTagName;
    p.xmlInfoTagName = xmlInfoTagName;
    p.appVersion = appVersion;
    p.clearCount = clearCount;
    p.dataSetVersion = dataSetVersion;
    return p;
}

QString TAVSyncParameters::appVersionElement(int major, int minor, int build)
{
    // 3, 1 and 20 give "<appversion>3.1.20</appversion>".
    return QStringLiteral("<appversion>%1.%2.%3</appversion>").arg(major).arg(minor).arg(build);
}

QString TAVSyncParameters::description() const
{
    // Each line fills its own %1 before the join, so a percent sign in a user name cannot catch
    // another line's value.
    return QStringList{QStringLiteral("Sync Parameters:"),
                       QStringLiteral("----------------"),
                       QStringLiteral("URL: %1").arg(syncURL.toString()),
                       QStringLiteral("User name: %1").arg(username),
                       QStringLiteral("Last sync date: %1").arg(dateText(lastSyncDate)),
                       QStringLiteral("Last update count: %1").arg(lastUpdateCount),
                       QStringLiteral("Last clear count: %1").arg(clearCount)}
        .join(QLatin1Char('\n'));
}

QString TAVSyncStateData::description() const
{
    return QStringList{QStringLiteral("Sync State Data:"),
                       QStringLiteral("----------------"),
                       QStringLiteral("Server time: %1").arg(dateText(time)),
                       QStringLiteral("Update count: %1").arg(updateCount),
                       QStringLiteral("Full sync before: %1").arg(dateText(fullSyncBefore)),
                       QStringLiteral("Total: %1").arg(total),
                       QStringLiteral("Updates: %1").arg(updates),
                       QStringLiteral("Deletes: %1").arg(deletes),
                       QStringLiteral("User ID: %1").arg(userIDString),
                       QStringLiteral("Clear count: %1").arg(clearCount),
                       QStringLiteral("Down chunk size: %1").arg(downChunkSize),
                       QStringLiteral("Up change chunk size: %1").arg(upChangeChunkSize),
                       QStringLiteral("Up delete chunk size: %1").arg(upDeleteChunkSize)}
        .join(QLatin1Char('\n'));
}

QString TAVSyncResponse::description() const
{
    // An error with code 123 and message "Invalid mime type" reads "Error: Invalid mime type, code
    // 123"; without the error flag the prefix is empty.
    return QStringLiteral("%1%2, code %3")
        .arg(isError ? QStringLiteral("Error: ") : QString(), responseMessage)
        .arg(responseCode);
}

} // namespace cv::sync
