/*
 * Holds the tables of a store as plain data and turns them into SQLite statements, or checks an
 * open database against them. Tables are added one by one with addTable() and keep that order.
 * createStatements() then yields the sequence table, the tables and last the indexes, ready to run
 * in turn on an empty database. verify() changes nothing and throws at the first table or column
 * it misses.
 */
#include "model/store/Schema.h"

#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"

#include <sqlite3.h>

#include <QSet>

#include <algorithm>

namespace cv::model
{

// Compares names exactly, case included, and returns null when there is no such column. The
// pointer leads into `columns`, so adding a column may invalidate it.
const ColumnSpec* TableSpec::column(const QString& columnName) const
{
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [&](const ColumnSpec& c) { return c.name == columnName; });
    return it == columns.end() ? nullptr : &*it;
}

void Schema::addTable(TableSpec spec)
{
    m_tables.push_back(std::move(spec));
}

const TableSpec* Schema::table(const QString& name) const
{
    const auto it = std::find_if(m_tables.begin(), m_tables.end(),
                                 [&](const TableSpec& t) { return t.name == name; });
    return it == m_tables.end() ? nullptr : &*it;
}

// The cast only takes off the const added by as_const: the schema itself is not const here. The
// pointer is good until the next addTable(), which may move the tables.
TableSpec* Schema::table(const QString& name)
{
    return const_cast<TableSpec*>(std::as_const(*this).table(name));
}

QString Schema::sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("TEXT");
    case ColumnType::Integer:
    case ColumnType::Bool:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Date:
        // Milliseconds since the epoch, UTC: sorts and compares as a number.
        return QStringLiteral("INTEGER");
    case ColumnType::Blob:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

namespace
{

QString onDeleteClause(OnDelete rule)
{
    switch (rule) {
    case OnDelete::Cascade:
        return QStringLiteral(" ON DELETE CASCADE");
    case OnDelete::SetNull:
        return QStringLiteral(" ON DELETE SET NULL");
    case OnDelete::NoAction:
        break;
    }
    // Without a clause SQLite applies NO ACTION, so the reference stands alone.
    return QString();
}

QString createTable(const TableSpec& table)
{
    QStringList parts;
    if (!table.isJoin)
        parts << QStringLiteral("id INTEGER PRIMARY KEY");
    for (const ColumnSpec& c : table.columns) {
        QString def = QStringLiteral("\"%1\" %2").arg(c.name, Schema::sqlType(c.type));
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        if (!c.references.isEmpty())
            def += QStringLiteral(" REFERENCES \"%1\"(id)").arg(c.references) +
                   onDeleteClause(c.onDelete);
        parts << def;
    }
    // A table WITHOUT ROWID must declare a primary key, so a join table needs both its columns by
    // now. The key also keeps a pair from being stored twice.
    if (table.isJoin && table.columns.size() >= 2)
        parts << QStringLiteral("PRIMARY KEY (\"%1\", \"%2\")")
                     .arg(table.columns[0].name, table.columns[1].name);
    return QStringLiteral("CREATE TABLE \"%1\" (%2)%3")
        .arg(table.name, parts.join(QStringLiteral(", ")),
             table.isJoin ? QStringLiteral(" WITHOUT ROWID") : QString());
}

} // namespace

// Indexes come after all the tables because each needs its table to exist. The tables need no
// order among themselves: SQLite accepts a REFERENCES to a table created later.
QStringList Schema::createStatements() const
{
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE \"%1\" (entity TEXT PRIMARY KEY, high_water "
                                 "INTEGER NOT NULL) WITHOUT ROWID")
                      .arg(QLatin1String(SequenceTable));
    for (const TableSpec& table : m_tables)
        statements << createTable(table);
    for (const TableSpec& table : m_tables) {
        QSet<QString> indexed;
        auto addIndex = [&](const QStringList& columns, bool unique) {
            // Columns entity and UniqueID of a table comic give comic_entity_UniqueID. A name met
            // again is skipped, so a declared index, added first, wins over the plain one for the
            // same foreign key.
            const QString name = table.name + QLatin1Char('_') + columns.join(QLatin1Char('_'));
            if (indexed.contains(name))
                return;
            indexed.insert(name);
            QStringList quoted;
            for (const QString& c : columns)
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
            statements << QStringLiteral("CREATE %1INDEX \"%2\" ON \"%3\" (%4)")
                              .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table.name,
                                   quoted.join(QStringLiteral(", ")));
        };
        for (const IndexSpec& index : table.indexes)
            addIndex(index.columns, index.unique);
        // Every foreign key is indexed: the delete rules and the to-many loads look rows up by it.
        for (int i = table.isJoin ? 1 : 0; i < int(table.columns.size()); ++i) {
            // A join table starts at its second column: its primary key begins with the first and
            // already serves lookups by that one.
            if (!table.columns[i].references.isEmpty())
                addIndex({table.columns[i].name}, false);
        }
    }
    return statements;
}

// Compares names only: column types, indexes and the implicit id are not looked at, and columns
// the schema does not know are accepted.
void Schema::verify(const SqliteDatabase& db) const
{
    for (const TableSpec& table : m_tables) {
        SqliteStatement info(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name));
        QSet<QString> present;
        while (info.step())
            present.insert(info.text(1));
        if (present.isEmpty())
            throw SqliteError(SQLITE_SCHEMA, "the store has no table " + table.name.toStdString());
        for (const ColumnSpec& c : table.columns) {
            if (!present.contains(c.name))
                throw SqliteError(SQLITE_SCHEMA, "the store's table " + table.name.toStdString() +
                                                     " has no column " + c.name.toStdString());
        }
    }
}

} // namespace cv::model
