/*
 * Keeps a list of identity strings under one preference key and posts a notification for each
 * removal. No copy of the list is held here: reads start from the preferences, and changes go back
 * through replace(), which filters out empty and repeated entries. A removal is recorded either in
 * the preferences alone or, ahead of a deletion, in the preferences file as well, with the old
 * list put back if that write fails. Notifications go out last, once the list is settled.
 */
#include "document/DeletedItemsRecord.h"

#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/PreferenceKeys.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBCollectible.h"

#include <QSet>
#include <QVariant>

namespace cv::document
{

namespace
{

QString listKey()
{
    return QString::fromLatin1(DocumentKeys::kDeletedGUIDs);
}

// Drops empty and repeated identities, keeping the first of each in order; a set keeps this
// linear, since a removal of thousands of items passes the whole list through here.
QStringList withoutRepeats(const QStringList& hashes)
{
    QStringList kept;
    kept.reserve(hashes.size());
    QSet<QString> seen;
    seen.reserve(hashes.size());
    for (const QString& hash : hashes)
        if (!hash.isEmpty() && !seen.contains(hash)) {
            seen.insert(hash);
            kept << hash;
        }
    return kept;
}

} // namespace

DeletedItemsRecord::DeletedItemsRecord(DocumentPort& document)
    : m_preferences(document.preferences())
    , m_notifications(&document.notifications())
{
}

// m_notifications stays null with this constructor, which turns announce() into a no-op.
DeletedItemsRecord::DeletedItemsRecord(DocumentPreferences& preferences)
    : m_preferences(preferences)
{
}

QStringList DeletedItemsRecord::storedIn(const DocumentPreferences& preferences)
{
    QStringList hashes;
    for (const QVariant& stored : preferences.value(listKey()).toList())
        hashes << stored.toString();
    return withoutRepeats(hashes);
}

void DeletedItemsRecord::replace(const QStringList& hashes)
{
    m_preferences.setValue(listKey(), withoutRepeats(hashes));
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
            stored << hash;
    // The size grows for each non-empty hash, even one already listed, so the write is skipped
    // only when there was nothing but empty hashes to add.
    if (stored.size() != before)
        replace(stored);
    // Counts the hashes as passed in: three hashes of which one is empty add at most two entries
    // but post three times.
    announce(hashes.size());
}

void DeletedItemsRecord::announce(qsizetype removed) const
{
    if (!m_notifications)
        return;
    for (qsizetype i = 0; i < removed; ++i)
        m_notifications->post(QString(model::kCBDetermingSyncStatus), nullptr,
                              {{QStringLiteral("object"), 0}});
}

bool DeletedItemsRecord::recordBeforeDeleting(const QStringList& hashes)
{
    const QStringList before = deletedCollectibles();
    QStringList stored = before;
    for (const QString& hash : hashes)
        if (!hash.isEmpty())
            stored << hash;
    // With no non-empty hash there is nothing to protect, so the file is not written and the call
    // succeeds.
    if (stored.size() != before.size()) {
        replace(stored);
        if (!m_preferences.savePreferencesToFile()) {
            replace(before);
            return false;
        }
    }
    announce(hashes.size());
    return true;
}

int DeletedItemsRecord::dropStillStored(const QSet<QString>& stillStored)
{
    QStringList listed = deletedCollectibles();
    const qsizetype before = listed.size();
    listed.removeIf([&stillStored](const QString& hash) { return stillStored.contains(hash); });
    if (listed.size() != before)
        replace(listed);
    // Both sizes come after filtering, so empty or repeated stored entries do not count as
    // dropped.
    return int(before - listed.size());
}

void DeletedItemsRecord::forgetSent(const QStringList& hashes)
{
    const QSet<QString> sent(hashes.cbegin(), hashes.cend());
    QStringList left = deletedCollectibles();
    left.removeIf([&sent](const QString& hash) { return sent.contains(hash); });
    replace(left);
}

void DeletedItemsRecord::clear()
{
    replace({});
}

} // namespace cv::document
