/*
 * Compares menu entries by value and reduces a menu to its titles. Equality descends into
 * submenus, so two entries are equal when their whole trees match.
 */
#include "mainwindow/menus/MenuEntry.h"

#include <QStringList>

namespace cv::mainwindow
{

bool operator==(const MenuEntry& a, const MenuEntry& b)
{
    if (a.kind != b.kind || a.title != b.title || a.action != b.action ||
        a.represented != b.represented || a.checked != b.checked || a.tag != b.tag ||
        a.submenu.size() != b.submenu.size())
        return false;
    // The sizes were found equal above, so i is in range for both lists.
    for (qsizetype i = 0; i < a.submenu.size(); ++i) {
        if (!(a.submenu.at(i) == b.submenu.at(i)))
            return false;
    }
    return true;
}

QStringList menuTitles(const MenuSpec& spec)
{
    QStringList titles;
    titles.reserve(spec.size());
    for (const MenuEntry& entry : spec)
        titles.append(entry.isSeparator() ? QStringLiteral("-") : entry.title);
    return titles;
}

} // namespace cv::mainwindow
