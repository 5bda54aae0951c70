/*
 * Gives the export windows their choice texts, filters the main window's selection down to
 * collectibles and saves pending edits before an export. The selection is a callback, asked anew
 * at each use, so the results follow what is selected at that moment.
 */
#include "exchange/ExportChoice.h"

#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

namespace cv::exchange::ExportChoice
{

QString allItemsString(model::Context& context, const CBApplicationDelegate& registry)
{
    // A count that yields no value is shown as 0.
    const auto count = context.count({registry.collectibleEntityName()}).value_or(0);
    return QStringLiteral("All %1 (%2)").arg(registry.collectiblesName()).arg(count);
}

QString selectedItemsString(const CBApplicationDelegate& registry, std::size_t count)
{
    return QStringLiteral("Selected %1 (%2)").arg(registry.collectiblesName()).arg(count);
}

bool selectionHasItems(const Selection& selection)
{
    const std::vector<model::Object*> selected =
        selection ? selection() : std::vector<model::Object*>{};
    // The last object alone decides; the empty test comes first because back() needs an element.
    return !selected.empty() && dynamic_cast<model::CBCollectible*>(selected.back());
}

// An item followed by another kind of object gives nothing, while the reverse order gives the
// item.
std::vector<model::Object*> selectedItems(const Selection& selection)
{
    std::vector<model::Object*> items;
    if (!selectionHasItems(selection))
        return items;
    for (model::Object* object : selection())
        if (dynamic_cast<model::CBCollectible*>(object))
            items.push_back(object);
    return items;
}

// No value means the export may go on, either after a successful save or because there was nothing
// to save.
std::optional<ExportOutcome> saveFirst(model::Context& context)
{
    if (QString error; context.hasChanges() && !context.save(&error))
        return ExportOutcome{
            ExportOutcome::Kind::Failed,
            QStringLiteral("The open database could not be saved first: %1").arg(error)};
    return std::nullopt;
}

} // namespace cv::exchange::ExportChoice
