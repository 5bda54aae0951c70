#include "document/SearchTextIndex.h"

#include "model/core/TextFold.h"
#include "model/store/Migration.h"
#include "model/store/RowLists.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <algorithm>
#include <limits>

namespace cv::document::SearchTextIndex
{

namespace
{

QString indexTable(const QString& table)
{
    return table + QStringLiteral("_search");
}

// The items whose index entries are out of date within the open save: their id, whether the
// index holds an entry for them, and the folded text that entry was made from (taking an entry
// out needs its text back).
QString pendingTable(const QString& table)
{
    return table + QStringLiteral("_search_pending");
}

void run(model::SqliteDatabase& db, const QString& sql)
{
    db.exec(sql.toUtf8().constData());
}

// The folded copy of every text stored before the column was kept.
void foldStoredTexts(model::SqliteDatabase& db, const QString& table)
{
    const model::TextFold fold(true, true);
    model::SqliteStatement read(
        db, QStringLiteral("SELECT id, \"%1\" FROM \"%2\" WHERE \"%1\" IS NOT NULL")
                .arg(QLatin1String(kTextColumn), table));
    model::SqliteStatement write(db, QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE id = ?")
                                         .arg(table, QLatin1String(kFoldedColumn)));
    while (read.step()) {
        write.bind(1, fold.fold(read.text(1))).bind(2, read.int64(0)).run();
        write.reset();
    }
}

void createIndex(model::SqliteDatabase& db, const QString& table)
{
    const QString index = indexTable(table);
    const QLatin1String column(kFoldedColumn);
    // The texts are folded already: the tokens keep their case, so the index answers exactly
    // what the folded comparison in memory answers.
    run(db, QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS \"%1\" USING fts5(\"%2\", "
                           "content='%3', content_rowid='id', tokenize='trigram case_sensitive 1')")
                .arg(index, column, table));
    const QString add =
        QStringLiteral("INSERT INTO \"%1\"(rowid, \"%2\") VALUES (new.id, new.\"%2\");")
            .arg(index, column);
    const QString remove = QStringLiteral("INSERT INTO \"%1\"(\"%1\", rowid, \"%2\") VALUES "
                                          "('delete', old.id, old.\"%2\");")
                               .arg(index, column);
    run(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_ai\" AFTER INSERT ON \"%2\" "
                           "BEGIN %3 END")
                .arg(index, table, add));
    run(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_ad\" AFTER DELETE ON \"%2\" "
                           "BEGIN %3 END")
                .arg(index, table, remove));
    run(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_au\" AFTER UPDATE OF \"%2\" ON "
                           "\"%3\" BEGIN %4 %5 END")
                .arg(index, column, table, remove, add));
    run(db, QStringLiteral("INSERT INTO \"%1\"(\"%1\") VALUES ('rebuild')").arg(index));
}

// Marks an item as out of date once per save: a later change of it within the same save keeps
// the first mark, which names the entry the index still holds. The conflict clause keeps it
// with one look-up of the note, where a test for it first took two (a save of 10,000 items
// spent a good part of its row writes on them); and unlike OR IGNORE alone, no conflict clause
// of the statement that fires the trigger can turn it into a replacement.
// OR IGNORE is for the note's NOT NULL, which its constant never breaks: checked the default
// way, the note could abort the write that fires it, so SQLite kept a copy of every page such a
// write of many rows changed, to undo that write alone (a save over every comic copied the whole
// comic table aside, page by page). A store whose triggers were made before keeps them: its
// notes are the same, its large saves only slower.
QString markRow(const QString& pending, const char* row, const char* indexed, const QString& old)
{
    return QStringLiteral("INSERT OR IGNORE INTO \"%1\"(id, indexed, old) VALUES (%2.id, %3, "
                          "%4) ON CONFLICT(id) DO NOTHING;")
        .arg(pending, QLatin1String(row), QLatin1String(indexed), old);
}

void markInsteadOfIndexing(model::SqliteDatabase& db, const QString& table)
{
    const QString index = indexTable(table);
    const QString pending = pendingTable(table);
    const QLatin1String column(kFoldedColumn);
    const QString oldText = QStringLiteral("old.\"%1\"").arg(column);
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\"(id INTEGER PRIMARY KEY, "
                           "indexed INTEGER NOT NULL, old TEXT)")
                .arg(pending));
    for (const char* suffix : {"_ai", "_ad", "_au"})
        run(db,
            QStringLiteral("DROP TRIGGER IF EXISTS \"%1%2\"").arg(index, QLatin1String(suffix)));
    run(db, QStringLiteral("CREATE TRIGGER \"%1_ai\" AFTER INSERT ON \"%2\" BEGIN %3 END")
                .arg(index, table, markRow(pending, "new", "0", QStringLiteral("NULL"))));
    run(db, QStringLiteral("CREATE TRIGGER \"%1_ad\" AFTER DELETE ON \"%2\" BEGIN %3 END")
                .arg(index, table, markRow(pending, "old", "1", oldText)));
    // Writing the same folded text again (or another column) leaves the entry as it is.
    run(db, QStringLiteral("CREATE TRIGGER \"%1_au\" AFTER UPDATE OF \"%2\" ON \"%3\" WHEN "
                           "old.\"%2\" IS NOT new.\"%2\" BEGIN %4 END")
                .arg(index, column, table, markRow(pending, "old", "1", oldText)));
}

