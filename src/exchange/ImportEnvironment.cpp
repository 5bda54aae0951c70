#include "exchange/ImportEnvironment.h"

namespace cv::exchange
{

ImportEnvironment::ImportEnvironment(model::ModelEnvironment& base)
    : m_base(base)
    , m_notices(base.notificationCenter())
    , m_now(base.now())
{
}

void ImportEnvironment::nextBatch()
{
    m_notices.flush();
    m_now = m_base.now();
}

} // namespace cv::exchange
