/*
 * Builds the menu that filters by collection status and gives the title of a chosen filter. Both
 * directions rest on one table of single statuses: a title's position plus
 * CollectionStatusGroup::kExactlyFirst is its group number, so reordering the table changes which
 * filter each title stands for.
 */
#include "mainwindow/menus/CollectionStatusMenu.h"

#include <QCoreApplication>

#include <iterator>

namespace cv::mainwindow
{

namespace
{

// The single statuses in the order of their numbers, as the edit window lists them.
constexpr const char* kStatusTitles[] = {"Not In Collection", "Wanted", "In Collection", "For Sale",
                                         "On Order"};

MenuEntry groupItem(const char* title, int group, int activeGroup)
{
    MenuEntry entry = MenuEntry::item(QCoreApplication::translate("CollectionStatusMenu", title),
                                      QString::fromLatin1(kFilterCollectionStatusAction), {},
                                      group == activeGroup);
    entry.tag = group;
    return entry;
}

} // namespace

MenuSpec collectionStatusMenu(int activeGroup)
{
    MenuSpec spec{
        groupItem("All Comics", CollectionStatusGroup::kAll, activeGroup),
        groupItem("In Collection and For Sale", CollectionStatusGroup::kInCollectionOrForSale,
                  activeGroup),
        groupItem("Wanted and On Order", CollectionStatusGroup::kWantedOrOnOrder, activeGroup),
        MenuEntry::separator(),
    };
    // Runs alongside the table, so the third title, "In Collection", gets the group kExactlyFirst
    // + 2.
    int status = 0;
    for (const char* title : kStatusTitles)
        spec.push_back(
            groupItem(title, CollectionStatusGroup::kExactlyFirst + status++, activeGroup));
    return spec;
}

QString collectionStatusFilterTitle(int group)
{
    const auto title = [](const char* text) {
        return QCoreApplication::translate("CollectionStatusMenu", text);
    };
    switch (group) {
    case CollectionStatusGroup::kInCollectionOrForSale:
        return title("In Collection and For Sale");
    case CollectionStatusGroup::kWantedOrOnOrder:
        return title("Wanted and On Order");
    default:
        break;
    }
    // Undoes the numbering of the menu: kExactlyFirst + 1 gives 1, "Wanted". A group below
    // kExactlyFirst or past the last status fails the range check, so it never indexes the table
    // and gets an empty title.
    const int status = group - CollectionStatusGroup::kExactlyFirst;
    if (status >= 0 && status < int(std::size(kStatusTitles)))
        return title(kStatusTitles[status]);
    return {};
}

} // namespace cv::mainwindow