// Whether the "_au" trigger of `table` notes a row with a write that cannot abort the update
// firing it (a store made since). Its note then costs the update no more than a note written
// ahead of it, which also reads every row once more: a save over every comic of a collection
// larger than the store's cache read the whole comic table from the file for it.
bool triggersNoteCheaply(model::SqliteDatabase& db, const QString& table)
{
    model::StatementUse trigger =
        db.cached(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = "
                                 "? AND sql LIKE '%INSERT OR IGNORE%'"));
    trigger->bind(1, indexTable(table) + QStringLiteral("_au"));
    return trigger->step();
}

// The noted rows of `table`, counted up to `limit`.
qint64 notedRows(const model::SqliteDatabase& db, const QString& table, qint64 limit)
{
    model::SqliteStatement count(
        db, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"%1\" LIMIT ?)")
                .arg(pendingTable(table)));
    count.bind(1, limit);
    return count.step() ? count.int64(0) : 0;
}

// Brings the entries of the noted rows up to `lastRow` up to date and forgets their notes. Runs
// inside a write transaction, so no other connection notes a row in between: a row noted once
// more before this (changed again, or removed) kept its first note, which names the entry the
// index holds, and takes its text as it is now.
void applyNotedUpTo(model::SqliteDatabase& db, const QString& table, qint64 lastRow)
{
    const QString pending = pendingTable(table);
    // One statement, in ascending rows with an item's old entry before its new one: the index
    // writes to disk whenever a row comes out of order, so this way it takes all these changes
    // in one write. CROSS JOIN keeps the notes the outer loop: without statistics SQLite walked
    // the whole item table instead, at every save.
    model::SqliteStatement apply(
        db,
        QStringLiteral("INSERT INTO \"%1\"(\"%1\", rowid, \"%2\") SELECT command, id, text "
                       "FROM (SELECT 'delete' AS command, id, old AS text, 0 AS step FROM "
                       "\"%3\" WHERE indexed AND id <= ?1 UNION ALL SELECT NULL, t.id, "
                       "t.\"%2\", 1 FROM \"%3\" p CROSS JOIN \"%4\" t ON t.id = p.id WHERE p.id <= "
                       "?1) ORDER BY id, step")
            .arg(indexTable(table), QLatin1String(kFoldedColumn), pending, table));
    apply.bind(1, lastRow).run();
    model::SqliteStatement forget(db,
                                  QStringLiteral("DELETE FROM \"%1\" WHERE id <= ?").arg(pending));
    forget.bind(1, lastRow).run();
}

void applyAllNoted(model::SqliteDatabase& db, const QString& table)
{
    if (notedRows(db, table, 1) == 0)
        return; // nothing searchable changed: the index is not even opened for writing
    applyNotedUpTo(db, table, std::numeric_limits<qint64>::max());
}

// The last of the first `rows` noted rows of `table`.
qint64 lastOfFirstNoted(const model::SqliteDatabase& db, const QString& table, int rows)
{
    model::SqliteStatement last(
        db, QStringLiteral("SELECT max(id) FROM (SELECT id FROM \"%1\" ORDER BY id LIMIT ?)")
                .arg(pendingTable(table)));
    last.bind(1, qint64(rows));
    return last.step() ? last.int64(0) : 0;
}

} // namespace

QStringList tablesWithSearchText(const model::Schema& schema)
{
    QStringList tables;
    for (const model::TableSpec& table : schema.tables()) {
        if (table.column(QLatin1String(kFoldedColumn)) && table.column(QLatin1String(kTextColumn)))
            tables.append(table.name);
    }
    return tables;
}

void install(model::SqliteDatabase& db, const QStringList& tables)
{
    for (const QString& table : tables) {
        foldStoredTexts(db, table);
        createIndex(db, table);
    }
}

void indexAtSaves(model::SqliteDatabase& db, const QStringList& tables)
{
    for (const QString& table : tables)
        markInsteadOfIndexing(db, table);
}

