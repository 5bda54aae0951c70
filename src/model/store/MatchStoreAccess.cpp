#include "model/store/MatchStoreAccess.h"

#include "model/core/ClassInfo.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "model/store/StoreValues.h"

namespace cv::model
{

namespace
{

struct ColumnOf {
    const PropertyInfo* property = nullptr;
    QString column;
};

// The stored attribute columns of the properties in one entity's rows; nullopt when one is not
// a stored attribute (what it holds is not a column's text).
std::optional<std::vector<ColumnOf>> columnsOf(const EntityMapping& mapping,
                                               const QStringList& properties)
{
    std::vector<ColumnOf> columns;
    for (const QString& name : properties) {
        const PropertyInfo* property = mapping.classInfo->property(name);
        const EntityMapping::Column* column = property ? mapping.attribute(*property) : nullptr;
        if (!column)
            return std::nullopt;
        columns.push_back({property, column->column});
    }
    return columns;
}

// Appends the texts each row of the entity holds in the columns (rows holding a nil in one of
// them hold no text to match).
void readTexts(const SqliteDatabase& db, const EntityMapping& mapping,
               const std::vector<ColumnOf>& columns, std::vector<QStringList>& rows)
{
    QStringList names;
    for (const ColumnOf& c : columns)
        names << QLatin1Char('"') + c.column + QLatin1Char('"');
    QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(names.join(u", "), mapping.table);
    if (mapping.sharedTable)
        sql += QStringLiteral(" WHERE entity = ?");
    SqliteStatement statement(db, sql);
    if (mapping.sharedTable)
        statement.bind(1, mapping.entity);
    while (statement.step()) {
        QStringList texts;
        texts.reserve(qsizetype(columns.size()));
        for (int i = 0; i < int(columns.size()); ++i) {
            const Value value = readColumn(statement, i, columns[size_t(i)].property->storage);
            if (!value.isString())
                break;
            texts << value.toString();
        }
        if (texts.size() == qsizetype(columns.size()))
            rows.push_back(std::move(texts));
    }
}

} // namespace

MatchIndex::StoreAccess matchStoreAccess(Context& context)
{
    MatchIndex::StoreAccess access;
    access.storedTexts =
        [&context](const QString& entity,
                   const QStringList& properties) -> std::optional<std::vector<QStringList>> {
        const std::vector<const EntityMapping*>& mappings = context.mapping().concrete(entity);
        if (mappings.empty())
            return std::nullopt;
        std::vector<QStringList> rows;
        try {
            const std::unique_ptr<SqliteDatabase> db = context.store().openConnection();
            for (const EntityMapping* mapping : mappings) {
                const std::optional<std::vector<ColumnOf>> columns =
                    columnsOf(*mapping, properties);
                if (!columns)
                    return std::nullopt;
                readTexts(*db, *mapping, *columns, rows);
            }
        } catch (const std::exception&) {
            return std::nullopt; // unknown: every lookup asks the store itself
        }
        return rows;
    };
    access.mergePendingSaves = [&context] { context.mergePendingSaves(); };
    return access;
}

} // namespace cv::model
