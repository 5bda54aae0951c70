#pragma once

#include <QObject>
#include <QStringList>

namespace cv
{
class CBFolder;
}

namespace cv::model
{
class CBCollectible;
}

namespace cv::mainwindow
{
class DocumentLists;
}

namespace cv::app
{

// The edit window's OK may move the edited comic to another folder (its series or publisher
// changed). Once the window has been rebuilt, the user's setting decides what is chosen: the
// selection follows the comic to the folder that holds it now and selects it there, or the
// folder chosen before the edit stays chosen (in the two-panel layouts, with the folder row that
// held the comic selected in the list).
class SelectionAfterEdit final : public QObject
{
    Q_OBJECT
public:
    // `lists` must outlive this.
    explicit SelectionAfterEdit(mainwindow::DocumentLists& lists, QObject* parent = nullptr);

    // As the edit window opens: notes the chosen folder, the folder row holding the comic and
    // the comic.
    void editBeginning();
    // After the edit's end has asked for the rebuild; `kept` is false for Cancel, which leaves
    // the rebuild's own restore alone. `shownLast` is the comic the edit window showed last (it
    // steps through its neighbours), or nullptr for the one it opened on.
    void editEnded(bool kept, model::CBCollectible* shownLast);

private:
    void restore();
    bool selectionFollows() const;
    bool isTwoPanelLayout() const;
    // Selects the comic, and in the two-panel layouts the folder row holding it, among the rows
    // the folder panel's choice of `holding` (or of its parent) shows.
    void followTo(CBFolder& holding, model::CBCollectible& edited);

    mainwindow::DocumentLists& m_lists;
    // Titles from the root down: the rebuild makes new folder objects.
    QStringList m_folderBefore;
    QStringList m_rowFolderBefore;
    model::CBCollectible* m_edited = nullptr;
};

} // namespace cv::app
