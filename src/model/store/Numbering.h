#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace cv::model
{

// The per-entity running numbers (`UniqueID`) of one open store. The cache lives and dies with
// the store, so a second database never continues the first one's numbers. The first number of
// an entity in a run comes after the highest one the store ever gave (its persisted high-water
// mark) or holds, so the number of a deleted object is never handed out again.
class Numbering
{
public:
    // Reads the highest number known for the entity: the persisted mark and the stored objects.
    // It throws when it cannot read; the failure reaches the caller and no number is given.
    using HighestReader = std::function<qint64(const QString& entity)>;

    qint64 next(const QString& entity, const HighestReader& readHighest);
    // The last number given per entity, written with every save as the new high-water marks. The
    // copy shares nothing with the numbering, so it may be read while other threads number.
    QHash<QString, qint64> snapshot() const;

private:
    mutable std::recursive_mutex m_mutex;
    QHash<QString, qint64> m_last;
};

} // namespace cv::model
