#pragma once

#include "foundation/Alerts.h"

#include <QList>

#include <deque>
#include <stdexcept>

namespace cv::test
{

// Answers questions from a script of button indexes, in order, and keeps every question asked so
// that tests can check what the user would have read. A question beyond the script is a test
// fault, raised rather than answered with a guess.
class ScriptedAlerts final : public Alerts
{
public:
    ScriptedAlerts() = default;
    explicit ScriptedAlerts(std::initializer_list<int> answers)
        : m_answers(answers)
    {
    }

    void answerNext(int index) { m_answers.push_back(index); }

    int ask(const AlertQuestion& question) override
    {
        m_asked.append(question);
        if (m_answers.empty())
            throw std::logic_error("ScriptedAlerts: unscripted question: " +
                                   question.message.toStdString());
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    const QList<AlertQuestion>& asked() const { return m_asked; }
    bool scriptUsedUp() const { return m_answers.empty(); }

private:
    std::deque<int> m_answers;
    QList<AlertQuestion> m_asked;
};

} // namespace cv::test
