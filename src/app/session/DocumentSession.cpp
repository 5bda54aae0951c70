/*
 * Holds the open document in m_open and replaces it only through adopt, which opening and creating
 * both reach once the new document is ready. Until then the previous document stays in place, so a
 * refused or failed attempt changes nothing. closeDocument empties m_open at once, but a document
 * that cannot finish closing yet moves to m_closing and lives there until it reports back. The
 * presenter is told of each step, and the user defaults receive the path of each adopted document.
 */
#include "app/session/DocumentSession.h"

#include "app/lifecycle/AppKeys.h"
#include "app/session/DocumentPresenter.h"
#include "app/session/RecentDocuments.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "foundation/AppFolders.h"
#include "foundation/CBDebugger.h"
#include "model/store/Context.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace cv::app
{

namespace
{

// Gives a path the form in which openDocument compares it with the open package: "/a/../b/X.vdxp/"
// becomes "/b/X.vdxp".
QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString lastOpenText(const QString& path)
{
    QString text = QUrl::fromLocalFile(path).toString();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

DocumentSession::DocumentSession(model::NotificationCenter& notifications,
                                 document::UserDefaults& defaults, DocumentPresenter& presenter)
    : m_notifications(notifications)
    , m_defaults(defaults)
    , m_presenter(presenter)
{
}

// Members are destroyed in reverse order of declaration, so the waiting and open documents go
// before the backups and scheduler they were built with. It is defined here because unique_ptr
// needs the complete CBComicDocument to delete it.
DocumentSession::~DocumentSession() = default;

std::unique_ptr<document::CBComicDocument> DocumentSession::newDocument()
{
    return std::make_unique<document::CBComicDocument>(document::DocumentServices{
        m_defaults, m_scheduler, m_notifications, m_backups,
        AppFolders::applicationSupportDirectory(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)});
}

bool DocumentSession::hasOpenDocument() const
{
    return m_open != nullptr;
}

QString DocumentSession::openDocumentPath() const
{
    return m_open ? m_open->package().path() : QString();
}

document::DocumentPreferences* DocumentSession::preferences() const
{
    return m_open ? &m_open->documentPreferences() : nullptr;
}

model::Context* DocumentSession::context() const
{
    return m_open ? m_open->context() : nullptr;
}

// An empty title means that no window stands in the way, which is why the presenter must answer a
// placeholder for an untitled one. `error` may be null; the refusal is then told by the result
// alone.
bool DocumentSession::mayLetDocumentGo(document::PackageError* error) const
{
    const QString window = m_open ? m_presenter.openWindowOfDocument() : QString();
    if (window.isEmpty())
        return true;
    if (error)
        *error = {QObject::tr("The window \"%1\" of this collection is open.").arg(window),
                  QObject::tr("Close that window first, then choose the command again."),
                  QStringLiteral("open window: %1").arg(window)};
    return false;
}

bool DocumentSession::openDocument(const QString& packagePath, document::PackageError* error)
{
    const QString path = absolutePath(packagePath);
    // Choosing the database that is already open only brings its window forward. This comes before
    // the check for other windows, since nothing is closed.
    if (m_open && m_open->package().path() == path) {
        m_presenter.showDocumentWindow(path);
        return true;
    }
    if (!mayLetDocumentGo(error))
        return false;
    // A refused package shows no loading panel.
    if (!document::DatabasePackage(path).checkReadable(error))
        return false;

    auto next = newDocument();
    m_presenter.showLoadingPanel(document::CBDocument::wouldMigrate(path));
    const bool read = next->readFromURL(path, error);
    // Hidden before the result is looked at, so that a failed read does not leave the panel
    // standing.
    m_presenter.hideLoadingPanel();
    if (!read)
        return false;
    adopt(std::move(next));
    return true;
}

bool DocumentSession::createDocument(const QString& packagePath, document::PackageError* error)
{
    if (!mayLetDocumentGo(error))
        return false;
    auto next = newDocument();
    if (!next->createNew(packagePath, error))
        return false;
    adopt(std::move(next));
    return true;
}

void DocumentSession::adopt(std::unique_ptr<document::CBComicDocument> next)
{
    // The old document has to go first: closing it deletes its window, and DocumentWindows builds
    // and binds a new window only when it has none. Otherwise the old database's window would be
    // shown under the new title.
    closeDocument();
    m_open = std::move(next);
    // Asked of the document and not of the caller, because creating a package may have added the
    // extension to the path.
    const QString path = m_open->package().path();
    CV_DEBUG(QStringLiteral("theURL: %1").arg(path));
    m_defaults.setValue(QLatin1String(AppKeys::kLastOpenFileURL), lastOpenText(path));
    RecentDocuments::add(m_defaults, path);
    m_presenter.showDocumentWindow(path);
    m_open->windowControllerDidLoadNib();
}

void DocumentSession::removeDocumentPreference(const QString& key)
{
    if (m_open)
        m_open->documentPreferences().remove(key);
}

void DocumentSession::terminateWindow()
{
    if (m_open)
        m_presenter.terminateWindow();
}

bool DocumentSession::saveDocument(document::PackageError* error)
{
    // With no database open this counts as a success, so a shutdown has no failure to report.
    return !m_open || m_open->save(error);
}

void DocumentSession::discardChanges()
{
    if (m_open && m_open->context())
        m_open->context()->rollback();
}

bool DocumentSession::savePreferencesToFile()
{
    return !m_open || m_open->documentPreferences().savePreferencesToFile();
}

void DocumentSession::closeDocument()
{
    if (!m_open)
        return;
    // The window goes before the document because the field source installed by OpenDocumentFields
    // points into the document.
    m_presenter.closeDocumentWindow();
    document::CBComicDocument* closing = m_open.get();
    if (closing->close() == document::CBDocument::CloseResult::Closed) {
        m_open.reset();
        return;
    }
    // Kept until the insertion it waits for has ended; let go of on the next turn.
    closing->setClosedHandler([this, closing] {
        // The handler is called on behalf of the document it would destroy, so the erasing waits
        // for a turn of the event loop. The raw pointer stays valid until then, since moving the
        // unique_ptr into m_closing does not move the document.
        m_scheduler
            .singleShot(std::chrono::milliseconds(0),
                        [this, closing] {
                            std::erase_if(m_closing,
                                          [closing](const auto& d) { return d.get() == closing; });
                        })
            .release();
    });
    // The move leaves m_open null, so the session already counts as having no open database while
    // this one finishes.
    m_closing.push_back(std::move(m_open));
}

bool DocumentSession::restoreBackup(const document::BackupMenuEntry& entry,
                                    document::PackageError* error)
{
    if (!m_open || !mayLetDocumentGo(error))
        return false;
    // The path and the copy are kept in locals because closeDocument empties m_open. The store is
    // replaced only after that, and an empty `copy` skips the replacement.
    const QString path = m_open->package().path();
    const QString copy = m_open->prepareRestore(entry);
    closeDocument();
    QString problem;
    if (!copy.isEmpty() && !document::CBDocument::restoreStoreFromBackup(path, copy, &problem))
        qWarning("%s [%i]: error %s", "DocumentSession.cpp", __LINE__, qPrintable(problem));
    // The package is opened again whether or not the copy was put in place, and the result is that
    // of the reopening.
    return openDocument(path, error);
}

} // namespace cv::app
