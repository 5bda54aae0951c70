#pragma once

#include "online/CBAddTarget.h"

#include <functional>
#include <vector>

namespace cv
{
class DocumentAddTarget;
}

namespace cv::document
{
class OnlineItemAdder;
}

namespace cv::model
{
class CBComic;
}

namespace cv::app
{

// The document's add target, which also keeps the comics each add run made, so that the run's
// end can act on exactly those: merge them into a paperback, or hand them to the edit window.
class AddRunTarget final : public CBAddTarget
{
public:
    using RunEnded = std::function<void(const std::vector<model::CBComic*>& added)>;

    // Both must outlive the target.
    AddRunTarget(DocumentAddTarget& target, const document::OnlineItemAdder& adder);

    // Told at the end of every run that was not cancelled.
    void setRunEnded(RunEnded runEnded) { m_runEnded = std::move(runEnded); }

    bool addRootItemWithResultMain(CBSearchResult& result) override;
    void performOperationsAfterAdd() override;
    void finishAdding() override;
    QString lastStatusMessage() const override;

    // The comics the run under way has added so far.
    const std::vector<model::CBComic*>& added() const { return m_added; }

private:
    DocumentAddTarget& m_target;
    const document::OnlineItemAdder& m_adder;
    RunEnded m_runEnded;
    std::vector<model::CBComic*> m_added;
};

} // namespace cv::app
