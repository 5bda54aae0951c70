#include "mainwindow/menus/CollectionStatusMenu.h"

#include <QCoreApplication>

namespace cv::mainwindow
{

namespace
{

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
    // The single statuses in the order of their numbers, as the edit window lists them.
    static constexpr const char* kStatusTitles[] = {"Not In Collection", "Wanted", "In Collection",
                                                    "For Sale", "On Order"};
    MenuSpec spec{
        groupItem("All Comics", kAllStatuses, activeGroup),
        groupItem("In Collection and For Sale", kOwnedStatuses, activeGroup),
        groupItem("Wanted and On Order", kWantedStatuses, activeGroup),
        MenuEntry::separator(),
    };
    int status = 0;
    for (const char* title : kStatusTitles)
        spec.push_back(groupItem(title, kSingleStatusBase + status++, activeGroup));
    return spec;
}

} // namespace cv::mainwindow
