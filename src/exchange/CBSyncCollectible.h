#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class CBCollectible;
}

namespace cv::exchange
{

// What the mobile app holds of one item after an export, and one row of the export window's
// change list: the item's id and the texts the list shows, the change kind while it is listed,
// and whether the user wants that change sent.
class CBSyncCollectible
{
public:
    enum SyncStatus : unsigned { None = 0, Insert = 1, Update = 2, Removal = 3 };
    // Told whenever the check mark is set through setToProcess().
    using TickObserver = std::function<void(CBSyncCollectible&)>;

    CBSyncCollectible() = default;
    virtual ~CBSyncCollectible() = default;

    qint64 uniqueID() const { return m_uniqueID; }
    void setUniqueID(qint64 id) { m_uniqueID = id; }
    QString year() const { return m_year; }
    void setYear(const QString& year) { m_year = year; }
    unsigned syncStatus() const { return m_syncStatus; }
    void setSyncStatus(unsigned status) { m_syncStatus = status; }

    bool toProcess() const { return m_toProcess; }
    // Sets the check mark and tells the observer (the window recounts its groups).
    void setToProcess(bool toProcess);
    // Sets the check mark without telling anyone: the group boxes set many at once.
    void silentlySetToProcess(bool toProcess) { m_toProcess = toProcess; }
    void setTickObserver(TickObserver observer) { m_observer = std::move(observer); }

    // Green for an insert, orange for an update, red for a removal, black otherwise.
    QColor textColor() const;

    // The stored form; neither the change kind nor the check mark is stored.
    virtual QVariantMap toPropertyList() const;
    // A record read back has its check mark set.
    virtual void readPropertyList(const QVariantMap& values);

    // The record value of a key of the sync-item table ("UniqueID", "Year", ...).
    virtual QString valueForRecordKey(const QString& key) const;
    virtual void setValueForRecordKey(const QString& key, const QString& value);

private:
    qint64 m_uniqueID = 0;
    QString m_year;
    unsigned m_syncStatus = None;
    bool m_toProcess = true;
    TickObserver m_observer;
};

// The record of a comic: the base's fields and the issue, publisher and series shown in the list.
class CBSyncComic final : public CBSyncCollectible
{
public:
    QString issue() const { return m_issue; }
    QString publisher() const { return m_publisher; }
    QString seriesName() const { return m_seriesName; }

    QVariantMap toPropertyList() const override;
    void readPropertyList(const QVariantMap& values) override;
    QString valueForRecordKey(const QString& key) const override;
    void setValueForRecordKey(const QString& key, const QString& value) override;

    // A new record filled from the item through the product's sync-item table, in the order of
    // its column titles, the check mark set.
    static std::shared_ptr<CBSyncComic> generateExportInfo(const model::CBCollectible& item,
                                                           const CBApplicationDelegate& metadata);

private:
    QString m_issue;
    QString m_publisher;
    QString m_seriesName;
};

using SyncRecord = std::shared_ptr<CBSyncCollectible>;
using SyncRecords = std::vector<SyncRecord>;

} // namespace cv::exchange
