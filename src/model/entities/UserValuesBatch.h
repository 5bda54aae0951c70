#pragma once

#include "model/entities/UserTextMemo.h"

#include <unordered_set>

namespace cv::model
{

class CBItem;

// One command's change of the user-defined values of many items, such as the save of a multiple
// edit. While it lasts, each item's stored text waits instead of being rewritten after every
// change (ItemUserDefinedValues::holdStore): it is written once, when the item is done or the
// batch ends. Items holding the same text share its decompression, its reading and its
// compression (UserTextMemo), so that the command costs little per item.
//
// The items must outlive the batch; main thread of their context.
class UserValuesBatch
{
public:
    template <class ItemList>
    explicit UserValuesBatch(const ItemList& items)
    {
        m_held.reserve(size_t(items.size()));
        for (auto* item : items)
            hold(item);
    }
    // Writes every item not done yet.
    ~UserValuesBatch();
    UserValuesBatch(const UserValuesBatch&) = delete;
    UserValuesBatch& operator=(const UserValuesBatch&) = delete;

    // The item takes no further change in this command: its text is written now, if it waits.
    void done(CBItem& item);

private:
    void hold(CBItem* item);

    UserTextMemo m_memo;
    std::unordered_set<CBItem*> m_held; // not done yet
};

} // namespace cv::model
