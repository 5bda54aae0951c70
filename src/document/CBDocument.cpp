#include "document/CBDocument.h"
#include "document/BundleInfo.h"
#include "document/DeletedItemsRecord.h"
#include "document/DocumentEnvironment.h"
#include "document/DocumentMaintenance.h"
#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "document/KeptCovers.h"
#include "document/PackageLock.h"
#include "document/PreferenceKeys.h"
#include "document/SaveAsCommand.h"
#include "document/StoreCopy.h"
#include "document/UserDefaults.h"
#include "document/WriteLockWait.h"
#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "foundation/ProductNames.h"
#include "foundation/PropertyList.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/ImageAttributes.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "model/store/Migration.h"
#include "model/store/SavesUnderWay.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "registry/FieldNamesFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace cv::document
{

namespace
{

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// When the copy a restore put back was made (the index's date text); read by the open after it.
constexpr char kRestoredBackupDate[] = "kPreferenceRestoredBackupDate";

// The data-model version below which a database still has the older fixed user fields.
constexpr int kUserDefinedFieldsVersion = 8;

// How long a save on the main thread waits for another program's write lock, with the window
// painting, before the user hears that the database is locked; and for a save of this program on
// another thread, which ends by itself.
constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::chrono::milliseconds kOwnSaveWait{30000};

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether the store at `path` is one of ours that steps of `latest` would change. A file that
// is no store at all is refused when it opens, without a copy.
bool storeNeedsSteps(const QString& path, int latest)
{
    const int version = StoreCopy::recordedSchemaVersion(path);
    return version >= 1 && version < latest;
}

QVariantMap peekPreferences(const DatabasePackage& package)
{
    // Read only: a package refused later must be left as it was.
    const std::optional<QVariant> stored = PropertyList::read(package.preferencesPath());
    return stored ? stored->toMap() : QVariantMap();
}

// The items of the store file at `path`, counted in SQL over the tables of the entity.
qint64 countItemsIn(const QString& path, const model::SchemaMapping& mapping, const QString& entity)
{
    try {
        model::SqliteDatabase db(path, model::SqliteDatabase::Mode::Inspect);
        qint64 total = 0;
        for (const model::EntityMapping* concrete : mapping.concrete(entity)) {
            QString sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(concrete->table);
            if (concrete->sharedTable)
                sql += QStringLiteral(" WHERE entity = ?");
            model::SqliteStatement count = db.prepare(sql);
            if (concrete->sharedTable)
                count.bind(1, concrete->entity);
            if (count.step())
                total += count.int64(0);
        }
        return total;
    } catch (const model::SqliteError&) {
        return 0;
    }
}

} // namespace

// --- Insertion -------------------------------------------------------------------------------

CBDocument::Insertion::Insertion(CBDocument& document)
    : m_document(document)
{
    ++m_document.m_insertions;
}

CBDocument::Insertion::~Insertion()
{
    m_document.endInsertion();
}

void CBDocument::endInsertion()
{
    if (--m_insertions > 0 || !m_closeDeferred)
        return;
    // Carried out on the next turn, once the insertion's caller has unwound.
    m_deferredClose = m_services.scheduler.singleShot(std::chrono::milliseconds(0), [this] {
        if (m_insertions == 0 && m_state != State::Closed)
            finishClose();
    });
}

// --- Life ------------------------------------------------------------------------------------

CBDocument::CBDocument(DocumentServices services)
    : m_services(std::move(services))
    , m_stores(m_services.defaults, m_preferences)
    , m_saveFailures(m_services.scheduler)
{
}

CBDocument::~CBDocument()
{
    if (m_state != State::Closed)
        finishClose();
}

QDateTime CBDocument::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
}

QString CBDocument::displayName() const
{
    return m_package ? QFileInfo(m_package->path()).completeBaseName() : QString();
}

