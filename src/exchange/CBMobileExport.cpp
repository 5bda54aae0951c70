/*
 * Builds a package of XML files and cover images in a working folder, zips it, and saves it to a
 * folder or uploads it to a device. startExport drives the steps in order: pick lists, then
 * inserts, updates and deletes, then finalizeExport and delivery. Inserts and updates are rendered
 * by pool threads, each job with its own context, and meet in itemExportDone, which writes the
 * shared XML file under Build::lock. One Build carries the state of a run; its null writer means
 * that no collection file is open. Cancelling is polled between steps, and a write error is kept
 * until the phases end.
 */
#include "exchange/CBMobileExport.h"

#include "exchange/CBXMLWriter.h"
#include "foundation/CBDebugger.h"
#include "foundation/ImageScaling.h"
#include "foundation/ThreadHandoff.h"
#include "foundation/XMLExport.h"
#include "foundation/ZipArchive.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/xml/MobileRecord.h"
#include "registry/CBApplicationDelegate.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace cv::exchange
{

namespace
{

// The opening and closing texts fit together around the items: the opening supplies the empty
// elements of earlier phases and the closing those of later ones. Each collection file therefore
// holds inserts, updates and deletes in that order, two of them empty.
struct PhaseTexts {
    const char* name;
    const char* progress;
    const char* opening;
    const char* closing;
};

// Indexed by the number of the phase, so the rows must stay in the order of the Phase values.
constexpr PhaseTexts kPhases[] = {
    {"Inserts", "Generating XML for inserted items", "<inserts><itemlist>",
     "</itemlist></inserts><updates/><deletes/></sync>"},
    {"Updates", "Generating XML for updated items", "<inserts/><updates><itemlist>",
     "</itemlist></updates><deletes/></sync>"},
    {"Deletes", "Generating XML for deleted items", "<inserts/><updates/><deletes><itemlist>",
     "</itemlist></deletes></sync>"},
};

// The token of the hand-overs between a build and the pool that renders its items.
const char kItemHandoff = 0;

// The items rendered in one context by one job.
constexpr std::size_t kItemsPerContext = 64;

// writeStates numbers these from 1, so a name's position here is part of the exported data:
// "Wanted" is status 2.
constexpr const char* kStatusNames[] = {"Not In Collection", "Wanted", "In Collection", "For Sale",
                                        "On Order"};

// The file appears under its name only on commit, so a failed encoding leaves no partial image.
// RGB32 drops the alpha channel, which JPEG cannot hold.
bool writeJpeg(const QImage& image, const QString& path, int quality)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    return writer.write(image.convertToFormat(QImage::Format_RGB32)) && file.commit();
}

} // namespace

// The state of one startExport call. Lists, target and delegate are references to the caller's
// objects. During a phase with a pool, the writer, the counters, the skipped ids and the write
// error are touched by several threads and need the lock; the phase changes only between pools.
struct CBMobileExport::Build {
    const MobileExportLists& lists;
    const MobileExportTarget& target;
    CBMobileDeviceUploadDelegate& delegate;
    Phase phase = Phase::Inserts;
    std::unique_ptr<CBXMLWriter> writer;
    int fileCount = 0;
    int scheduled = 0;
    int completed = 0;
    std::mutex lock; // serialises completions: file writes, counters, roll-over
    std::vector<qint64> skipped;
    QString writeError;

    // An export to a file has no device to ask and uses high resolution, whatever the target's
    // imageResolution says.
    int resolution() const { return target.toFile ? 0 : target.imageResolution; }
    const PhaseTexts& texts() const { return kPhases[int(phase)]; }
};

CBMobileExport::CBMobileExport(MobileExportSources sources)
    : m_sources(std::move(sources))
{
    // A worker count of zero or less means one per processor, and at least one.
    if (m_sources.workers <= 0)
        m_sources.workers = std::max(1, QThread::idealThreadCount());
    CBDebugger::addDebug(u"Init operation queue with %1 threads"_s.arg(m_sources.workers));
}

CBMobileExport::~CBMobileExport() = default;

QString CBMobileExport::syncFolder() const
{
    return m_sources.supportFolder + u"/synch"_s;
}

QString CBMobileExport::archivePath() const
{
    return m_sources.supportFolder + u"/synch.zip"_s;
}

