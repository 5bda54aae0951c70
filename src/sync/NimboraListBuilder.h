#pragma once

#include "sync/CBNimboraSyncItemBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
class XmlDocument;
} // namespace cv

namespace cv::model
{
class Context;
}

namespace cv::sync
{

class NimboraSyncLog;

// What the window waits for (`processType`); the fetches name the list to build.
enum NimboraProcessType : int {
    kNimboraFetchUp = 0,
    kNimboraFetchDown = 1,
    kNimboraUploadChanges = 2,
    kNimboraFetchCover = 3,
    kNimboraCoverTransfer = 4,
};

using NimboraAction = std::shared_ptr<CBNimboraSyncItemBase>;
using NimboraActions = std::vector<NimboraAction>;
// A progress message with its fraction (0 to 1).
using NimboraProgress = std::function<void(const QString& message, double fraction)>;

// The list of intended actions one fetched document gives, and the covers to download.
struct NimboraActionList {
    NimboraActions actions;
    NimboraActions coverDownloads;
};

// Builds the intended actions of a fetched collection by comparing every cloud record with its
// local twin, found by hash in one map built in one pass over the local items.
class NimboraListBuilder
{
public:
    using ActionFactory = std::function<NimboraAction(std::optional<model::ObjectId>, int syncType,
                                                      int direction, XmlNode, QString hash)>;

    // Where the cloud records stand under the document's root element.
    static QString itemXPath() { return QStringLiteral("data/comicinfo/comiclist/comic"); }
    // Comic actions.
    static ActionFactory comicActions();

    NimboraListBuilder(const CBApplicationDelegate& metadata, ActionFactory factory,
                       NimboraSyncLog* log, NimboraProgress progress = {});

    // The actions of the process type (fetch up, fetch down or fetch cover), in the order of
    // the records and then the local items left; `context` resolves every local item.
    NimboraActionList createSyncItemsFromXML(const std::shared_ptr<const XmlDocument>& document,
                                             int processType, model::Context& context) const;

    // Queues the action's cover for download when the cloud's size differs from the local
    // file's (by more than the one byte the server may add).
    static void determineCoverDownload(const NimboraAction& action, NimboraActions& queue);
    // Sorted with the actions' own order (stable).
    static void sort(NimboraActions& actions);

private:
    NimboraAction make(std::optional<model::ObjectId> id, int type, int direction, XmlNode record,
                       QString hash, model::Context& context,
                       const std::shared_ptr<const XmlDocument>& document) const;
    void report(const QString& message, int n, int total) const;

    const CBApplicationDelegate& m_metadata;
    ActionFactory m_factory;
    NimboraSyncLog* m_log;
    NimboraProgress m_progress;
};

} // namespace cv::sync
