/*
 * Opens, creates, saves and closes the single current database. Opening and creating both build a
 * complete candidate beside the current one and hand it over only once its store exists, so a
 * failure leaves the current database and its window untouched. The handover closes the old
 * database, builds the main context, remembers the path and shows the window. With nothing open,
 * saving counts as success and the other operations on the current database do nothing.
 */
#include "app/DocumentSession.h"

#include "app/AppKeys.h"
#include "app/DocumentPresenter.h"
#include "app/RecentDocuments.h"
#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"
#include "model/store/Context.h"
#include "model/store/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace cv::app
{

using document::DocumentKeys::kApplicationVersion;
using document::DocumentKeys::kDatabaseVersion;

// Everything that belongs to one database. It is filled before it becomes current, so dropping it
// is all the cleanup a failed opening needs here.
struct DocumentSession::Open {
    explicit Open(const QString& path)
        : package(path)
    {
    }

    document::DatabasePackage package;
    document::DocumentPreferences preferences;
    std::unique_ptr<model::Store> store;
    // The main thread's objects of the store; declared after it, so it goes first.
    std::unique_ptr<model::Context> context;
};

namespace
{

// Gives one spelling per path, because openDocument recognises the open database by comparing
// strings: "/a/b/../c" becomes "/a/c". Symbolic links are not resolved.
QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether the package was written by another data-model version, read without touching it: a
// package refused later must be left as it was.
bool needsMigration(const document::DatabasePackage& package)
{
    // Preferences that are missing or lack the version give an empty text, which differs from a
    // non-empty current version and so counts as a migration.
    const std::optional<QVariant> stored = PropertyList::read(package.preferencesPath());
    const QString version =
        stored ? stored->toMap().value(QLatin1String(kDatabaseVersion)).toString() : QString();
    return version != document::BundleInfo::databaseVersionText();
}

QString lastOpenText(const QString& path)
{
    QString text = QUrl::fromLocalFile(path).toString();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

DocumentSession::DocumentSession(model::Schema schema, document::UserDefaults& defaults,
                                 DocumentPresenter& presenter)
    : m_schema(std::move(schema))
    , m_defaults(defaults)
    , m_presenter(presenter)
{
}

DocumentSession::~DocumentSession() = default;

bool DocumentSession::hasOpenDocument() const
{
    return m_open != nullptr;
}

QString DocumentSession::openDocumentPath() const
{
    return m_open ? m_open->package.path() : QString();
}

document::DocumentPreferences* DocumentSession::preferences() const
{
    return m_open ? &m_open->preferences : nullptr;
}

model::Context* DocumentSession::context() const
{
    return m_open ? m_open->context.get() : nullptr;
}

bool DocumentSession::openDocument(const QString& packagePath, document::PackageError* error)
{
    const QString path = absolutePath(packagePath);
    CV_DEBUG(QStringLiteral("readFromURL: %1").arg(path));
    // The database is already open: its window is brought forward and nothing is read again, so
    // unsaved changes in memory stay.
    if (m_open && m_open->package.path() == path) {
        m_presenter.showDocumentWindow(path);
        return true;
    }

    auto next = std::make_unique<Open>(path);
    // Refused before the loading panel appears and before the current database is affected.
    if (!next->package.checkReadable(error))
        return false;
    // The version must be compared before it is overwritten below, or the migration text would not
    // be shown.
    m_presenter.showLoadingPanel(needsMigration(next->package));
    next->store =
        next->package.read(m_schema, next->preferences, document::BundleInfo::userSeed(), error);
    // Hidden before the result is looked at, so the panel also goes away when reading failed.
    m_presenter.hideLoadingPanel();
    if (!next->store)
        return false;

    // From now on the database counts as written by this version.
    next->preferences.setValue(QLatin1String(kDatabaseVersion),
                               document::BundleInfo::databaseVersionText());
    next->preferences.setValue(QLatin1String(kApplicationVersion),
                               document::BundleInfo::bundleVersion());
    // Written at once, so the next opening finds the current version even if this session ends
    // without a save.
    next->preferences.savePreferencesToFile();
    adopt(std::move(next));
    return true;
}

bool DocumentSession::createDocument(const QString& packagePath, document::PackageError* error)
{
    auto next =
        std::make_unique<Open>(absolutePath(document::DatabasePackage::withExtension(packagePath)));
    // A new database is always of the collection's classes, with the pick lists it starts with.
    next->store = next->package.create(document::documentSchemaMapping(), next->preferences,
                                       document::BundleInfo::userSeed(), error);
    if (!next->store)
        return false;
    adopt(std::move(next));
    return true;
}

void DocumentSession::adopt(std::unique_ptr<Open> next)
{
    // The new store is already open at this point; only now is the old database given up.
    closeDocument();
    m_open = std::move(next);
    // Built after the old context is gone, so the session does not hold two main contexts at a
    // time.
    m_open->context = std::make_unique<model::Context>(
        *m_open->store, document::documentSchemaMapping(), model::Context::Role::Main);
    const QString path = m_open->package.path();
    CV_DEBUG(QStringLiteral("theURL: %1").arg(path));
    m_defaults.setValue(QLatin1String(AppKeys::kLastOpenFileURL), lastOpenText(path));
    RecentDocuments::add(m_defaults, path);
    m_presenter.showDocumentWindow(path);
}

void DocumentSession::removeDocumentPreference(const QString& key)
{
    if (m_open)
        m_open->preferences.remove(key);
}

void DocumentSession::terminateWindow()
{
    if (m_open)
        m_presenter.terminateWindow();
}

bool DocumentSession::saveDocument(document::PackageError* error)
{
    // Without an open database there is nothing to save, which is reported as success and leaves
    // the error untouched.
    return !m_open || m_open->package.save(m_open->preferences, error);
}

bool DocumentSession::savePreferencesToFile()
{
    return !m_open || m_open->preferences.savePreferencesToFile();
}

void DocumentSession::closeDocument()
{
    if (!m_open)
        return;
    // The window goes first, while the objects it shows still exist. The preferences are then
    // written while they are still in memory, and last the reset frees the context and the store.
    m_presenter.closeDocumentWindow();
    m_open->preferences.savePreferencesToFile();
    m_open.reset();
    CV_DEBUG(QStringLiteral("CLOSED"));
}

} // namespace cv::app
