#pragma once

#include "model/core/ValueFwd.h"

#include <QObject>
#include <QSet>
#include <QStringList>

namespace cv
{
class CBFolder;
}

namespace cv::mainwindow
{
class DocumentLists;
}

namespace cv::app
{

// The edit window's OK may move the edited comics to other folders (their series or publisher
// changed). Once the window has been rebuilt, the user's setting decides what is chosen: the
// selection follows the comics, or the folder chosen before the edit stays chosen (in the
// two-panel layouts, with the folder row that held the comic selected in the list). Following
// leaves the folder in view while it still holds every edited comic; only when they left it does
// the panel go to the deepest folder holding them all. Either way every edited comic is selected.
class SelectionAfterEdit final : public QObject
{
    Q_OBJECT
public:
    // `lists` must outlive this.
    explicit SelectionAfterEdit(mainwindow::DocumentLists& lists, QObject* parent = nullptr);

    // As the edit window opens: notes the chosen folder, the folder row holding the comic and
    // the selected comics.
    void editBeginning();
    // After the edit's end has asked for the rebuild; `kept` is false for Cancel, which leaves
    // the rebuild's own restore alone. `editedLast` are the comics the edit window edited last
    // (it steps through neighbours), or none for those it opened on.
    void editEnded(bool kept, const model::ObjectList& editedLast);

private:
    void restore();
    bool selectionFollows() const;
    bool isTwoPanelLayout() const;
    void follow(const model::ObjectList& edited);
    // Chooses `holding` in the folder panel (in the two-panel layouts its parent, unless it is
    // the folder in view) and selects the comics among the rows it shows.
    void followTo(CBFolder& holding, bool inViewBefore, const model::ObjectList& comics);
    // Selects the comics inside the list's folder rows, opening the rows that hold any.
    void selectInFolderRows(const model::ObjectList& comics);

    mainwindow::DocumentLists& m_lists;
    // Titles from the root down: the rebuild makes new folder objects.
    QStringList m_folderBefore;
    QStringList m_rowFolderBefore;
    // Compared by address only until the rebuilt tree is known to hold them.
    model::ObjectList m_edited;
};

} // namespace cv::app
