#pragma once

#include <QHash>
#include <QString>

#include <utility>

namespace cv::model
{

// What texts gave, remembered for the texts met most recently. A command over many items meets
// the same few texts in turn (a shelf's names, cycling through the collection): forgetting all
// of them at once when the table fills would find none of a cycle just longer than the table.
// Instead the table keeps two generations: when the newer is full it becomes the older and the
// oldest is let go, and a text found in the older one moves into the newer. Every text met within
// the last `kGeneration` distinct ones is found. A generation is full at kGeneration texts or
// kGenerationCharacters characters of keys and results, so a few long texts cannot hold much.
template <class Key, class Result>
class RecentTexts
{
public:
    static constexpr qsizetype kGeneration = 512;
    static constexpr qsizetype kGenerationCharacters = 512 * 1024;

    // What `key` gave when it was met last; nullptr when it is not remembered. Valid until the
    // next call.
    Result* find(const Key& key)
    {
        if (const auto found = m_newer.find(key); found != m_newer.end())
            return &*found;
        const auto older = m_older.find(key);
        if (older == m_older.end())
            return nullptr;
        Result result = std::move(*older);
        m_older.erase(older);
        return &keep(key, std::move(result));
    }

    // Remembers what `key` gave; the result as kept.
    Result& keep(const Key& key, Result result)
    {
        const qsizetype characters = charactersOf(key) + charactersOf(result);
        if (m_newer.size() >= kGeneration ||
            m_newerCharacters + characters > kGenerationCharacters) {
            m_older = std::exchange(m_newer, {});
            m_newerCharacters = 0;
        }
        m_newerCharacters += characters;
        return *m_newer.insert(key, std::move(result));
    }

    // What `make` gives for `key`, made only when the key is not remembered.
    template <class Make>
    Result remembered(const Key& key, Make&& make)
    {
        if (Result* known = find(key))
            return *known;
        return keep(key, make());
    }

private:
    static qsizetype charactersOf(const QString& text) { return text.size(); }
    template <class A, class B>
    static qsizetype charactersOf(const std::pair<A, B>& pair)
    {
        return charactersOf(pair.first) + charactersOf(pair.second);
    }
    // A result that is no text (a list of values read) counts by its key alone.
    template <class Other>
    static qsizetype charactersOf(const Other&)
    {
        return 0;
    }

    QHash<Key, Result> m_newer;
    QHash<Key, Result> m_older;
    qsizetype m_newerCharacters = 0;
};

} // namespace cv::model
