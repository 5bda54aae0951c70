#pragma once

#include <QString>
#include <QStringList>

namespace cv::document
{

class DocumentPort;

// The identities of removed items that the cloud sync still has to delete on its side. They are
// kept in the database's preferences as soon as an item goes, and written with the next save, so
// quitting before a sync cannot bring the items back at the next one.
class DeletedItemsRecord
{
public:
    explicit DeletedItemsRecord(DocumentPort& document);

    // Adds `hash` to the stored list and announces one more pending change to the cloud. An item
    // without a hash has never reached the cloud: only the announcement goes out.
    void recordDeletion(const QString& hash);
    // The same for several items at once, with one write of the stored list: a removal of
    // thousands of items appends to it once rather than copying it for each.
    void recordDeletions(const QStringList& hashes);

    QStringList deletedCollectibles() const;

private:
    DocumentPort& m_document;
};

} // namespace cv::document
