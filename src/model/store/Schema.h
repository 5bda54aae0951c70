#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace cv::model
{

class SqliteDatabase;

// The tables of a store, as plain data: built from the class descriptions, turned into DDL for
// a new store and compared with the tables of an existing one.
enum class ColumnType { Text, Integer, Real, Bool, Date, Blob };

enum class OnDelete { NoAction, Cascade, SetNull };

struct ColumnSpec {
    ColumnSpec() = default;
    ColumnSpec(QString columnName, ColumnType columnType = ColumnType::Text,
               QString referencedTable = {}, OnDelete rule = OnDelete::NoAction)
        : name(std::move(columnName))
        , type(columnType)
        , references(std::move(referencedTable))
        , onDelete(rule)
    {
    }

    QString name;
    ColumnType type = ColumnType::Text;
    QString references; // table whose id this column holds; empty for a plain value
    OnDelete onDelete = OnDelete::NoAction;
    bool notNull = false;
};

struct IndexSpec {
    QStringList columns;
    bool unique = false;
};

struct TableSpec {
    QString name;
    std::vector<ColumnSpec> columns; // besides the implicit "id INTEGER PRIMARY KEY"
    std::vector<IndexSpec> indexes;
    // Join tables have no id of their own: their key is the pair of columns.
    bool isJoin = false;

    const ColumnSpec* column(const QString& name) const;
};

class Schema
{
public:
    // The per-entity number high-water marks, kept by every store.
    static constexpr const char* SequenceTable = "entity_sequence";

    void addTable(TableSpec table);
    const std::vector<TableSpec>& tables() const { return m_tables; }
    const TableSpec* table(const QString& name) const;
    TableSpec* table(const QString& name);

    // Statements that create every table and index of a new store.
    QStringList createStatements() const;
    // Throws SqliteError naming the first table or column the database lacks.
    void verify(const SqliteDatabase& db) const;

    static QString sqlType(ColumnType type);

private:
    std::vector<TableSpec> m_tables;
};

} // namespace cv::model
