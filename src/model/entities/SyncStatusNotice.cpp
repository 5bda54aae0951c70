#include "model/entities/SyncStatusNotice.h"

#include "model/core/NotificationCenter.h"
#include "model/entities/CBCollectible.h"

namespace cv::model
{

SyncStatusNotice::~SyncStatusNotice()
{
    if (m_center && m_items > 0)
        m_center->post(QString(kCBDetermingSyncStatus), nullptr,
                       {{QStringLiteral("object"), 0}, {QStringLiteral("count"), m_items}});
}

} // namespace cv::model