bool CBDocument::wouldMigrate(const QString& packagePath)
{
    const DatabasePackage package(cleanAbsolute(packagePath));
    const QString stored =
        peekPreferences(package).value(key(DocumentKeys::kDatabaseVersion)).toString();
    return stored != BundleInfo::databaseVersionText() ||
           storeNeedsSteps(package.storePath(),
                           documentMigrations(documentSchemaMapping().schema()).latestVersion());
}

bool CBDocument::readFromURL(const QString& packagePath, PackageError* error)
{
    return readFromURL(packagePath, documentMigrations(documentSchemaMapping().schema()), error);
}

bool CBDocument::readFromURL(const QString& packagePath, model::Migrations migrations,
                             PackageError* error)
{
    m_package = std::make_unique<DatabasePackage>(cleanAbsolute(packagePath));
    CV_DEBUG(QStringLiteral("readFromURL: %1").arg(m_package->path()));
    if (!m_package->checkReadable(error) || !takePackage(error))
        return false;
    // A store that would be refused gets no backup pass: its copy would be no backup, the
    // pruning after it would take the good ones, and nothing may be written beside it.
    const model::Schema& schema = documentSchemaMapping().schema();
    if (!m_package->checkStore(schema, migrations, error)) {
        m_lock.reset();
        return false;
    }
    m_package->removeLeftovers();

    const QVariantMap stored = peekPreferences(*m_package);
    m_prevDBVersion = stored.value(key(DocumentKeys::kDatabaseVersion));
    m_shouldMigrate = m_prevDBVersion.toString() != BundleInfo::databaseVersionText();
    m_newGuid = stored.value(key(DocumentKeys::kDatabaseGUID)).toString();
    if (m_newGuid.isEmpty())
        m_newGuid = CBString::UUID();

    const bool backups = automaticallyBackup(m_services.defaults);
    // Opening a database again that has not changed since its newest copy makes no new one.
    const bool passAtOpen = backups && !stored.value(key(DocumentKeys::kJustRestored)).toBool() &&
                            !newestBackupHoldsStore(settingsFrom(stored));
    // No migration step may run before the store has been copied as it is now, whatever the
    // backup settings say.
    if (storeNeedsSteps(m_package->storePath(), migrations.latestVersion())) {
        BackupPassSettings settings = settingsFrom(stored);
        settings.daysToKeep = 0; // a copy before an update never prunes
        m_backupResult =
            m_services.backups.runPass(settings, storeCopier(migrations), itemCounter());
        if (!m_backupResult->copied) {
            if (error)
                *error = {QStringLiteral("The database \"%1\" needs an update, but no copy of it "
                                         "could be made first.")
                              .arg(displayName()),
                          QStringLiteral("Make sure the backup folder can be written to, then "
                                         "open the database again."),
                          m_backupResult->problem};
            m_lock.reset();
            return false;
        }
    }

    m_store = m_package->openStore(schema, migrations, error, model::Store::IntactCheck::Alongside);
    if (!m_store) {
        CV_DEBUG(QStringLiteral("Error: %1").arg(error ? error->detail : QString()));
        m_lock.reset();
        return false;
    }

    m_package->readPreferences(m_preferences, BundleInfo::userSeed());
    {
        const BackupPassSettings settings = settingsFrom(stored);
        m_keptCovers = std::make_unique<KeptCovers>(settings.folder, settings.databaseGuid,
                                                    [this] { return now(); });
    }
    attachContext();
    if (!readItemsWhileStoreIsChecked(error)) {
        CV_DEBUG(QStringLiteral("Error: %1").arg(error ? error->detail : QString()));
        m_context.reset();
        m_environment.reset();
        m_store.reset();
        waitForBackupPass();
        m_lock.reset();
        return false;
    }
    // Known before the window is first built, so that its columns, sorts and folders are made
    // once, with them.
    model::UserDefinedFields::loadUserDefinedFields(m_userFields, *m_context);
    if (stored.value(key(DocumentKeys::kJustRestored)).toBool())
        putBackKeptCovers(stored.value(key(kRestoredBackupDate)));
    m_preferences.remove(key(kRestoredBackupDate));
    // The pass copies only a store whose pages have been found sound.
    // What a pass or a Save As cut off left goes, whether or not copies are made now.
    if (passAtOpen && !m_backupResult) {
        // Started once the window has shown (continueInitCoreData).
        m_backupPassDue = [this, stored, migrations] { startBackupPass(stored, migrations); };
    } else {
        m_services.backups.removeUnfinishedCopies(settingsFrom(stored));
        m_services.backups.pruneKeptCovers(settingsFrom(stored));
    }
    SaveAsCommand::removeUnfinishedCopies(QFileInfo(m_package->path()).path());
    SaveAsCommand::removeNotedUnfinishedCopies(m_preferences);
    if (backups && !m_stores.preferenceForKey(key(DocumentKeys::kOldBackupsMoved)).toBool()) {
        Backups::moveOldBackups(m_package->path(), backupSettings().folder, displayName());
        m_stores.setPreference(true, key(DocumentKeys::kOldBackupsMoved));
    }
    m_preferences.remove(key(DocumentKeys::kJustRestored));
    dropDeletionsNeverCommitted();
    recordOpen();
    m_state = State::Read;
    return true;
}

