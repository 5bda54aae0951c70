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

QString collectionStatusFilterTitle(int group)
{
    const auto title = [](const char* text) {
        return QCoreApplication::translate("CollectionStatusMenu", text);
    };
    switch (group) {
    case kOwnedStatuses:
        return title("In Collection and For Sale");
    case kWantedStatuses:
        return title("Wanted and On Order");
    default:
        break;
    }
    const int status = group - kSingleStatusBase;
    if (status >= 0 && status < int(std::size(kStatusTitles)))
        return title(kStatusTitles[status]);
    return {};
}

} // namespace cv::mainwindow
