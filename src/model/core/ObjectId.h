#pragma once

#include <QHashFunctions>
#include <QString>

namespace cv::model
{

// The identity of a stored object: its entity and its row. Objects inserted but not yet saved
// carry a temporary (negative) row number that the first save replaces.
struct ObjectId {
    QString entity;
    qint64 row = 0;

    bool isNull() const { return row == 0; }
    bool isTemporary() const { return row < 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

inline size_t qHash(const ObjectId& id, size_t seed = 0)
{
    return qHashMulti(seed, id.entity, id.row);
}

} // namespace cv::model

template <>
struct std::hash<cv::model::ObjectId> {
    size_t operator()(const cv::model::ObjectId& id) const noexcept { return qHash(id); }
};
