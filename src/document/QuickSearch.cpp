#include "document/QuickSearch.h"

#include "document/SearchTextIndex.h"
#include "foundation/CBDebugger.h"
#include "model/core/ClassInfo.h"
#include "model/core/TextFold.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cv::document
{

namespace
{

constexpr char kFormat[] = "SearchString.SearchString CONTAINS[cd] %@";

// The rows of the stored items that match, as one bit a row (rows count up from 1, so the map
// stays as small as the table's largest matching row).
class RowSet
{
public:
    explicit RowSet(std::vector<qint64> rows)
        : m_rows(std::move(rows))
    {
        qint64 last = 0;
        for (qint64 row : m_rows)
            last = std::max(last, row);
        m_bits.resize(size_t(last) + 1);
        for (qint64 row : m_rows) {
            if (row > 0)
                m_bits[size_t(row)] = true;
        }
    }
    bool contains(qint64 row) const
    {
        return row > 0 && size_t(row) < m_bits.size() && m_bits[size_t(row)];
    }
    const std::vector<qint64>& rows() const { return m_rows; }

private:
    std::vector<qint64> m_rows;
    std::vector<bool> m_bits;
};

// What one quick search asks of the store, shared by the copies of its predicate.
struct StoreSearch {
    model::Context* context = nullptr;
    const model::ClassInfo* itemClass = nullptr; // the class of the searched table's items
    QString entity;
    QString table;
    QString foldedText;
    std::optional<RowSet> rows;
    bool storeFailed = false;

    bool containsFolded(const QString& text) const
    {
        return !text.isNull() && model::TextFold(true, true).fold(text).contains(foldedText);
    }

    // The stored items that match; nullptr when the store could not say.
    const RowSet* storedRows()
    {
        if (!rows && !storeFailed) {
            try {
                rows.emplace(SearchTextIndex::rowsContaining(context->store().mainConnection(),
                                                             table, foldedText));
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
        // The usual case, kept cheap as it runs for every item of the collection: an item of the
        // searched table, stored and unchanged, is what the store says it is.
        if (&object.classInfo() == itemClass) {
            const auto& stored = static_cast<const model::Object&>(object);
            if (stored.context() == context &&
                !(stored.lifecycle() & (model::Object::Inserted | model::Object::Updated))) {
                const qint64 row = stored.objectID().row;
                if (const RowSet* found = row > 0 ? storedRows() : nullptr)
                    return found->contains(row);
            }
        }
        const auto* item = dynamic_cast<const model::CBCollectible*>(&object);
        if (!item)
            return false;
        // The store holds an item's text as last saved: one with unsaved changes is matched
        // against what its values make now.
        if (item->context() != context || item->isInserted() || item->isUpdated() ||
            item->objectID().row <= 0 || item->objectID().entity != entity)
            return containsFolded(item->buildSearchText());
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
            indexed =
                SearchTextIndex::isInstalled(context->store().mainConnection(), mapping->table);
        } catch (const std::exception&) {
            indexed = false;
        }
    }
    model::Predicate predicate;
    if (indexed) {
        auto search = std::make_shared<StoreSearch>();
        search->context = context;
        // A table of several entities tells them apart by name only: no shortcut by class.
        search->itemClass = mapping->sharedTable ? nullptr : mapping->classInfo;
        search->entity = mapping->entity;
        search->table = mapping->table;
        search->foldedText = model::TextFold(true, true).fold(text);
        // The context tests only the items the store names (and its unsaved ones), not all.
        model::Predicate::Preselection preselection;
        preselection.table = search->table;
        preselection.rows = [search]() -> std::optional<std::vector<qint64>> {
            if (const RowSet* found = search->storedRows())
                return found->rows();
            return std::nullopt;
        };
        predicate = model::Predicate::fromTest(
            QStringLiteral("SearchString.SearchString CONTAINS[cd] \"%1\"").arg(text),
            [search](const model::Reflectable& object) { return search->matches(object); },
            std::move(preselection));
    } else {
        predicate = model::Predicate::parse(u"SearchText CONTAINS[cd] %@", {model::Value(text)});
    }
    qDebug("%s [%i]: Pred created!", "QuickSearch.cpp", __LINE__);
    return predicate;
}

} // namespace cv::document
