#pragma once

#include "online/CBAddTarget.h"

namespace cv
{

namespace document
{
class OnlineItemAdder;
}

// Hands the results of the add pipeline to the document's adder and marks each result as the
// document decided: an added one is unchecked and marked as in the collection, a declined
// duplicate may be queued again later.
class DocumentAddTarget : public CBAddTarget
{
public:
    // The adder must outlive the target.
    explicit DocumentAddTarget(document::OnlineItemAdder& adder);

    bool addRootItemWithResultMain(CBSearchResult& result) override;
    void finishAdding() override;
    QString lastStatusMessage() const override { return m_lastStatus; }
    // The reason the last run's save failed; empty when it succeeded.
    QString saveError() const { return m_saveError; }

private:
    document::OnlineItemAdder& m_adder;
    QString m_lastStatus;
    QString m_saveError;
};

} // namespace cv