void CBMobileExport::cleanUpFiles() const
{
    QDir(syncFolder()).removeRecursively();
    QFile::remove(archivePath());
}

// The width and height limits for the cover, not its final size; 1 is the low resolution of
// CBMobileDevice::imageResolution.
QSize CBMobileExport::smallCoverBox(int imageResolution)
{
    return imageResolution == 1 ? QSize(78, 200) : QSize(200, 200);
}

QSize CBMobileExport::largeCoverBox(int imageResolution)
{
    return imageResolution == 1 ? QSize(320, 1000) : QSize(600, 1000);
}

// Makes a context over the shared store for use by one thread. The jobs, the pick-list export,
// writeMeta and recordsOf each take their own instead of sharing one.
std::unique_ptr<model::Context> CBMobileExport::freshContext() const
{
    auto context = std::make_unique<model::Context>(*m_sources.store, *m_sources.mapping,
                                                    model::Context::Role::Background);
    context->setEnvironment(m_sources.environment);
    return context;
}

// Has a side effect: on a cancel it deletes the working folder and the archive, so the caller must
// stop the export when it answers true.
bool CBMobileExport::cancelled(Build& build, const QString& debugLine)
{
    if (!build.delegate.shouldCancel())
        return false;
    CBDebugger::addDebug(debugLine);
    cleanUpFiles();
    return true;
}

MobileExportResult CBMobileExport::startExport(const MobileExportLists& lists,
                                               const MobileExportTarget& target,
                                               CBMobileDeviceUploadDelegate& delegate)
{
    Build build{lists, target, delegate};
    MobileExportResult cancelledResult;
    cancelledResult.outcome = MobileExportResult::Outcome::Cancelled;

    delegate.updateProgress(100, u"Generating XML"_s, true);
    // Files left from an earlier run would otherwise end up in this package, since the whole
    // folder is zipped.
    cleanUpFiles();
    if (!QDir().mkpath(syncFolder())) {
        MobileExportResult failed;
        failed.message = u"The folder %1 cannot be made."_s.arg(syncFolder());
        return failed;
    }
    // exportLookupItems answers false only for a cancel. A file that could not be written goes
    // into writeError instead and ends the export after the phases.
    if (cancelled(build, u"Cancel exporting pick list items"_s) || !exportLookupItems(build) ||
        cancelled(build, u"Cancel exporting pick list items"_s))
        return cancelledResult;

    // The first file is opened for the first phase that has something, else for the removals.
    build.phase = !lists.inserts.empty()   ? Phase::Inserts
                  : !lists.updates.empty() ? Phase::Updates
                                           : Phase::Deletes;
    // Needs build.phase set first, because the file begins with that phase's opening text.
    nextFile(build);
    // Runs on through Deletes even when later lists are empty; runPhase returns at once for those.
    for (Phase phase = build.phase;; phase = Phase(int(phase) + 1)) {
        build.phase = phase;
        if (!runPhase(build, phase))
            return cancelledResult;
        if (phase == Phase::Deletes)
            break;
    }
    // A phase with items closes its own last file, so the writer is still open here only when all
    // three lists were empty. The package then holds one collection file without items.
    if (build.writer)
        finishFile(build);
    // Checked before zipping, so that an incomplete package is never delivered.
    if (!build.writeError.isEmpty()) {
        cleanUpFiles();
        MobileExportResult failed;
        failed.message = build.writeError;
        return failed;
    }
    return finalizeExport(build);
}

// Writes the complete pick lists to a file of their own. The closing tags are written even after a
// cancel; the false result makes the caller drop the file.
bool CBMobileExport::exportLookupItems(Build& build)
{
    CBXMLWriter writer(syncFolder() + u"/lookupdata.xml"_s);
    writer.writeString(u"<sync>"_s);
    writeMeta(build, writer, true);
    writer.writeString(u"<lookupdata>"_s);
    writeStates(writer);
    auto context = freshContext();
    const bool complete =
        writeLookupBlocks(build, writer, m_sources.metadata->lookupExportIdentifiers(), *context);
    writer.writeString(u"</lookupdata></sync>"_s);
    if (!writer.close() && build.writeError.isEmpty())
        build.writeError = u"The package file %1 cannot be written: %2"_s.arg(writer.fileURL(),
                                                                              writer.errorString());
    return complete;
}

