#include "document/SelectionRows.h"

#include "model/entities/CBCollectible.h"

namespace cv::document
{

SelectedRow selectedRowOf(const model::Object* object)
{
    const auto* item = dynamic_cast<const model::CBCollectible*>(object);
    if (!item)
        return SelectedRow::folder();
    const QString& tavId = item->TAVID();
    SelectedRow row = SelectedRow::item(tavId.isNull() ? std::nullopt : std::optional(tavId));
    row.isLinked = item->isLinked();
    row.hasCurrentLoan = item->valueForKey(u"LastLoan").toObject() != nullptr;
    const model::Value status = item->valueForKey(u"CollectionStatus");
    if (!status.isNil())
        row.collectionStatus = int(status.toInt());
    return row;
}

SelectionSnapshot selectionSnapshotOf(const std::vector<model::Object*>& objects,
                                      bool coverFlowActive)
{
    QList<SelectedRow> rows;
    rows.reserve(qsizetype(objects.size()));
    for (const model::Object* object : objects)
        rows.append(selectedRowOf(object));
    return SelectionSnapshot::of(rows, coverFlowActive);
}

} // namespace cv::document
