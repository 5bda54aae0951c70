#pragma once

#include "folders/CBTableColumnEditor.h"

namespace cv
{

class MainListIndexing;

// The older sort-field editor: the column editor's rules for sort-field sets, kept sorted by
// name, with the directions editable; and, opened for the index sequence, OK and Apply also give
// every item of the main list a new index number in the order of the chosen set.
class CBSortFieldWindowController : public CBTableColumnEditor
{
    Q_OBJECT
public:
    CBSortFieldWindowController(PreferenceStore& document, const CBApplicationDelegate* registry,
                                QObject* parent = nullptr);

    // Set by the opener: renumber the items on OK and Apply through `mainList` (not owned; it
    // must outlive the editor). Null switches renumbering off.
    void setOrderIndexes(MainListIndexing* mainList) { m_mainList = mainList; }
    bool orderIndexes() const { return m_mainList != nullptr; }
    QString windowTitle() const;

    QString columnSetsPrefKey() const override;
    void windowDidLoad() override;

    bool setAscendingAt(int row, bool ascending);

    // Apply re-sorts the list by the stored set before numbering and renews the edit dates; OK
    // numbers the list in its present order and leaves the dates alone.
    Ending applyFieldSelection() override;
    Ending commitWindow() override;

private:
    MainListIndexing* m_mainList = nullptr;
};

} // namespace cv
