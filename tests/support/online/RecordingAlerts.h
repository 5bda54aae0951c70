#pragma once

#include "online/Alerts.h"
#include "online/UrlOpener.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace cv::test
{

// Alerts answered from a script (the default button when the script runs out) and recorded.
class RecordingAlerts : public Alerts
{
public:
    QList<Alert> shown;
    QList<int> answers;
    // Runs while the alert is up, as other events may run in a real modal loop.
    std::function<void()> whileShown;

    int runModal(const Alert& alert) override
    {
        shown.append(alert);
        if (whileShown)
            whileShown();
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
};

// Pages the code asked to open, in order.
class RecordingUrlOpener : public UrlOpener
{
public:
    QList<QUrl> opened;

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

} // namespace cv::test
