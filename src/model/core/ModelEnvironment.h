#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace cv
{
class UserDefinedFieldRegistry;
}

namespace cv::model
{

class NotificationCenter;
class RemovedCoverKeeper;
class UndoSink;

// What the data model needs of the open document and the application, injected so that tests can
// fake every part of it.
class ModelEnvironment
{
public:
    virtual ~ModelEnvironment() = default;
    // The open database's internal image folder (cover files).
    virtual QString imageFolder() const = 0;
    // Where undoable edits are recorded; nullptr when nothing records them.
    virtual UndoSink* undoSink() const = 0;
    virtual QDateTime now() const = 0;
    // A random number in [0, bound) (new identities, meta keys).
    virtual std::uint32_t random(std::uint32_t bound) = 0;
    virtual QLocale locale() const = 0;
    // A setting by key: the open database's preference first, then the user default; an invalid
    // QVariant when neither has it.
    virtual QVariant userDefault(const QString& key) const = 0;
    // Stores a preference of the open database (the running index number); an invalid value
    // removes it.
    virtual void setPreference(const QString& key, const QVariant& value) = 0;
    virtual NotificationCenter& notificationCenter() const = 0;
    // The user-defined fields of the open database; nullptr when the document has none (the
    // user-defined keys of items then read as for a field that is gone).
    virtual UserDefinedFieldRegistry* userDefinedFields() const { return nullptr; }
    // What takes the files of deleted items' covers instead of deleting them, so that a restored
    // backup finds them; nullptr deletes them. It may be called on any thread.
    virtual RemovedCoverKeeper* removedCoverKeeper() const { return nullptr; }
};

} // namespace cv::model
