#pragma once

#include "model/core/ObserverHandle.h"
#include "model/xml/ComicReplyReader.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
} // namespace cv

namespace cv::model
{
class CBComic;
class Context;
} // namespace cv::model

namespace cv::document
{

// One issue found online, as the document adds it: what the reply row said of it, the full
// item XML of its details and the images downloaded for it.
struct OnlineResult {
    QString onlineId;
    // The row's details; the duplicate test reads "seriesTitle", "issueNumber",
    // "issueExtension", "issueFormat" and "issueEdition".
    QHash<QString, QString> details;
    QString detailXML;
    int queryType = 5;
    model::DownloadedCovers covers;
};

// The document's side of adding found issues: the duplicate question, the insertion of a new
// numbered comic loaded from the details, the covers moved into the image folder, the field
// defaults, and the saves of a long run (every 300 adds, and once at its end).
//
// Main thread only, in the document's main context. The insertion is guarded by a flag instead
// of a lock: closing the document asks isInserting() and waits for the add to end, so a close
// reached from a nested event loop cannot deadlock against the add.
class OnlineItemAdder
{
public:
    enum class Outcome {
        Added,
        Declined,  // already in the collection, and the user chose not to add it again
        NotLoaded, // the details did not load; nothing stays of the attempt
    };

    // How many adds pass between two saves of the context during a run.
    static constexpr int kSaveInterval = 300;

    // All three must outlive the adder.
    OnlineItemAdder(model::Context& context, const CBApplicationDelegate& metadata, Alerts& alerts);

    // Adds one result as a new comic (after asking when it is already in the collection).
    Outcome addRootItemWithResult(const OnlineResult& result);

    // Some comic, or a section of a paperback, carries this online id. The ids are gathered once
    // and kept until the context reports a change or this adder adds, so a reply of hundreds of
    // rows reads the collection once.
    bool resultExistsInDatabase(const QString& onlineId);
    // Some comic is the same issue: equal online id, and equal series, number (leading digits of
    // the result's text), extension, format and edition (without double quotes) wherever the
    // result has a value.
    bool equivalentInDatabase(const OnlineResult& result);

    // The end of a run: the context is saved. False, with the reason, when the save failed; the
    // new comics then stay unsaved in the context.
    bool finishAdding(QString* error = nullptr);

    // The comics added since the list was last taken, in the order of adding.
    std::vector<model::CBComic*> takeLastCollectiblesToSelect();
    // The same list without taking it.
    const std::vector<model::CBComic*>& lastCollectiblesToSelect() const
    {
        return m_lastCollectiblesToSelect;
    }
    // Takes comics that are gone (merged into a paperback) out of that list, so that nothing
    // selects them afterwards.
    void forgetCollectibles(const std::vector<model::CBComic*>& gone);
    bool isInserting() const { return m_inserting; }
    int addCount() const { return m_addCount; }

private:
    std::vector<model::CBComic*> allComics();
    QSet<QString> gatherOwnedIds();
    Outcome insertResult(const OnlineResult& result);
    bool askToAddDuplicate();
    void saveEveryInterval();

    model::Context& m_context;
    const CBApplicationDelegate& m_metadata;
    Alerts& m_alerts;
    std::vector<model::CBComic*> m_lastCollectiblesToSelect;
    int m_addCount = 0;
    bool m_inserting = false;
    // The online ids of the comics and sections held, while nothing has changed since.
    std::optional<QSet<QString>> m_ownedIds;
    model::ObserverHandle m_changes;
};

} // namespace cv::document
