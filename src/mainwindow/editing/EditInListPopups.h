#pragma once

#include "model/core/ObjectContext.h"
#include "registry/MetadataRows.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace cv
{

namespace model
{
class CBItem;
} // namespace model

namespace mainwindow
{

// What the popups opened from the item list in edit mode show and store: the checkbox table of
// a pick list or of the persons credited in one role, and the day, month and year of a date.
// Every result goes to the item of the row being edited.
class EditInListPopups
{
public:
    using RoleLookup = std::function<std::optional<int>(const QString& role)>;

    EditInListPopups(model::ObjectContext& context, RoleLookup roleIdForRole);

    // The checkbox table's top-left corner for a popup of `size`: 60 points left of the mouse,
    // or 244 points left of the window's right edge when the mouse is within 240 points of it;
    // its bottom edge 218 points below the mouse.
    static QPoint checkboxPopupPosition(QPoint globalMouse, QRect windowFrame, QSize size);
    // The date popup's: 60 points left of the mouse, its bottom edge 184 points below it.
    static QPoint datePopupPosition(QPoint globalMouse, QSize size);

    // One entry per value name of the column's list (repeated names once), checked when the
    // item holds it. Nothing when the column's info has fewer than two parts.
    std::optional<QMap<QString, bool>> checkboxEntries(model::CBItem& item,
                                                       const CBTableColumnMetadata& row) const;
    // Replaces the item's values of the column by the checked ones. Persons that stay keep
    // their place, new ones follow in name order, other roles' credits stay, and the ranks run
    // 0, 1, 2, ... afterwards.
    void applyCheckboxes(model::CBItem& item, const CBTableColumnMetadata& row,
                         const QMap<QString, bool>& entries) const;

    // The date the popup opens on: the stored parts (a missing month or day reads 1), else
    // `today`.
    QDate initialDate(const model::CBItem& item, const CBTableColumnMetadata& row,
                      QDate today = QDate::currentDate()) const;
    // Stores the date's parts, or clears them for none. Nothing without three parts.
    void applyDate(model::CBItem& item, const CBTableColumnMetadata& row,
                   std::optional<QDate> date) const;

private:
    static model::FetchRequest candidatesRequest(const QString& entity,
                                                 const CBTableColumnMetadata& row);
    std::optional<UserDefinedFieldDefinition> userDefinedField(const QString& metaKey) const;
    void applyUserDefinedList(model::CBItem& item, const CBTableColumnMetadata& row,
                              const QStringList& checkedNames,
                              const QHash<QString, model::Object*>& candidates) const;
    void applyUserDefinedDate(model::CBItem& item, const CBTableColumnMetadata& row,
                              std::optional<QDate> date) const;

    model::ObjectContext& m_context;
    RoleLookup m_roleIdForRole;
};

} // namespace mainwindow
} // namespace cv