// Runs on a pool thread too, when itemExportDone rolls over to a new file in the middle of a
// phase.
void CBMobileExport::writeMeta(Build& build, CBXMLWriter& writer, bool forLookup)
{
    if (build.delegate.shouldCancel()) {
        CBDebugger::addDebug(u"Cancel exporting meta"_s);
        return; // the caller's next poll ends the build
    }
    const MobileExportLists& lists = build.lists;
    QString meta = u"<meta>"_s;
    meta += lists.update ? u"<synctype>Update</synctype>"_s : u"<synctype>Replace</synctype>"_s;
    meta += u"<xmlversion>%1</xmlversion><collectionname>test</collectionname>"_s.arg(4);
    meta += u"<appversion>%1.%2.%3</appversion>"_s.arg(m_sources.appMajor)
                .arg(m_sources.appMinor)
                .arg(m_sources.appBuild);
    meta += u"<application>%1</application>"_s.arg(m_sources.metadata->applicationName());
    meta += build.resolution() == 1 ? u"<resolution>low</resolution>"_s
                                    : u"<resolution>high</resolution>"_s;
    writer.writeString(meta);
    // The counts cover the whole export, not this file, and are repeated in each collection file:
    // with 120 inserts, 30 updates and 5 deletes, each one says 155 in total. The pick-list file
    // leaves them out and writes its states in its own body.
    if (!forLookup) {
        const qsizetype total =
            qsizetype(lists.inserts.size() + lists.updates.size() + lists.deletes.size());
        writer.writeString(u"<totalcount>%1</totalcount><insertcount>%2</insertcount>"
                           "<updatecount>%3</updatecount><deletecount>%4</deletecount>"_s.arg(total)
                               .arg(lists.inserts.size())
                               .arg(lists.updates.size())
                               .arg(lists.deletes.size()));
        writeStates(writer);
        const QStringList inMeta =
            m_sources.metadata->lookupExportInCollectiblesMetadataIdentifiers();
        if (!inMeta.isEmpty()) {
            // A separate context, because the calling thread may be a pool thread in the middle of
            // a phase.
            auto context = freshContext();
            writeLookupBlocks(build, writer, inMeta, *context);
        }
    }
    writer.writeString(u"</meta>"_s);
}

void CBMobileExport::writeStates(CBXMLWriter& writer) const
{
    QString states = u"<states>"_s;
    for (int id = 1; id <= 5; ++id)
        states += u"<status><id>%1</id><name>%2</name></status>"_s.arg(id).arg(
            QLatin1StringView(kStatusNames[id - 1]));
    writer.writeString(states + u"</states>"_s);
}

// Writes one group element per identifier, filled with what each record's export selector returns
// for the row's tag. An entity without records still gives an empty group. Answers false only on a
// cancel, which is polled before a group is opened, so no group is left half written.
bool CBMobileExport::writeLookupBlocks(Build& build, CBXMLWriter& writer,
                                       const QStringList& identifiers, model::Context& context)
{
    CBDebugger::addDebug(u"Writing pick list items"_s);
    int written = 0;
    for (const QString& identifier : identifiers) {
        if (cancelled(build, u"Cancel exporting pick list items"_s))
            return false;
        const CBLookupExportMetadata row =
            m_sources.metadata->lookupExportMetadataForIdentifier(identifier);
        writer.writeString(u'<' + row.groupTag + u'>');
        CBDebugger::addDebug(u"Identifier: "_s + identifier);
        model::FetchRequest request;
        request.entityName = row.entityName;
        for (model::Object* object : context.fetch(request).objects) {
            const std::optional<model::Value> text =
                object->perform(row.exportSelector, {model::Value(row.tag)});
            // A record that gives no result for the selector is left out of the group.
            if (text)
                writer.writeString(text->toString());
        }
        writer.writeString(u"</"_s + row.groupTag + u'>');
        ++written;
        // Counts finished groups, not records: three of four identifiers make 75.
        build.delegate.updateProgress(float(written) / float(identifiers.size()) * 100.0f,
                                      u"Generating XML"_s, false);
    }
    return true;
}

