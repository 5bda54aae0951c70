#pragma once

#include "mainwindow/SortPlans.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace cv::model
{
class ClassInfo;
class ClassRegistry;
struct ChangeSet;
struct PropertyInfo;
} // namespace cv::model

namespace cv::mainwindow
{

// What the sort of the item list reads from its rows, and whether saved changes touch any of it:
// a list whose rows are the same keeps its order through changes that touch none (an edit of a
// column the list is not sorted by, on every comic, sorts no row again).
//
// A sort key reads the keys its path names, on the row and on each object a relationship leads
// to, and for a derived key what that key declares it follows. A derived key that declares
// nothing or follows a relationship, or a key its class does not know, may read anything: then
// any change may reorder the rows.
class SortKeyChanges
{
public:
    SortKeyChanges(const model::ClassRegistry& classes, const model::ClassInfo& rowClass,
                   const std::vector<SortField>& fields);

    bool mayReorder(const model::ChangeSet& changes) const;

private:
    // Notes what `path` reads from the row on; false when it may read anything.
    bool noteReads(const model::ClassRegistry& classes, const QString& path);
    // Notes what a derived key follows; false when it may read anything.
    bool noteDerived(const model::ClassInfo& owner, const model::PropertyInfo& derived, int depth);
    // The keys read on objects of `info` (or of a class it derives from); null for none.
    const QSet<const model::PropertyInfo*>* readOn(const model::ClassInfo& info) const;
    bool touches(const model::ClassInfo& info, const QSet<QString>& keys) const;

    const model::ClassInfo& m_rowClass;
    bool m_readsAnything = false;
    QHash<const model::ClassInfo*, QSet<const model::PropertyInfo*>> m_read;
};

} // namespace cv::mainwindow
