#pragma once

#include "model/core/ObjectId.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace cv::model
{

// What one save wrote, as plain data that crosses threads: the other contexts of the store merge
// it on their own thread by reading the named rows again.
struct SaveSummary {
    struct Update {
        ObjectId object;
        QStringList keys; // the stored properties that changed
    };
    struct JoinChange {
        QString joinTable;
        ObjectId owner;   // the side whose property was changed
        QString ownerKey; // that property
        ObjectId member;
        bool added = false;
    };

    const void* origin = nullptr; // the context that saved
    std::vector<ObjectId> inserted;
    std::vector<Update> updated;
    std::vector<ObjectId> deleted;
    std::vector<JoinChange> joinChanges;

    bool isEmpty() const
    {
        return inserted.empty() && updated.empty() && deleted.empty() && joinChanges.empty();
    }
};

} // namespace cv::model
