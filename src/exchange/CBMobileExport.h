#pragma once

#include "exchange/CBSyncCollectible.h"
#include "exchange/MobileTransfer.h"
#include "model/core/ObjectId.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class Context;
class ModelEnvironment;
class SchemaMapping;
class Store;
} // namespace cv::model

namespace cv::exchange
{

class CBXMLWriter;

// Where a package goes: a device found on the network, or a folder the user chose.
struct MobileExportTarget {
    bool toFile = false;
    QString folder; // file target: the package is saved there as the product's file name
    // Device target:
    QString displayName;
    QHostAddress address;
    quint16 port = 0;
    int imageResolution = 0; // 1 low, 0 high
};

// What goes into one package: Replace or Update, the items to insert and to update (by store
// identity) and the removals (by `UniqueID`).
struct MobileExportLists {
    bool update = false;
    std::vector<model::ObjectId> inserts;
    std::vector<model::ObjectId> updates;
    std::vector<qint64> deletes;
    bool isEmpty() const { return inserts.empty() && updates.empty() && deletes.empty(); }
};

// What a build needs of the open database and the application.
struct MobileExportSources {
    model::Store* store = nullptr;
    const model::SchemaMapping* mapping = nullptr;
    model::ModelEnvironment* environment = nullptr; // image folder and settings of the database
    const CBApplicationDelegate* metadata = nullptr;
    QString supportFolder; // holds the staging folder "synch" and the archive "synch.zip"
    int appMajor = 0, appMinor = 0, appBuild = 0;
    int workers = 0; // items rendered at once; 0: one per processor
    MobileTransferTimeouts timeouts;
};

// How a build ended. A failure carries the message for the user; items that could no longer be
// read are left out, named in `skippedIds`, and said in `warning`.
struct MobileExportResult {
    enum class Outcome { Succeeded, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString message;
    QString warning;
    std::vector<qint64> skippedIds;
    // A successful Replace to a device: the records of the items sent, in list order.
    SyncRecords sentRecords;
    QString deliveredPath; // a file export: where the package is now
};

// Builds the package for the mobile app in the staging folder: "lookupdata.xml" with the pick
// lists, then one or more "collection<n>.xml" per phase (inserts, updates, removals; a file is
// closed once it reaches a million bytes) and two JPEG covers per item with a cover. Items are
// rendered in parallel, in runs that each read their items in a context of their own, and
// written in the order they finish. The
// folder is packed with libzip into "synch.zip" and either sent to the device or saved into the
// chosen folder, replacing an earlier file in one step. Runs on the calling thread (never the
// main one) and polls the delegate's cancel flag at every step; a cancelled build leaves neither
// the staging folder nor the archive behind.
class CBMobileExport
{
public:
    static constexpr char kZipExportFileName[] = "voravurerivud.ere";
    static constexpr qint64 kMaxFileBytes = 1'000'000;

    explicit CBMobileExport(MobileExportSources sources);
    ~CBMobileExport();

    MobileExportResult startExport(const MobileExportLists& lists, const MobileExportTarget& target,
                                   CBMobileDeviceUploadDelegate& delegate);

    QString syncFolder() const;
    QString archivePath() const;
    // Removes the staging folder and the archive of an earlier build.
    void cleanUpFiles() const;

    // The cover boxes of an image resolution (1 low, anything else high).
    static QSize smallCoverBox(int imageResolution);
    static QSize largeCoverBox(int imageResolution);

private:
    enum class Phase { Inserts, Updates, Deletes };
    struct Build;

    bool exportLookupItems(Build& build);
    void writeMeta(Build& build, CBXMLWriter& writer, bool forLookup);
    void writeStates(CBXMLWriter& writer) const;
    bool writeLookupBlocks(Build& build, CBXMLWriter& writer, const QStringList& identifiers,
                           model::Context& context);
    bool runPhase(Build& build, Phase phase);
    void renderItem(Build& build, model::Context& context, const model::ObjectId& id);
    void itemExportDone(Build& build, const QString& element);
    void nextFile(Build& build);
    void finishFile(Build& build);
    bool cancelled(Build& build, const QString& debugLine);
    MobileExportResult finalizeExport(Build& build);
    MobileExportResult deliverToFile(Build& build);
    MobileExportResult deliverToDevice(Build& build);
    SyncRecords recordsOf(const std::vector<model::ObjectId>& ids,
                          const std::vector<qint64>& skipped);
    std::unique_ptr<model::Context> freshContext() const;

    MobileExportSources m_sources;
};

} // namespace cv::exchange
