/*
 * Builds the undo step for one property change, taking the old side from the caller and the new
 * side from the object, so it must run after the new value is in place.
 */
#include "model/core/UndoSink.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"

namespace cv::model
{

UndoStep undoStepForChange(const Object& object, const PropertyInfo& property,
                           const Value& oldValue)
{
    UndoStep step;
    step.object = object.objectID();
    step.key = property.name;
    if (property.kind == PropertyKind::ToOne) {
        step.kind = UndoStep::Kind::RelationshipChange;
        // Nil yields a null pointer here, leaving the removed list empty.
        if (auto* old = dynamic_cast<Object*>(oldValue.toObject()))
            step.removed.push_back(old->objectID());
        if (Object* now = object.toOne(property))
            step.added.push_back(now->objectID());
    } else {
        step.kind = UndoStep::Kind::AttributeChange;
        step.oldValue = oldValue;
        step.newValue = object.value(property);
    }
    return step;
}

} // namespace cv::model
