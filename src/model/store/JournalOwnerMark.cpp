#include "model/store/JournalOwnerMark.h"

#include "foundation/AtomicWrite.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/WriteAheadJournal.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace cv::model
{

namespace
{

// A mark is a line or two of numbers; anything longer is not one of ours.
constexpr qint64 kMaximumMarkSize = 256;
constexpr qint64 kApplicationIdOffset = 68;

// Whether the whole journal has reached the store file after the checkpoint `sql` (the file
// itself is never read beside SQLite: closing a descriptor of our own on it would drop every lock
// the process holds on it).
bool foldedIn(SqliteDatabase& db, const char* sql)
{
    SqliteStatement checkpoint = db.prepare(QString::fromLatin1(sql));
    return checkpoint.step() && checkpoint.int64(0) == 0 &&
           checkpoint.int64(1) == checkpoint.int64(2);
}

// The owner numbers in the store file's own header and in the journal beside it. The header is
// read through SQLite, which reads the file as it lies without taking the process's locks away.
QList<quint32> ownersOnDisk(const QString& storePath)
{
    QList<quint32> owners;
    const SqliteDatabase file(storePath, SqliteDatabase::Mode::Inspect);
    const QByteArray header = file.readFile(kApplicationIdOffset, 4);
    if (header.size() == 4)
        owners.append(quint32(quint8(header[0])) << 24 | quint32(quint8(header[1])) << 16 |
                      quint32(quint8(header[2])) << 8 | quint32(quint8(header[3])));
    if (const auto replay = WriteAheadJournal::read(storePath + QStringLiteral("-wal"))) {
        for (const quint32 owner : replay->headerOwners) {
            if (!owners.contains(owner))
                owners.append(owner);
        }
    }
    return owners;
}

} // namespace

QString JournalOwnerMark::pathFor(const QString& storePath)
{
    return storePath + QStringLiteral(".owner");
}

std::optional<QList<quint32>> JournalOwnerMark::read(const QString& storePath)
{
    QFile file(pathFor(storePath));
    if (!file.exists())
        return std::nullopt;
    QList<quint32> owners;
    // An unreadable or garbled mark names no owner: no journal is taken on its word.
    if (file.size() > kMaximumMarkSize || !file.open(QIODevice::ReadOnly))
        return owners;
    for (const QByteArray& line : file.readAll().split('\n')) {
        bool ok = false;
        const quint32 owner = line.trimmed().toUInt(&ok);
        if (ok)
            owners.append(owner);
    }
    return owners;
}

bool JournalOwnerMark::journalBelongs(const QString& storePath, quint32 headerOwner,
                                      quint32 pageSize, qint64 pages)
{
    const std::optional<QList<quint32>> owners = read(storePath);
    // A mark made for another file: whatever lies beside this one was not written for it.
    if (owners && !owners->contains(headerOwner))
        return false;
    const std::optional<WriteAheadJournal::Replay> replay =
        WriteAheadJournal::read(storePath + QStringLiteral("-wal"));
    // One that cannot be read is left to SQLite, whose open then says why.
    if (!replay)
        return true;
    // Nothing SQLite would replay; or a journal of an older release, which wrote the store's
    // first page only when the store grew: trusted on the mark, as then, when its pages fit
    // this file (a round of the journal that did not grow the store ends within the file it was
    // written for).
    if (replay->headerOwners.isEmpty())
        return replay->fits(pageSize, pages);
    // Every commit since writes the first page, so each round of the journal shows the number
    // of the store it was written into; another store's journal shows another number, also when
    // that store was made from the same file as this one.
    const QList<quint32> allowed = owners ? *owners : QList<quint32>{headerOwner};
    return std::all_of(replay->headerOwners.begin(), replay->headerOwners.end(),
                       [&](quint32 owner) { return allowed.contains(owner); });
}

bool JournalOwnerMark::setJournalAside(const QString& storePath)
{
    const QString journal = storePath + QStringLiteral("-wal");
    const QString aside =
        QStringLiteral("%1.foreign-%2")
            .arg(journal, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (!QFile::rename(journal, aside))
        return false;
    // The index describes the journal that went; SQLite makes a new one.
    QFile::remove(storePath + QStringLiteral("-shm"));
    return true;
}

bool JournalOwnerMark::write(const QString& storePath, const QList<quint32>& owners)
{
    QByteArray bytes;
    for (const quint32 owner : owners)
        bytes += QByteArray::number(owner) + '\n';
    return writeFileAtomically(pathFor(storePath), bytes);
}

std::optional<quint32> JournalOwnerMark::stamp(SqliteDatabase& db, const QString& storePath)
{
    // Whichever step fails (a busy store, a full disk), the mark lists the number in the file.
    try {
        const auto old = quint32(db.scalar("PRAGMA application_id"));
        quint32 fresh = 0;
        while (fresh == 0 || fresh == old)
            fresh = QRandomGenerator::system()->generate();
        // Until the journal has been folded in, the mark also lists what the store file and the
        // journal replayed at this open hold: the commits of sessions whose stamp never settled.
        QList<quint32> owners = ownersOnDisk(storePath);
        for (const quint32 owner : {old, fresh}) {
            if (!owners.contains(owner))
                owners.append(owner);
        }
        if (!write(storePath, owners))
            return std::nullopt;
        db.exec(
            QByteArray("PRAGMA application_id = " + QByteArray::number(qint32(fresh))).constData());
        if (foldedIn(db, "PRAGMA wal_checkpoint(TRUNCATE)") && write(storePath, {fresh}))
            return std::nullopt;
        return fresh;
    } catch (const std::exception& e) {
        qWarning("JournalOwnerMark: %s", e.what());
    }
    return std::nullopt;
}

bool JournalOwnerMark::settle(SqliteDatabase& db, const QString& storePath, quint32 owner)
{
    // Once the journal has been folded in whole, the file's header holds the number stamped.
    return foldedIn(db, "PRAGMA wal_checkpoint(PASSIVE)") && write(storePath, {owner});
}

} // namespace cv::model
