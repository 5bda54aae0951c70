#include "exchange/ImportEnvironment.h"

namespace cv::exchange
{

namespace
{

// The same moment and wall-clock time, at the offset the zone has now: a local time asks the C
// library for the time zone each time it is compared, and items compare it when it is set.
QDateTime fixedOffset(const QDateTime& now)
{
    return now.timeSpec() == Qt::LocalTime ? now.toOffsetFromUtc(now.offsetFromUtc()) : now;
}

} // namespace

ImportEnvironment::ImportEnvironment(model::ModelEnvironment& base)
    : m_base(base)
    , m_notices(base.notificationCenter())
    , m_now(fixedOffset(base.now()))
{
}

void ImportEnvironment::nextBatch()
{
    m_notices.flush();
    m_now = fixedOffset(m_base.now());
    m_defaults.clear();
}

QVariant ImportEnvironment::userDefault(const QString& key) const
{
    auto known = m_defaults.constFind(key);
    if (known == m_defaults.constEnd())
        known = m_defaults.insert(key, m_base.userDefault(key));
    return *known;
}

void ImportEnvironment::setPreference(const QString& key, const QVariant& value)
{
    m_base.setPreference(key, value);
    m_defaults.remove(key);
}

} // namespace cv::exchange
