#include "model/store/StoreInspection.h"

#include "model/store/JournalOwnerMark.h"
#include "model/store/Migration.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/StoreError.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <exception>

#include <unistd.h>

namespace cv::model
{

// What the header of a file that may be opened tells.
struct StoreHeader {
    // The file is in WAL mode: opening it to write leaves its bytes as they are until something
    // is written.
    bool wal = false;
    // The owner number a write-ahead journal beside it must go with (JournalOwnerMark).
    quint32 owner = 0;
    quint32 pageSize = 0;
    qint64 pages = 0;
};

namespace
{

constexpr char SqliteMagic[] = "SQLite format 3";
constexpr int HeaderSize = 100;
// A write-ahead journal of this size or less holds only its own header, no pages.
constexpr qint64 WalHeaderSize = 32;
// The first bytes of a rollback journal that still holds pages to put back.
constexpr unsigned char JournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

quint32 bigEndian(const QByteArray& bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// Looks at the file's header before SQLite reads a page of it: a file that is not a database, or
// is shorter than its own header says, is refused before anything opens it to write. The bytes
// come through the descriptor of `file`, a connection that reads the file as it lies.
StoreHeader checkHeader(const SqliteDatabase& file, const QString& path)
{
    const QByteArray header = file.readFile(0, HeaderSize);
    const QByteArray magic(SqliteMagic, sizeof SqliteMagic); // with its terminating zero
    const qint64 size = file.fileSize();
    if (size == 0 ||
        (header.size() < HeaderSize && (header.startsWith(magic) || magic.startsWith(header))))
        throw StoreError(StoreError::Kind::Truncated,
                         QStringLiteral("The database file \"%1\" is truncated.").arg(path));
    if (header.size() < HeaderSize || !header.startsWith(magic))
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("\"%1\" is not a database file.").arg(path));

    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("\"%1\" is not a database file.").arg(path));
    // The page count in the header is trusted only when written by the same change as the rest,
    // and only when no write-ahead journal holds pages: a checkpoint stopped half-way (a kill)
    // has written the first page with the new count before the pages that grow the file, and
    // SQLite finishes it from the journal. The page check after opening still finds a file that
    // is short for good.
    const bool countValid = bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    const bool journalHoldsPages = QFileInfo(path + QStringLiteral("-wal")).size() > WalHeaderSize;
    const quint32 pageCount = bigEndian(header, 28, 4);
    if (size % pageSize != 0 ||
        (countValid && !journalHoldsPages && qint64(pageCount) * pageSize > size))
        throw StoreError(StoreError::Kind::Truncated,
                         QStringLiteral("The database file \"%1\" is truncated.").arg(path));
    return {header[18] == 2 && header[19] == 2, bigEndian(header, 68, 4), pageSize,
            size / pageSize};
}

// The file as it lies, without journals and without a lock: a connection that reads it is
// closed the way SQLite closes its descriptors, which keeps the locks another connection of this
// process holds on the file (a descriptor of our own would drop them when closed).
std::unique_ptr<SqliteDatabase> openAsItLies(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("The database file \"%1\" does not exist.").arg(path));
    if (!info.isFile())
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("\"%1\" is not a file.").arg(path));
    try {
        auto file = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::Inspect);
        file->fileSize(); // a file that cannot be read says so here
        return file;
    } catch (const SqliteError& error) {
        throw StoreError(StoreError::Kind::Failed,
                         QStringLiteral("The database file \"%1\" cannot be read: %2")
                             .arg(path, QString::fromStdString(error.what())));
    }
}

// Copies the file as it lies to `target`, through the descriptor of `file`.
bool copyAsItLies(const SqliteDatabase& file, const QString& target)
{
    constexpr qint64 chunk = 1024 * 1024;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = file.fileSize();
    for (qint64 offset = 0; offset < size; offset += chunk) {
        const QByteArray bytes = file.readFile(offset, chunk);
        if (bytes.isEmpty() || out.write(bytes) != bytes.size())
            return false;
    }
    return out.flush();
}

// A damaged store, as SQLite or the page check report it.
bool isDamage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError& error) {
        return error.kind() == StoreError::Kind::Damaged;
    } catch (const SqliteError& error) {
        return error.primaryCode() == SQLITE_CORRUPT || error.primaryCode() == SQLITE_NOTADB;
    } catch (...) {
        return false;
    }
}

bool isHotJournal(const QString& path)
{
    // SQLite keeps no lock on a rollback journal, so a descriptor of our own on it takes none
    // of the process's locks away.
    QFile journal(path);
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = journal.read(sizeof JournalMagic);
    return head == QByteArray(reinterpret_cast<const char*>(JournalMagic), sizeof JournalMagic);
}

// Only a refusal is reported as one; a missing folder fails later with its own message.
bool deniesWriting(const QString& path)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

} // namespace

