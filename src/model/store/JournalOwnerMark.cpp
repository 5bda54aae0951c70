#include "model/store/JournalOwnerMark.h"

#include "foundation/AtomicWrite.h"
#include "model/store/SqliteDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace cv::model
{

namespace
{

// A mark is a line or two of numbers; anything longer is not one of ours.
constexpr qint64 kMaximumMarkSize = 256;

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

bool JournalOwnerMark::journalBelongs(const QString& storePath, quint32 headerOwner)
{
    const std::optional<QList<quint32>> owners = read(storePath);
    return !owners || owners->contains(headerOwner);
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
        if (!write(storePath, {old, fresh}))
            return std::nullopt;
        db.exec(
            QByteArray("PRAGMA application_id = " + QByteArray::number(qint32(fresh))).constData());
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        if (settle(storePath, fresh))
            return std::nullopt;
        return fresh;
    } catch (const std::exception& e) {
        qWarning("JournalOwnerMark: %s", e.what());
    }
    return std::nullopt;
}

bool JournalOwnerMark::settle(const QString& storePath, quint32 owner)
{
    QFile store(storePath);
    if (!store.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = store.read(72);
    if (header.size() < 72)
        return false;
    quint32 inFile = 0;
    for (int i = 68; i < 72; ++i)
        inFile = (inFile << 8) | quint8(header[i]);
    return inFile == owner && write(storePath, {owner});
}

} // namespace cv::model
