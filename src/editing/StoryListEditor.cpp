/*
 * Edits a comic's stories through a list of buffers whose order is the rank order, with one
 * selected index that is -1 when nothing is selected. Panel values go into the selected buffer
 * first, and a push then carries that buffer into its story. Adding and removing act on the model
 * objects at once, while renumbering touches only the buffers. A flag marks the adding state, so
 * that Cancel knows to delete the selected story instead of only reverting it.
 */
#include "editing/StoryListEditor.h"

#include "foundation/CBString.h"
#include "foundation/RankReorder.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"

namespace cv
{
namespace
{

const QString kStoryRank = QStringLiteral("Rank");
const QString kTitle = QStringLiteral("Title");

} // namespace

StoryListEditor::StoryListEditor(model::CBComic& comic, model::ObjectContext& context,
                                 QUndoStack* undo)
    : m_comic(comic)
    , m_context(context)
    , m_undo(undo)
{
    for (model::CBComicStory* story : comic.rankedStories())
        append(*story);
    m_selected = count() > 0 ? 0 : -1;
}

StoryListEditor::~StoryListEditor() = default;

StoryBuffer* StoryListEditor::at(int index) const
{
    // An index out of range answers null, so a selection of -1 makes selected() null and the panel
    // methods do nothing.
    return index >= 0 && index < count() ? m_buffers[size_t(index)].get() : nullptr;
}

void StoryListEditor::select(int index)
{
    m_selected = (index >= 0 && index < count()) ? index : -1;
}

StoryBuffer* StoryListEditor::append(model::CBComicStory& story)
{
    m_buffers.push_back(std::make_unique<StoryBuffer>(story, m_undo));
    return m_buffers.back().get();
}

StoryBuffer* StoryListEditor::addStory()
{
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(QStringLiteral("ComicStory"), m_context));
    if (!story)
        return nullptr;
    story->setValueForKey(u"Comic", model::Value(&m_comic));
    // The rank is set before append, while count() is still the old size: with three stories the
    // new one gets rank 4.
    story->setValueForKey(kStoryRank, model::Value(qint64(count() + 1)));
    StoryBuffer* buffer = append(*story);
    m_selected = count() - 1;
    m_adding = true;
    return buffer;
}

// Ranks come from the position in the list and go into the buffers only; a story gets its rank
// when its buffer is pushed, or from moveSelected, which copies it over directly.
void StoryListEditor::renumber()
{
    qint64 rank = 1;
    for (const auto& buffer : m_buffers)
        buffer->setValue(kStoryRank, model::Value(rank++));
}

void StoryListEditor::removeSelected()
{
    StoryBuffer* buffer = selected();
    if (!buffer)
        return;
    // Fetched before the erase, which destroys the buffer; the story belongs to the model and is
    // still needed for the two calls below.
    model::CBComicStory& story = buffer->story();
    const int removed = m_selected;
    m_buffers.erase(m_buffers.begin() + removed);
    story.setValueForKey(u"Comic", model::Value());
    m_context.deleteObject(story);
    renumber();
    // The story that moved up into the removed one's place, or the new last one.
    m_selected = removed < count() ? removed : count() - 1;
}

void StoryListEditor::savePanel(const PanelValues& panel)
{
    StoryBuffer* buffer = selected();
    if (!buffer)
        return;
    for (auto it = panel.cbegin(); it != panel.cend(); ++it) {
        // A story keeps its title when the field was emptied.
        if (it.key() == kTitle && CBString::isBlank(it.value().toString()))
            continue;
        buffer->setValue(it.key(), it.value());
    }
}

void StoryListEditor::commitPanel(const PanelValues& panel)
{
    m_adding = false;
    savePanel(panel);
    if (StoryBuffer* buffer = selected())
        buffer->pushChangesToComicStory();
}

