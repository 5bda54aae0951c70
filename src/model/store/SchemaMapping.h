#pragma once

#include "model/store/Schema.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace cv::model
{

class ClassInfo;
class ClassRegistry;
class Object;
struct PropertyInfo;

// How the stored properties of one concrete class map to its table: the class descriptions'
// storage hints resolved once into column names and the SQL the context runs.
struct EntityMapping {
    struct Column {
        const PropertyInfo* property = nullptr;
        QString column;
    };
    struct ToOne {
        const PropertyInfo* property = nullptr;
        QString column;      // the foreign key held in this table
        QString targetTable; // table of the destination's rows
        // The destination's class and, on it, the inverse for this entity, resolved once:
        // every loaded row links through them.
        const ClassInfo* targetClass = nullptr;
        const PropertyInfo* inverse = nullptr;
    };
    struct ToMany {
        const PropertyInfo* property = nullptr;
        QString memberTable;
        // One-to-many: the members' foreign key column and, when they are ordered, their order
        // key's column.
        QString memberForeignKey;
        QString rankColumn;
        // Many-to-many: the join table and its two columns.
        QString joinTable;
        QString ownerColumn;
        QString memberColumn;
        bool isJoin() const { return !joinTable.isEmpty(); }
    };

    const ClassInfo* classInfo = nullptr;
    QString entity;
    QString table;
    bool sharedTable = false; // an "entity" column tells the classes apart
    std::vector<Column> attributes;
    std::vector<Column> lazyAttributes; // long texts read on first touch
    std::vector<ToOne> toOnes;
    std::vector<ToMany> toManys;
    QString uniqueIdColumn; // empty when the class is not numbered
    // "id, entity, <attributes>, <foreign keys>" in that order, for row loads.
    QString selectList;
    // The same for a whole table's load: NULL in place of each text read on first use.
    QString wholeLoadSelectList;
    QString qualifiedSelectList; // the same with every column of the table aliased "t"

    const Column* attribute(const PropertyInfo& property) const;
    const ToOne* toOne(const PropertyInfo& property) const;
    const ToMany* toMany(const PropertyInfo& property) const;
    QString columnOf(const PropertyInfo& property) const;
    // Offsets of the first attribute and first foreign key in a row of selectList.
    int firstAttributeColumn() const { return 2; }
    int firstForeignKeyColumn() const { return 2 + int(attributes.size()); }
};

class SchemaMapping
{
public:
    // Derives tables, columns, indexes and delete rules from the registered classes.
    explicit SchemaMapping(const ClassRegistry& classes);

    const ClassRegistry& classes() const { return m_classes; }
    const Schema& schema() const { return m_schema; }
    // The first entity's mapping when the class stands for several.
    const EntityMapping* forClass(const ClassInfo& info) const;
    const EntityMapping* forEntity(const QString& entity) const;
    // The mapping of the object's own entity.
    const EntityMapping* forObject(const Object& object) const;
    // The concrete entities stored in a table.
    std::vector<const EntityMapping*> entitiesOfTable(const QString& table) const;
    // The concrete entities at or below an entity, as their mappings; empty for an unknown one.
    const std::vector<const EntityMapping*>& concrete(const QString& entity) const;

private:
    void mapClass(const ClassInfo& info, const QString& entity);
    void addTables();
    QString tableOf(const QString& entity) const;

    const ClassRegistry& m_classes;
    Schema m_schema;
    std::vector<std::unique_ptr<EntityMapping>> m_mappings;
    QHash<const ClassInfo*, const EntityMapping*> m_byClass;
    QHash<QString, const EntityMapping*> m_byEntity;
    // Worked out once: every fetch asks it, and the answer walks every class.
    QHash<QString, std::vector<const EntityMapping*>> m_concrete;
};

} // namespace cv::model