bool CBDocument::readItemsWhileStoreIsChecked(PackageError* error)
{
    // The items the window lists first are read while a worker walks the store's pages: the
    // two costliest steps of an open overlap. A failed read is the check's to explain.
    bool readFailed = false;
    try {
        model::FetchRequest request;
        request.entityName = itemEntity();
        m_context->fetch(request);
    } catch (const std::exception& failure) {
        readFailed = true;
        CV_DEBUG(
            QStringLiteral("Reading the items failed: %1").arg(QString::fromUtf8(failure.what())));
    }
    if (!m_package->confirmStoreIntact(*m_store, error))
        return false;
    if (readFailed)
        attachContext(); // nothing half read stays behind: the window reads afresh
    return true;
}

bool CBDocument::createNew(const QString& packagePath, PackageError* error)
{
    m_package = std::make_unique<DatabasePackage>(
        cleanAbsolute(DatabasePackage::withExtension(packagePath)));
    m_store =
        m_package->create(documentSchemaMapping(), m_preferences, BundleInfo::userSeed(), error);
    if (!m_store)
        return false;
    if (!takePackage(error)) {
        m_store.reset();
        return false;
    }
    m_prevDBVersion = BundleInfo::databaseVersionText();
    m_newGuid = CBString::UUID();
    recordOpen();
    attachContext();
    m_state = State::Read;
    return true;
}

void CBDocument::recordOpen()
{
    CV_DEBUG(QStringLiteral("Set DB Version: %1").arg(m_prevDBVersion.toString()));
    m_stores.setPreference(BundleInfo::databaseVersionText(), key(DocumentKeys::kDatabaseVersion));
    m_stores.setPreference(BundleInfo::bundleVersion(), key(DocumentKeys::kApplicationVersion));
    if (!m_stores.preferenceForKey(key(DocumentKeys::kLastUpdateCount)).isValid())
        m_stores.setPreference(-1, key(DocumentKeys::kLastUpdateCount));
    if (m_stores.preferenceForKey(key(DocumentKeys::kDatabaseGUID)).toString().isEmpty())
        m_stores.setPreference(m_newGuid, key(DocumentKeys::kDatabaseGUID));
    m_preferences.savePreferencesToFile();
}

void CBDocument::attachContext()
{
    m_undo.discard();
    m_environment = std::make_unique<DocumentEnvironment>(m_package->imagesPath(), m_stores,
                                                          m_services.notifications, m_userFields,
                                                          m_undo.sink(), m_services.clock);
    m_context = std::make_unique<model::Context>(*m_store, documentSchemaMapping(),
                                                 model::Context::Role::Main, &m_undo.sink());
    m_context->setEnvironment(m_environment.get());
    m_environment->setRemovedCoverKeeper(m_keptCovers.get());
}

