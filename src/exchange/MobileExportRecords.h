#pragma once

#include "exchange/CBSyncCollectible.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cv::document
{
class PreferenceStores;
}

namespace cv::exchange
{

// What was last sent to one device: when, and a record per item the device holds.
struct CBSavedMobileDevice {
    QString idString; // "EXPORT_<host name>"
    QDateTime lastExportDate;
    SyncRecords syncArray;

    QVariantMap toPropertyList() const;
    // Nothing when the value is not a dictionary of our shape (no date, or records that are
    // not dictionaries): such data is treated as no record at all.
    static std::optional<CBSavedMobileDevice> fromPropertyList(const QVariant& value);
};

// The per-device export records, kept in the open database's preferences under
// "EXPORT_<host name>", so that they travel with the database and not with the user.
class MobileExportRecords
{
public:
    explicit MobileExportRecords(document::PreferenceStores& preferences)
        : m_preferences(preferences)
    {
    }

    static QString idString(const QString& hostName);

    // The stored record of the device, or nothing when there is none or it cannot be read.
    std::optional<CBSavedMobileDevice> load(const QString& hostName) const;

    // A Replace was delivered: the device now holds exactly `items`, in this order.
    void recordReplace(const QString& hostName, const SyncRecords& items, const QDateTime& now);
    // An Update was delivered: the ticked inserts followed by the stored records (by id) less
    // the ticked removals. False, with nothing stored, when the device has no readable record.
    bool recordUpdate(const QString& hostName, const SyncRecords& changes, const QDateTime& now);

private:
    void store(const CBSavedMobileDevice& device);

    document::PreferenceStores& m_preferences;
};

// The walk of an Update: the items considered (sorted by id) against the records the device
// holds. Each item comes as its id, last edit and a way to make its record when it is new.
struct MobileChangeItem {
    qint64 uniqueID = 0;
    QDateTime lastEditDate;
    std::function<SyncRecord()> makeRecord;
};

// Updates (the stored record, status 2) for items edited strictly after `lastExportDate`,
// inserts (a new record, status 1) for items the device lacks, removals (the stored record,
// status 3) for records whose item is not among `items`; in walk order. `progress` hears the
// share of the walk done, in percent.
SyncRecords calculateMobileChanges(const QDateTime& lastExportDate, SyncRecords stored,
                                   std::vector<MobileChangeItem> items,
                                   const std::function<void(double)>& progress = {});

} // namespace cv::exchange
