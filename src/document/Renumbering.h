#pragma once

#include "model/core/SortDescriptor.h"

#include <functional>

namespace cv::document
{

class DocumentPort;
class MainWindowPort;
class SortFieldDialog;

// Re-numbering: the user picks a sort order and every item gets a fresh Index in that order,
// 1, 2, 3 ..., with the running counter continuing after the last. Cancelling the dialog changes
// nothing.
class Renumbering
{
public:
    // The list's current sort after the dialog has closed.
    using SortSource = std::function<model::SortDescriptors()>;
    // Told how many of how many items are numbered; answers false when the user stops.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    Renumbering(DocumentPort& document, MainWindowPort& window, SortFieldDialog& dialog,
                SortSource currentSort, Progress progress = {});

    // Answers how many items were numbered; 0 when the dialog was cancelled or the user stopped
    // the numbering, which leaves every item with the number it had.
    int showReAssingIndexEditor();

private:
    DocumentPort& m_document;
    MainWindowPort& m_window;
    SortFieldDialog& m_dialog;
    SortSource m_currentSort;
    Progress m_progress;
};

} // namespace cv::document
