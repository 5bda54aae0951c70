/*
 * Carries out the file-level steps of a database package: checking, opening, creating and saving.
 * An object holds just a path and a database name; what it works on lies on disk or is passed in.
 * Reading goes from checkReadable() through openStore() to readPreferences(), so files are written
 * late, while both create() overloads end in createFilled(), which removes its own work when a
 * step fails. Failures pass through fail(), which logs them and fills the caller's PackageError,
 * and the method then returns false or a null store.
 */
#include "document/DatabasePackage.h"

#include "document/BundleInfo.h"
#include "document/DocumentMigrations.h"
#include "document/DocumentPreferences.h"
#include "document/NewDatabaseContents.h"
#include "document/PreferenceKeys.h"
#include "foundation/CBDebugger.h"
#include "model/store/Context.h"
#include "model/store/Migration.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "model/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace cv::document
{

namespace
{

// Callers may pass a null `error`; the failure is then logged and nothing more. Logging has to
// come first, because the texts are moved into the PackageError afterwards.
void fail(PackageError* error, QString message, QString suggestion, QString detail = {})
{
    CV_DEBUG(QStringLiteral("%1 %2").arg(message, detail));
    if (error)
        *error = PackageError{std::move(message), std::move(suggestion), std::move(detail)};
}

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// What the user can do about a store that does not open.
QString suggestionFor(model::StoreError::Kind kind)
{
    using Kind = model::StoreError::Kind;
    // Without a default label, compilers can warn when a new kind is not handled here. Failed says
    // nothing about the cause, so it leaves the switch for the general advice below.
    switch (kind) {
    case Kind::NewerVersion:
        return QStringLiteral("Open it with the newer version, or choose a backup.");
    case Kind::NotADatabase:
    case Kind::Truncated:
    case Kind::Damaged:
        return QStringLiteral("Restore the database from a backup.");
    case Kind::Missing:
        return QStringLiteral("Open another database, or restore this one from a backup.");
    case Kind::ReadOnly:
        return QStringLiteral("Allow yourself to write to the database and its folder, or copy it "
                              "to a folder of your own and open the copy.");
    case Kind::Failed:
        break;
    }
    return QStringLiteral("Check that the disk is available and the file may be read, then try "
                          "again.");
}

bool isEmptyFolder(const QString& path)
{
    // Hidden and System entries count too, so a folder holding just a dot file or a broken link is
    // not empty. createFilled() relies on this: it deletes the whole folder when a creation fails.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System);
}

} // namespace

// cleanPath() drops a trailing slash. Without that, "/a/X.vdxp/" would have an empty file name,
// and displayName() would leave the messages and the root folder's title without a name.
DatabasePackage::DatabasePackage(QString path, QString databaseName)
    : m_path(QDir::cleanPath(path))
    , m_databaseName(std::move(databaseName))
{
}

QString DatabasePackage::withExtension(const QString& path)
{
    // The comparison is case-sensitive: "X" becomes "X.vdxp" and "X.vdxp" stays as it is.
    const QString suffix = QStringLiteral(".%1").arg(QLatin1String(kExtension));
    return path.endsWith(suffix) ? path : path + suffix;
}

bool DatabasePackage::createDirectory(const QString& path)
{
    if (path.size() < 2)
        return false;
    // The result of mkpath() is not needed, as the check below decides: a folder that was there
    // already counts as success, a plain file of that name as failure.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

// This name is built here for messages, while storePath() gets its path from
// Store::fileInPackage(); a change of the naming must reach both.
QString DatabasePackage::storeFileName() const
{
    return m_databaseName + QStringLiteral("_data");
}

QString DatabasePackage::storePath() const
{
    return model::Store::fileInPackage(m_path, m_databaseName);
}

QString DatabasePackage::preferencesPath() const
{
    return entryPath(QString::fromLatin1(DocumentPreferences::kFileName));
}

QString DatabasePackage::imagesPath() const
{
    return entryPath(QString::fromLatin1(kImagesFolder));
}

QString DatabasePackage::theCollectionString() const
{
    return QStringLiteral("Collection - %1").arg(displayName(m_path));
}

QString DatabasePackage::entryPath(const QString& name) const
{
    // One arg() call with both texts fills the places in a single pass. Chained calls would go
    // wrong for a path such as "/a/50%2", whose own "%2" would be replaced by the name.
    return QStringLiteral("%1/%2").arg(m_path, name);
}

bool DatabasePackage::checkReadable(PackageError* error) const
{
    const QFileInfo package(m_path);
    if (!package.isDir()) {
        fail(error,
             QStringLiteral("\"%1\" cannot be opened because it is not a database.")
                 .arg(displayName(m_path)),
             QStringLiteral("Choose a database package ending in \".%1\".")
                 .arg(QLatin1String(kExtension)),
             m_path);
        return false;
    }
    // Looked at after the folder, so that a path which is no package gets the message about
    // choosing one instead of the message about a missing data file.
    if (!QFileInfo(storePath()).isFile()) {
        fail(error,
             QStringLiteral("The database \"%1\" cannot be opened because its data file \"%2\" is "
                            "missing.")
                 .arg(displayName(m_path), storeFileName()),
             suggestionFor(model::StoreError::Kind::Missing), storePath());
        return false;
    }
    return true;
}

bool DatabasePackage::checkStore(const model::Schema& schema, const model::Migrations& migrations,
                                 PackageError* error) const
{
    // A StoreError brings a kind, which picks the advice given to the user; other exceptions have
    // none and get the general advice for Failed.
    try {
        model::Store::check(storePath(), schema, migrations);
        return true;
    } catch (const model::StoreError& e) {
        fail(error,
             QStringLiteral("The database \"%1\" cannot be opened.").arg(displayName(m_path)),
             suggestionFor(e.kind()), e.message());
    } catch (const std::exception& e) {
        fail(error,
             QStringLiteral("The database \"%1\" cannot be opened.").arg(displayName(m_path)),
             suggestionFor(model::StoreError::Kind::Failed), QString::fromUtf8(e.what()));
    }
    return false;
}

void DatabasePackage::removeLeftovers() const
{
    // The suffixes follow the full store path, giving for example "X.vdxp/Comic_data.restoring".
    // remove() merely returns false for a file that is not there, so this can run when there is
    // nothing to clear.
    for (const char* suffix : {".restoring", ".restoring.partial", ".restoring.partial-journal"})
        QFile::remove(storePath() + QLatin1String(suffix));
}

void DatabasePackage::readPreferences(DocumentPreferences& preferences,
                                      const QVariantMap& seed) const
{
    preferences.readOrCreate(m_path, seed, BundleInfo::bundleVersion());
}

// The caller owns the returned store. Exceptions become a null result with `error` filled, in the
// same words checkStore() uses.
std::unique_ptr<model::Store> DatabasePackage::openStore(const model::Schema& schema,
                                                         const model::Migrations& migrations,
                                                         PackageError* error,
                                                         model::Store::IntactCheck check) const
{
    try {
        return model::Store::open(storePath(), schema, model::Store::OpenMode::Existing, migrations,
                                  check);
    } catch (const model::StoreError& e) {
        fail(error,
             QStringLiteral("The database \"%1\" cannot be opened.").arg(displayName(m_path)),
             suggestionFor(e.kind()), e.message());
    } catch (const std::exception& e) {
        fail(error,
             QStringLiteral("The database \"%1\" cannot be opened.").arg(displayName(m_path)),
             suggestionFor(model::StoreError::Kind::Failed), QString::fromUtf8(e.what()));
    }
    return nullptr;
}

// The store is only borrowed: after a false result it is still open, and closing it is up to the
// caller.
bool DatabasePackage::confirmStoreIntact(model::Store& store, PackageError* error) const
{
    try {
        store.confirmIntact();
        return true;
    } catch (const model::StoreError& e) {
        fail(error,
             QStringLiteral("The database \"%1\" cannot be opened.").arg(displayName(m_path)),
             suggestionFor(e.kind()), e.message());
    }
    return false;
}

std::unique_ptr<model::Store> DatabasePackage::openStore(const model::Schema& schema,
                                                         PackageError* error) const
{
    // Uses the document's own migrations and leaves the page check at its default, BeforeOpen.
    return openStore(schema, documentMigrations(schema), error);
}

std::unique_ptr<model::Store> DatabasePackage::read(const model::Schema& schema,
                                                    DocumentPreferences& preferences,
                                                    const QVariantMap& seed,
                                                    PackageError* error) const
{
    if (!checkReadable(error))
        return nullptr;
    std::unique_ptr<model::Store> store = openStore(schema, error);
    // Reading the preferences can write a seed file into the package, so it must wait until the
    // store has opened.
    if (store)
        readPreferences(preferences, seed);
    return store;
}

std::unique_ptr<model::Store> DatabasePackage::create(const model::Schema& schema,
                                                      DocumentPreferences& preferences,
                                                      const QVariantMap& seed,
                                                      PackageError* error) const
{
    // The empty braces make an empty function, which createFilled() tests for and skips, so the
    // store gets no starting contents.
    return createFilled(schema, {}, preferences, seed, error);
}

std::unique_ptr<model::Store> DatabasePackage::create(const model::SchemaMapping& mapping,
                                                      DocumentPreferences& preferences,
                                                      const QVariantMap& seed,
                                                      PackageError* error) const
{
    // The context lives only inside this function, so it is gone before the store is handed to the
    // caller. A failed save is turned into an exception because that is how createFilled() learns
    // of a failure; the text of `problem` ends up as the error's detail.
    const auto fill = [&mapping](model::Store& store) {
        model::Context context(store, mapping, model::Context::Role::Main);
        NewDatabaseContents::initializeDatabase(context);
        QString problem;
        if (!context.save(&problem))
            throw std::runtime_error(problem.toStdString());
    };
    return createFilled(mapping.schema(), fill, preferences, seed, error);
}

std::unique_ptr<model::Store> DatabasePackage::createFilled(const model::Schema& schema,
                                                            const FillStore& fill,
                                                            DocumentPreferences& preferences,
                                                            const QVariantMap& seed,
                                                            PackageError* error) const
{
    const QString name = displayName(m_path);
    const QFileInfo target(m_path);
    // exists() follows links and is false for a broken one, hence the extra isSymLink() test. A
    // missing path and an empty folder pass; a file, a broken link and a folder with anything in
    // it are refused.
    if ((target.exists() || target.isSymLink()) && !(target.isDir() && isEmptyFolder(m_path))) {
        fail(error, QStringLiteral("\"%1\" cannot be created because it already exists.").arg(name),
             QStringLiteral("Choose another name or folder."), m_path);
        return nullptr;
    }
    // Must be noted before createDirectory() runs, since the folder exists afterwards in either
    // case. It decides whether a failure leaves no folder or an empty one.
    const bool madeFolder = !target.exists();
    if (!createDirectory(m_path) || !createDirectory(imagesPath())) {
        if (madeFolder)
            QDir(m_path).removeRecursively();
        fail(error, QStringLiteral("The database \"%1\" cannot be created.").arg(name),
             QStringLiteral("Choose a folder you may write to."), m_path);
        return nullptr;
    }

    // Declared outside the try block so that the handler can release a store that opened but could
    // not be filled. The null pointer then leads past the preferences to the clean-up.
    std::unique_ptr<model::Store> store;
    try {
        store = model::Store::open(storePath(), schema, model::Store::OpenMode::CreateIfMissing,
                                   documentMigrations(schema));
        if (fill)
            fill(*store);
    } catch (const std::exception& e) {
        fail(error, QStringLiteral("The database \"%1\" cannot be created.").arg(name),
             suggestionFor(model::StoreError::Kind::Failed), QString::fromUtf8(e.what()));
        store.reset();
    }

    if (store) {
        preferences.readOrCreate(m_path, seed, BundleInfo::bundleVersion());
        // A new database is born at the current data-model version; without the record its first
        // open would take it for an old one.
        preferences.setValue(QString::fromLatin1(DocumentKeys::kDatabaseVersion),
                             BundleInfo::databaseVersionText());
        // The store is handed out only once the preferences are on disk, so a package without its
        // version record does not count as made.
        if (preferences.savePreferencesToFile())
            return store;
        fail(error, QStringLiteral("The database \"%1\" cannot be created.").arg(name),
             QStringLiteral("Choose a folder you may write to."), preferencesPath());
        // Closes the store before its folder is deleted; Windows, for one, normally refuses to
        // delete a file that is still open.
        store.reset();
    }
    preferences.drop();
    // Everything in the folder is ours: it did not exist, or was empty, when we started.
    QDir(m_path).removeRecursively();
    // removeRecursively() deletes the folder itself as well, so one that was there before the call
    // is made again, empty.
    if (!madeFolder)
        QDir().mkdir(m_path);
    return nullptr;
}

bool DatabasePackage::save(const DocumentPreferences& preferences, PackageError* error) const
{
    // The image folder comes first: if it cannot be made, the method returns before the
    // preferences are written.
    if (!QFileInfo(imagesPath()).isDir() && !createDirectory(imagesPath())) {
        qWarning("%s [%i]: Failed to create directory at %s", "DatabasePackage.cpp", __LINE__,
                 qPrintable(imagesPath()));
        fail(error,
             QStringLiteral("The image folder of \"%1\" could not be made again.")
                 .arg(displayName(m_path)),
             QStringLiteral("Check that the disk is available and the database may be written."),
             imagesPath());
        return false;
    }
    // Preferences without a dictionary have nothing to write, and that counts as success.
    if (preferences.hasDictionary() && !preferences.savePreferencesToFile()) {
        fail(error,
             QStringLiteral("The settings of \"%1\" could not be saved.").arg(displayName(m_path)),
             QStringLiteral("Check that the disk is available and the database may be written."),
             preferences.filePath());
        return false;
    }
    return true;
}

} // namespace cv::document
