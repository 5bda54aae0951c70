#pragma once

#include <QHashFunctions>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace cv::model
{

// What a list of texts gives (a values text written from fields' keys and stored forms, the
// texts a search shows for them), remembered by the addresses of the texts rather than by what
// they say. The items of a command that sets one value on many items hold the very same texts:
// each read its values from a text another item read before it, or was given a value formed once
// for all of them. Looking such a list up by its texts' addresses costs a few words an item,
// where hashing what they say costs every character of every value. A list whose texts are
// other copies of the same words is merely worked out once more.
//
// A list is remembered the second time its texts are met: items that each hold values of
// their own then cost no more than a look at a few words, not a copy of their values each.
// The table keeps a copy of every text of a list it remembers, so no address it holds can be
// taken by another text meanwhile; a found list is still compared text by text (the same
// address is the same text at once). It remembers the last kSlots lists met again, the oldest
// giving way to the next. Not thread-safe.
template <class Result>
class TextsByIdentity
{
public:
    static constexpr std::size_t kSlots = 16;

    // The result for the texts that `pieces` gives, in order, for each element of `list` (a
    // std::pair of texts), made by `make` when the list is met again but not remembered yet;
    // nullptr the first time these texts are met (the caller works the result out itself).
    // Valid until the next call.
    template <class List, class Pieces, class Make>
    Result* find(const List& list, Pieces&& pieces, Make&& make)
    {
        std::size_t hash = list.size();
        for (const auto& element : list) {
            const auto [first, second] = pieces(element);
            hash = qHashMulti(hash, first.constData(), first.size(), second.constData(),
                              second.size());
        }
        for (Entry& kept : m_slots) {
            if (kept.used && kept.hash == hash && holds(kept.texts, list, pieces))
                return &kept.result;
        }
        if (!metBefore(hash))
            return nullptr;
        Entry& slot = m_slots[m_nextSlot];
        m_nextSlot = (m_nextSlot + 1) % kSlots;
        // The slot's own room is taken again: remembering a list makes no heap block for
        // lists of up to eight values.
        slot.used = false;
        slot.texts.clear();
        for (const auto& element : list) {
            const auto [first, second] = pieces(element);
            slot.texts.push_back(first);
            slot.texts.push_back(second);
        }
        slot.result = make();
        slot.hash = hash;
        slot.used = true;
        return &slot.result;
    }

private:
    struct Entry {
        bool used = false;
        std::size_t hash = 0;
        QVarLengthArray<QString, 16> texts;
        Result result{};
    };

    // Whether a list of this hash was met lately; notes it when not. A hash shared by other
    // texts merely has a list remembered early.
    bool metBefore(std::size_t hash)
    {
        for (std::size_t i = 0; i < m_metCount; ++i) {
            if (m_met[i] == hash)
                return true;
        }
        m_met[m_metNext] = hash;
        m_metNext = (m_metNext + 1) % m_met.size();
        m_metCount = std::min(m_metCount + 1, m_met.size());
        return false;
    }

    static bool same(const QString& kept, const QString& text)
    {
        return (kept.constData() == text.constData() && kept.size() == text.size()) ||
               kept == text;
    }

    template <class Texts, class List, class Pieces>
    static bool holds(const Texts& texts, const List& list, Pieces& pieces)
    {
        if (std::size_t(texts.size()) != std::size_t(list.size()) * 2)
            return false;
        qsizetype i = 0;
        for (const auto& element : list) {
            const auto [first, second] = pieces(element);
            if (!same(texts[i], first) || !same(texts[i + 1], second))
                return false;
            i += 2;
        }
        return true;
    }

    std::array<Entry, kSlots> m_slots;
    std::size_t m_nextSlot = 0;
    std::array<std::size_t, 32> m_met{};
    std::size_t m_metNext = 0;
    std::size_t m_metCount = 0;
};

} // namespace cv::model
