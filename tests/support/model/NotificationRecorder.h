#pragma once

#include "model/core/NotificationCenter.h"

#include <QThread>

#include <vector>

namespace cv::model::test
{

// Observes one notification name and keeps what arrived, with the thread it arrived on.
class NotificationRecorder
{
public:
    NotificationRecorder(NotificationCenter& center, const QString& name)
        : m_registration(center.addObserver(name, [this](const Notification& n) {
            received.push_back(n);
            threads.push_back(QThread::currentThread());
        }))
    {
    }
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    std::vector<Notification> received;
    std::vector<QThread*> threads;

private:
    ObserverHandle m_registration;
};

} // namespace cv::model::test
