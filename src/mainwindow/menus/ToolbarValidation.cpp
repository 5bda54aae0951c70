#include "mainwindow/menus/ToolbarValidation.h"

#include "mainwindow/covers/ToolbarItems.h"

namespace cv::mainwindow
{

bool toolbarItemEnabled(const QString& identifier, const document::SelectionSnapshot& selection)
{
    const bool lastIsItem = selection.count > 0 && selection.lastIsItem;
    const bool oneItem = selection.count == 1 && lastIsItem;
    if (identifier == u"editItem")
        return oneItem;
    if (identifier == u"removeItem")
        return lastIsItem;
    // Edit Multiple follows its own rule rather than only the selection's size, so that a
    // folder row selected last never offers to edit it along with the comics.
    if (identifier == ToolbarItems::kEditMultiple)
        return selection.count >= 2 && lastIsItem;
    if (identifier == u"loanItem")
        return oneItem && !selection.firstHasLoan;
    if (identifier == u"returnItem")
        return oneItem && selection.firstHasLoan;
    return true;
}

} // namespace cv::mainwindow
