#pragma once

#include "exchange/ExportJob.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
namespace model
{
class Context;
class Object;
} // namespace model
} // namespace cv

namespace cv::exchange
{

// What the export windows share: the texts of their all-or-selected choice, the selected items
// they export and the save that comes first.
namespace ExportChoice
{

using Selection = std::function<std::vector<model::Object*>()>;

// "All Comics (120)": the collection's item count.
QString allItemsString(model::Context& context, const CBApplicationDelegate& registry);
// "Selected Comics (3)".
QString selectedItemsString(const CBApplicationDelegate& registry, std::size_t count);
// Whether the main window's selection (none without `selection`) ends with an item.
bool selectionHasItems(const Selection& selection);
// The items of the selection in its order; none unless selectionHasItems.
std::vector<model::Object*> selectedItems(const Selection& selection);
// Saves the open database, so that the export (on a thread of its own, reading the items again)
// sees the latest edits; the failed outcome that ends the export before it starts when the save
// fails.
std::optional<ExportOutcome> saveFirst(model::Context& context);

} // namespace ExportChoice

} // namespace cv::exchange
