#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace cv::model
{

class SqliteDatabase;

// Tells a write-ahead journal that belongs to the store beside it from one another store left
// there. SQLite replays any sound journal into whatever file bears the store's name, so a copy
// put by hand over a store that was killed would take in the killed session's pages.
//
// At each open the store's header gets a fresh owner number (the header's application id field)
// and the file "<store>.owner" lists the numbers a journal written since may go with. Every
// commit writes the header page, so a journal carries the number of the store it was written
// for. A journal beside a store whose number is not listed, or one that carries a number the
// mark does not list, is another store's and is set aside.
class JournalOwnerMark
{
public:
    // "<store>.owner".
    static QString pathFor(const QString& storePath);

    // The owner numbers listed beside the store; nothing when there is no mark (a store last
    // written by an older release, whose journal is trusted as before).
    static std::optional<QList<quint32>> read(const QString& storePath);

    // Whether the journal beside the store may be replayed into it, given what the store file
    // alone (without the journal) holds: the owner number in its header, its page size and its
    // size in pages.
    static bool journalBelongs(const QString& storePath, quint32 headerOwner, quint32 pageSize,
                               qint64 pages);

    // Moves the journal aside as "<store>-wal.foreign-<time>" (its index goes), keeping it for
    // whoever wants to look at it. False when it could not be moved.
    static bool setJournalAside(const QString& storePath);

    // Gives the open store `db` (at `storePath`, in WAL mode) a fresh owner number. The mark
    // lists the old and the new number before the header changes, and only the new one once the
    // change has reached the store file, so a kill at any moment leaves a journal that still
    // belongs. Answers the new number while the mark still lists both (a reader kept the change
    // in the journal): settle() takes the old one off later. A mark that cannot be written
    // leaves everything as it was.
    static std::optional<quint32> stamp(SqliteDatabase& db, const QString& storePath);

    // Lists `owner` alone once the store file's header carries it, that is once a checkpoint
    // through `db` has folded the whole journal into the file; true when it does.
    static bool settle(SqliteDatabase& db, const QString& storePath, quint32 owner);

private:
    static bool write(const QString& storePath, const QList<quint32>& owners);
};

} // namespace cv::model
