#pragma once

#include <QString>

#include <optional>

namespace cv
{

class CBApplicationDelegate;
class CBComicEditWindow;

namespace model
{
class ObjectContext;
}

// Puts the pick-list buttons of the comic edit window beside their fields: one small button per
// pick list that fills a combo box, and one beside the genres and the tags. Each opens the
// pick-list manager on its list (CBComicEditWindow::openEditLookup with the button's tag).
void addPickListButtons(CBComicEditWindow& window);

// The pick-list value a field's text names when the manager opens, found again by its number
// when the manager closes: the manager may rename or delete it meanwhile.
struct PickListFieldValue {
    QString entity;
    std::optional<qint64> uniqueID;
};
PickListFieldValue pickListFieldValue(model::ObjectContext& context,
                                      const CBApplicationDelegate* metadata,
                                      const QString& fieldKey, const QString& text);
// The field's text once the manager closed: the value's name now, empty when the value was
// deleted (so that OK does not bring it back), the text itself when it named no value.
QString pickListFieldTextAfter(model::ObjectContext& context, const PickListFieldValue& before,
                               const QString& text);

} // namespace cv