// The caller must have finished the previous file, or its closing text would be missing. During a
// phase this runs with Build::lock held, so it must not take the lock itself.
void CBMobileExport::nextFile(Build& build)
{
    CBDebugger::addDebug(u"Creating new file"_s);
    // Raised before use, so the files are numbered from collection1.xml across all phases.
    ++build.fileCount;
    build.writer = std::make_unique<CBXMLWriter>(
        u"%1/collection%2.xml"_s.arg(syncFolder()).arg(build.fileCount));
    build.writer->writeString(u"<sync>"_s);
    writeMeta(build, *build.writer, false);
    build.writer->writeString(QString::fromLatin1(build.texts().opening));
}

void CBMobileExport::finishFile(Build& build)
{
    CBDebugger::addDebug(u"Finishing file"_s);
    // The closing text comes from build.phase, which must still be the phase the file was opened
    // for.
    build.writer->writeString(QString::fromLatin1(build.texts().closing));
    // Only the first failure is kept, so a later one does not hide the cause.
    if (!build.writer->close() && build.writeError.isEmpty())
        build.writeError = u"The package file %1 cannot be written: %2"_s.arg(
            build.writer->fileURL(), build.writer->errorString());
    // The null writer tells runPhase that the next phase with items has to open a new file.
    build.writer.reset();
}

bool CBMobileExport::runPhase(Build& build, Phase phase)
{
    if (cancelled(build, u"Cancel exporting collectibles"_s))
        return false;
    build.delegate.updateProgress(0.1f, QString::fromLatin1(build.texts().progress), false);
    const qsizetype count = phase == Phase::Inserts   ? qsizetype(build.lists.inserts.size())
                            : phase == Phase::Updates ? qsizetype(build.lists.updates.size())
                                                      : qsizetype(build.lists.deletes.size());
    // Returns before touching the writer, so a file opened by startExport stays open for it to
    // close.
    if (count == 0)
        return true;
    // True from the second phase with items onwards, since the last item of a phase closes its
    // file.
    if (!build.writer)
        nextFile(build);
    // The whole phase is counted before the first item can complete.
    build.scheduled = int(count);
    build.completed = 0;
    if (phase == Phase::Deletes) {
        // Removals need no rendering and run on the calling thread, but go through itemExportDone
        // to get the same counting, file size limit and closing.
        for (qint64 id : build.lists.deletes)
            itemExportDone(build, u"<item>%1</item>"_s.arg(XMLExport::toXML(qint64(id), u"id"_s)));
    } else {
        const auto& ids = phase == Phase::Inserts ? build.lists.inserts : build.lists.updates;
        // A pool for this phase alone. Items are written as they complete, so their order in the
        // files may differ from the list.
        QThreadPool pool;
        pool.setMaxThreadCount(m_sources.workers);
        // The pool's threads were made before this phase: the hand-over is marked for the
        // thread sanitizer, both ways, each job made before its mark.
        // Each job renders a run of items in one context of its own: a context (its connection
        // and its statements) made and dropped per item cost more than the item.
        for (std::size_t first = 0; first < ids.size(); first += kItemsPerContext) {
            // The last run may be shorter: 150 ids make the runs 0 to 63, 64 to 127 and 128 to
            // 149.
            const std::size_t end = std::min(ids.size(), first + kItemsPerContext);
            // build and ids are captured by reference and stay valid because waitForDone comes
            // before the return; first and end are copied, as the loop changes first.
            std::function<void()> job = [this, &build, &ids, first, end] {
                CV_HANDOFF_RECEIVE(&kItemHandoff);
                const std::unique_ptr<model::Context> context = freshContext();
                for (std::size_t at = first; at < end; ++at)
                    renderItem(build, *context, ids[at]);
                CV_HANDOFF_SEND(&kItemHandoff);
            };
            QRunnable* runnable = QRunnable::create(std::move(job));
            CV_HANDOFF_SEND(&kItemHandoff);
            pool.start(runnable);
        }
        // Must come before the phase ends: the jobs use this function's locals, and the next phase
        // changes build.phase and the counters.
        pool.waitForDone();
        CV_HANDOFF_RECEIVE(&kItemHandoff);
    }
    // A rendering that saw the cancel left its slot open: the phase ends here.
    return !cancelled(build, u"Cancel exporting collectibles"_s);
}

