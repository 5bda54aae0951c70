/*
 * Answers the model objects' requests for time, random numbers and settings by passing them on to
 * the clock, Qt's global generator and the preference stores.
 */
#include "document/DocumentEnvironment.h"

#include "document/PreferenceStores.h"

#include <QRandomGenerator>

namespace cv::document
{

DocumentEnvironment::DocumentEnvironment(QString imageFolder, PreferenceStores& stores,
                                         model::NotificationCenter& notifications,
                                         UserDefinedFieldRegistry& userFields,
                                         model::UndoSink& undo, Clock clock)
    : m_imageFolder(std::move(imageFolder))
    , m_stores(stores)
    , m_notifications(notifications)
    , m_userFields(userFields)
    , m_undo(undo)
    , m_clock(std::move(clock))
{
}

QDateTime DocumentEnvironment::now() const
{
    // Calling an empty std::function would throw, so without a clock the system's local time is
    // used.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

std::uint32_t DocumentEnvironment::random(std::uint32_t bound)
{
    // The result lies below the bound: 6 gives 0 to 5, and 0 gives 0.
    return bound ? QRandomGenerator::global()->bounded(bound) : 0;
}

QVariant DocumentEnvironment::userDefault(const QString& key) const
{
    return m_stores.preferenceForKey(key);
}

void DocumentEnvironment::setPreference(const QString& key, const QVariant& value)
{
    // An invalid QVariant means removal of the key, not storage of an empty value.
    if (value.isValid())
        m_stores.setPreference(value, key);
    else
        m_stores.removePreferenceForKey(key);
}

} // namespace cv::document
