#pragma once

#include "foundation/Alerts.h"
#include "support/ui/RecordingUrlOpener.h"

#include <QList>

#include <functional>

namespace cv::test
{

// Alerts answered from a script (the default button when the script runs out) and recorded.
class RecordingAlerts : public Alerts
{
public:
    QList<AlertQuestion> shown;
    QList<int> answers;
    // Runs while the alert is up, as other events may run in a real modal loop.
    std::function<void()> whileShown;

    int ask(const AlertQuestion& alert) override
    {
        shown.append(alert);
        if (whileShown)
            whileShown();
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
};

} // namespace cv::test
