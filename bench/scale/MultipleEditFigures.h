#pragma once

#include <QStringList>

#include <functional>

class QAction;
class QWidget;

namespace cv
{
class CBComicEditWindow;
namespace model
{
class CBComic;
class Context;
} // namespace model
} // namespace cv

namespace cv::bench
{

// What the Edit Multiple figures drive: the document window's menu items, the edit window it
// opens, and the store behind it.
struct MultipleEditWindow {
    QAction* selectAll = nullptr;
    QAction* editMultiple = nullptr;
    std::function<CBComicEditWindow*()> editWindow;
    model::Context* context = nullptr; // the document's main context
};

// Times Edit > Edit Multiple Comics... on every comic as the user waits: from the menu item (or
// the OK button) posted to the window until the loop has been idle 50 ms after the last paint.
// Prints "multiple_edit_open_100k: <ms> ms" and, for each kind of field,
// "multiple_edit_<kind>_100k: <s> s" with the moment its progress window was first painted
// ("multiple_edit_<kind>_progress_100k"); each the median of `runs`. An edit after which the
// first or last comic, read again from the store, lacks the new value prints a note instead.
// `only`: when it names figures starting with "multiple_edit_", just those run.
void printMultipleEditFigures(const MultipleEditWindow& window, const QStringList& only, int runs);

// Whether the first and the last comic of the store (by UniqueID), read in a context of their
// own, pass `holds`: empty when both do, else which one does not.
QString firstAndLastLacking(model::Context& main,
                            const std::function<bool(model::CBComic&)>& holds);

} // namespace cv::bench
