/*
 * Derives from the class descriptions how objects are laid out in tables. The constructor makes
 * one EntityMapping per entity of each stored, concrete class, then works out which tables are
 * shared, builds the select lists from that, groups the mappings under each entity and finally
 * fills the schema. Each step reads what the one before it left, so their order matters. The
 * lookups at the end only read the finished maps.
 */
#include "model/store/SchemaMapping.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"

#include <QSet>

#include <map>
#include <stdexcept>

namespace cv::model
{

namespace
{

const QString EntityColumn = QStringLiteral("entity");

ColumnType columnType(StorageType storage)
{
    switch (storage) {
    case StorageType::Text:
        return ColumnType::Text;
    case StorageType::Integer:
        return ColumnType::Integer;
    case StorageType::Real:
        return ColumnType::Real;
    case StorageType::Bool:
        return ColumnType::Bool;
    case StorageType::Date:
        return ColumnType::Date;
    case StorageType::Blob:
        return ColumnType::Blob;
    }
    // Reached only by a value without a case above; a new storage type needs its own case, or its
    // column is declared as text.
    return ColumnType::Text;
}

QString columnName(const PropertyInfo& property)
{
    return property.column.isEmpty() ? property.name : property.column;
}

// The lookups the operations make: by number, by display name within an entity, by cloud hash.
bool isLookupColumn(const QString& column)
{
    return column == QLatin1String("UniqueID") || column == QLatin1String("DisplayName") ||
           column == QLatin1String("NimboraHash");
}

} // namespace

// Properties are matched by address, so the argument must be the very PropertyInfo the mapped
// class holds; an equal description from elsewhere finds nothing. Lazy attributes are found too,
// although the select lists leave them out.
const EntityMapping::Column* EntityMapping::attribute(const PropertyInfo& property) const
{
    for (const auto* list : {&attributes, &lazyAttributes}) {
        for (const Column& c : *list) {
            if (c.property == &property)
                return &c;
        }
    }
    return nullptr;
}

const EntityMapping::ToOne* EntityMapping::toOne(const PropertyInfo& property) const
{
    for (const ToOne& t : toOnes) {
        if (t.property == &property)
            return &t;
    }
    return nullptr;
}

const EntityMapping::ToMany* EntityMapping::toMany(const PropertyInfo& property) const
{
    for (const ToMany& t : toManys) {
        if (t.property == &property)
            return &t;
    }
    return nullptr;
}

// Empty for whatever has no column in this entity's own table: to-many, derived and transient
// properties, and a to-one without a foreign key.
QString EntityMapping::columnOf(const PropertyInfo& property) const
{
    if (const Column* c = attribute(property))
        return c->column;
    if (const ToOne* t = toOne(property))
        return t->column;
    return QString();
}

SchemaMapping::SchemaMapping(const ClassRegistry& classes)
    : m_classes(classes)
{
    for (const ClassInfo* info : classes.classes()) {
        if (!info->isStored() || info->isAbstract())
            continue;
        // A class standing for several entities keeps each entity's rows and numbers apart.
        for (const QString& entity : info->entityNames())
            mapClass(*info, entity);
    }
    // A table holding several entities tells them apart by an entity column.
    QHash<QString, int> perTable;
    // Counted over all mappings before any is marked, since a later class may land in the table of
    // an earlier one. A class with two entities gives two mappings on one table, a count of 2, and
    // so a shared table.
    for (const auto& m : m_mappings)
        ++perTable[m->table];
    for (auto& m : m_mappings) {
        m->sharedTable = m->classInfo->sharesTable() || perTable.value(m->table) > 1;
        // Both lists keep the same positions: id, entity, attributes, to-ones. NULL holds the
        // place of what is not read. With attributes a and b, b read on first use, and a to-one c
        // in an unshared table, they are id, NULL, "a", "b", "c" and id, NULL, "a", NULL, "c".
        QStringList select{QStringLiteral("id"),
                           m->sharedTable ? EntityColumn : QStringLiteral("NULL")};
        QStringList wholeLoad = select;
        for (const auto& a : m->attributes) {
            select << QLatin1Char('"') + a.column + QLatin1Char('"');
            wholeLoad << (a.property->readOnFirstUse ? QStringLiteral("NULL") : select.back());
        }
        for (const auto& t : m->toOnes) {
            select << QLatin1Char('"') + t.column + QLatin1Char('"');
            wholeLoad << select.back();
        }
        m->selectList = select.join(QStringLiteral(", "));
        m->wholeLoadSelectList = wholeLoad.join(QStringLiteral(", "));
        QStringList qualified;
        // The bare NULL is a literal and takes no table prefix. A column that happened to have
        // this name would be quoted in the list and so not be mistaken for it.
        for (const QString& column : select)
            qualified << (column == QLatin1String("NULL") ? column : QStringLiteral("t.") + column);
        m->qualifiedSelectList = qualified.join(QStringLiteral(", "));
    }
    // Abstract and unstored classes are walked too, so that asking for a base entity gives the
    // mappings of the concrete ones under it. Names without a mapping are left out.
    for (const ClassInfo* info : classes.classes()) {
        for (const QString& entity : info->entityNames()) {
            std::vector<const EntityMapping*>& mappings = m_concrete[entity];
            // An entity named by two classes is built afresh rather than listed twice.
            mappings.clear();
            for (const QString& name : m_classes.concreteEntities(entity)) {
                if (const EntityMapping* m = forEntity(name))
                    mappings.push_back(m);
            }
        }
    }
    addTables();
}

// The one table that holds every concrete entity under this one, or an empty string when there are
// none or they lie in several. An empty result leaves a to-one column without a REFERENCES clause
// and a to-many without a join table in the schema.
QString SchemaMapping::tableOf(const QString& entity) const
{
    QString table;
    for (const QString& name : m_classes.concreteEntities(entity)) {
        const ClassInfo* info = m_classes.byEntityName(name);
        // The fallback uses the class's own entity name, not the name being looked up, so all the
        // entities of one class fall into one table.
        const QString t =
            info->tableName().isEmpty() ? info->entityName().toLower() : info->tableName();
        if (!table.isEmpty() && t != table)
            return QString(); // spread over several tables: no single foreign key target
        table = t;
    }
    return table;
}

void SchemaMapping::mapClass(const ClassInfo& info, const QString& entity)
{
    auto m = std::make_unique<EntityMapping>();
    m->classInfo = &info;
    m->entity = entity;
    m->table = tableOf(entity);
    for (const PropertyInfo* p : info.properties()) {
        switch (p->kind) {
        case PropertyKind::Attribute: {
            const QString column = columnName(*p);
            (p->lazy ? m->lazyAttributes : m->attributes).push_back({p, column});
            if (p->name == QLatin1String("UniqueID"))
                m->uniqueIdColumn = column;
            break;
        }
        case PropertyKind::ToOne:
            // A to-one without a foreign key gets no column and no entry here, so toOne() returns
            // null for it.
            if (!p->foreignKey.isEmpty()) {
                const ClassInfo* target = m_classes.byEntityName(p->destinationEntity);
                // The inverse is asked for by entity, as a class with several entities may be
                // paired differently for each.
                const QString& inverse = p->inverseNameFor(entity);
                m->toOnes.push_back(
                    {p, p->foreignKey, tableOf(p->destinationEntity), target,
                     target && !inverse.isEmpty() ? target->property(inverse) : nullptr});
            }
            break;
        case PropertyKind::ToMany: {
            EntityMapping::ToMany t;
            t.property = p;
            t.memberTable = tableOf(p->destinationEntity);
            const ClassInfo* dest = m_classes.byEntityName(p->destinationEntity);
            const PropertyInfo* inverse =
                dest ? dest->property(p->inverseNameFor(entity)) : nullptr;
            // A class standing for several entities may pair this relationship with a to-one for
            // some entities and with a many-to-many for others (a genre's "Comics" is the comic's
            // "Genres"); the latter read the other side's join table from this side.
            const PropertyInfo* join =
                p->manyToMany ? p : (inverse && inverse->manyToMany ? inverse : nullptr);
            if (join) {
                // The names follow the tables: from comic to genre the owner column is comic_id
                // and the member column genre_id. Seen from genre the two change places, so both
                // sides name the same columns of the same table.
                t.joinTable = join->joinTable;
                t.ownerColumn = m->table + QStringLiteral("_id");
                t.memberColumn = t.memberTable + QStringLiteral("_id");
            } else if (dest) {
                // Without a join table, the members are the rows whose foreign key names the
                // owner. The key stays empty when the members have no inverse.
                if (inverse)
                    t.memberForeignKey = inverse->foreignKey;
                if (!p->orderKey.isEmpty()) {
                    const PropertyInfo* order = dest->property(p->orderKey);
                    // Thrown while the mapping is being constructed, so a wrong order key in a
                    // class description shows at once and not at the first load.
                    if (!order || order->kind != PropertyKind::Attribute)
                        throw std::logic_error("a to-many is ordered by a key its members lack");
                    t.rankColumn = columnName(*order);
                }
            }
            m->toManys.push_back(t);
            break;
        }
        case PropertyKind::Derived:
        case PropertyKind::Transient:
            break;
        }
    }
    // The first entity of a class stands for it in forClass(); the others are reached by entity
    // name only.
    if (!m_byClass.contains(&info))
        m_byClass.insert(&info, m.get());
    m_byEntity.insert(m->entity, m.get());
    // The maps keep plain pointers to the mapping. They stay good as the vector grows because it
    // moves the owning pointers, not the mappings.
    m_mappings.push_back(std::move(m));
}

void SchemaMapping::addTables()
{
    std::map<QString, TableSpec> tables; // by name: a stable order for the DDL
    std::map<QString, TableSpec> joins;
    for (const auto& m : m_mappings) {
        TableSpec& table = tables[m->table];
        table.name = m->table;
        auto addColumn = [&](ColumnSpec spec) {
            // Entities sharing a table often share columns: the first to name one fixes its type
            // and delete rule. No column is declared NOT NULL, so a row can leave the columns of
            // the other entities empty.
            if (!table.column(spec.name))
                table.columns.push_back(std::move(spec));
        };
        if (m->sharedTable)
            addColumn(ColumnSpec(EntityColumn));
        // SQLite loads only the old values of a row that an update's triggers and foreign-key
        // checks read where they stand among the table's first 32 columns, and every old value
        // of the row when one stands further on. The keys and what the triggers read come first,
        // then: setting a pick list or rewriting the search texts of many comics loads those
        // alone, not all 67 values of each comic's row.
        for (const auto& t : m->toOnes) {
            // What deleting the target does to this row is the target side's rule.
            OnDelete rule = OnDelete::SetNull;
            // A target whose inverse cascades takes these rows with it when deleted; otherwise
            // they stay and their key becomes NULL.
            if (const ClassInfo* dest = m_classes.byEntityName(t.property->destinationEntity)) {
                const PropertyInfo* inverse = dest->property(t.property->inverseNameFor(m->entity));
                if (inverse && inverse->deleteRule == DeleteRule::Cascade)
                    rule = OnDelete::Cascade;
            }
            addColumn(ColumnSpec(t.column, ColumnType::Integer, t.targetTable,
                                 t.targetTable.isEmpty() ? OnDelete::NoAction : rule));
        }
        for (const bool readByTriggers : {true, false}) {
            for (const auto* list : {&m->attributes, &m->lazyAttributes}) {
                for (const auto& a : *list) {
                    if (a.property->readByTriggers == readByTriggers)
                        addColumn(ColumnSpec(a.column, columnType(a.property->storage)));
                }
            }
        }
        for (const auto& t : m->toManys) {
            // A join table is met from both of its sides; the first one creates it.
            if (!t.isJoin() || t.memberTable.isEmpty() || joins.count(t.joinTable))
                continue;
            TableSpec join;
            join.name = t.joinTable;
            join.isJoin = true;
            std::pair<QString, QString> sides{t.ownerColumn, m->table};
            std::pair<QString, QString> other{t.memberColumn, t.memberTable};
            // Ordered by column name, so the table comes out the same whichever side was met
            // first: genre_id and comic_id always give the key (comic_id, genre_id). Each column
            // is paired with the table it references, so the swap moves both together.
            if (other.first < sides.first)
                std::swap(sides, other);
            // Deleting either object removes the pairs that name it, never the object on the other
            // side.
            join.columns.emplace_back(sides.first, ColumnType::Integer, sides.second,
                                      OnDelete::Cascade);
            join.columns.emplace_back(other.first, ColumnType::Integer, other.second,
                                      OnDelete::Cascade);
            joins[t.joinTable] = join;
        }
    }
    // Gathered from all mappings first: in a shared table one entity may declare an index on a
    // column that another entity added.
    QHash<QString, QSet<QString>> declaredIndexes; // table → columns declared indexed
    for (const auto& m : m_mappings) {
        for (const auto* list : {&m->attributes, &m->lazyAttributes}) {
            for (const auto& a : *list) {
                if (a.property->indexed)
                    declaredIndexes[m->table].insert(a.column);
            }
        }
    }
    for (auto& [name, table] : tables) {
        const bool shared = table.column(EntityColumn) != nullptr;
        for (const ColumnSpec& c : table.columns) {
            if (!isLookupColumn(c.name) && !declaredIndexes.value(name).contains(c.name))
                continue;
            // In a shared table the entity leads the index, as a lookup there names the entity as
            // well as the value. None is unique, so the database itself does not refuse
            // duplicates.
            table.indexes.push_back(
                {shared ? QStringList{EntityColumn, c.name} : QStringList{c.name}, false});
        }
        m_schema.addTable(table);
    }
    for (auto& [name, join] : joins)
        m_schema.addTable(join);
}

const EntityMapping* SchemaMapping::forClass(const ClassInfo& info) const
{
    return m_byClass.value(&info);
}

const EntityMapping* SchemaMapping::forEntity(const QString& entity) const
{
    return m_byEntity.value(entity);
}

// The entity in the object's id decides, as it tells apart the entities of one class. If it is
// unknown or belongs to another class, the first mapping of the object's own class is used; null
// if that class is not mapped.
const EntityMapping* SchemaMapping::forObject(const Object& object) const
{
    const EntityMapping* m = forEntity(object.objectID().entity);
    return m && m->classInfo == &object.classInfo() ? m : forClass(object.classInfo());
}

// In the order the classes were mapped; empty for a join table, which belongs to no entity.
std::vector<const EntityMapping*> SchemaMapping::entitiesOfTable(const QString& table) const
{
    std::vector<const EntityMapping*> result;
    for (const auto& m : m_mappings) {
        if (m->table == table)
            result.push_back(m.get());
    }
    return result;
}

// An unknown entity gets a shared empty list, so the returned reference is valid either way.
const std::vector<const EntityMapping*>& SchemaMapping::concrete(const QString& entity) const
{
    static const std::vector<const EntityMapping*> none;
    const auto it = m_concrete.constFind(entity);
    return it == m_concrete.cend() ? none : *it;
}

} // namespace cv::model
