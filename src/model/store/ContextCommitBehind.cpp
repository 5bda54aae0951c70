// Saves whose commit runs on a thread of its own while the saving thread goes on.

#include "model/store/CommitUnderWay.h"
#include "model/store/Store.h"

namespace cv::model
{

bool Context::saveBehind(SaveError* error)
{
    // The main connection serves the document on one thread only.
    return saveChanges(error, m_role == Role::Background);
}

void Context::commitBehind(std::unique_ptr<CommitUnderWay> commit,
                           std::shared_ptr<const SaveSummary> summary)
{
    CommitUnderWay& running = *commit;
    // The thread touches the transaction and the scope only; both stay with `commit` until
    // confirmSaved, which rolls a failed transaction back on this thread.
    running.done = std::async(std::launch::async, [this, &running, summary = std::move(summary)] {
        std::optional<QString> failure;
        try {
            m_store.finishSave(m_db);
            running.transaction->commit();
        } catch (const std::exception& problem) {
            failure = QString::fromStdString(problem.what());
        } catch (...) {
            failure = QStringLiteral("The store could not be written.");
        }
        running.underWay.reset();
        // Only a commit is announced: the other contexts read the rows it names.
        if (!failure)
            m_store.publish(summary, this);
        return failure;
    });
    m_commitUnderWay = std::move(commit);
}

bool Context::confirmSaved(SaveError* error)
{
    checkThread();
    return awaitCommit(error);
}

bool Context::awaitCommit(SaveError* error)
{
    if (m_commitUnderWay) {
        const std::unique_ptr<CommitUnderWay> commit = std::move(m_commitUnderWay);
        if (std::optional<QString> failure = commit->done.get()) {
            m_commitFailure = SaveError{SaveError::Kind::Store, {}, {}, *failure};
            // The objects took the values the rolled-back rows were to hold.
            noteStoredValuesReplaced();
        } else {
            for (const auto& object : commit->deleted)
                object->didCommitDeletion();
        }
        // A transaction left open by a failed commit rolls back here, where no read of this
        // context is under way (SQLite ends the reads of its connection at a rollback).
    }
    if (!m_commitFailure)
        return true;
    if (error)
        *error = *m_commitFailure;
    return false;
}

} // namespace cv::model
