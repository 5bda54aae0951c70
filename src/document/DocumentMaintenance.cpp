#include "document/DocumentMaintenance.h"

#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "model/core/KindCast.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "model/xml/SearchText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

namespace cv::document
{

DocumentMaintenance::DocumentMaintenance(model::Context& context, QString itemEntity)
    : m_context(context)
    , m_itemEntity(std::move(itemEntity))
{
}

bool DocumentMaintenance::numberedBefore(const model::CBItem* a, const model::CBItem* b)
{
    const auto order = [](const model::CBItem* item) {
        // Unsaved objects carry negative rows, -1 for the first one inserted.
        const qint64 row = item->objectID().row;
        return std::pair(item->uniqueID(),
                         row < 0 ? std::numeric_limits<qint64>::max() / 2 - row : row);
    };
    return order(a) < order(b);
}

std::vector<model::CBCollectible*> DocumentMaintenance::rootItems() const
{
    std::vector<model::CBCollectible*> items = unorderedRootItems();
    std::sort(items.begin(), items.end(), numberedBefore);
    return items;
}

std::vector<model::CBCollectible*> DocumentMaintenance::unorderedRootItems() const
{
    model::FetchRequest request;
    request.entityName = m_itemEntity;
    std::vector<model::CBCollectible*> items;
    // Every open counts the changed items through here: each item's kind is told by its class
    // description, not by a dynamic_cast comparing type names down the class tree.
    for (model::Object* object : m_context.fetch(request).objects) {
        if (auto* item = model::kindCast<model::CBCollectible>(object))
            items.push_back(item);
    }
    return items;
}

bool DocumentMaintenance::save()
{
    QString problem;
    if (m_context.save(&problem))
        return true;
    m_saveProblem = problem;
    qWarning("%s [%i]: Save error: %s", "DocumentMaintenance.cpp", __LINE__, qPrintable(problem));
    return false;
}

bool DocumentMaintenance::hasSearchString(const model::CBCollectible& item)
{
    const QString& text = item.SearchText();
    return !text.isEmpty() && text != u" ";
}

bool DocumentMaintenance::someItemMayLackSearchString() const
{
    if (m_context.hasChanges())
        return true;
    try {
        return someStoredItemLacksSearchString();
    } catch (const std::exception&) {
        return true; // the walk finds them, and says why it cannot
    }
}

bool DocumentMaintenance::someStoredItemLacksSearchString() const
{
    // A connection of its own: the scan's pages go with it instead of filling the main one's cache.
    const std::unique_ptr<model::SqliteDatabase> db = m_context.store().openConnection();
    // The scan reads each page of the table once. With the large cache a connection is given for
    // saves, every page read on a first open was allocated and held until the end, and the heap
    // the process kept for them stayed resident long after: a few pages are recycled instead.
    db->exec("PRAGMA cache_size = -64");
    for (const model::EntityMapping* mapping : m_context.mapping().concrete(m_itemEntity)) {
        QString column;
        for (const auto* columns : {&mapping->attributes, &mapping->lazyAttributes})
            for (const model::EntityMapping::Column& each : *columns)
                if (each.property->name == u"SearchText")
                    column = each.column;
        if (column.isEmpty())
            return true;
        // The same texts hasSearchString() finds wanting: none, empty or one blank.
        QString sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE coalesce(\"%2\", '') IN ('', ' ')")
                          .arg(mapping->table, column);
        if (mapping->sharedTable)
            sql += QStringLiteral(" AND entity = ?");
        model::SqliteStatement lacking = db->prepare(sql + QStringLiteral(" LIMIT 1"));
        if (mapping->sharedTable)
            lacking.bind(1, mapping->entity);
        if (lacking.step())
            return true;
    }
    return false;
}

bool DocumentMaintenance::writeSearchString(model::CBCollectible& item)
{
    return model::SearchText::update(item);
}

int DocumentMaintenance::generateSearchStrings(const std::function<void(int, int)>& progress)
{
    const std::vector<model::CBCollectible*> items = rootItems();
    const int total = int(items.size());
    int written = 0;
    for (int i = 0; i < total; ++i) {
        model::CBCollectible& item = *items[size_t(i)];
        if (!hasSearchString(item) && writeSearchString(item))
            ++written;
        if (progress)
            progress(i + 1, total);
    }
    if (written > 0)
        save();
    return written;
}

int DocumentMaintenance::fixAllNimboraHash()
{
    int changed = 0;
    for (model::CBCollectible* item : rootItems()) {
        if (item->NimboraHash().isEmpty()) {
            item->setNimboraHash(CBString::UUID());
            ++changed;
        }
    }
    return changed;
}

int DocumentMaintenance::clearTAVID999()
{
    int changed = 0;
    for (model::CBCollectible* item : rootItems()) {
        if (item->TAVID() == model::kNeverLinkTavID) {
            item->setTAVID(QString());
            ++changed;
        }
    }
    return changed;
}

int DocumentMaintenance::fixCollectiblesUniqueIDs()
{
    const std::vector<model::CBCollectible*> items = rootItems();
    QHash<qint64, int> sharing;
    for (const model::CBCollectible* item : items)
        ++sharing[item->uniqueID()];
    int changed = 0;
    for (model::CBCollectible* item : items) {
        int& left = sharing[item->uniqueID()];
        if (left < 2)
            continue;
        --left;
        item->setUniqueID(0);
        item->autoSetUniqueID();
        ++changed;
    }
    return changed;
}

int DocumentMaintenance::fixDuplicateHashes()
{
    QSet<QString> seen;
    int changed = 0;
    for (model::CBCollectible* item : rootItems()) {
        const QString hash = item->NimboraHash();
        if (hash.isEmpty())
            continue;
        if (seen.contains(hash)) {
            item->setNimboraHash(CBString::UUID());
            CV_DEBUG(QStringLiteral("Duplicate hash fixed %1").arg(item->uniqueID()));
            ++changed;
        } else {
            seen.insert(hash);
        }
    }
    save();
    return changed;
}

std::vector<model::CBCollectible*> DocumentMaintenance::dirtyCollectibles() const
{
    // Few of a large collection wait to be synced: only they are put in order.
    std::vector<model::CBCollectible*> dirty = unorderedRootItems();
    std::erase_if(dirty, [](model::CBCollectible* item) { return !item->getDirty(); });
    std::sort(dirty.begin(), dirty.end(), numberedBefore);
    return dirty;
}

int DocumentMaintenance::dirtyCollectiblesCount() const
{
    // The status line asks for this on every open: counting needs no order.
    const std::vector<model::CBCollectible*> items = unorderedRootItems();
    return int(std::count_if(items.begin(), items.end(),
                             [](model::CBCollectible* item) { return item->getDirty(); }));
}

} // namespace cv::document