void noteWithoutLookUp(model::SqliteDatabase& db, const QStringList& tables)
{
    for (const QString& table : tables)
        markInsteadOfIndexing(db, table);
}

void noteBeforeRewrites(model::SqliteDatabase& db, const QStringList& tables,
                        const model::RowRewrites& rewrites)
{
    const qsizetype folded = rewrites.columns.indexOf(QLatin1String(kFoldedColumn));
    if (folded < 0 || !tables.contains(rewrites.table) || triggersNoteCheaply(db, rewrites.table))
        return;
    // The "_au" trigger's note of each row whose folded text changes, written for them all
    // before the rows change, so that the trigger finds each noted already and writes nothing.
    // Noted one by one from inside every row's update, the notes (each with its old text) cost
    // a third of the rows' writing. A row whose stored folded text is the one written again
    // (a title's case changed) is left unnoted, as the trigger leaves it.
    const std::size_t listed = model::rowlists::valueRowsFor(rewrites.rows.size());
    model::StatementUse note = db.cached(
        QStringLiteral("INSERT INTO \"%1\"(id, indexed, old) SELECT t.id, 1, t.\"%2\" FROM "
                       "(VALUES %3) AS v CROSS JOIN \"%4\" t ON t.id = v.column1 WHERE "
                       "t.\"%2\" IS NOT v.column2 ON CONFLICT(id) DO NOTHING")
            .arg(pendingTable(rewrites.table), QLatin1String(kFoldedColumn),
                 model::rowlists::valueRows(listed, 2), rewrites.table));
    for (std::size_t row = 0; row < rewrites.rows.size(); ++row) {
        const int index = int(2 * row + 1);
        note->bind(index, rewrites.rows[row]);
        rewrites.bindNew(*note, index + 1, row, folded);
    }
    note->run();
}

bool applyPending(model::SqliteDatabase& db, const QStringList& tables)
{
    qint64 noted = 0;
    for (const QString& table : tables)
        noted += notedRows(db, table, kIndexedAtSave + 1 - noted);
    if (noted > kIndexedAtSave)
        return true;
    for (const QString& table : tables)
        applyAllNoted(db, table);
    return false;
}

bool hasPending(const model::SqliteDatabase& db, const QStringList& tables)
{
    return std::any_of(tables.begin(), tables.end(),
                       [&db](const QString& table) { return notedRows(db, table, 1) > 0; });
}

void applyPendingStep(model::SqliteDatabase& db, const QStringList& tables)
{
    for (const QString& table : tables) {
        if (notedRows(db, table, 1) > 0) {
            applyNotedUpTo(db, table, lastOfFirstNoted(db, table, kIndexedPerStep));
            return;
        }
    }
}

bool isInstalled(const model::SqliteDatabase& db, const QString& table)
{
    model::SqliteStatement statement(
        db, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    statement.bind(1, indexTable(table));
    return statement.step() && statement.int64(0) > 0;
}

std::vector<qint64> rowsContaining(const model::SqliteDatabase& db, const QString& table,
                                   const QString& foldedText)
{
    // Trigrams find texts of three characters and more; a shorter one is looked for in every
    // folded text (it matches most items anyway).
    const bool indexed = foldedText.toUcs4().size() >= 3;
    const QLatin1String column(kFoldedColumn);
    QString sql;
    QString argument = foldedText;
    if (indexed) {
        // Items changed since the index was last brought up to date (by a large save the
        // store's worker has not caught up with, or a write outside a save) are compared as they
        // are stored now, the others found through the index. CROSS JOIN: the notes are the
        // outer loop, or SQLite read every item at every search.
        sql = QStringLiteral("SELECT rowid FROM \"%1\" WHERE \"%1\" MATCH ?1 AND rowid NOT IN "
                             "(SELECT id FROM \"%2\") UNION SELECT t.id FROM \"%2\" p CROSS JOIN "
                             "\"%3\" t ON t.id = p.id WHERE instr(t.\"%4\", ?2) > 0")
                  .arg(indexTable(table), pendingTable(table), table, column);
        // One phrase: its trigrams in a row, which is the text itself.
        argument = u'"' + QString(foldedText).replace(u'"', QStringLiteral("\"\"")) + u'"';
    } else {
        sql = QStringLiteral("SELECT id FROM \"%1\" WHERE instr(\"%2\", ?) > 0").arg(table, column);
    }
    model::SqliteStatement statement(db, sql);
    statement.bind(1, argument);
    if (indexed)
        statement.bind(2, foldedText);
    std::vector<qint64> rows;
    while (statement.step())
        rows.push_back(statement.int64(0));
    return rows;
}

} // namespace cv::document::SearchTextIndex
