#pragma once

#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"

#include <QHash>
#include <QVariant>

namespace cv::exchange
{

// The open database's environment as the items of one import see it, with the costs every item
// would pay per batch instead: the clock is read when a batch starts (each reading of the local
// time asks the C library for the time zone again), so the items of a batch share their time of
// import; and the notices the items post for the main thread (every new item is dirty for sync)
// are kept and sent once per batch, after its save. Everything else is the database's own.
// The user's defaults are read once per batch too: the loader asks the download settings for
// every row of every item.
// Made, used and ended on the import's thread.
class ImportEnvironment final : public model::ModelEnvironment
{
public:
    explicit ImportEnvironment(model::ModelEnvironment& base);

    // A batch was saved (or the import ends): its notices go to the main thread and the next
    // batch reads the clock afresh.
    void nextBatch();

    QString imageFolder() const override { return m_base.imageFolder(); }
    model::UndoSink* undoSink() const override { return m_base.undoSink(); }
    QDateTime now() const override { return m_now; }
    std::uint32_t random(std::uint32_t bound) override { return m_base.random(bound); }
    QLocale locale() const override { return m_base.locale(); }
    QVariant userDefault(const QString& key) const override;
    void setPreference(const QString& key, const QVariant& value) override;
    model::NotificationCenter& notificationCenter() const override
    {
        return m_base.notificationCenter();
    }
    UserDefinedFieldRegistry* userDefinedFields() const override
    {
        return m_base.userDefinedFields();
    }
    // The document's own, which takes files from any thread: a cover an imported item replaces
    // waits beside the backups as an edit's does.
    model::RemovedCoverKeeper* removedCoverKeeper() const override
    {
        return m_base.removedCoverKeeper();
    }

private:
    model::ModelEnvironment& m_base;
    model::NotificationCenter::Hold m_notices;
    QDateTime m_now;
    mutable QHash<QString, QVariant> m_defaults;
};

} // namespace cv::exchange
