/*
 * Treats the sets as nodes of a graph: add() follows a step already taken, looked up first in the
 * set's own memo and then in the table of all steps, and builds a new set only when both miss.
 */
#include "model/store/NotedKeySets.h"

#include "model/core/ClassInfo.h"

namespace cv::model
{

NotedKeySets::NotedKeySets()
    : m_sets(1)
    , m_lastFrom(1)
{
}

int NotedKeySets::add(int from, const ClassInfo& info, const QString& key)
{
    if (const LastStep& last = m_lastFrom[size_t(from)];
        last.to >= 0 && last.info == &info && last.key == key)
        return last.to;
    const Step step{from, &info, key};
    if (const auto known = m_steps.constFind(step); known != m_steps.constEnd())
        return remember(step, *known);
    int to = from;
    // A key already present leads back to the same set: if adding A to 0 made set 1 with A and
    // derived B, adding B to 1 answers 1.
    if (!m_sets[size_t(from)].contains(key)) {
        QSet<QString> keys = m_sets[size_t(from)];
        keys.insert(key);
        for (const PropertyInfo* derived : info.dependentKeys(key))
            keys.insert(derived->name);
        to = int(m_sets.size());
        m_sets.push_back(std::move(keys));
        // Keeps one memo per set, so a set's number indexes both vectors.
        m_lastFrom.emplace_back();
    }
    m_steps.insert(step, to);
    return remember(step, to);
}

int NotedKeySets::remember(const Step& step, int to)
{
    m_lastFrom[size_t(step.from)] = {step.info, step.key, to};
    return to;
}

void NotedKeySets::clear()
{
    m_sets.resize(1);
    m_steps.clear();
    m_lastFrom.resize(1);
    // The empty set stays, but its memo may name a set just dropped.
    m_lastFrom.front() = {};
}

} // namespace cv::model
