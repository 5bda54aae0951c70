/*
 * Filters the window's selection down to its comics, keeping their order, and passes them on in a
 * single runSubmit call. The cast drops null entries along with objects of other kinds.
 */
#include "document/SubmitCommand.h"

#include "document/CommandWindows.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBComic.h"

namespace cv::document
{

SubmitCommand::SubmitCommand(MainWindowPort& window, OnlineWindows& windows)
    : m_window(window)
    , m_windows(windows)
{
}

bool SubmitCommand::submitToOstrel()
{
    std::vector<model::CBComic*> comics;
    for (model::Object* object : m_window.selectedObjects())
        if (auto* comic = dynamic_cast<model::CBComic*>(object))
            comics.push_back(comic);
    if (comics.empty())
        return false;
    m_windows.runSubmit(comics);
    return true;
}

} // namespace cv::document
