#pragma once

#include "model/core/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cv::model
{

class Object;
struct PropertyInfo;

// The answers find-or-create gave during a long run of lookups by name (an import), so that a
// name met again is found without asking the store for every object of its entity, and a name
// no object holds is known to be new without asking at all.
//
// Lookups come in shapes: an entity and the properties its terms read (in their order). For
// each shape the index keeps one table from the texts looked up to the object the full lookup
// would give last. Once it has learnt every text the shape's objects hold (the store's rows,
// read once through `StoredTexts`, and this context's unsaved objects, which it has seen since
// the context last held none), the table also holds every other held text, without an answer:
// a text missing from it then belongs to no object. The context reports each insert, change
// and deletion: a text some object comes to hold loses its answer (another object may now be
// the last match), and an answer whose object lets go of its text or is deleted is dropped.
// Rollbacks, refreshes and undo write values past those reports: the index forgets everything
// then, until the context holds no unsaved object again (its next save). A merge of another
// context's save only changes stored rows: the answers and learnt texts go, and are learnt again.
//
// Only texts are remembered, compared exactly (as the equality lookup compares them), and the
// key paths name the object's own properties (its folded naming record included).
class MatchIndex
{
public:
    using Terms = std::vector<std::pair<QString, Value>>; // key path, value
    // The texts the stored rows of an entity (and of its sub-entities) hold in the properties,
    // one list per row that holds a text in each; nullopt when they cannot be read.
    using StoredTexts = std::function<std::optional<std::vector<QStringList>>(
        const QString& entity, const QStringList& properties)>;

    // What the index needs of the store and the context; without it, the index never knows a
    // text to be new.
    struct StoreAccess {
        StoredTexts storedTexts;
        // Merges the saves of other contexts that arrived meanwhile, as a fetch would first.
        std::function<void()> mergePendingSaves;
    };

    explicit MatchIndex(StoreAccess store = {});

    // Whether answers for these terms can be remembered at all.
    static bool accepts(const Terms& terms);
    // The object the full lookup would give last: nullopt when the index cannot tell, nullptr
    // when it knows no object holds the terms.
    std::optional<Object*> find(const QString& entity, const Terms& terms);
    void remember(const QString& entity, const Terms& terms, Object& object);

    void objectInserted(Object& object);
    void objectChanged(Object& object, const PropertyInfo& property, const Value& oldValue);
    void objectDeleted(const Object& object);
    // The context holds no unsaved object now (it saved, or had not changed anything yet): from
    // here on the reports name every object whose texts differ from its stored row.
    void nothingUnsaved();
    // The store's rows changed past the reports (another context's save merged): the answers
    // and the texts learnt go; the unsaved objects reported stay known.
    void storeChanged();
    // Values changed past the reports: everything goes, until nothing is unsaved again.
    void clear();
    // The answers remembered.
    qsizetype size() const;

private:
    struct Shape {
        QString entity;
        QStringList properties;
        bool complete = false;   // every held text is in `known`
        bool unreadable = false; // the store could not tell its texts
        // Text key → the remembered answer, or nullptr for a text some object holds.
        QHash<QString, Object*> known;
    };

    Shape& shapeFor(const QString& entity, const Terms& terms);
    void learnHeldTexts(Shape& shape);
    static bool isOf(const Object& object, const Shape& shape);
    static bool reads(const Shape& shape, const QString& property);
    // The key of the texts the object holds in the shape's properties; nullopt when one is not
    // a text. `changed` (with `value`) stands in for the object's own value of that property.
    static std::optional<QString> keyOf(const Object& object, const Shape& shape,
                                        const PropertyInfo* changed = nullptr,
                                        const Value* value = nullptr);
    // Some object holds the texts of `key`: their answer may no longer be the last match.
    static void noteHeld(Shape& shape, const QString& key);
    // The object no longer holds the texts of `key` (or is gone): its answer there goes.
    static void dropAnswer(Shape& shape, const QString& key, const Object& object);

    StoreAccess m_store;
    std::vector<Shape> m_shapes;
    // The objects inserted or changed since the context last held no unsaved object.
    std::unordered_set<const Object*> m_unsaved;
    bool m_seesAllUnsaved = false;
};

} // namespace cv::model