// Runs on a pool thread. Reading the item and scaling the covers happen without the lock, so only
// the short step in itemExportDone is serialised.
void CBMobileExport::renderItem(Build& build, model::Context& context, const model::ObjectId& id)
{
    // Returns without completing the slot, so completed stays below scheduled and the phase's file
    // is not finished. Polled on several threads at once, so the delegate's shouldCancel must
    // allow that.
    if (build.delegate.shouldCancel()) {
        CBDebugger::addDebug(u"Scheduled task cancelled"_s);
        return;
    }
    auto* item = dynamic_cast<model::CBCollectible*>(context.objectWithID(id));
    if (!item) {
        // Gone since the lists were made: its slot completes empty and the user hears of it.
        {
            // The inner scope releases the lock before itemExportDone takes the same mutex, which
            // is not recursive; holding it on would block the thread for good.
            std::lock_guard lock(build.lock);
            build.skipped.push_back(id.row);
        }
        itemExportDone(build, {});
        return;
    }
    item->loadFromUDFXML();
    const QString element = model::MobileRecord(*m_sources.metadata).toXML(*item, u"item"_s);
    const QString cover = item->frontCoverImageLocation();
    if (!cover.isEmpty()) {
        const QImage image(cover);
        // A cover that cannot be read is no error: the item is still exported, without image
        // files.
        if (!image.isNull()) {
            // Both sizes share the name built from the item's unique id and differ only by folder.
            const QString name = QString::number(item->uniqueID()) + u".jpg"_s;
            const int resolution = build.resolution();
            // QSaveFile makes no folders. mkpath also succeeds when the folder exists, so
            // repeating it for each item and thread does no harm.
            QDir().mkpath(syncFolder() + u"/small"_s);
            QDir().mkpath(syncFolder() + u"/large"_s);
            writeJpeg(imageScaledToFitSize(image, smallCoverBox(resolution)),
                      syncFolder() + u"/small/"_s + name, 40);
            writeJpeg(imageScaledToFitSize(image, largeCoverBox(resolution)),
                      syncFolder() + u"/large/"_s + name, 50);
        }
    }
    itemExportDone(build, element);
}

// Completes one slot of the phase, with an empty element for an item that could not be read. Takes
// Build::lock, so no caller may hold it.
void CBMobileExport::itemExportDone(Build& build, const QString& element)
{
    std::lock_guard lock(build.lock);
    ++build.completed;
    if (!element.isEmpty())
        build.writer->writeString(element);
    // With 3 of 8 items done this reports 37.5 and the text "Inserts: 3 / 8".
    build.delegate.updateProgress(float(build.completed) / float(build.scheduled) * 100.0f,
                                  u"%1: %2 / %3"_s.arg(QLatin1StringView(build.texts().name))
                                      .arg(build.completed)
                                      .arg(build.scheduled),
                                  false);
    // Tested before the size, so a last item that also fills the file does not open another one
    // with nothing to put in it.
    if (build.completed == build.scheduled) {
        finishFile(build);
        build.completed = build.scheduled = 0;
    } else if (build.writer->fileLength() >= quint64(kMaxFileBytes)) {
        CBDebugger::addDebug(u"Filesize > 1mb creating new file"_s);
        // The length is checked after writing, so a file can pass the limit by its last element,
        // and an element is never split. The new file repeats the meta block and the phase's
        // opening.
        finishFile(build);
        nextFile(build);
    }
}

MobileExportResult CBMobileExport::finalizeExport(Build& build)
{
    MobileExportResult result;
    if (cancelled(build, u"Cancel finalizing items"_s)) {
        result.outcome = MobileExportResult::Outcome::Cancelled;
        return result;
    }
    build.delegate.setProgress(0, u"Generating zip file"_s);
    CBDebugger::addDebug(u"Finalizing export!"_s);
    QFile::remove(archivePath());
    const ZipResult zipped = writeZipArchiveFromFolder(archivePath(), syncFolder(), u"synch"_s);
    if (!zipped.ok()) {
        cleanUpFiles();
        result.message =
            u"The package for the mobile app could not be made: %1"_s.arg(zipped.message);
        return result;
    }
    build.delegate.updateProgress(100, {}, false);
    // Polled again because zipping can take long and nothing has been delivered yet.
    if (cancelled(build, u"Canceleing before transfer/zip"_s)) {
        result.outcome = MobileExportResult::Outcome::Cancelled;
        return result;
    }
    result = build.target.toFile ? deliverToFile(build) : deliverToDevice(build);
    // Set after the delivery, whose result replaces the earlier one. The skipped ids and the
    // warning are thus reported for a failed delivery as well.
    result.skippedIds = build.skipped;
    if (!build.skipped.empty()) {
        QStringList ids;
        for (qint64 id : build.skipped)
            ids << QString::number(id);
        result.warning =
            u"%1 item(s) could no longer be read and were left out of the export."_s.arg(
                build.skipped.size());
        CBDebugger::addDebug(u"Skipped items: "_s + ids.join(u", "_s));
    }
    return result;
}

