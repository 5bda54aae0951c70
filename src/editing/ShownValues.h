#pragma once

#include "editing/FieldRules.h"
#include "model/core/ClassInfo.h"
#include "model/core/Reflectable.h"
#include "model/core/Value.h"

#include <QList>

#include <vector>

// The values an edit window's fields show for the items it edits, found in one walk over the
// items: the first item's value and, for several items, the first value that differs from it, or
// the first value twice when every item holds it (the shape FieldRules::load reads).
namespace cv::ShownValues
{

// Whether two values of the row show differently: a check box shows any non-zero number as on.
bool differ(const FieldRow& row, const model::Value& a, const model::Value& b);

// The values of each row, in the order of `rows`. Each item is visited once, all the rows it has
// still to answer read together, and the walk stops once every row has met a differing value: a
// walk per row would read every item of a large selection again for each field its items share.
template <class Item>
QList<QList<model::Value>> of(const QList<Item*>& items, const QList<FieldRow>& rows)
{
    QList<QList<model::Value>> values(rows.size());
    // The rows whose items agree so far; a row leaves once its items differ.
    std::vector<qsizetype> open(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        open[size_t(i)] = i;
    // Each row's key looked up once per class, not once per item.
    const model::ClassInfo* lookedUpIn = nullptr;
    std::vector<const model::KeyBinding*> bindings(size_t(rows.size()), nullptr);
    for (const Item* item : items) {
        if (open.empty())
            break;
        if (const model::ClassInfo* info = &item->classInfo(); info != lookedUpIn) {
            lookedUpIn = info;
            for (qsizetype i = 0; i < rows.size(); ++i)
                bindings[size_t(i)] = info->binding(rows[i].key);
        }
        for (auto at = open.begin(); at != open.end();) {
            const qsizetype row = *at;
            const model::KeyBinding* binding = bindings[size_t(row)];
            model::Value value = binding ? item->valueForBinding(*binding)
                                         : item->valueForKey(rows[row].key);
            QList<model::Value>& found = values[row];
            const bool settled =
                !found.isEmpty() && differ(rows[row], found.first(), value);
            if (found.isEmpty() || settled)
                found.append(std::move(value));
            at = settled ? open.erase(at) : at + 1;
        }
    }
    if (items.size() > 1)
        for (QList<model::Value>& found : values)
            if (found.size() == 1)
                found.append(found.first());
    return values;
}

} // namespace cv::ShownValues
