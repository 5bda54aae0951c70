// Looks at a store file from another process:
//   store_probe exclusive FILE
//       asks for the whole file for itself: prints "busy" and exits 3 while another connection
//       holds a lock on it, prints "acquired" and exits 0 when nobody does;
//   store_probe query FILE SQL
//       opens the file read-write, as any other program would, prints each row's columns
//       tab-separated, one row a line, and closes the connection again: the close of the last
//       connection of a write-ahead-logged file checkpoints and deletes its journal.
// Any other failure prints a message on the error output and exits 2.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace
{

constexpr int exitAcquired = 0;
constexpr int exitFailed = 2;
constexpr int exitBusy = 3;

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct Failure {
    QString message;
};

Connection openConnection(const QString& path, int busyTimeoutMs)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw Failure{QStringLiteral("%1: %2").arg(
            path, QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)))};
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    return db;
}

bool isBusy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The result code of one statement run to its end; rows are handed to onRow.
template <typename OnRow>
int run(sqlite3* db, const QString& sql, OnRow onRow)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        onRow(statement.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int run(sqlite3* db, const QString& sql)
{
    return run(db, sql, [](sqlite3_stmt*) {});
}

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        throw Failure{QString::fromUtf8(sqlite3_errmsg(db))};
}

// In write-ahead-log mode a plain BEGIN EXCLUSIVE only takes the write lock, which an idle reader
// of another process does not hold. In exclusive locking mode the first read must take an
// exclusive lock on the database file itself, which every open connection's shared lock refuses.
int exclusive(const QString& path)
{
    const Connection db = openConnection(path, 0);
    QTextStream out(stdout);
    const auto answer = [&](int rc) {
        if (isBusy(rc)) {
            out << "busy\n";
            return exitBusy;
        }
        check(db.get(), rc);
        return -1;
    };
    for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE",
                            "SELECT count(*) FROM sqlite_schema"}) {
        const int result = answer(run(db.get(), QString::fromLatin1(sql)));
        if (result >= 0)
            return result;
    }
    run(db.get(), QStringLiteral("ROLLBACK"));
    out << "acquired\n";
    return exitAcquired;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text) : QString();
}

int query(const QString& path, const QString& sql)
{
    const Connection db = openConnection(path, 2000);
    QTextStream out(stdout);
    check(db.get(), run(db.get(), sql, [&](sqlite3_stmt* statement) {
              QStringList columns;
              for (int i = 0; i < sqlite3_column_count(statement); ++i)
                  columns << columnText(statement, i);
              out << columns.join(QLatin1Char('\t')) << '\n';
          }));
    return exitAcquired;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    try {
        if (args.size() == 3 && args.at(1) == QLatin1String("exclusive"))
            return exclusive(args.at(2));
        if (args.size() == 4 && args.at(1) == QLatin1String("query"))
            return query(args.at(2), args.at(3));
        err << "usage: store_probe exclusive FILE | store_probe query FILE SQL\n";
    } catch (const Failure& failure) {
        err << failure.message << '\n';
    }
    return exitFailed;
}