void StoryListEditor::cancelPanel()
{
    // Nothing of the panel reaches the story or stays in the buffer.
    if (StoryBuffer* buffer = selected())
        buffer->setFromComicStory();
    // The buffer is refilled first because removeSelected destroys it and moves the selection to
    // another story.
    if (m_adding)
        removeSelected();
    m_adding = false;
}

void StoryListEditor::editPreviousStory(const PanelValues& panel)
{
    // Going back ends the adding state, so a later Cancel reverts the panel but no longer deletes
    // the added story.
    m_adding = false;
    savePanel(panel);
    if (StoryBuffer* buffer = selected())
        buffer->pushChangesToComicStory();
    if (canEditPreviousStory())
        --m_selected;
}

void StoryListEditor::editNextStory(const PanelValues& panel)
{
    savePanel(panel);
    if (StoryBuffer* buffer = selected())
        buffer->pushChangesToComicStory();
    // In the adding state the last story leads to another new one and the flag stays set. Outside
    // it, Next on the last story saves and stays there.
    if (m_adding && !canEditNextStory())
        addStory();
    else if (canEditNextStory())
        ++m_selected;
}

bool StoryListEditor::moveSelected(bool up)
{
    const auto swap = RankReorder::moveItem(
        count(), m_selected, up ? RankReorder::Direction::Up : RankReorder::Direction::Down, 1);
    if (!swap)
        return false;
    std::swap(m_buffers[size_t(swap->moved.row)], m_buffers[size_t(swap->neighbour.row)]);
    m_selected = int(swap->neighbour.row);
    renumber();
    // All ranks are written, not just the swapped pair, because an earlier removal or drop may
    // have renumbered only the buffers. Other buffered values still wait for a push.
    for (const auto& buffer : m_buffers)
        buffer->story().setValueForKey(kStoryRank, buffer->value(kStoryRank));
    return true;
}

void StoryListEditor::dropRows(const QList<qsizetype>& draggedRows, qsizetype dropRow)
{
    StoryBuffer* selectedBuffer = selected();
    const QList<qsizetype> order = RankReorder::reorderedRows(count(), draggedRows, dropRow);
    std::vector<std::unique_ptr<StoryBuffer>> reordered;
    reordered.reserve(m_buffers.size());
    // Relies on each row occurring exactly once in the order: a row left out would lose its
    // buffer, and a repeated one would leave a null entry.
    for (const qsizetype row : order)
        reordered.push_back(std::move(m_buffers[size_t(row)]));
    m_buffers = std::move(reordered);
    renumber();
    m_selected = -1;
    for (int i = 0; i < count(); ++i) {
        // Moving a unique_ptr keeps the buffer's address, so the old pointer finds the selected
        // story at its new row. With nothing selected no entry matches and the index stays -1.
        if (at(i) == selectedBuffer)
            m_selected = i;
    }
}

void StoryListEditor::pushAll()
{
    for (const auto& buffer : m_buffers)
        buffer->pushChangesToComicStory();
}

void StoryListEditor::followPickListValues(
    const std::function<QString(const QString& metaKey, const QString& text)>& textNow)
{
    for (const auto& buffer : m_buffers)
        buffer->followPickListValues(textNow);
}

int StoryListEditor::addTradePaperbackIssues(const QList<model::CBComic*>& added)
{
    int made = 0;
    for (model::CBComic* issue : added) {
        if (!issue || issue == &m_comic || issue->isDeleted())
            continue;
        model::CBComicStory* story =
            model::CBComicStory::createTPBStoryFromComic(*issue, m_context);
        if (!story)
            continue;
        story->setValueForKey(u"Comic", model::Value(&m_comic));
        // count() grows with each append, so two issues added to a list of three get ranks 4 and
        // 5.
        story->setValueForKey(kStoryRank, model::Value(qint64(count() + 1)));
        append(*story);
        // Deleted only after its story was made; an issue that yields no story is kept and not
        // counted.
        m_context.deleteObject(*issue);
        ++made;
    }
    return made;
}

} // namespace cv
