#include "model/store/MergeReceiver.h"

#include "foundation/ThreadHandoff.h"

#include <QCoreApplication>

namespace cv::model
{

namespace
{

const char kMergeHandoff = 0;

QEvent::Type mergeEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

void MergeReceiver::post()
{
    // Made before the mark, so that its reading on the receiving thread is ordered after it.
    auto* note = new QEvent(mergeEvent());
    CV_HANDOFF_SEND(&kMergeHandoff);
    QCoreApplication::postEvent(this, note);
}

bool MergeReceiver::event(QEvent* event)
{
    CV_HANDOFF_RECEIVE(&kMergeHandoff);
    if (event->type() != mergeEvent())
        return QObject::event(event);
    m_merge();
    return true;
}

} // namespace cv::model