void CBDocument::windowControllerDidLoadNib()
{
    if (m_state != State::Read)
        return;
    // A database whose preferences lack the running-number switch gets the seed's missing keys;
    // what it has (sync identity, deleted ids, counters) stays.
    if (!m_preferences.value(key(DocumentKeys::kAutoIncrementIndexNumber)).isValid()) {
        m_preferences.addMissing(BundleInfo::userSeed());
        m_stores.setPreference(true, key(DocumentKeys::kAutoIncrementIndexNumber));
    }
    if (!m_preferences.value(key(DocumentKeys::kIndexNumber)).isValid())
        m_stores.setPreference(0, key(DocumentKeys::kIndexNumber));
    m_preferences.savePreferencesToFile();

    m_state = State::Starting;
    m_startupStep = m_services.scheduler.singleShot(std::chrono::milliseconds(0),
                                                    [this] { continueInitCoreData(); });
}

void CBDocument::continueInitCoreData()
{
    // A step that comes due on a closing document does nothing.
    if (m_closing || m_state != State::Starting)
        return;
    const auto builtWith = m_userFields.userDefinedFields();
    model::UserDefinedFields::loadUserDefinedFields(m_userFields, *m_context);
    performPostLoadingProcessing();
    const auto current = m_userFields.userDefinedFields();
    m_fieldsChangedWhileStarting = !builtWith || !current || *builtWith != *current;
    m_state = State::Ready;
    if (m_readyHandler)
        m_readyHandler();
    // On the next turn, once the window shown by now has painted: copying and checking a large
    // store beside the open's reads and the first paint made the window wait for both.
    if (m_backupPassDue)
        m_backupStart = m_services.scheduler.singleShot(std::chrono::milliseconds(0),
                                                        [this] { startDueBackupPass(); });
}

void CBDocument::performPostLoadingProcessing()
{
    convertOlderUserFields();
    if (!m_stores.preferenceForKey(key(DocumentKeys::kCheckForOldSearchStrings)).toBool()) {
        DocumentMaintenance maintenance(*m_context, itemEntity());
        if (maintenance.someItemMayLackSearchString())
            maintenance.generateSearchStrings();
        m_stores.setPreference(true, key(DocumentKeys::kCheckForOldSearchStrings));
        m_preferences.savePreferencesToFile();
    }
}

void CBDocument::convertOlderUserFields()
{
    if (m_services.supportFolder.isEmpty() || m_prevDBVersion.toInt() >= kUserDefinedFieldsVersion)
        return;
    const QString path =
        QStringLiteral("%1/%2_fieldnames.tav")
            .arg(m_services.supportFolder, ProductNames::applicationName().toLower());
    const std::optional<QVariantMap> fieldNames = readFieldNamesFile(path);
    if (!fieldNames)
        return;
    QElapsedTimer timer;
    timer.start();
    QMap<QString, QString> names;
    for (auto it = fieldNames->begin(); it != fieldNames->end(); ++it)
        names.insert(it.key(), it.value().toString());
    for (model::CBCollectible* item : DocumentMaintenance(*m_context, itemEntity()).rootItems())
        item->userDefinedValues().migrateOldUserFields(names);
    removeOldUserFields(*fieldNames);
    saveContext();
    qWarning("%s [%i]: Loading user defined values took;%1.5f", "CBDocument.cpp", __LINE__,
             double(timer.nsecsElapsed()) / 1e9);
}

void CBDocument::removeOldUserFields(const QVariantMap&)
{
}

bool CBDocument::saveContext()
{
    QString problem;
    if (m_context->save(&problem))
        return true;
    qWarning("%s [%i]: Save error: %s", "CBDocument.cpp", __LINE__, qPrintable(problem));
    return false;
}

