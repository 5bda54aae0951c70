#include "model/entities/UserValuesBatch.h"

#include "model/entities/CBItem.h"
#include "model/entities/ItemUserDefinedValues.h"

namespace cv::model
{

UserValuesBatch::~UserValuesBatch()
{
    for (CBItem* item : m_held)
        item->userDefinedValues().releaseStore();
}

void UserValuesBatch::hold(CBItem* item)
{
    if (item && m_held.insert(item).second)
        item->userDefinedValues().holdStore(&m_memo);
}

void UserValuesBatch::done(CBItem& item)
{
    if (m_held.erase(&item) > 0)
        item.userDefinedValues().releaseStore();
}

} // namespace cv::model
