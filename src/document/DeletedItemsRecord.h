#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace cv::model
{
class NotificationCenter;
}

namespace cv::document
{

class DocumentPort;
class DocumentPreferences;

// The identities of removed items that the cloud sync still has to delete on its side: the one
// list, kept in the database's preferences. A command that deletes items writes the list to the
// preferences file before the store commits the deletion, so no crash can leave items gone from
// the store but not listed; the open drops listed identities the store still holds, so an early
// write can never delete an item the user kept. Everything that reads or changes the list
// (removals, merges, the sync, the open) goes through here, so no copy of it can go stale.
class DeletedItemsRecord
{
public:
    // Records removals and announces each to the sync status.
    explicit DeletedItemsRecord(DocumentPort& document);
    // Reads and changes the list only.
    explicit DeletedItemsRecord(DocumentPreferences& preferences);

    // Adds `hash` to the list and announces one more pending change to the cloud. An item
    // without a hash has never reached the cloud: only the announcement goes out.
    void recordDeletion(const QString& hash);
    // The same for several items at once, with one write of the stored list: a removal of
    // thousands of items appends to it once rather than copying it for each.
    void recordDeletions(const QStringList& hashes);
    // Records the items about to be deleted and writes the preferences file at once, before the
    // store commits their deletion. False (the list as it was, nothing announced) when the file
    // cannot be written: the caller must not delete them then.
    bool recordBeforeDeleting(const QStringList& hashes);

    // Drops the listed identities that `stillStored` holds (a deletion whose commit never came);
    // answers how many were dropped.
    int dropStillStored(const QSet<QString>& stillStored);

    // The stored list in removal order, without empty or repeated identities.
    QStringList deletedCollectibles() const { return storedIn(m_preferences); }
    static QStringList storedIn(const DocumentPreferences& preferences);
    int count() const { return int(deletedCollectibles().size()); }
    // Takes out the identities the cloud has acknowledged; removals recorded since stay.
    void forgetSent(const QStringList& hashes);
    // Empties the list (the whole collection goes to the cloud again).
    void clear();
    // Replaces the list as a whole.
    void replace(const QStringList& hashes);

private:
    // One pending change to the cloud for each removed item.
    void announce(qsizetype removed) const;

    DocumentPreferences& m_preferences;
    model::NotificationCenter* m_notifications = nullptr;
};

} // namespace cv::document
