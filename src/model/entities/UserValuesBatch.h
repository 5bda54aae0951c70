#pragma once

#include "model/entities/UserTextMemo.h"

#include <QHash>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace cv::model
{

class CBItem;

// One command's change of the user-defined values of many items, such as the save of a multiple
// edit. While it lasts, each item's stored text waits instead of being rewritten after every
// change (ItemUserDefinedValues::holdStore): it is written once, when the item is done or the
// batch ends. Items holding the same text share its decompression, its reading and its
// compression (UserTextMemo), so that the command costs little per item.
//
// The items are kept in the order given, and a command mostly tells them done in that order:
// each is then found where the last one left off, with no table of them all (a hash set of a
// hundred thousand items took a heap block for each, at every multiple edit). An item told done
// out of order is looked up in a table made for the first such item. An item given twice is held
// once.
//
// The items must outlive the batch; main thread of their context.
class UserValuesBatch
{
public:
    template <class ItemList>
    explicit UserValuesBatch(const ItemList& items)
    {
        m_held.reserve(std::size_t(items.size()));
        for (auto* item : items)
            hold(item);
    }
    // Writes every item not done yet.
    ~UserValuesBatch();
    UserValuesBatch(const UserValuesBatch&) = delete;
    UserValuesBatch& operator=(const UserValuesBatch&) = delete;

    // The item takes no further change in this command: its text is written now, if it waits.
    void done(CBItem& item);
    // done() of each of `items`, their texts compressed together on the machine's threads while
    // the command goes on: they are stored by the next call, or when the batch ends.
    template <class ItemList>
    void doneTogether(const ItemList& items)
    {
        std::vector<CBItem*> list;
        list.reserve(std::size_t(items.size()));
        for (auto* item : items)
            list.push_back(item);
        doneTogether(std::span<CBItem* const>(list));
    }
    void doneTogether(std::span<CBItem* const> items);

private:
    // The items last told done together, their texts being compressed. Let go only by the
    // batch's own code, where the type is known, though the constructor above is inline.
    struct Compressing;
    struct LetCompressingGo {
        void operator()(Compressing* compressing) const;
    };
    // Waits for them and stores each item's text.
    void storeCompressed();

    void hold(CBItem* item);
    // Where the item waits among the held, or -1 when it was done or never held.
    qsizetype placeOf(const CBItem& item);
    // Takes the item off the held; false when it was not held.
    bool letGo(const CBItem& item);

    UserTextMemo m_memo;
    std::vector<CBItem*> m_held; // in the order given; nullptr once done
    std::size_t m_next = 0;      // where the next item told done is looked for first
    // Where each item not done waits, made for the first item told out of order.
    QHash<const CBItem*, qsizetype> m_places;
    bool m_indexed = false;
    std::unique_ptr<Compressing, LetCompressingGo> m_compressing;
};

} // namespace cv::model
