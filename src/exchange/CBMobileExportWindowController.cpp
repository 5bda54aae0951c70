/*
 * Drives the window that exports a collection to a mobile device or to a file. It keeps the radio
 * choices, the chosen device and the folder, and derives messages and enabled states from them. A
 * start click saves pending edits, then either builds a Replace at once or compares the items with
 * the device's saved record and shows the changes for ticking. Both routes end in startBuild,
 * which runs CBMobileExport on a thread of its own with this object as delegate. The thread's
 * finished signal brings the result back to the window's thread, where a successful device export
 * is recorded for the next Update to compare with.
 */
#include "exchange/CBMobileExportWindowController.h"

#include "document/CBDocument.h"
#include "document/DocumentSchema.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "foundation/ThreadHandoff.h"
#include "foundation/ThreadMail.h"
#include "foundation/UrlOpener.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::exchange
{

namespace
{

constexpr char kNoChanges[] = "No changes to export";
// The token of the progress reports handed from the build's threads to the window's.

} // namespace

CBMobileExportWindowController::CBMobileExportWindowController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_browser(m_services.discovery)
    , m_records(m_services.document.preferences())
{
    // A shrinking device list can leave the index past its end; it then becomes -1, meaning no
    // device. An index still in range is kept as it is, even if the list was reordered.
    connect(&m_browser, &CBServiceBrowser::servicesChanged, this, [this] {
        if (m_serviceIndex >= int(m_browser.services().size()))
            m_serviceIndex = -1;
        emit stateChanged();
    });
}

CBMobileExportWindowController::~CBMobileExportWindowController()
{
    // m_thread is set from startBuild until the finished handler runs. The build uses this object
    // as its delegate, so the destructor raises the cancel flag and blocks until the thread has
    // ended. The handler, queued to this object, then no longer runs, which is why the thread is
    // deleted here.
    if (m_thread) {
        m_shouldCancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void CBMobileExportWindowController::awakeFromNib()
{
    m_browser.start();
    const QString stored =
        m_services.defaults.stringValue(QString::fromLatin1(kExportZipDirectoryKey));
    // The setter also writes the folder to the defaults, so a proposed folder becomes the stored
    // one after the first opening.
    setExportZipFileDirectory(stored.isEmpty() ? m_services.proposedFolder : stored);
}

// 1 means export to a file; any other value means a device. Update may stop being available with
// the switch, so that choice is checked before listeners are told.
void CBMobileExportWindowController::setSelectedDeviceFileRadio(int value)
{
    m_deviceFile = value;
    dropUpdateWhereNotOffered();
    emit stateChanged();
}

// 1 limits the export to the selected items; any other value takes the whole collection.
void CBMobileExportWindowController::setSelectedAllSelectedRadio(int value)
{
    m_allSelected = value;
    emit stateChanged();
}

// 1 asks for an Update, 0 for a Replace. The value is stored unchecked here; startExportClicked
// tests again whether Update is possible.
void CBMobileExportWindowController::setSelectedReplaceUpdateRadio(int value)
{
    m_replaceUpdate = value;
    emit stateChanged();
}

// An index outside the list is stored as -1: with two devices, 0 and 1 are kept while 2 becomes
// -1.
void CBMobileExportWindowController::setSelectedServiceIndex(int index)
{
    m_serviceIndex = index >= 0 && index < int(m_browser.services().size()) ? index : -1;
    dropUpdateWhereNotOffered();
    emit stateChanged();
}

void CBMobileExportWindowController::dropUpdateWhereNotOffered()
{
    // Update is offered only where it can be used (never for a file): a choice the window no
    // longer offers would stay ticked, and the build takes the choice as it is.
    if (!replaceUpdateEnabled())
        m_replaceUpdate = 0;
}

void CBMobileExportWindowController::setExportZipFileDirectory(const QString& folder)
{
    m_zipDirectory = folder;
    m_services.defaults.setValue(QString::fromLatin1(kExportZipDirectoryKey), folder);
    emit stateChanged();
}

std::shared_ptr<CBMobileDevice> CBMobileExportWindowController::currentSelectedDevice() const
{
    if (m_serviceIndex < 0 || m_serviceIndex >= int(m_browser.services().size()))
        return nullptr;
    return m_browser.services()[size_t(m_serviceIndex)];
}

// Databases are compared by package path, so a moved or renamed one counts as different. Without a
// stored path, as before the first device export, the answer is false.
bool CBMobileExportWindowController::isDatabaseSameAsLast() const
{
    const QVariant previous = m_services.defaults.value(QString::fromLatin1(kPreviousDatabaseKey));
    return previous.isValid() && previous.toString() == m_services.document.package().path();
}

// Saved records are keyed by host name, so a device whose host name is still empty counts as new.
bool CBMobileExportWindowController::isDeviceSameAsLast() const
{
    const auto device = currentSelectedDevice();
    return device && !device->hostName().isEmpty() && m_records.load(device->hostName());
}

bool CBMobileExportWindowController::cannotFindDeviceVisible() const
{
    return m_deviceFile != 1 && m_browser.services().empty();
}

// The order of the tests decides which text wins: the file target first, then an empty list, no
// choice, a different database, an invalid device, and last whether this device has a saved
// record.
QString CBMobileExportWindowController::message() const
{
    if (m_deviceFile == 1)
        return u"Only possible to replace collection when exporting to file. Click 'Start export' "
               "to export your collection."_s;
    if (m_browser.services().empty())
        return u"No devices found"_s;
    const auto device = currentSelectedDevice();
    if (!device)
        return u"---"_s;
    if (!isDatabaseSameAsLast())
        return u"Collection is different than with the last export. Only possible to replace "
               "collection."_s;
    if (!device->isValid(QString::fromLatin1(CBMobileDevice::kTxtRecordTypeString)))
        return u"Invalid TAV mobile application selected."_s;
    if (isDeviceSameAsLast())
        return u"Click 'Start export' to export your collection."_s;
    return u"No export has been made to this device yet. Only possible to replace collection."_s;
}

// A file export needs only a folder. A device must be chosen, valid for the expected record type
// and resolved, since startBuild copies its address and port.
bool CBMobileExportWindowController::exportButtonEnabled() const
{
    if (isExporting())
        return false;
    if (m_deviceFile == 1)
        return !m_zipDirectory.isEmpty();
    const auto device = currentSelectedDevice();
    return device && device->isValid(QString::fromLatin1(CBMobileDevice::kTxtRecordTypeString)) &&
           device->isResolved();
}

// An Update sends only differences, so it needs the same database as the last export and a saved
// record of what this device holds.
bool CBMobileExportWindowController::replaceUpdateEnabled() const
{
    return isDatabaseSameAsLast() && m_deviceFile != 1 && isDeviceSameAsLast();
}

bool CBMobileExportWindowController::allSelectedRadioEnabled() const
{
    return m_services.selectedItems && !m_services.selectedItems().empty();
}

int CBMobileExportWindowController::countItems() const
{
    // Counts in the store's context on each call; a failed count shows as 0.
    model::FetchRequest request;
    request.entityName = m_services.metadata.collectibleEntityName();
    return int(m_services.document.context()->count(request).value_or(0));
}

QString CBMobileExportWindowController::allItemsMessage() const
{
    return u"All %1 (%2)"_s.arg(m_services.metadata.collectiblesName()).arg(countItems());
}

QString CBMobileExportWindowController::selectedItemsMessage() const
{
    const qsizetype count =
        m_services.selectedItems ? qsizetype(m_services.selectedItems().size()) : 0;
    return u"Selected %1 (%2)"_s.arg(m_services.metadata.collectiblesName()).arg(count);
}

QString CBMobileExportWindowController::itemsToExportMessage() const
{
    return u"%1 to export"_s.arg(m_services.metadata.collectiblesName());
}

// Collects the items an export works on, ordered by unique ID. Callers cast the results to
// CBCollectible with static_cast, which relies on the filter below having removed everything else.
std::vector<model::Object*> CBMobileExportWindowController::itemsConsidered() const
{
    std::vector<model::Object*> items;
    if (m_allSelected == 1 && m_services.selectedItems) {
        items = m_services.selectedItems();
    } else {
        model::FetchRequest request;
        request.entityName = m_services.metadata.collectibleEntityName();
        items = m_services.document.context()->fetch(request).objects;
    }
    auto uniqueID = [](model::Object* object) {
        auto* item = dynamic_cast<model::CBItem*>(object);
        return item ? item->uniqueID() : 0;
    };
    items.erase(
        std::remove_if(items.begin(), items.end(),
                       [](model::Object* o) { return !dynamic_cast<model::CBCollectible*>(o); }),
        items.end());
    // The stable sort leaves items with equal IDs in the order they were fetched or selected.
    std::stable_sort(items.begin(), items.end(),
                     [&](model::Object* a, model::Object* b) { return uniqueID(a) < uniqueID(b); });
    return items;
}

void CBMobileExportWindowController::startExportClicked()
{
    if (!exportButtonEnabled())
        return;
    emit progressSheetShown();
    updateProgress(0.1f, u"Processing changes"_s, false);
    m_shouldCancel = false;
    // Items added or edited a moment ago are written first: the build reads the store.
    if (m_services.document.context()->hasChanges()) {
        document::PackageError error;
        if (!m_services.document.save(&error)) {
            emit progressSheetEnded();
            showError(error.message + u' ' + error.detail);
            return;
        }
    }
    // Update is tested again at the click because the device list can change after the choice was
    // made. If it is no longer possible, the click falls through to a Replace.
    if (m_deviceFile != 1 && m_replaceUpdate == 1 && replaceUpdateEnabled()) {
        calculateChanges();
        return;
    }
    // For a Replace, `update` stays false and every considered item goes in as an insert.
    MobileExportLists lists;
    for (model::Object* item : itemsConsidered())
        lists.inserts.push_back(item->objectID());
    startBuild(std::move(lists));
}

// startExportClicked calls this only after replaceUpdateEnabled() held, so a device is chosen and
// its record exists; both are dereferenced without a test.
void CBMobileExportWindowController::calculateChanges()
{
    const auto device = currentSelectedDevice();
    const std::optional<CBSavedMobileDevice> stored = m_records.load(device->hostName());
    std::vector<MobileChangeItem> items;
    for (model::Object* object : itemsConsidered()) {
        auto* item = static_cast<model::CBCollectible*>(object);
        // Each entry carries the ID, the last edit date and a function that makes the full record
        // on request. The function holds a plain pointer to the item, so the item must stay alive
        // until the comparison ends.
        items.push_back(
            {item->uniqueID(), item->valueForKey(u"LastEditDate").toDateTime(), [item, this] {
                 return SyncRecord(CBSyncComic::generateExportInfo(*item, m_services.metadata));
             }});
    }
    m_changes = calculateMobileChanges(stored->lastExportDate, stored->syncArray, std::move(items),
                                       [this](double p) { updateProgress(float(p), {}, false); });
    watchTicks();
    emit progressSheetEnded();
    if (m_changes.empty()) {
        CBDebugger::addDebug(QString::fromLatin1(kNoChanges));
        showError(QString::fromLatin1(kNoChanges));
        return;
    }
    // Called for its side effect: groupMessage refreshes the stored checkbox state of each group,
    // and the text is dropped here.
    for (unsigned status = 1; status <= 3; ++status)
        groupMessage(status);
    emit changeSheetShown();
}

void CBMobileExportWindowController::watchTicks()
{
    // A single tick only emits changesChosen. The stored group states follow when groupMessage
    // next runs for that group.
    for (const SyncRecord& change : m_changes)
        change->setTickObserver([this](CBSyncCollectible&) { emit changesChosen(); });
}

SyncRecords CBMobileExportWindowController::groupRecords(unsigned status) const
{
    SyncRecords records;
    for (const SyncRecord& change : m_changes)
        if (change->syncStatus() == status)
            records.push_back(change);
    return records;
}

// Returns the count text and also stores the group's checkbox state: 0 for none ticked, 1 for all,
// -1 for some. With 2 of 3 ticked it stores -1 and returns "2 out of 3"; an empty group gives 0.
QString CBMobileExportWindowController::groupMessage(unsigned status)
{
    const SyncRecords records = groupRecords(status);
    const auto ticked = std::count_if(records.begin(), records.end(),
                                      [](const SyncRecord& r) { return r->toProcess(); });
    if (status >= 1 && status <= 3)
        m_checkboxes[status] = ticked == 0 ? 0 : ticked == qsizetype(records.size()) ? 1 : -1;
    return u"%1 out of %2"_s.arg(ticked).arg(records.size());
}

int CBMobileExportWindowController::groupCheckbox(unsigned status) const
{
    return status >= 1 && status <= 3 ? m_checkboxes[status] : 0;
}

void CBMobileExportWindowController::setGroupCheckbox(unsigned status, int state)
{
    if (status < 1 || status > 3)
        return;
    // Any state but 0 ticks the whole group, so a click that yields the mixed state -1 also ticks
    // all. groupMessage below then recomputes the stored state as 1.
    const bool tick = state != 0;
    for (const SyncRecord& record : groupRecords(status))
        record->silentlySetToProcess(tick);
    m_checkboxes[status] = state;
    groupMessage(status);
    emit changesChosen();
}

bool CBMobileExportWindowController::groupCheckboxEnabled(unsigned status) const
{
    return !groupRecords(status).empty();
}

bool CBMobileExportWindowController::changesExportButtonEnabled() const
{
    // Reads the stored states, not the records, so groupMessage must have run after the last
    // change of ticks. The mixed state -1 counts as something to export.
    return m_checkboxes[1] != 0 || m_checkboxes[2] != 0 || m_checkboxes[3] != 0;
}

// Rows index m_changes directly, so the table must show the changes in that order. Rows outside
// the list are ignored.
void CBMobileExportWindowController::spaceBarPressed(const std::vector<int>& rows)
{
    CBDebugger::addDebug(u"Lekker spacen"_s);
    std::vector<SyncRecord> chosen;
    for (int row : rows)
        if (row >= 0 && row < int(m_changes.size()))
            chosen.push_back(m_changes[size_t(row)]);
    // If at least one chosen row is unticked, all become ticked; only a fully ticked choice is
    // cleared. Ticks of yes, no, yes therefore become three times yes.
    const bool allTicked = std::all_of(chosen.begin(), chosen.end(),
                                       [](const SyncRecord& r) { return r->toProcess(); });
    for (const SyncRecord& record : chosen)
        record->silentlySetToProcess(!allTicked);
    for (unsigned status = 1; status <= 3; ++status)
        groupMessage(status);
    emit changesChosen();
}

// Turns the ticked changes into build lists in two passes. The first sorts unique IDs by status;
// the second finds the store identity of inserts and updates among the considered items. Removals
// keep their unique ID, as the build expects for them.
void CBMobileExportWindowController::changesExportButtonClicked()
{
    m_shouldCancel = false;
    MobileExportLists lists;
    lists.update = true;
    std::vector<qint64> insertIds;
    std::vector<qint64> updateIds;
    for (const SyncRecord& change : m_changes) {
        if (!change->toProcess())
            continue;
        if (change->syncStatus() == CBSyncCollectible::Insert)
            insertIds.push_back(change->uniqueID());
        else if (change->syncStatus() == CBSyncCollectible::Update)
            updateIds.push_back(change->uniqueID());
        else if (change->syncStatus() == CBSyncCollectible::Removal)
            lists.deletes.push_back(change->uniqueID());
    }
    for (model::Object* object : itemsConsidered()) {
        const qint64 id = static_cast<model::CBCollectible*>(object)->uniqueID();
        if (std::find(insertIds.begin(), insertIds.end(), id) != insertIds.end())
            lists.inserts.push_back(object->objectID());
        else if (std::find(updateIds.begin(), updateIds.end(), id) != updateIds.end())
            lists.updates.push_back(object->objectID());
    }
    // Returning before changeSheetEnded leaves the list of changes open, so the user can tick
    // something and try again.
    if (lists.isEmpty()) {
        CBDebugger::addDebug(QString::fromLatin1(kNoChanges));
        showError(QString::fromLatin1(kNoChanges));
        return;
    }
    emit changeSheetEnded();
    emit progressSheetShown();
    updateProgress(0.1f, u"Processing changes"_s, false);
    startBuild(std::move(lists));
}

void CBMobileExportWindowController::changesCancelButtonClicked()
{
    m_shouldCancel = true;
    emit changeSheetEnded();
}

void CBMobileExportWindowController::exportSheetCancelButtonClicked()
{
    // The sheet closes at once while the build stops at its next look at the flag. buildFinished
    // therefore does not end the sheet again for a cancelled build.
    m_shouldCancel = true;
    emit progressSheetEnded();
}

// Gathers everything the build needs on the window's thread, then starts the worker with copies of
// the lists, target and sources. The store, environment and metadata are passed as pointers and
// must outlive the build. `workers` stays 0, which means one per processor.
void CBMobileExportWindowController::startBuild(MobileExportLists lists)
{
    const auto device = m_deviceFile == 1 ? nullptr : currentSelectedDevice();
    MobileExportTarget target;
    target.toFile = m_deviceFile == 1;
    target.folder = m_zipDirectory;
    if (device) {
        target.displayName = device->displayName();
        target.address = device->address();
        target.port = device->port();
        target.imageResolution = device->imageResolution();
    }
    MobileExportSources sources;
    sources.store = m_services.document.store();
    sources.mapping = &document::documentSchemaMapping();
    sources.environment = m_services.document.context()->environment();
    sources.metadata = &m_services.metadata;
    sources.supportFolder = m_services.supportFolder;
    sources.appMajor = m_services.appMajor;
    sources.appMinor = m_services.appMinor;
    sources.appBuild = m_services.appBuild;
    sources.timeouts = m_services.timeouts;

    // Shared by the worker, which fills it, and the finished handler, which reads it, so it lives
    // until both are done with it.
    auto result = std::make_shared<MobileExportResult>();
    m_thread = QThread::create([this, sources, lists, target, result] {
        CBMobileExport builder(sources);
        *result = builder.startExport(lists, target, *this);
        CV_HANDOFF_SEND(result.get());
    });
    // With this object as context, the handler runs on the window's thread. It clears m_thread
    // before calling buildFinished, so the signals sent from there already find it null.
    connect(m_thread, &QThread::finished, this, [this, result, lists, device] {
        CV_HANDOFF_RECEIVE(result.get());
        m_thread->deleteLater();
        m_thread = nullptr;
        buildFinished(*result, lists, device);
    });
    emit stateChanged();
    m_thread->start();
}

void CBMobileExportWindowController::buildFinished(const MobileExportResult& result,
                                                   const MobileExportLists& lists,
                                                   const std::shared_ptr<CBMobileDevice>& device)
{
    // Only a successful device export updates the records; for a file `device` is null and nothing
    // is remembered. An Update is recorded from m_changes, a Replace from the records the build
    // returned.
    if (result.outcome == MobileExportResult::Outcome::Succeeded && device) {
        m_services.defaults.setValue(QString::fromLatin1(kPreviousDatabaseKey),
                                     m_services.document.package().path());
        const QDateTime now = m_services.clock();
        if (lists.update)
            m_records.recordUpdate(device->hostName(), m_changes, now);
        else
            m_records.recordReplace(device->hostName(), result.sentRecords, now);
        // What the device now holds is written at once: a later crash must not make the next
        // Update send it again or miss a removal.
        m_services.document.documentPreferences().savePreferencesToFile();
    }
    if (result.outcome != MobileExportResult::Outcome::Cancelled)
        emit progressSheetEnded();
    if (result.outcome == MobileExportResult::Outcome::Failed)
        showError(result.message);
    else if (!result.warning.isEmpty())
        showError(result.warning);
    emit stateChanged();
    emit exportFinished(result.outcome);
}

void CBMobileExportWindowController::setProgress(float percent, const QString& message)
{
    updateProgress(percent, message, false);
}

void CBMobileExportWindowController::updateProgress(float percent, const QString& message,
                                                    bool indeterminate)
{
    // A report made on the window's own thread, such as those from calculateChanges, is emitted
    // directly.
    if (QThread::currentThread() == thread()) {
        reportProgress(percent, message, indeterminate);
        return;
    }
    // Reports come from the build's threads; the window hears them on its own. The message
    // travels in a letter handed over whole, so the build's last hold on its text is seen to
    // come before the window's.
    sendToThreadOf(this, [this, percent, message, indeterminate] {
        reportProgress(percent, message, indeterminate);
    });
}

void CBMobileExportWindowController::reportProgress(float percent, const QString& message,
                                                    bool indeterminate)
{
    emit progressChanged(percent, message, indeterminate);
}

void CBMobileExportWindowController::showError(const QString& text)
{
    m_services.alerts.ask({AlertStyle::Warning, QString(), QString(), text, {u"OK"_s}, 0, 0});
}

void CBMobileExportWindowController::cannotFindDevice()
{
    const QString path = u"%1/manual/mac/topic/export-to-tav-mobile-device-not-found"_s.arg(
        m_services.metadata.applicationName().toLower());
    m_services.urlOpener.openUrl(document::WebPages::addressOnSite(
        m_services.defaults.stringValue(QString::fromLatin1(document::WebSiteKeys::kMakerSite)),
        path));
}

void CBMobileExportWindowController::visitWebsite()
{
    const QString path = u"%1/tav-mobile"_s.arg(m_services.metadata.applicationName().toLower());
    m_services.urlOpener.openUrl(document::WebPages::addressOnSite(
        m_services.defaults.stringValue(QString::fromLatin1(document::WebSiteKeys::kMakerSite)),
        path));
}

} // namespace cv::exchange

#include "moc_CBMobileExportWindowController.cpp"
