#pragma once

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>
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
// address is the same text at once). At most kMaxLists lists, after which it starts over. Not
// thread-safe.
template <class Result>
class TextsByIdentity
{
public:
    static constexpr std::size_t kMaxLists = 256;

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
        if (const auto found = m_lists.find(hash); found != m_lists.end()) {
            if (holds(found->second.texts, list, pieces))
                return &found->second.result;
            m_lists.erase(found);
        } else if (!metBefore(hash)) {
            return nullptr;
        }
        if (m_lists.size() >= kMaxLists)
            m_lists.clear();
        Entry entry{{}, make()};
        entry.texts.reserve(list.size() * 2);
        for (const auto& element : list) {
            const auto [first, second] = pieces(element);
            entry.texts.push_back(first);
            entry.texts.push_back(second);
        }
        return &m_lists.emplace(hash, std::move(entry)).first->second.result;
    }

private:
    struct Entry {
        std::vector<QString> texts;
        Result result;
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

    template <class List, class Pieces>
    static bool holds(const std::vector<QString>& texts, const List& list, Pieces& pieces)
    {
        if (texts.size() != std::size_t(list.size()) * 2)
            return false;
        std::size_t i = 0;
        for (const auto& element : list) {
            const auto [first, second] = pieces(element);
            if (!same(texts[i], first) || !same(texts[i + 1], second))
                return false;
            i += 2;
        }
        return true;
    }

    std::unordered_map<std::size_t, Entry> m_lists;
    std::array<std::size_t, 32> m_met{};
    std::size_t m_metNext = 0;
    std::size_t m_metCount = 0;
};

} // namespace cv::model