StoreInspection::StoreInspection(const QString& path, const Schema& schema,
                                 const Migrations& migrations, Pages pages)
{
    m_db = openAsItLies(path);
    const StoreHeader header = checkHeader(*m_db, path);
    openReadOnly(path, header);
    try {
        inspect(path, schema, migrations, header.wal, pages);
    } catch (...) {
        // A journal that damages a sound store was not written for it (a copy put back by hand,
        // a journal of an older release from another package): the store is taken as it is,
        // and only a store that is damaged by itself is called damaged.
        const std::exception_ptr failure = std::current_exception();
        if (!m_replaysJournal || !isDamage(failure))
            throw;
        m_db.reset(); // closed before its folder goes
        m_copyFolder.reset();
        m_db = openAsItLies(path);
        SqliteStatement check = m_db->prepare(QStringLiteral("PRAGMA integrity_check"));
        if (!check.step() || check.text(0) != QLatin1String("ok"))
            std::rethrow_exception(failure);
        qWarning("StoreInspection: the journal beside %s damages the database; it is set aside",
                 qPrintable(path));
        m_replaysJournal = false;
        m_foreignJournal = true;
        inspect(path, schema, migrations, header.wal, Pages::CheckedHere);
    }
    // The store is taken as it is without another store's journal, which must not reach it.
    if (m_foreignJournal) {
        m_db.reset();
        if (!JournalOwnerMark::setJournalAside(path))
            throw StoreError(StoreError::Kind::Failed,
                             QStringLiteral("The journal beside \"%1\" belongs to another "
                                            "database and cannot be moved aside.")
                                 .arg(path));
    }
}

void StoreInspection::inspect(const QString& path, const Schema& schema,
                              const Migrations& migrations, bool wal, Pages pages)
{
    m_version = m_db->scalar("PRAGMA user_version");
    if (m_version > migrations.latestVersion())
        throw StoreError(
            StoreError::Kind::NewerVersion,
            QStringLiteral("The database \"%1\" was written by a newer version of this "
                           "program (format %2; this version reads up to %3).")
                .arg(path)
                .arg(m_version)
                .arg(migrations.latestVersion()));
    if (m_version == 0 && m_db->scalar("SELECT count(*) FROM sqlite_schema") > 0)
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("\"%1\" is not a collection database.").arg(path));
    // Every store of ours records its version from its first save on; an empty database in its
    // place lost the collection like a file cut to nothing, and opening it would show an empty
    // collection where the user's was.
    if (m_version == 0)
        throw StoreError(StoreError::Kind::Truncated,
                         QStringLiteral("The database file \"%1\" is empty: it holds no "
                                        "collection.")
                             .arg(path));
    // Only an up-to-date WAL file read in place, with no journal to replay, may be opened before
    // its pages are checked: nothing writes to it until the check has passed, a refused one
    // stays as it was, and a journal that would damage it is still found here and set aside.
    m_pagesLeftToCheck = pages == Pages::MayBeCheckedAlongside && wal && !m_replaysJournal &&
                         !m_copyFolder && m_version == migrations.latestVersion();
    if (!m_pagesLeftToCheck)
        checkPages(*m_db, path);
    // A store that needs no update must have our tables now; an older one is checked once
    // its update has run.
    if (m_version == migrations.latestVersion())
        schema.verify(*m_db);
}

void StoreInspection::checkPages(const SqliteDatabase& db, const QString& path)
{
    SqliteStatement check = db.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check.step() || check.text(0) != QLatin1String("ok"))
        throw StoreError(StoreError::Kind::Damaged,
                         QStringLiteral("The database file \"%1\" is damaged.").arg(path));
}

StoreInspection::~StoreInspection()
{
    m_db.reset(); // closed before its folder goes
}

void StoreInspection::openReadOnly(const QString& path, const StoreHeader& header)
{
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const QString journal = path + QStringLiteral("-journal");
    bool hasWal = QFileInfo(wal).size() > 0; // an empty one holds nothing to replay
    if (hasWal &&
        !JournalOwnerMark::journalBelongs(path, header.owner, header.pageSize, header.pages)) {
        m_foreignJournal = true;
        hasWal = false;
    }
    if (!hasWal && !isHotJournal(journal))
        return; // nothing to replay: the file is read as it lies
    m_replaysJournal = hasWal;
    if (hasWal && QFileInfo::exists(shm)) {
        // A reader of a journal whose index is already there makes nothing new beside the file.
        m_db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadOnly);
        return;
    }
    // Replaying the journal writes: it is done on a private copy of the file and its journal,
    // and done again on the file itself only once the file is accepted. The file is copied
    // through SQLite's own descriptor; the journals hold no locks and are copied as files.
    m_copyFolder = std::make_unique<QTemporaryDir>();
    const QString copy = m_copyFolder->filePath(QStringLiteral("inspected"));
    const QString copiedJournal =
        copy + (hasWal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
    if (!m_copyFolder->isValid() || !copyAsItLies(*m_db, copy) ||
        !QFile::copy(hasWal ? wal : journal, copiedJournal))
        throw StoreError(StoreError::Kind::Failed,
                         QStringLiteral("The database file \"%1\" cannot be checked: no room for a "
                                        "temporary copy.")
                             .arg(path));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(copiedJournal, QFile::ReadOwner | QFile::WriteOwner);
    m_db = std::make_unique<SqliteDatabase>(copy, SqliteDatabase::Mode::ReadWrite);
}

void StoreInspection::checkWritable(const QString& path, bool creating)
{
    const QString folder = QFileInfo(path).absolutePath();
    const auto refuse = [&](const QString& what) {
        return StoreError(StoreError::Kind::ReadOnly,
                          QStringLiteral("The database \"%1\" cannot be changed: %2. Open a copy "
                                         "in a folder you can write to, or allow writing.")
                              .arg(path, what));
    };
    if (!creating && deniesWriting(path))
        throw refuse(QStringLiteral("the file is read-only"));
    for (const QString& journal : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!creating && QFileInfo::exists(path + journal) && deniesWriting(path + journal))
            throw refuse(QStringLiteral("its journal \"%1\" is read-only").arg(path + journal));
    }
    // The journal files are made beside the database at every open.
    if (deniesWriting(folder))
        throw refuse(QStringLiteral("its folder \"%1\" is read-only").arg(folder));
}

} // namespace cv::model
