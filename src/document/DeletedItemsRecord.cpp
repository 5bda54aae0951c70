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
    if (!hash.isEmpty()) {
        QStringList hashes = deletedCollectibles();
        hashes.append(hash);
        m_document.preferences().setValue(QString::fromLatin1(DocumentKeys::kDeletedGUIDs), hashes);
    }
    m_document.notifications().post(QString(model::kCBDetermingSyncStatus), nullptr,
                                    {{QStringLiteral("object"), 0}});
}

} // namespace cv::document
