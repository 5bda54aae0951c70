#include "document/DeletedItemsRecord.h"

#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/PreferenceKeys.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBCollectible.h"

#include <QVariant>

namespace cv::document
{

namespace
{

QString listKey()
{
    return QString::fromLatin1(DocumentKeys::kDeletedGUIDs);
}

} // namespace

DeletedItemsRecord::DeletedItemsRecord(DocumentPort& document)
    : m_preferences(document.preferences())
    , m_notifications(&document.notifications())
{
}

DeletedItemsRecord::DeletedItemsRecord(DocumentPreferences& preferences)
    : m_preferences(preferences)
{
}

QStringList DeletedItemsRecord::storedIn(const DocumentPreferences& preferences)
{
    QStringList hashes;
    for (const QVariant& stored : preferences.value(listKey()).toList()) {
        const QString hash = stored.toString();
        if (!hash.isEmpty() && !hashes.contains(hash))
            hashes << hash;
    }
    return hashes;
}

void DeletedItemsRecord::replace(const QStringList& hashes)
{
    QStringList kept;
    for (const QString& hash : hashes)
        if (!hash.isEmpty() && !kept.contains(hash))
            kept << hash;
    m_preferences.setValue(listKey(), kept);
}

void DeletedItemsRecord::recordDeletion(const QString& hash)
{
    if (!hash.isEmpty())
        replace(deletedCollectibles() << hash);
    if (m_notifications)
        m_notifications->post(QString(model::kCBDetermingSyncStatus), nullptr,
                              {{QStringLiteral("object"), 0}});
}

void DeletedItemsRecord::forgetSent(const QStringList& hashes)
{
    QStringList left = deletedCollectibles();
    for (const QString& hash : hashes)
        left.removeAll(hash);
    replace(left);
}

void DeletedItemsRecord::clear()
{
    replace({});
}

} // namespace cv::document
