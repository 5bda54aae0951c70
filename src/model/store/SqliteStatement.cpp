#include "model/store/SqliteStatement.h"

#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <utility>

namespace cv::model
{

SqliteStatement::SqliteStatement(const SqliteDatabase& db, const QString& sql)
    : m_db(&db)
{
    db.awaitTurn();
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db.handle(), utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(rc,
                          std::string(sqlite3_errmsg(db.handle())) + " in: " + utf8.toStdString());
}

SqliteStatement::~SqliteStatement()
{
    // Before the texts it may still point into go.
    if (m_stmt)
        awaitTurn();
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_boundTexts(std::move(other.m_boundTexts))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            awaitTurn();
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_boundTexts = std::move(other.m_boundTexts);
    }
    return *this;
}

void SqliteStatement::awaitTurn() const
{
    if (m_db)
        m_db->awaitTurn();
}

namespace
{
void check(const SqliteDatabase* db, int rc)
{
    if (rc != SQLITE_OK)
        db->raise(rc);
}
} // namespace

SqliteStatement& SqliteStatement::bindNull(int index)
{
    awaitTurn();
    check(m_db, sqlite3_bind_null(m_stmt, index));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value)
{
    awaitTurn();
    check(m_db, sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value)
{
    awaitTurn();
    check(m_db, sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

namespace
{

// The text as UTF-8 with every unpaired surrogate made U+FFFD (Qt's encoder would write "?").
QByteArray storedText(const QString& value)
{
    const qsizetype size = value.size();
    QString repaired;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && value.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (repaired.isNull())
            repaired = value;
        repaired[i] = QChar::ReplacementCharacter;
    }
    return (repaired.isNull() ? value : repaired).toUtf8();
}

} // namespace

void appendStoredText(std::string& utf8, QStringView text)
{
    // Written straight into the buffer: no block of its own for each text. Without state kept
    // from one text to the next, the encoder writes U+FFFD for each unpaired surrogate itself
    // (where toUtf8 writes "?"), so the text needs no repair first.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const std::size_t start = utf8.size();
    utf8.resize(start + std::size_t(encoder.requiredSpace(text.size())));
    char* const end = encoder.appendToBuffer(utf8.data() + start, text);
    utf8.resize(std::size_t(end - utf8.data()));
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value)
{
    awaitTurn();
    if (value.isNull())
        return bindNull(index);
    // Bound as UTF-8, the store's own encoding: SQLite's UTF-16 reader takes a lone surrogate
    // together with the character after it.
    // Bound where it lies (a save binds a long search text and its folded copy for every item it
    // writes): the bytes stay with the statement for as long as SQLite may read them.
    QByteArray utf8 = storedText(value);
    check(m_db,
          sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
    keepBound(index, std::move(utf8));
    return *this;
}

void SqliteStatement::keepBound(int index, QByteArray bytes)
{
    // The bind above took the place of whatever text the parameter held, so that one can go.
    if (std::size_t(index) >= m_boundTexts.size())
        m_boundTexts.resize(std::size_t(index) + 1);
    m_boundTexts[std::size_t(index)] = std::move(bytes);
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& value)
{
    awaitTurn();
    if (value.isNull())
        return bindNull(index);
    check(m_db,
          sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    return *this;
}

namespace
{
// SQLite binds NULL for a null pointer; an empty value still needs one.
const char* keptBytes(QByteArrayView bytes)
{
    return bytes.data() ? bytes.data() : "";
}
} // namespace

SqliteStatement& SqliteStatement::bindKeptText(int index, QByteArrayView utf8)
{
    awaitTurn();
    check(m_db, sqlite3_bind_text(m_stmt, index, keptBytes(utf8), int(utf8.size()),
                                  SQLITE_STATIC));
    // Bound over: a text the statement kept for the parameter can go.
    if (std::size_t(index) < m_boundTexts.size())
        m_boundTexts[std::size_t(index)].clear();
    return *this;
}

SqliteStatement& SqliteStatement::bindKeptBlob(int index, QByteArrayView bytes)
{
    awaitTurn();
    check(m_db, sqlite3_bind_blob(m_stmt, index, keptBytes(bytes), int(bytes.size()),
                                  SQLITE_STATIC));
    if (std::size_t(index) < m_boundTexts.size())
        m_boundTexts[std::size_t(index)].clear();
    return *this;
}

bool SqliteStatement::step()
{
    awaitTurn();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->raise(rc);
}

void SqliteStatement::run()
{
    while (step()) {
    }
    sqlite3_reset(m_stmt);
}

void SqliteStatement::reset()
{
    awaitTurn();
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    for (QByteArray& text : m_boundTexts)
        text.clear();
}

int SqliteStatement::columnCount() const
{
    awaitTurn();
    return sqlite3_column_count(m_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    awaitTurn();
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int SqliteStatement::columnType(int column) const
{
    awaitTurn();
    return sqlite3_column_type(m_stmt, column);
}

qint64 SqliteStatement::int64(int column) const
{
    awaitTurn();
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const
{
    awaitTurn();
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::text(int column) const
{
    awaitTurn();
    // The store keeps UTF-8: decoding it straight into the QString spares SQLite a UTF-16 copy
    // of every text it hands out.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    if (bytes == 0)
        return QString(QLatin1String("")); // '' stays empty, never null
    return QString::fromUtf8(data, bytes);
}

StatementUse::StatementUse(SqliteStatement& cached, bool& busy)
    : m_statement(&cached)
    , m_busy(&busy)
{
    busy = true;
    cached.reset();
}

StatementUse::StatementUse(std::unique_ptr<SqliteStatement> own)
    : m_statement(own.get())
    , m_own(std::move(own))
{
}

StatementUse::StatementUse(StatementUse&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_busy(std::exchange(other.m_busy, nullptr))
    , m_own(std::move(other.m_own))
{
}

StatementUse::~StatementUse()
{
    if (!m_statement)
        return;
    m_statement->reset();
    if (m_busy)
        *m_busy = false;
}

QByteArray SqliteStatement::blob(int column) const
{
    awaitTurn();
    const void* data = sqlite3_column_blob(m_stmt, column);
    if (!data)
        return isNull(column) ? QByteArray() : QByteArray("");
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
}

} // namespace cv::model
