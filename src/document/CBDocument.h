#pragma once

#include "document/Backups.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentUndoStack.h"
#include "document/PackageError.h"
#include "document/PreferenceStores.h"
#include "document/SaveFailures.h"
#include "foundation/Scheduler.h"
#include "registry/UserDefinedFieldRegistry.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace cv::model
{
class Context;
class Migrations;
class NotificationCenter;
class SchemaMapping;
class Store;
} // namespace cv::model

namespace cv::document
{

class DocumentEnvironment;
class KeptCovers;
class PackageLock;
class UserDefaults;

// What a document uses of the application. Everything must outlive the document.
struct DocumentServices {
    UserDefaults& defaults;
    Scheduler& scheduler; // runs the start-up step on the main thread
    model::NotificationCenter& notifications;
    Backups& backups;
    QString supportFolder;   // the backup index and the field-names file
    QString documentsFolder; // parent of the default backup folder
    std::function<QDateTime()> clock = {};
};

// The one open database without its windows: reading its package and store (with the backup
// copy and the migration that opening makes), the preferences' bookkeeping, the start-up step
// after the window has loaded and its post-load fixes, saving, and a close that waits for work in
// flight. Everything runs on the main thread except the backup pass, which works on files only.
//
// No lock guards the document: a close asked for while an insertion runs (which may spin a
// nested event loop) is remembered and carried out when the insertion ends, and a close before
// the start-up step has run cancels the step.
class CBDocument
{
public:
    enum class State { Created, Read, Starting, Ready, Closed };
    enum class CloseResult { Closed, Deferred };

    // Holds off a close while an item is being inserted.
    class Insertion
    {
    public:
        explicit Insertion(CBDocument& document);
        ~Insertion();
        Insertion(const Insertion&) = delete;
        Insertion& operator=(const Insertion&) = delete;

    private:
        CBDocument& m_document;
    };

    explicit CBDocument(DocumentServices services);
    virtual ~CBDocument();
    CBDocument(const CBDocument&) = delete;
    CBDocument& operator=(const CBDocument&) = delete;

    // Whether opening the package would bring its store or its data model up to date, read
    // without writing anything (the loading panel's text depends on it).
    static bool wouldMigrate(const QString& packagePath);

    // Reads the package at `packagePath`: refused, with the reason, when it is not a package or
    // lacks its store. Starts the backup pass (when automatic backups are on and the package was
    // not just restored), copies the store before any migration step runs, opens and migrates
    // the store, then reads or seeds the preferences and records versions and sync identity.
    bool readFromURL(const QString& packagePath, model::Migrations migrations, PackageError* error);
    bool readFromURL(const QString& packagePath, PackageError* error);
    // Writes a new package at `packagePath` with the pick lists every database starts with and
    // opens it.
    bool createNew(const QString& packagePath, PackageError* error);

    // The window has loaded: seeds the preferences' missing keys and queues the start-up step,
    // whose post-load fixes run on the main thread once the scheduler gets to them.
    void windowControllerDidLoadNib();
    // Called on the main thread when the start-up step has finished.
    void setReadyHandler(std::function<void()> handler) { m_readyHandler = std::move(handler); }
    // Whether the start-up step changed the user-defined fields the window was first built with
    // (an older database's fields converted); read by the ready handler.
    bool userDefinedFieldsChangedWhileStarting() const { return m_fieldsChangedWhileStarting; }
    // Called when a close has been carried out (a deferred one too).
    void setClosedHandler(std::function<void()> handler) { m_closedHandler = std::move(handler); }

    // Saves the context and the package's preferences; false with the reason.
    bool save(PackageError* error);
    // How this database's failed saves reach the user.
    SaveFailures& saveFailures() { return m_saveFailures; }
    // Waits for the backup pass, writes the preferences and lets go of the store. Deferred while
    // an insertion runs. A queued start-up step is cancelled.
    CloseResult close();
    bool isClosing() const { return m_closing; }

    State state() const { return m_state; }
    // Whether this open found the stored data-model version different from the application's.
    bool shouldMigrate() const { return m_shouldMigrate; }
    // The data-model version the database had before this open (invalid when none was stored).
    QVariant prevDBVersion() const { return m_prevDBVersion; }

    const DatabasePackage& package() const { return *m_package; }
    QString displayName() const;
    DocumentPreferences& documentPreferences() { return m_preferences; }
    PreferenceStores& preferences() { return m_stores; }
    model::Context* context() const { return m_context.get(); }
    // The undo history of the open database; empty once it has closed.
    DocumentUndoStack& undoStack() { return m_undo; }
    model::Store* store() const { return m_store.get(); }
    UserDefinedFieldRegistry& userDefinedFields() { return m_userFields; }

    // The cloud identities of items removed since the last sync, as the database's preferences
    // hold them now (DeletedItemsRecord keeps the one list).
    QStringList deletedCollectibles() const;
    // Records a removed item's identity and stores the list in the preferences at once, so that
    // quitting before a sync loses nothing. Empty identities are skipped.
    void addDeletedCollectible(const QString& hash);
    void setDeletedCollectibles(QStringList hashes);
    int deletedCollectiblesCount() const;
    void saveDeletedCollectibles();