bool CBDocument::save(PackageError* error)
{
    if (!m_context || !m_package)
        return true;
    // Asked again by a timer while the save waits for the lock: that save takes these changes
    // along, and says so if it fails.
    if (m_saving)
        return true;
    QString problem;
    bool saved = true;
    // From the wait for the lock on: a step of the store's worker that holds it gives way at
    // once instead of finishing first, and none starts until the save is done.
    const model::SavesUnderWay::Scope announced(*m_store);
    if (m_context->hasChanges()) {
        m_saving = true;
        // A save of the same action that found the lock taken tries once; the user has been
        // told already.
        saved = waitForWriteLock(
            *m_store,
            m_saveFailures.lockedOutThisAction() ? std::chrono::milliseconds(0) : kLockWait,
            kOwnSaveWait);
        m_saving = false;
        if (!saved)
            problem = model::SqliteDatabase::lockedText();
    }
    if (saved)
        saved = saveContextTakingTurns(problem);
    if (!saved) {
        const bool lockedOut = isLockedOut(problem);
        m_saveFailures.noteFailure(lockedOut);
        if (error)
            *error = {
                QStringLiteral("The changes to \"%1\" could not be saved.").arg(displayName()),
                lockedOut ? QStringLiteral("Another program is using the database. Close it or let "
                                           "it finish, then save again.")
                          : QStringLiteral("Check that the disk is available and the database may "
                                           "be written, then save again."),
                problem};
        return false;
    }
    m_saveFailures.noteSuccess();
    return m_package->save(m_preferences, error);
}

bool CBDocument::saveContextTakingTurns(QString& problem)
{
    bool saved = m_context->save(&problem);
    // A context of this program's own (an import, a sync) or the store's worker may take the lock
    // between the wait and the save. Its commit is short: the save takes its turn after it
    // instead of failing. A lock
    // that another program holds is not waited for again.
    QElapsedTimer waited;
    waited.start();
    while (!saved && isLockedOut(problem) &&
           std::chrono::milliseconds(waited.elapsed()) < kOwnSaveWait &&
           waitForWriteLock(*m_store, std::chrono::milliseconds(0), kOwnSaveWait))
        saved = m_context->save(&problem);
    return saved;
}

CBDocument::CloseResult CBDocument::close()
{
    if (m_state == State::Closed)
        return CloseResult::Closed;
    m_closing = true;
    m_startupStep.cancel();
    if (m_insertions > 0) {
        m_closeDeferred = true;
        return CloseResult::Deferred;
    }
    finishClose();
    return CloseResult::Closed;
}

void CBDocument::finishClose()
{
    m_closing = true;
    m_startupStep.cancel();
    m_backupStart.cancel();
    m_deferredClose.cancel();
    waitForBackupPass();
    m_preferences.savePreferencesToFile();
    // The steps replay through the context; none may be left to reach it once it is gone.
    m_undo.discard();
    m_context.reset();
    m_store.reset();
    m_lock.reset();
    m_state = State::Closed;
    CV_DEBUG(QStringLiteral("CLOSED"));
    if (m_closedHandler)
        m_closedHandler();
}

// --- Deleted items ---------------------------------------------------------------------------

void CBDocument::dropDeletionsNeverCommitted()
{
    // A deletion is recorded before its commit; when the commit never came, the item is still
    // here and must not be deleted in the cloud and the other databases.
    DeletedItemsRecord record(m_preferences);
    if (record.count() == 0)
        return;
    QSet<QString> stored;
    for (const model::CBCollectible* item :
         DocumentMaintenance(*m_context, itemEntity()).rootItems())
        stored.insert(item->NimboraHash());
    if (const int dropped = record.dropStillStored(stored))
        CV_DEBUG(
            QStringLiteral("%1 deletions listed for the cloud were never committed").arg(dropped));
}

QStringList CBDocument::deletedCollectibles() const
{
    return DeletedItemsRecord::storedIn(m_preferences);
}

int CBDocument::deletedCollectiblesCount() const
{
    return int(DeletedItemsRecord::storedIn(m_preferences).size());
}

