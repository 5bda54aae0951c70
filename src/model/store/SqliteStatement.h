#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace cv::model
{

class SqliteDatabase;

// Appends `text` to `utf8` as the store keeps texts: UTF-8, every unpaired surrogate made U+FFFD
// (where QString::toUtf8 writes "?"). What bind() binds for a QString.
void appendStoredText(std::string& utf8, QStringView text);

// A prepared statement with typed binds and columns. Indexes are 1-based for binds (as SQLite
// numbers parameters) and 0-based for columns. reset() makes it reusable.
class SqliteStatement
{
public:
    SqliteStatement(const SqliteDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bindNull(int index);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, int value) { return bind(index, qint64(value)); }
    SqliteStatement& bind(int index, double value);
    // A null QString binds SQL NULL; an empty one binds ''. The two stay distinct on the way back.
    SqliteStatement& bind(int index, const QString& value);
    SqliteStatement& bind(int index, const QByteArray& value);
    // Binds UTF-8 (as appendStoredText makes it) or a blob where it lies, without a copy: the
    // caller keeps the bytes unchanged until the statement is reset or the parameter bound over.
    // An empty view binds '' or an empty blob, never NULL.
    SqliteStatement& bindKeptText(int index, QByteArrayView utf8);
    SqliteStatement& bindKeptBlob(int index, QByteArrayView bytes);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // NULL reads as a null QString, '' as an empty one.
    QString text(int column) const;
    QByteArray blob(int column) const;
    int columnType(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void keepBound(int index, QByteArray bytes);
    // See SqliteDatabase::setTurns.
    void awaitTurn() const;

    const SqliteDatabase* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    // The UTF-8 of each text bound, by parameter, until it is bound over or the statement is
    // reset: SQLite reads it where it lies instead of copying it.
    std::vector<QByteArray> m_boundTexts;
};

// One use of a statement from a connection's cache (SqliteDatabase::cached). The statement is
// reset when the use ends, whatever way the caller leaves: a SELECT stepped to its first row and
// left there keeps a read transaction open, and the snapshot it pins makes every later write of
// the connection fail once another connection has committed.
class StatementUse
{
public:
    StatementUse(StatementUse&& other) noexcept;
    StatementUse& operator=(StatementUse&&) = delete;
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    ~StatementUse();

    SqliteStatement& operator*() & { return *m_statement; }
    SqliteStatement* operator->() { return m_statement; }
    // A use that is not kept ends with its expression: a reference to its statement would read
    // one already reset.
    SqliteStatement& operator*() && = delete;

private:
    friend class SqliteDatabase;
    // A statement of the cache, marked busy for the length of the use.
    StatementUse(SqliteStatement& cached, bool& busy);
    // A statement of its own, for a use nested inside another use of the same text.
    explicit StatementUse(std::unique_ptr<SqliteStatement> own);

    SqliteStatement* m_statement = nullptr;
    bool* m_busy = nullptr;
    std::unique_ptr<SqliteStatement> m_own;
};

} // namespace cv::model
