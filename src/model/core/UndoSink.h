#pragma once

#include "model/core/ObjectId.h"
#include "model/core/Value.h"

#include <QString>

#include <utility>
#include <vector>

namespace cv::model
{

// One recorded change, as plain values that outlive the objects (objects are named by id). The
// context that produced a step replays it in either direction.
struct UndoStep {
    enum class Kind : std::uint8_t {
        AttributeChange,    // `key` went from oldValue to newValue
        RelationshipChange, // to-one: removed/added hold the old/new target (at most one each);
                            // to-many: the members removed and added
        Insert,             // the object was inserted with the snapshot below
        Delete,             // the object was deleted; the snapshot restores it
    };
    Kind kind = Kind::AttributeChange;
    ObjectId object;
    QString key;
    Value oldValue;
    Value newValue;
    std::vector<ObjectId> removed;
    std::vector<ObjectId> added;
    // Insert and delete: the stored attributes and the relationships by key.
    std::vector<std::pair<QString, Value>> attributes;
    std::vector<std::pair<QString, std::vector<ObjectId>>> relationships;
};

class Object;
struct PropertyInfo;

// The step that undoes one change reported through an object's change funnel: a to-one names its
// old and new targets, any other property its old and new values.
UndoStep undoStepForChange(const Object& object, const PropertyInfo& property,
                           const Value& oldValue);

enum class UndoDirection : std::uint8_t { Undo, Redo };

// Whoever can replay the steps it recorded (the store's context).
class UndoReplayer
{
public:
    virtual ~UndoReplayer() = default;
    virtual void replay(const UndoStep& step, UndoDirection direction) = 0;
};

// Where the model records undo steps; the document adapts it to its undo stack. Groups nest; one
// outer group is one undoable action with the action name last set in it. The replayer must stay
// alive while the sink holds steps of it (the document clears the sink before closing).
class UndoSink
{
public:
    virtual ~UndoSink() = default;
    virtual void beginGroup() = 0;
    virtual void endGroup() = 0;
    virtual void setActionName(const QString& name) = 0;
    // False while undo registration is switched off (loading, replaying, background work).
    virtual bool isRegistrationEnabled() const = 0;
    virtual void record(UndoStep step, UndoReplayer& replayer) = 0;
    // Drops every step (the document closes or the model is reloaded).
    virtual void clear() = 0;
};

} // namespace cv::model