    // --- Backups ---------------------------------------------------------------------------
    // The settings of a pass now: the folder resolved once (the database's setting first, else
    // the user defaults', else the default folder, which is then stored).
    BackupPassSettings backupSettings();
    // Waits for the pass of the opening (starting it when it is still due: it starts on the turn
    // after the start-up step, once the window has painted); its result, when there was one.
    std::optional<Backups::PassResult> waitForBackupPass();
    // A pass now, on the calling thread, from the open store.
    Backups::PassResult runBackupPass();
    // The entries of the Backups menu for this database.
    std::vector<BackupMenuEntry> backupMenuEntries();
    // The first half of a restore, while the database is still open: a fresh copy of the present
    // state, then the chosen copy renamed "<title>-RESTORED". Answers the copy's path (empty when
    // it is gone). The caller then closes the document, puts the copy in with
    // restoreStoreFromBackup() and opens the package again.
    QString prepareRestore(const BackupMenuEntry& entry);
    // Puts `backupFile` in as the store of the closed package and marks the package as just
    // restored, so its next open makes no backup pass. False, with the store left as it was, when
    // the copy cannot be used.
    static bool restoreStoreFromBackup(const QString& packagePath, const QString& backupFile,
                                       QString* problem);

protected:
    // The entity of the owned items ("Comic").
    virtual QString itemEntity() const { return QStringLiteral("Comic"); }
    // The fixes after the start-up step: older user fields converted once, then the search
    // texts rebuilt once per database.
    virtual void performPostLoadingProcessing();
    // Removes the pick lists of the older user fields once their values are converted.
    virtual void removeOldUserFields(const QVariantMap& fieldNames);
    // Saves the context, writing a failure to the console; loading goes on either way.
    bool saveContext();
    const DocumentServices& services() const { return m_services; }

private:
    QDateTime now() const;
    // Saves the context, taking its turn after this program's own saves that hold the lock;
    // false with SQLite's reason in `problem`.
    bool saveContextTakingTurns(QString& problem);
    BackupPassSettings settingsFrom(const QVariantMap& documentValues);
    void startBackupPass(const QVariantMap& storedPreferences, const model::Migrations& migrations);
    void startDueBackupPass();
    // Copies the store for a pass; a copy that is not a store of ours fails.
    Backups::CopyStore storeCopier(const model::Migrations& migrations) const;
    // Marks the package as open here; false, with the reason, when another copy has it.
    bool takePackage(PackageError* error);
    // Whether the newest copy of this database is still there and was made after the store last
    // changed: opening an unchanged database again then makes no copy.
    bool newestBackupHoldsStore(const BackupPassSettings& settings);
    Backups::CountItems itemCounter() const;
    void recordOpen();
    // Unlists the deletions recorded for the cloud whose items the store still holds.
    void dropDeletionsNeverCommitted();
    // After a restore: the kept covers that the restored items name come back.
    void putBackKeptCovers(const QVariant& backupMade);
    // The image files every record names, by their stored values, each once.
    QStringList storedImageValues() const;
    void attachContext();
    bool readItemsWhileStoreIsChecked(PackageError* error);
    void continueInitCoreData();
    void convertOlderUserFields();
    void finishClose();
    void endInsertion();

    DocumentServices m_services;
    std::unique_ptr<DatabasePackage> m_package;
    std::unique_ptr<PackageLock> m_lock; // held from reading to closing
    DocumentPreferences m_preferences;
    PreferenceStores m_stores;
    UserDefinedFieldRegistry m_userFields;
    // Outlives the context; its steps are discarded before the context goes.
    DocumentUndoStack m_undo;
    // Outlives the environment and the contexts that hand it files.
    std::unique_ptr<KeptCovers> m_keptCovers;
    std::unique_ptr<DocumentEnvironment> m_environment;
    std::unique_ptr<model::Store> m_store;
    std::unique_ptr<model::Context> m_context;

    State m_state = State::Created;
    QVariant m_prevDBVersion;
    bool m_shouldMigrate = false;
    QString m_newGuid; // the identity given to a database that has none, chosen before its pass
    std::function<void()> m_backupPassDue; // the opening's pass, until the start-up step
    std::future<Backups::PassResult> m_backupPass;
    std::optional<Backups::PassResult> m_backupResult;
    ScheduledTask m_startupStep;
    ScheduledTask m_backupStart;
    ScheduledTask m_deferredClose;
    SaveFailures m_saveFailures;
    bool m_saving = false; // a save waits for the store's write lock
    int m_insertions = 0;
    bool m_closing = false;
    bool m_closeDeferred = false;
    std::function<void()> m_readyHandler;
    bool m_fieldsChangedWhileStarting = true;
    std::function<void()> m_closedHandler;
};

} // namespace cv::document