// An earlier export at the destination is only replaced by a final rename, so a failed copy leaves
// it as it was.
MobileExportResult CBMobileExport::deliverToFile(Build& build)
{
    static_cast<void>(build);
    MobileExportResult result;
    const QString destination =
        QDir(build.target.folder).filePath(QString::fromLatin1(kZipExportFileName));
    CBDebugger::addDebug(u"New path = "_s + destination);
    // A rename replaces an earlier file in one step; across file systems the archive is first
    // copied next to the destination.
    QString source = archivePath();
    const QString staged = destination + u".part"_s;
    if (std::rename(QFile::encodeName(source).constData(),
                    QFile::encodeName(destination).constData()) != 0) {
        // QFile::copy does not overwrite, so a ".part" file left from before would make the copy
        // fail.
        QFile::remove(staged);
        if (!QFile::copy(source, staged) ||
            std::rename(QFile::encodeName(staged).constData(),
                        QFile::encodeName(destination).constData()) != 0) {
            QFile::remove(staged);
            cleanUpFiles();
            result.message = u"The export could not be saved as %1."_s.arg(destination);
            return result;
        }
        // After a copy the archive still exists at its old place; in the plain rename case it has
        // already moved.
        QFile::remove(source);
    }
    result.outcome = MobileExportResult::Outcome::Succeeded;
    result.deliveredPath = destination;
    return result;
}

MobileExportResult CBMobileExport::deliverToDevice(Build& build)
{
    MobileExportResult result;
    build.delegate.updateProgress(10, u"Connecting to %1"_s.arg(build.target.displayName), true);
    if (cancelled(build, u"Cancel before transfer items"_s)) {
        result.outcome = MobileExportResult::Outcome::Cancelled;
        return result;
    }
    MobileTransfer transfer(m_sources.timeouts);
    if (!transfer.connect(build.target.address, build.target.port, &build.delegate)) {
        // A connection given up by the user comes back as a failure too, so this check keeps it
        // from being reported as an error.
        if (transfer.wasCancelled()) {
            cleanUpFiles();
            result.outcome = MobileExportResult::Outcome::Cancelled;
            return result;
        }
        CBDebugger::addDebug(u"Could not connect to device"_s);
        result.message = transfer.error();
        return result;
    }
    CBDebugger::addDebug(u"Connected to device"_s);
    // Only a successful upload goes past the switch; the other two outcomes return from it.
    switch (transfer.uploadData(archivePath(), &build.delegate)) {
    case MobileTransfer::Outcome::Cancelled:
        cleanUpFiles();
        result.outcome = MobileExportResult::Outcome::Cancelled;
        return result;
    case MobileTransfer::Outcome::Failed:
        CBDebugger::addDebug(u"Failed to upload"_s);
        result.message = transfer.error();
        return result;
    case MobileTransfer::Outcome::Succeeded:
        break;
    }
    CBDebugger::addDebug(u"Upload completed"_s);
    result.outcome = MobileExportResult::Outcome::Succeeded;
    // Records are made only for a full replacement, from the inserted items. After an update
    // sentRecords stays as it was created.
    if (!build.lists.update)
        result.sentRecords = recordsOf(build.lists.inserts, build.skipped);
    return result;
}

// Describes the items the device received. Those skipped while rendering are left out by their row
// id, and an item that has vanished since is dropped as well, so the result can be shorter than
// ids.
SyncRecords CBMobileExport::recordsOf(const std::vector<model::ObjectId>& ids,
                                      const std::vector<qint64>& skipped)
{
    SyncRecords records;
    auto context = freshContext();
    for (const model::ObjectId& id : ids) {
        if (std::find(skipped.begin(), skipped.end(), id.row) != skipped.end())
            continue;
        if (auto* item = dynamic_cast<model::CBCollectible*>(context->objectWithID(id)))
            records.push_back(CBSyncComic::generateExportInfo(*item, *m_sources.metadata));
    }
    return records;
}

} // namespace cv::exchange
