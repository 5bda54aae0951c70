#include "document/SearchTextIndex.h"

#include "model/core/TextFold.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

namespace cv::document::SearchTextIndex
{

namespace
{

QString indexTable(const QString& table)
{
    return table + QStringLiteral("_search");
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
    QString sql;
    QString argument = foldedText;
    if (indexed) {
        sql =
            QStringLiteral("SELECT rowid FROM \"%1\" WHERE \"%1\" MATCH ?").arg(indexTable(table));
        // One phrase: its trigrams in a row, which is the text itself.
        argument = u'"' + QString(foldedText).replace(u'"', QStringLiteral("\"\"")) + u'"';
    } else {
        sql = QStringLiteral("SELECT id FROM \"%1\" WHERE instr(\"%2\", ?) > 0")
                  .arg(table, QLatin1String(kFoldedColumn));
    }
    model::SqliteStatement statement(db, sql);
    statement.bind(1, argument);
    std::vector<qint64> rows;
    while (statement.step())
        rows.push_back(statement.int64(0));
    return rows;
}

} // namespace cv::document::SearchTextIndex
