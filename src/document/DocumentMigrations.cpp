#include "document/DocumentMigrations.h"

#include "document/SearchTextIndex.h"

#include "model/store/Migration.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace cv::document
{

namespace
{

QSet<QString> storedColumns(model::SqliteDatabase& db, const QString& table)
{
    model::SqliteStatement info(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    QSet<QString> columns;
    while (info.step())
        columns.insert(info.text(1));
    return columns;
}

struct AddedColumn {
    QString table;
    QString column;
    QString type;
};

// A plain value column of every table of the schema that declares it.
std::vector<AddedColumn> declaredColumns(const model::Schema& schema, const QString& column)
{
    std::vector<AddedColumn> added;
    for (const model::TableSpec& table : schema.tables()) {
        if (const model::ColumnSpec* spec = table.column(column))
            added.push_back({table.name, column, model::Schema::sqlType(spec->type)});
    }
    return added;
}

// Adds the columns a table lacks, so a store made before they existed reads and writes them
// like a new one.
void addMissingColumns(model::SqliteDatabase& db, const std::vector<AddedColumn>& columns)
{
    for (const AddedColumn& added : columns) {
        if (storedColumns(db, added.table).contains(added.column))
            continue;
        const QString statement = QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3")
                                      .arg(added.table, added.column, added.type);
        db.exec(statement.toUtf8().constData());
    }
}

} // namespace

model::Migrations documentMigrations(const model::Schema& schema)
{
    // Version 1 lays out every table of the schema; later steps follow it here.
    model::Migrations migrations = model::Migrations::standard(schema);
    // Version 2: items keep the text the quick search matches, rebuilt by maintenance at open.
    migrations.add(2, [columns = declaredColumns(schema, QStringLiteral("SearchText"))](
                          model::SqliteDatabase& db) { addMissingColumns(db, columns); });
    // Version 3: the quick search asks the store: the texts' folded copies and their index.
    migrations.add(
        3, [tables = SearchTextIndex::tablesWithSearchText(schema),
            columns = declaredColumns(schema, QLatin1String(SearchTextIndex::kFoldedColumn))](
               model::SqliteDatabase& db) {
            addMissingColumns(db, columns);
            SearchTextIndex::install(db, tables);
        });
    // Version 4: the index takes the changes of a save in one write instead of one per item.
    const QStringList indexed = SearchTextIndex::tablesWithSearchText(schema);
    migrations.add(
        4, [indexed](model::SqliteDatabase& db) { SearchTextIndex::indexAtSaves(db, indexed); });
    // Version 5: the triggers note a changed item with one write, not a look-up and a write.
    migrations.add(5, [indexed](model::SqliteDatabase& db) {
        SearchTextIndex::noteWithoutLookUp(db, indexed);
    });
    // A large save leaves the index to the store's worker.
    migrations.addSaveUpkeep(
        {[indexed](model::SqliteDatabase& db) {
             return SearchTextIndex::applyPending(db, indexed);
         },
         [indexed](const model::SqliteDatabase& db) {
             return SearchTextIndex::hasPending(db, indexed);
         },
         [indexed](model::SqliteDatabase& db) { SearchTextIndex::applyPendingStep(db, indexed); },
         [indexed](model::SqliteDatabase& db, const model::RowRewrites& rewrites) {
             SearchTextIndex::noteBeforeRewrites(db, indexed, rewrites);
         }});
    return migrations;
}

} // namespace cv::document
