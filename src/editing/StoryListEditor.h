#pragma once

#include "editing/StoryBuffer.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUndoStack>

#include <memory>
#include <vector>

namespace cv
{

namespace model
{
class CBComic;
class ObjectContext;
} // namespace model

// The stories of the comic being edited, one buffer each in rank order, and what the story list
// and the story panel do with them: add, remove with renumbering, move between stories, OK and
// Cancel of the panel, and turning the issues an add run reports into stories of a trade
// paperback. Stories are model objects made and deleted at once inside the window's undo group;
// their values pass through the buffers.
class StoryListEditor
{
public:
    // The panel's values by the story's key (see StoryBuffer::keys()).
    using PanelValues = QHash<QString, model::Value>;

    StoryListEditor(model::CBComic& comic, model::ObjectContext& context,
                    QUndoStack* undo = nullptr);
    ~StoryListEditor();

    int count() const { return int(m_buffers.size()); }
    StoryBuffer* at(int index) const;
    int selectedIndex() const { return m_selected; }
    StoryBuffer* selected() const { return at(m_selected); }
    void select(int index);
    bool canEditNextStory() const { return m_selected >= 0 && m_selected + 1 < count(); }
    bool canEditPreviousStory() const { return m_selected > 0; }
    bool canAlterStory() const { return selected() != nullptr; }
    bool isAddingStory() const { return m_adding; }

    // A new story at the end of the list, selected; the panel opens on it in the adding state.
    StoryBuffer* addStory();
    // Deletes the selected story, renumbers the rest 1, 2, 3 ... and selects the story that moved
    // into its place (the last one when it was the last).
    void removeSelected();

    // The panel: OK saves it into the buffer and the buffer into the story. Cancel writes
    // nothing, refills the buffer from its story and takes back a story that Add made.
    void commitPanel(const PanelValues& panel);
    void cancelPanel();
    // Previous and Next save like OK; Next past the last story after Add adds another one.
    void editPreviousStory(const PanelValues& panel);
    void editNextStory(const PanelValues& panel);

    // Moves the selected story one place (stories rank from 1); every story's rank is written
    // into it at once. False when it cannot move.
    bool moveSelected(bool up);
    // Rows dragged to `dropRow` go in front of it in their order; ranks from 1 again.
    void dropRows(const QList<qsizetype>& draggedRows, qsizetype dropRow);

    // Every buffer into its story (the window's OK).
    void pushAll();
    // After the pick-list manager ran: every buffer's user-defined texts follow its renames and
    // deletes (StoryBuffer::followPickListValues).
    void followPickListValues(
        const std::function<QString(const QString& metaKey, const QString& text)>& textNow);

    // Turns exactly `added` (the items an add run reports) into stories at the end of the list,
    // deleting the items; the edited comic itself is never among them. Answers how many became
    // stories.
    int addTradePaperbackIssues(const QList<model::CBComic*>& added);

private:
    void savePanel(const PanelValues& panel);
    void renumber();
    StoryBuffer* append(model::CBComicStory& story);

    model::CBComic& m_comic;
    model::ObjectContext& m_context;
    QPointer<QUndoStack> m_undo;
    std::vector<std::unique_ptr<StoryBuffer>> m_buffers;
    int m_selected = -1;
    bool m_adding = false;
};

} // namespace cv
