#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace cv::model
{

class ClassInfo;

// The changed keys of the objects of one batch of change notices, as sets shared between the
// objects that changed alike. A key comes with the derived keys that follow from it, dozens for
// a comic's credits: an edit of every comic then builds each set once, not once a comic, and an
// object's set is a shared copy. A set is named by its number; 0 is the empty set.
class NotedKeySets
{
public:
    static constexpr int kEmpty = 0;

    NotedKeySets();

    // The number of set `from` with `key` and the keys that follow from it on objects of `info`
    // added; `from` itself when it holds the key already.
    int add(int from, const ClassInfo& info, const QString& key);
    const QSet<QString>& keys(int set) const { return m_sets[size_t(set)]; }
    // Forgets every set but the empty one, once their batch has gone out.
    void clear();

private:
    struct Step {
        int from;
        const ClassInfo* info;
        QString key;
        friend bool operator==(const Step&, const Step&) = default;
        friend size_t qHash(const Step& step, size_t seed = 0)
        {
            return qHashMulti(seed, step.from, step.info, step.key);
        }
    };

    // By the set it starts from, the step last taken from it: asked again with no hashing of
    // its key. The objects of one batch change alike, so each takes the same steps (every
    // comic's page count, then its search text), and a list losing several members in a row
    // notes its key on its owner once for each. `to` is -1 while none is.
    struct LastStep {
        const ClassInfo* info = nullptr;
        QString key;
        int to = -1;
    };
    int remember(const Step& step, int to);

    std::vector<QSet<QString>> m_sets;
    QHash<Step, int> m_steps;
    std::vector<LastStep> m_lastFrom; // by m_sets' order
};

} // namespace cv::model
