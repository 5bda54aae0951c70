/*
 * Builds the column-set and sort-set pull-downs and picks the title for their buttons. Both menus
 * come from setEntries and differ in the commands and editor title passed to it, and in that sort
 * sets are ordered by name first. The current set is recognised by its UUID, so two sets may share
 * a name without both being ticked.
 */
#include "mainwindow/menus/SetMenus.h"

#include "mainwindow/menus/MenuActionNames.h"

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

MenuSpec setEntries(const QList<CBTableColumnSet>& sets, const QString& currentUuid,
                    const char* clickAction, const QString& editorTitle, const char* editorAction)
{
    MenuSpec entries;
    // The two extra places are for the separator and the editor item, which are there even when no
    // set is stored.
    entries.reserve(sets.size() + 2);
    for (const CBTableColumnSet& set : sets) {
        // A set never stored has no identity and cannot be the current one.
        const bool current = !set.UUID().isEmpty() && set.UUID() == currentUuid;
        entries.append(
            MenuEntry::item(set.columnSetName(), QLatin1String(clickAction), set.UUID(), current));
    }
    entries.append(MenuEntry::separator());
    entries.append(MenuEntry::item(editorTitle, QLatin1String(editorAction)));
    return entries;
}

} // namespace

MenuSpec columnSetEntries(const QList<CBTableColumnSet>& sets, const QString& currentUuid)
{
    return setEntries(sets, currentUuid, MenuActionNames::kColumnSetClicked,
                      QStringLiteral("Choose Columns..."), MenuActionNames::kEditTableColumns);
}

// The list is taken by value, so sorting it leaves the caller's order untouched.
MenuSpec sortSetEntries(QList<CBTableColumnSet> sets, const QString& currentUuid)
{
    // A stable sort keeps sets with the same name in the order they were given.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const CBTableColumnSet& a, const CBTableColumnSet& b) {
                         return a.columnSetName().compare(b.columnSetName()) < 0;
                     });
    return setEntries(sets, currentUuid, MenuActionNames::kSortColumnSetClicked,
                      QStringLiteral("Choose Sort Fields..."),
                      MenuActionNames::kShowSortFieldEditor);
}

QString setButtonTitle(const QList<CBTableColumnSet>& sets, const QString& currentUuid,
                       const QString& fallback)
{
    // Without this return, an empty current UUID would match a set that has no UUID yet and show
    // its name.
    if (currentUuid.isEmpty())
        return fallback;
    for (const CBTableColumnSet& set : sets) {
        if (set.UUID() == currentUuid)
            return set.columnSetName().isEmpty() ? fallback : set.columnSetName();
    }
    return fallback;
}

} // namespace cv::mainwindow
