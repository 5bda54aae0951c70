#pragma once

#include "model/core/ModelEnvironment.h"

#include <functional>

namespace cv::document
{

class PreferenceStores;

// What the stored objects of an open database ask of it: its image folder, its settings (the
// database's first, then the user defaults), its undo history, the clock and the notifications.
class DocumentEnvironment final : public model::ModelEnvironment
{
public:
    using Clock = std::function<QDateTime()>;

    DocumentEnvironment(QString imageFolder, PreferenceStores& stores,
                        model::NotificationCenter& notifications,
                        UserDefinedFieldRegistry& userFields, model::UndoSink& undo, Clock clock);

    QString imageFolder() const override { return m_imageFolder; }
    model::UndoSink* undoSink() const override { return &m_undo; }
    QDateTime now() const override;
    std::uint32_t random(std::uint32_t bound) override;
    QLocale locale() const override { return QLocale(); }
    QVariant userDefault(const QString& key) const override;
    void setPreference(const QString& key, const QVariant& value) override;
    model::NotificationCenter& notificationCenter() const override { return m_notifications; }
    UserDefinedFieldRegistry* userDefinedFields() const override { return &m_userFields; }
    model::RemovedCoverKeeper* removedCoverKeeper() const override { return m_keeper; }
    // What keeps deleted items' covers for the backups; nullptr deletes them.
    void setRemovedCoverKeeper(model::RemovedCoverKeeper* keeper) { m_keeper = keeper; }

private:
    QString m_imageFolder;
    PreferenceStores& m_stores;
    model::NotificationCenter& m_notifications;
    UserDefinedFieldRegistry& m_userFields;
    model::UndoSink& m_undo;
    Clock m_clock;
    model::RemovedCoverKeeper* m_keeper = nullptr;
};

} // namespace cv::document
