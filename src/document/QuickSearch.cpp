#include "document/QuickSearch.h"

#include "document/SearchTextIndex.h"
#include "foundation/CBDebugger.h"
#include "model/core/TextFold.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"

#include <QDebug>

#include <exception>
#include <memory>
#include <optional>
#include <unordered_set>

namespace cv::document
{

namespace
{

constexpr char kFormat[] = "SearchString.SearchString CONTAINS[cd] %@";

// What one quick search asks of the store, shared by the copies of its predicate.
struct StoreSearch {
    model::Context* context = nullptr;
    QString entity;
    QString table;
    QString foldedText;
    std::optional<std::unordered_set<qint64>> rows;
    bool storeFailed = false;

    bool containsFolded(const QString& text) const
    {
        return !text.isNull() && model::TextFold(true, true).fold(text).contains(foldedText);
    }

    // The rows of the stored items that match; nullptr when the store could not say.
    const std::unordered_set<qint64>* storedRows()
    {
        if (!rows && !storeFailed) {
            try {
                const std::vector<qint64> found = SearchTextIndex::rowsContaining(
                    context->store().mainConnection(), table, foldedText);
                rows.emplace(found.begin(), found.end());
            } catch (const std::exception& error) {
                storeFailed = true;
                CV_DEBUG(QStringLiteral("Quick search in the store failed: %1")
                             .arg(QString::fromUtf8(error.what())));
            }
        }
        return rows ? &*rows : nullptr;
    }

    bool matches(const model::Reflectable& object)
    {
        const auto* item = dynamic_cast<const model::CBCollectible*>(&object);
        if (!item)
            return false;
        const model::ObjectId id = item->objectID();
        // The store holds an item's text as last saved: one with unsaved changes is matched
        // against what its values make now.
        if (item->context() != context || item->isInserted() || item->isUpdated() ||
            id.row <= 0 || id.entity != entity)
            return containsFolded(item->buildSearchText());
        if (const std::unordered_set<qint64>* stored = storedRows())
            return stored->count(id.row) > 0;
        return containsFolded(item->SearchText());
    }
};

} // namespace

model::Predicate quickSearchPredicate(model::ObjectContext* objectContext, const QString& text)
{
    qDebug("%s [%i]: pred: %s", "QuickSearch.cpp", __LINE__, kFormat);
    qDebug("%s [%i]: search: %s", "QuickSearch.cpp", __LINE__, qPrintable(text));
    auto* context = dynamic_cast<model::Context*>(objectContext);
    const model::EntityMapping* mapping =
        context ? context->mapping().forEntity(QStringLiteral("Comic")) : nullptr;
    bool indexed = false;
    if (mapping && context->role() == model::Context::Role::Main) {
        try {
            indexed = SearchTextIndex::isInstalled(context->store().mainConnection(),
                                                   mapping->table);
        } catch (const std::exception&) {
            indexed = false;
        }
    }
    model::Predicate predicate;
    if (indexed) {
        auto search = std::make_shared<StoreSearch>();
        search->context = context;
        search->entity = mapping->entity;
        search->table = mapping->table;
        search->foldedText = model::TextFold(true, true).fold(text);
        predicate = model::Predicate::fromTest(
            QStringLiteral("SearchString.SearchString CONTAINS[cd] \"%1\"").arg(text),
            [search](const model::Reflectable& object) { return search->matches(object); });
    } else {
        predicate = model::Predicate::parse(u"SearchText CONTAINS[cd] %@", {model::Value(text)});
    }
    qDebug("%s [%i]: Pred created!", "QuickSearch.cpp", __LINE__);
    return predicate;
}

} // namespace cv::document
