#pragma once

#include "model/core/UndoSink.h"

#include <utility>
#include <vector>

namespace cv::model::test
{

// Records undo steps in groups the way an undo stack would, and replays the last group.
class RecordingUndoSink : public UndoSink
{
public:
    struct Group {
        QString actionName;
        std::vector<std::pair<UndoStep, UndoReplayer*>> steps;
    };

    void beginGroup() override
    {
        if (m_depth++ == 0)
            groups.emplace_back();
    }
    void endGroup() override
    {
        if (m_depth > 0)
            --m_depth;
    }
    void setActionName(const QString& name) override
    {
        if (!groups.empty())
            groups.back().actionName = name;
    }
    bool isRegistrationEnabled() const override { return enabled; }
    void record(UndoStep step, UndoReplayer& replayer) override
    {
        // A step outside any group forms a group of its own, as an undo stack would do.
        if (m_depth == 0 || groups.empty())
            groups.emplace_back();
        groups.back().steps.emplace_back(std::move(step), &replayer);
    }
    void clear() override { groups.clear(); }

    // Replays the last group backwards and drops it.
    bool undoLast()
    {
        if (groups.empty())
            return false;
        Group g = std::move(groups.back());
        groups.pop_back();
        for (auto it = g.steps.rbegin(); it != g.steps.rend(); ++it)
            it->second->replay(it->first, UndoDirection::Undo);
        return true;
    }

    size_t stepCount() const
    {
        size_t n = 0;
        for (const Group& g : groups)
            n += g.steps.size();
        return n;
    }

    bool enabled = true;
    std::vector<Group> groups;

private:
    int m_depth = 0;
};

} // namespace cv::model::test
