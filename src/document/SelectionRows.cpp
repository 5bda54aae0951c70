/*
 * Turns selected model objects into the rows and counts the menu rules read. The overload taking a
 * vector describes every object through selectedRowOf and lets SelectionSnapshot::of combine the
 * rows. The overload taking a count describes just the last and first object and stores a function
 * in the snapshot; the remaining four fields are filled in when that function is called.
 */
#include "document/SelectionRows.h"

#include "model/entities/CBCollectible.h"

namespace cv::document
{

SelectedRow selectedRowOf(const model::Object* object)
{
    // The cast gives null for a null pointer as well as for another kind of object, so both become
    // folder rows.
    const auto* item = dynamic_cast<const model::CBCollectible*>(object);
    if (!item)
        return SelectedRow::folder();
    const QString& tavId = item->TAVID();
    // Only a null id counts as absent; an empty but non-null one is kept as a value.
    SelectedRow row = SelectedRow::item(tavId.isNull() ? std::nullopt : std::optional(tavId));
    row.isLinked = item->isLinked();
    row.hasCurrentLoan = item->valueForKey(u"LastLoan").toObject() != nullptr;
    const model::Value status = item->valueForKey(u"CollectionStatus");
    // Without a stored status the row keeps the default it was made with.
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

SelectionSnapshot selectionSnapshotOf(qsizetype count, const model::Object* first,
                                      const model::Object* last, const SelectedObjectWalk& walk,
                                      bool coverFlowActive)
{
    SelectionSnapshot snapshot;
    snapshot.count = int(count);
    snapshot.coverFlowActive = coverFlowActive;
    // With no rows, first and last are not looked at and countRows stays unset.
    if (count == 0)
        return snapshot;
    const SelectedRow lastRow = selectedRowOf(last);
    snapshot.lastIsItem = lastRow.isItem;
    snapshot.lastIsLinked = lastRow.isItem && lastRow.isLinked;
    const SelectedRow firstRow = selectedRowOf(first);
    snapshot.firstHasLoan = firstRow.isItem && firstRow.hasCurrentLoan;
    if (!walk)
        return snapshot;
    // The walk is captured by copy, because this function has returned by the time the counts are
    // read.
    snapshot.countRows = [walk](const SelectionSnapshot& counts) {
        walk([&counts](const model::Object* object) {
            const auto* item = dynamic_cast<const model::CBCollectible*>(object);
            if (!item)
                return true;
            const bool unlinked = isUnlinkedTavId(QStringView(item->TAVID()));
            (unlinked ? counts.linkableItems : counts.unlinkableItems) = 1;
            // Status 1 sets only collectionMovableItems, 2 only wishMovableItems, and 0 both.
            const qint64 status = item->CollectionStatus();
            if (status != 1 && status != 4)
                counts.wishMovableItems = 1;
            if (status != 2 && status != 3)
                counts.collectionMovableItems = 1;
            return !(counts.linkableItems && counts.unlinkableItems && counts.wishMovableItems &&
                     counts.collectionMovableItems);
        });
    };
    return snapshot;
}

} // namespace cv::document
