/*
 * Counts items while a command runs and posts the total from its destructor, to the notification
 * center found through the context at construction.
 */
#include "model/entities/SyncStatusNotice.h"

#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBCollectible.h"

namespace cv::model
{

SyncStatusNotice::SyncStatusNotice(const ObjectContext* context)
{
    if (ModelEnvironment* env = context ? context->environment() : nullptr)
        m_center = &env->notificationCenter();
}

SyncStatusNotice::~SyncStatusNotice()
{
    // Without a center, as with a null context or environment, the count is dropped silently.
    if (m_center && m_items > 0)
        m_center->post(QString(kCBDetermingSyncStatus), nullptr,
                       {{QStringLiteral("object"), 0}, {QStringLiteral("count"), m_items}});
}

} // namespace cv::model
