#include "document/DeletedItemsRecord.h"

#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/PreferenceKeys.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBCollectible.h"

namespace cv::document
{

DeletedItemsRecord::DeletedItemsRecord(DocumentPort& document)
    : m_document(document)
{
}

QStringList DeletedItemsRecord::deletedCollectibles() const
{
    return m_document.preferences()
        .value(QString::fromLatin1(DocumentKeys::kDeletedGUIDs))
        .toStringList();
}

void DeletedItemsRecord::recordDeletion(const QString& hash)
{
    recordDeletions({hash});
}

void DeletedItemsRecord::recordDeletions(const QStringList& hashes)
{
    QStringList stored = deletedCollectibles();
    const qsizetype before = stored.size();
    for (const QString& hash : hashes)
        if (!hash.isEmpty())
            stored.append(hash);
    if (stored.size() != before)
        m_document.preferences().setValue(QString::fromLatin1(DocumentKeys::kDeletedGUIDs), stored);
    for (qsizetype i = 0; i < hashes.size(); ++i)
        m_document.notifications().post(QString(model::kCBDetermingSyncStatus), nullptr,
                                        {{QStringLiteral("object"), 0}});
}

} // namespace cv::document
