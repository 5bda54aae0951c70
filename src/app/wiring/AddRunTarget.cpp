#include "app/wiring/AddRunTarget.h"

#include "document/OnlineItemAdder.h"
#include "online/DocumentAddTarget.h"

namespace cv::app
{

AddRunTarget::AddRunTarget(DocumentAddTarget& target, const document::OnlineItemAdder& adder)
    : m_target(target)
    , m_adder(adder)
{
}

bool AddRunTarget::addRootItemWithResultMain(CBSearchResult& result)
{
    const std::size_t before = m_adder.lastCollectiblesToSelect().size();
    const bool added = m_target.addRootItemWithResultMain(result);
    const std::vector<model::CBComic*>& made = m_adder.lastCollectiblesToSelect();
    // The adder's list only grows while a result is added; a list taken meanwhile starts again.
    if (added && !made.empty() && made.size() != before)
        m_added.push_back(made.back());
    return added;
}

void AddRunTarget::performOperationsAfterAdd()
{
    m_target.performOperationsAfterAdd();
    const std::vector<model::CBComic*> added = std::exchange(m_added, {});
    if (m_runEnded)
        m_runEnded(added);
}

void AddRunTarget::finishAdding()
{
    m_target.finishAdding();
    // A cancelled run ends here without its operations: what it added stays as single comics.
    m_added.clear();
}

QString AddRunTarget::lastStatusMessage() const
{
    return m_target.lastStatusMessage();
}

} // namespace cv::app