void CBDocument::addDeletedCollectible(const QString& hash)
{
    if (!hash.isEmpty())
        DeletedItemsRecord(m_preferences).recordDeletion(hash);
}

void CBDocument::setDeletedCollectibles(QStringList hashes)
{
    DeletedItemsRecord(m_preferences).replace(hashes);
}

void CBDocument::saveDeletedCollectibles()
{
    // Every change of the list is stored as it is made.
}

// --- Backups ---------------------------------------------------------------------------------

void CBDocument::putBackKeptCovers(const QVariant& backupMade)
{
    if (!m_keptCovers || !m_environment)
        return;
    const QDateTime made =
        QDateTime::fromString(backupMade.toString(), QString::fromLatin1(BackupIndex::kDateFormat));
    const int back = m_keptCovers->putBack(
        storedImageValues(), model::CoverFiles(model::coverFolderSettings(*m_environment)), made);
    if (back > 0)
        CV_DEBUG(QStringLiteral("%1 covers of restored items came back").arg(back));
}

QStringList CBDocument::storedImageValues() const
{
    // Every image attribute the model has: a value's image, a story's cover and a series'
    // backdrop are restored as much as an item's covers.
    QStringList values;
    for (const model::EntityImageKey& image : model::entityImageKeys(m_context->classes())) {
        model::FetchRequest request;
        request.entityName = image.entity;
        for (model::Object* record : m_context->fetch(request).objects)
            if (record->respondsTo(image.key))
                if (QString value = record->valueForKey(image.key).toString(); !value.isEmpty())
                    values << std::move(value);
    }
    values.removeDuplicates();
    return values;
}

BackupPassSettings CBDocument::backupSettings()
{
    return settingsFrom(m_preferences.dictionary());
}

BackupPassSettings CBDocument::settingsFrom(const QVariantMap& values)
{
    BackupPassSettings settings;
    settings.indexPath = BackupIndex::pathIn(m_services.supportFolder);
    const QString folderKey = key(DefaultsKeys::kBackupFolder);
    QString folder = values.value(folderKey).toString();
    if (folder.isEmpty())
        folder = m_services.defaults.stringValue(folderKey);
    if (folder.isEmpty()) {
        folder =
            Backups::defaultFolder(m_services.documentsFolder, ProductNames::applicationName());
        m_services.defaults.setValue(folderKey, folder);
    }
    settings.folder = QDir::cleanPath(folder);
    // A value the database holds counts first; one that is not a whole number never reads as 0.
    bool isNumber = false;
    const int days = values.value(key(DefaultsKeys::kBackupDays)).toString().toInt(&isNumber);
    settings.daysToKeep = isNumber ? days : backupDays(m_services.defaults);
    settings.displayName = displayName();
    const QString guid = values.value(key(DocumentKeys::kDatabaseGUID)).toString();
    settings.databaseGuid = guid.isEmpty() ? m_newGuid : guid;
    settings.packagePath = m_package ? m_package->path() : QString();
    const QString version = values.value(key(DocumentKeys::kApplicationVersion)).toString();
    settings.appVersion = version.isEmpty() ? BundleInfo::bundleVersion() : version;
    settings.now = now();
    return settings;
}

Backups::CountItems CBDocument::itemCounter() const
{
    return [entity = itemEntity()](const QString& storeFile) {
        return countItemsIn(storeFile, documentSchemaMapping(), entity);
    };
}

