#pragma once

#include "model/core/KeyPath.h"
#include "model/core/Value.h"

#include <QHash>

namespace cv::model
{
class Reflectable;
}

namespace cv::mainwindow
{

// Reads one sort key for every row of a sort. A path through a to-one hop ("Series.sortString")
// ends on objects that many rows share, and its last key is often a derived text that reads the
// user's settings: it is read once per object reached, not once per row. The rows must not change
// while one reader is in use.
class SortKeyReader
{
public:
    explicit SortKeyReader(const model::KeyPath& path);

    model::Value read(const model::Reflectable& row);

private:
    model::KeyPath m_path;
    // The path without its last key, and that key alone; empty when the path is not split.
    model::KeyPath m_owner;
    model::KeyPath m_last;
    QHash<const model::Reflectable*, model::Value> m_byOwner;
};

} // namespace cv::mainwindow
