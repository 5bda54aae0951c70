#pragma once

#include "model/core/Predicate.h"
#include "model/core/SortDescriptor.h"
#include "model/core/ValueFwd.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace cv::model
{

class ClassRegistry;
class MatchIndex;
class ModelEnvironment;
class Object;
struct PropertyInfo;
class SaveHookTexts;

// What to fetch: objects of an entity (and, by default, of its sub-entities) that match a
// predicate, in the order of the sort descriptors, at most `limit` of them (0: all).
struct FetchRequest {
    QString entityName;
    Predicate predicate;
    SortDescriptors sortDescriptors;
    int limit = 0;
    bool includeSubentities = true;
};

struct FetchResult {
    std::vector<Object*> objects;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

// What stored objects need of the context that owns them. The store's Context implements it;
// tests use an in-memory one.
class ObjectContext
{
public:
    virtual ~ObjectContext() = default;

    virtual const ClassRegistry& classes() const = 0;

    // The change funnel's report of a changed attribute, transient or to-one relationship, after
    // the new value is in place: mark dirty, record undo, collect the change.
    virtual void objectDidChange(Object& object, const PropertyInfo& property,
                                 const Value& oldValue) = 0;
    // The same for one member added to or removed from a to-many relationship.
    virtual void objectDidChangeMembers(Object& object, const PropertyInfo& property,
                                        Object* member, bool added) = 0;
    // A value written without the change funnel (loading, or the quiet writes some operations
    // make): nothing is marked or recorded, but what the context keeps about values (its lookup
    // indexes) follows.
    virtual void objectDidSetPrimitive(Object& object, const PropertyInfo& property,
                                       const Value& oldValue)
    {
    }
    // Loads a property whose "not loaded yet" bit is set, through Object::setPrimitiveValue, and
    // clears the bit.
    virtual void fulfillFault(Object& object, const PropertyInfo& property) = 0;
    // Whether a to-many relationship not loaded yet may take a new member without being loaded
    // first: the context then adds the stored members to those added when the list is read.
    virtual bool addsToUnloadedLists() const { return false; }

    // Inserts a new object of an entity or class name; nullptr for an unknown or abstract name.
    virtual Object* insertNewObject(QStringView entityOrClassName) = 0;
    virtual void deleteObject(Object& object) = 0;
    // Deletes `objects` for a flow that drops its undo history when it ends (the OK of an
    // edit): a context that records undo takes no step of them.
    virtual void deleteObjectsForGood(const std::vector<Object*>& objects)
    {
        for (Object* object : objects)
            deleteObject(*object);
    }
    // Deletes for good every member of `toMany` of each of `owners`, as deleteObjectsForGood of
    // them all does. For members whose deletion needs no hook of their own (no files kept beside
    // the store): a context may then delete stored members it has not read without making them.
    virtual void deleteAllMembersForGood(const std::vector<Object*>& owners,
                                         const PropertyInfo& toMany);

    virtual FetchResult fetch(const FetchRequest& request) = 0;
    // nullopt when the count failed.
    virtual std::optional<qint64> count(const FetchRequest& request) = 0;

    // The next `UniqueID` of the object's entity, from the numbering of the store the context
    // belongs to (so two open databases number apart, and so do never two contexts of one).
    // Throws when the highest number given so far cannot be read: guessing could reuse one.
    virtual qint64 nextUniqueID(const Object& object) = 0;

    // What the objects need of the open document (image folder, settings, undo, notifications);
    // nullptr until the document sets it, and then objects do without.
    ModelEnvironment* environment() const { return m_environment; }
    void setEnvironment(ModelEnvironment* environment) { m_environment = environment; }
    // The answers find-or-create remembers while a long run of lookups (an import) sets one;
    // nullptr otherwise. The context keeps it true to its objects while it is set.
    MatchIndex* matchIndex() const { return m_matchIndex; }
    void setMatchIndex(MatchIndex* index) { m_matchIndex = index; }
    // The texts of shared values the objects' save hooks work out, while the hooks of a save
    // run; nullptr otherwise, when every text is worked out anew.
    SaveHookTexts* saveHookTexts() const { return m_saveHookTexts; }
    void setSaveHookTexts(SaveHookTexts* texts) { m_saveHookTexts = texts; }
    // How many times stored values took the place of those the objects held, past their change
    // funnel (another context's save merged, rows read again): an object that remembers a value
    // it stored itself knows the store still holds it while this count stays the same.
    quint64 storedValuesReplaced() const { return m_storedValuesReplaced; }

protected:
    void noteStoredValuesReplaced() { ++m_storedValuesReplaced; }

private:
    ModelEnvironment* m_environment = nullptr;
    MatchIndex* m_matchIndex = nullptr;
    SaveHookTexts* m_saveHookTexts = nullptr;
    quint64 m_storedValuesReplaced = 0;
};

} // namespace cv::model
