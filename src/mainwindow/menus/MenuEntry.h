#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace cv::mainwindow
{

// One entry of a menu the window builds from the stored sets: an item, a separator, or an item
// that opens a submenu. Builders answer lists of these so that what a menu holds can be checked
// without widgets; a thin filler turns them into actions.
struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };

    Kind kind = Kind::Item;
    QString title;
    // The command the item sends, keyed as in the action registry; empty for an item without one.
    QString action;
    // What the command acts on: a set's UUID, a folder key; invalid for none.
    QVariant represented;
    bool checked = false;
    // The statistics items carry their position in the key list.
    int tag = 0;
    QList<MenuEntry> submenu;

    static MenuEntry item(QString title, QString action, QVariant represented = {},
                          bool checked = false)
    {
        MenuEntry entry;
        entry.title = std::move(title);
        entry.action = std::move(action);
        entry.represented = std::move(represented);
        entry.checked = checked;
        return entry;
    }
    static MenuEntry separator()
    {
        MenuEntry entry;
        entry.kind = Kind::Separator;
        return entry;
    }
    static MenuEntry submenuOf(QString title, QList<MenuEntry> entries)
    {
        MenuEntry entry;
        entry.kind = Kind::Submenu;
        entry.title = std::move(title);
        entry.submenu = std::move(entries);
        return entry;
    }

    bool isSeparator() const { return kind == Kind::Separator; }

    // Spelled out: a defaulted comparison cannot see through the list of its own type.
    friend bool operator==(const MenuEntry& a, const MenuEntry& b);
};

using MenuSpec = QList<MenuEntry>;

// The titles of a menu's entries in order, separators as "-"; what tests and logs compare.
QStringList menuTitles(const MenuSpec& spec);

} // namespace cv::mainwindow
