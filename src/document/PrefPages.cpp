/*
 * Holds the flat tables of preference pages and arranges such a table into a two-level outline by
 * number alone. The tables may be in any order, since the constructor sorts both levels.
 */
#include "document/PrefPages.h"

#include <algorithm>

namespace cv::document
{

using namespace Qt::StringLiterals;

namespace
{

bool isTopLevel(const PrefPage& page)
{
    return page.idNumber % 10 == 0;
}

void sortByNumber(std::vector<PrefPage>& pages)
{
    // Stable, so pages sharing a number keep their table order.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PrefPage& a, const PrefPage& b) { return a.idNumber < b.idNumber; });
}

} // namespace

std::vector<PrefPage> PrefPages::basePages(const QString& itemNoun)
{
    return {
        {u"Behaviour"_s, 10, {}},
        {u"User Defined Fields"_s, 11, {}},
        {u"Finding Images Online"_s, 12, {}},
        {u"Customization"_s, 20, {}},
        {u"Add / Update %1s Automatically"_s.arg(itemNoun), kOnlineSearch, {}},
        {u"Sorting / AutoCap / Index"_s, 40, {}},
        {u"Recognized Articles"_s, kRecognizedArticles, {}},
        {u"Auto Capitalization"_s, kAutoCapitalization, {}},
        {u"Index Field"_s, 43, {}},
        {u"Check for Software Updates"_s, 50, {}},
        {u"Barcode Scanning"_s, 60, {}},
        {u"Folders"_s, kFolders, {}},
        {u"Loan Management"_s, 90, {}},
        {u"Backup"_s, 100, {}},
    };
}

std::vector<PrefPage> PrefPages::comicPages(const QString& itemNoun)
{
    std::vector<PrefPage> pages = basePages(itemNoun);
    // Appended last, yet number 13 places it under page 10, after 12.
    pages.push_back({u"Automation"_s, 13, {}});
    return pages;
}

PrefPages::PrefPages(const std::vector<PrefPage>& pages)
{
    // All top-level pages must be collected and sorted before any child looks for its parent; the
    // backward search below relies on that order.
    for (const PrefPage& page : pages) {
        if (isTopLevel(page))
            m_topLevel.push_back(page);
    }
    sortByNumber(m_topLevel);
    for (const PrefPage& page : pages) {
        if (isTopLevel(page))
            continue;
        // The nearest top-level page below this number is the last smaller one in ascending order.
        auto parent =
            std::find_if(m_topLevel.rbegin(), m_topLevel.rend(),
                         [&](const PrefPage& top) { return top.idNumber < page.idNumber; });
        // Page 43 goes under 40, since 50 is too high. A page 5 would find nothing below it and be
        // dropped.
        if (parent != m_topLevel.rend())
            parent->children.push_back(page);
    }
    for (PrefPage& top : m_topLevel)
        sortByNumber(top.children);
}

const PrefPage* PrefPages::page(int idNumber) const
{
    // Two levels are enough, as the constructor nests no deeper. The pointer returned refers into
    // this object and lives no longer than it.
    for (const PrefPage& top : m_topLevel) {
        if (top.idNumber == idNumber)
            return &top;
        for (const PrefPage& child : top.children) {
            if (child.idNumber == idNumber)
                return &child;
        }
    }
    return nullptr;
}

} // namespace cv::document
