#include "model/entities/SearchTextReaders.h"

#include "model/core/ClassInfo.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBLink.h"
#include "model/entities/CBStory.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace cv::model::SearchTextReaders
{

namespace
{

// A part of one item: everything it holds shows in that item's text.
bool isRecord(const Object& object)
{
    return dynamic_cast<const CBStory*>(&object) || dynamic_cast<const CBCreator*>(&object) ||
           dynamic_cast<const CBCharacter*>(&object) || dynamic_cast<const CBLink*>(&object);
}

// The readers found so far, in the order found. A pick-list value new in this save has every
// comic it was given to among its readers: asking the list itself whether it holds one made
// finding them take the square of their number. A record has one or two readers, and every
// credit of an import asks for them: a few are compared in place, and only a longer list is
// indexed, so a record's answer takes no heap block but its own. The members of one list are
// distinct already: while they are all that was found, they are taken as they come, with no
// node of the index each (a value given to every comic of a large collection has them all).
class Readers
{
public:
    void addOnce(CBCollectible* item)
    {
        m_listOnly = false;
        if (!item || item->isDeleted())
            return;
        if (m_seen.empty() && m_items.size() < kComparedInPlace) {
            if (std::ranges::find(m_items, item) == m_items.end())
                m_items.push_back(item);
            return;
        }
        // The members taken as they came are indexed once something else is to be compared.
        for (; m_indexed < m_items.size(); ++m_indexed)
            m_seen.insert(m_items[m_indexed]);
        if (m_seen.insert(item).second) {
            m_items.push_back(item);
            ++m_indexed;
        }
    }
    // The members of a list of `size` come next, through addMember.
    void beginList(qsizetype size)
    {
        m_listOnly = m_items.empty();
        if (m_listOnly)
            m_items.reserve(std::size_t(size));
    }
    void addMember(CBCollectible* item)
    {
        if (!m_listOnly)
            addOnce(item);
        else if (item && !item->isDeleted())
            m_items.push_back(item);
    }
    std::vector<CBCollectible*> take() { return std::move(m_items); }

private:
    static constexpr std::size_t kComparedInPlace = 16;

    std::vector<CBCollectible*> m_items;
    std::unordered_set<const CBCollectible*> m_seen;
    // m_items before this are in m_seen (once it is used).
    std::size_t m_indexed = 0;
    // Whether every reader found so far is a member of the list begun last.
    bool m_listOnly = false;
};

// The item a record belongs to: through its to-one to an item, or to the section that belongs
// to one.
void addOwnersOfRecord(const Object& record, Readers& items, int depth = 0)
{
    for (const PropertyInfo* property : record.classInfo().properties()) {
        if (property->kind != PropertyKind::ToOne)
            continue;
        Object* target = record.toOne(*property);
        if (auto* item = dynamic_cast<CBCollectible*>(target))
            items.addOnce(item);
        else if (target && depth == 0 && dynamic_cast<const CBStory*>(target))
            addOwnersOfRecord(*target, items, depth + 1);
    }
}

} // namespace

namespace
{

// Whose changes show in which texts, by class.
enum class Shown { Nowhere, Everything, NameOnly };

// Asked for both sides of every link a multiple edit changes, and for every value it sets: a
// pick-list value took five casts a question to be told from a record. The last few classes
// asked are kept; a class shares its description with no class of another kind.
Shown shownOf(const Object& object)
{
    struct Known {
        const ClassInfo* info = nullptr;
        Shown shown = Shown::Nowhere;
    };
    thread_local std::array<Known, 4> known;
    thread_local std::size_t next = 0;
    const ClassInfo* info = &object.classInfo();
    for (const Known& k : known) {
        if (k.info == info)
            return k.shown;
    }
    const Shown shown = dynamic_cast<const CBCollectible*>(&object) ? Shown::Nowhere
                        : isRecord(object)                          ? Shown::Everything
                                                                    : Shown::NameOnly;
    known[next++ % known.size()] = {info, shown};
    return shown;
}

} // namespace

bool affects(const Object& object, const PropertyInfo& property)
{
    switch (shownOf(object)) {
    case Shown::Nowhere:
        return false;
    case Shown::Everything:
        return true;
    case Shown::NameOnly:
        // A pick-list value or person shows by its name alone.
        return property.name == QLatin1StringView("DisplayName");
    }
    return false;
}

std::vector<CBCollectible*> of(const Object& object)
{
    Readers items;
    if (dynamic_cast<const CBCollectible*>(&object))
        return {};
    if (isRecord(object)) {
        addOwnersOfRecord(object, items);
        return items.take();
    }
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if (property->kind != PropertyKind::ToMany)
            continue;
        // An item reads the value's name only through a list its text shows: a new country
        // given to every comic builds none of their texts. The items of one list share a class.
        const ClassInfo* askedClass = nullptr;
        bool shown = false;
        const ObjectSet& members = object.toMany(*property);
        items.beginList(members.size());
        for (Object* member : members) {
            if (auto* item = dynamic_cast<CBCollectible*>(member)) {
                if (&item->classInfo() != askedClass) {
                    askedClass = &item->classInfo();
                    const QString& name = property->inverseNameFor(object.entityName());
                    const PropertyInfo* inverse =
                        name.isEmpty() ? nullptr : askedClass->property(name);
                    shown = !inverse || item->searchTextShows(*inverse);
                }
                if (shown)
                    items.addMember(item);
            } else if (member && isRecord(*member)) {
                addOwnersOfRecord(*member, items);
            }
        }
    }
    return items.take();
}

} // namespace cv::model::SearchTextReaders