bool CBDocument::newestBackupHoldsStore(const BackupPassSettings& settings)
{
    const std::vector<BackupRecord> records = m_services.backups.records(settings);
    if (records.empty())
        return false;
    const BackupRecord& newest = records.back();
    const QString folder = newest.folder.isEmpty() ? settings.folder : newest.folder;
    const QDateTime made =
        QDateTime::fromString(newest.date, QString::fromLatin1(BackupIndex::kDateFormat));
    if (!made.isValid() || !QFileInfo(QDir(folder).filePath(newest.filename)).isFile())
        return false;
    // The store and the journal beside it: a change may still wait in the journal. The copy's
    // time has whole seconds, so a change in the same second as the copy counts as later.
    QDateTime changed;
    const QString store = m_package->storePath();
    for (const QString& file : {store, store + QStringLiteral("-wal")}) {
        const QFileInfo info(file);
        if (info.exists() && (!changed.isValid() || info.lastModified() > changed))
            changed = info.lastModified();
    }
    return changed.isValid() && changed < made;
}

void CBDocument::startBackupPass(const QVariantMap& storedPreferences,
                                 const model::Migrations& migrations)
{
    // The settings come from the stored preferences: the dictionary is read only once the
    // store has opened.
    const BackupPassSettings settings = settingsFrom(storedPreferences);
    m_backupPass =
        std::async(std::launch::async,
                   [&backups = m_services.backups, settings, copy = storeCopier(migrations),
                    count = itemCounter()] { return backups.runPass(settings, copy, count); });
}

Backups::CopyStore CBDocument::storeCopier(const model::Migrations& migrations) const
{
    return [source = m_package->storePath(), migrations](const QString& target, QString* problem) {
        if (!StoreCopy::copyFile(source, target, problem))
            return false;
        // Only a store of ours counts as a backup: a copy of anything else would be recorded
        // as good and let the pruning take the real ones.
        if (model::Store::isStoreOf(target, documentSchemaMapping().schema(), migrations))
            return true;
        QFile::remove(target);
        if (problem)
            *problem = QStringLiteral("\"%1\" holds no collection database.").arg(source);
        return false;
    };
}

bool CBDocument::takePackage(PackageError* error)
{
    m_lock = PackageLock::acquire(m_package->path());
    if (m_lock)
        return true;
    if (error)
        *error = {QStringLiteral("The database \"%1\" is open in another copy of the program.")
                      .arg(displayName()),
                  QStringLiteral("Close it there first, then open it here."), m_package->path()};
    return false;
}

void CBDocument::startDueBackupPass()
{
    if (const std::function<void()> start = std::exchange(m_backupPassDue, {}))
        start();
}

std::optional<Backups::PassResult> CBDocument::waitForBackupPass()
{
    // A pass still due runs now: whoever waits (closing, a restore) counts on its copy.
    startDueBackupPass();
    if (m_backupPass.valid())
        m_backupResult = m_backupPass.get();
    return m_backupResult;
}

Backups::PassResult CBDocument::runBackupPass()
{
    waitForBackupPass();
    return m_services.backups.runPass(
        backupSettings(), storeCopier(documentMigrations(documentSchemaMapping().schema())),
        itemCounter());
}

std::vector<BackupMenuEntry> CBDocument::backupMenuEntries()
{
    const BackupPassSettings settings = backupSettings();
    return Backups::menuEntries(m_services.backups.records(settings), QStringLiteral("Comics"));
}

QString CBDocument::prepareRestore(const BackupMenuEntry& entry)
{
    // The present state survives as a fresh copy of its own.
    runBackupPass();
    // Written with the preferences as the document closes; the open after the restore takes the
    // chosen copy's covers from the time it was made.
    m_preferences.setValue(key(kRestoredBackupDate), entry.record.date);
    return m_services.backups.markRestored(backupSettings(), entry);
}

bool CBDocument::restoreStoreFromBackup(const QString& packagePath, const QString& backupFile,
                                        QString* problem)
{
    const DatabasePackage package(cleanAbsolute(packagePath));
    if (!Backups::replaceStore(package.storePath(), backupFile, problem))
        return false;
    DocumentPreferences preferences;
    preferences.readOrCreate(package.path(), BundleInfo::userSeed(), BundleInfo::bundleVersion());
    preferences.setValue(key(DocumentKeys::kJustRestored), true);
    preferences.savePreferencesToFile();
    return true;
}

} // namespace cv::document
